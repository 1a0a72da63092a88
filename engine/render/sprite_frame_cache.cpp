/*
 * Parses XML property-list sheets into named sprite frames and keeps them for lookup. A load
 * resolves the file, parses it, checks the format and gets the texture before it touches a frame,
 * so a sheet that fails on any of these adds nothing. Each frame entry is then checked by itself,
 * and a bad one is skipped without stopping the rest. The frame map and the list of loaded sheets
 * are shared state that has to be cleared together.
 */
#include "engine/render/sprite_frame_cache.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/texture_cache.h"

namespace eng {

namespace {

using tinyxml2::XMLElement;

// The value element that follows <key>name</key> in a <dict>, or null.
const XMLElement* dictValue(const XMLElement* dict, const char* name) {
    // Accepting null lets lookups chain: a sheet without metadata reads as one whose metadata keys
    // are all absent.
    if (!dict) return nullptr;
    for (const XMLElement* k = dict->FirstChildElement("key"); k;
         k = k->NextSiblingElement("key")) {
        const char* text = k->GetText();
        if (text && std::string(text) == name) return k->NextSiblingElement();
    }
    return nullptr;
}

const char* stringValue(const XMLElement* dict, const char* name) {
    const XMLElement* v = dictValue(dict, name);
    if (!v || std::string(v->Name()) != "string") return nullptr;
    // An empty element gives "" rather than null, so numbers() reports it as Bad and not as
    // Absent.
    return v->GetText() ? v->GetText() : "";
}

// Largest magnitude of any number in a sheet: twice the largest picture side, so that every
// real sheet fits and nothing later overflows an integer of pixels.
constexpr float kMaxSheetNumber = 16384;

// What a "{{x,y},{w,h}}" or "{x,y}" member of a frame holds.
enum class Field { Absent, Bad, Ok };

// The numbers of such a string: Bad unless exactly `count` of them, each finite and within
// kMaxSheetNumber (NaN would pass every later bounds check).
Field numbers(const char* text, size_t count, std::vector<float>& out) {
    out.clear();
    if (!text) return Field::Absent;
    const char* p = text;
    while (*p) {
        // Braces, commas and spaces are all plain separators, so nesting is not checked:
        // "{{2,3},{10,20}}" and "2,3,10,20" both give 2, 3, 10, 20.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // When strtof consumes nothing, end equals p; returning here also keeps the loop from
        // standing still on a stray character.
        if (end == p || !std::isfinite(v) || std::fabs(v) > kMaxSheetNumber) return Field::Bad;
        out.push_back(v);
        p = end;
    }
    return out.size() == count ? Field::Ok : Field::Bad;
}

// Writes out only on Ok, so the caller's default stays in place for an absent or bad value.
// pointValue does the same.
Field rectValue(const XMLElement* dict, const char* name, Rect& out) {
    std::vector<float> n;
    Field f = numbers(stringValue(dict, name), 4, n);
    if (f == Field::Ok) out = Rect(n[0], n[1], n[2], n[3]);
    return f;
}

Field pointValue(const XMLElement* dict, const char* name, Vec2& out) {
    std::vector<float> n;
    Field f = numbers(stringValue(dict, name), 2, n);
    if (f == Field::Ok) out = Vec2(n[0], n[1]);
    return f;
}

// A property list writes a boolean as an element named true or false, so the element's name is
// tested, not its text. An absent key reads as false.
bool boolValue(const XMLElement* dict, const char* name) {
    const XMLElement* v = dictValue(dict, name);
    return v && std::string(v->Name()) == "true";
}

// Keeps the trailing slash, so a file name can be appended directly: "sheets/ui.plist" gives
// "sheets/", and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // Compared with the name as passed, before any path lookup, so a repeated call reads no file.
    if (std::find(loadedSheets_.begin(), loadedSheets_.end(), plist) != loadedSheets_.end())
        return true;
    std::string full = FileUtils::shared().fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: sheet not found: %s", plist.c_str());
        return false;
    }
    std::string text = FileUtils::shared().getStringFromFile(full);
    // The document owns every element and text pointer used below, so it must outlive the frame
    // loop.
    tinyxml2::XMLDocument doc;
    if (text.empty() || doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        log("SpriteFrameCache: malformed sheet %s: %s", plist.c_str(),
            text.empty() ? "empty file" : doc.ErrorStr());
        return false;
    }
    const XMLElement* root = doc.FirstChildElement("plist");
    const XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    const XMLElement* frames = dictValue(top, "frames");
    if (!frames || std::string(frames->Name()) != "dict") {
        log("SpriteFrameCache: sheet %s has no frames dictionary", plist.c_str());
        return false;
    }
    const XMLElement* meta = dictValue(top, "metadata");
    // Stays 0 when the metadata or its format is missing, and 0 is accepted and read with the same
    // keys as 1 and 2.
    int format = 0;
    if (const XMLElement* f = dictValue(meta, "format")) f->QueryIntText(&format);
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet %s has unsupported format %d", plist.c_str(), format);
        return false;
    }
    std::string textureName;
    if (const char* t = stringValue(meta, "textureFileName")) textureName = t;
    if (textureName.empty()) {
        // With no texture named, the picture is expected beside the sheet under the same base
        // name: "sheets/ui.plist" looks for "sheets/ui.png".
        textureName = full.substr(0, full.find_last_of('.')) + ".png";
    } else {
        textureName = folderOf(full) + textureName;
    }
    Texture2D* texture = TextureCache::shared().addImage(textureName);
    if (!texture) {
        log("SpriteFrameCache: sheet %s: texture %s can't be loaded", plist.c_str(),
            textureName.c_str());
        return false;
    }
    // For a PNG that is decoded lazily these sizes come from its header, so checking the frames
    // doesn't force a decode.
    const int texW = texture->pixelsWide(), texH = texture->pixelsHigh();

    int added = 0;
    for (const XMLElement* k = frames->FirstChildElement("key"); k;
         k = k->NextSiblingElement("key")) {
        const char* nameText = k->GetText();
        const XMLElement* fd = k->NextSiblingElement();
        if (!nameText || !fd || std::string(fd->Name()) != "dict") {
            log("SpriteFrameCache: sheet %s: frame entry without a dictionary", plist.c_str());
            continue;
        }
        std::string name = nameText;
        Rect rect;
        Vec2 offset, source;
        Field rectField, offsetField, sourceField;
        bool rotated = false;
        if (format == 3) {
            rectField = rectValue(fd, "textureRect", rect);
            offsetField = pointValue(fd, "spriteOffset", offset);
            sourceField = pointValue(fd, "spriteSourceSize", source);
            rotated = boolValue(fd, "textureRotated");
        } else {
            rectField = rectValue(fd, "frame", rect);
            offsetField = pointValue(fd, "offset", offset);
            sourceField = pointValue(fd, "sourceSize", source);
            rotated = boolValue(fd, "rotated");
        }
        // The rectangle is required, so Absent is rejected here along with Bad, while the offset
        // and source size below may be absent.
        if (rectField != Field::Ok || rect.size.width <= 0 || rect.size.height <= 0) {
            log("SpriteFrameCache: sheet %s: frame %s has no valid rectangle", plist.c_str(),
                name.c_str());
            continue;
        }
        if (offsetField == Field::Bad || sourceField == Field::Bad) {
            log("SpriteFrameCache: sheet %s: frame %s has a bad %s, skipped", plist.c_str(),
                name.c_str(), offsetField == Field::Bad ? "offset" : "source size");
            continue;
        }
        // The rectangle keeps the upright size, but a rotated frame lies on its side in the
        // texture, so its sides swap for the bounds check. A 10x20 frame at x 100 needs a width of
        // 110 upright and 120 rotated.
        float occupiedW = rotated ? rect.size.height : rect.size.width;
        float occupiedH = rotated ? rect.size.width : rect.size.height;
        if (rect.origin.x < 0 || rect.origin.y < 0 || rect.origin.x + occupiedW > texW ||
            rect.origin.y + occupiedH > texH) {
            log("SpriteFrameCache: sheet %s: frame %s lies outside its %dx%d texture, skipped",
                plist.c_str(), name.c_str(), texW, texH);
            continue;
        }
        // Without a source size the frame counts as untrimmed. The original box can't be smaller
        // than the rectangle: if either side is, both are replaced, so a 10x20 rectangle with a
        // 30x15 source gets 10x20.
        Size original = sourceField == Field::Ok ? Size(source.x, source.y) : rect.size;
        if (original.width < rect.size.width || original.height < rect.size.height)
            original = rect.size;
        auto frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        frame->setName(name);
        // A name already present is replaced, so the sheet loaded last wins.
        frames_[name] = frame;
        ++added;
    }
    // Reached even when no frame was usable, so such a sheet isn't parsed again. The failures
    // above return earlier, which lets a later call retry them.
    loadedSheets_.push_back(plist);
    if (added == 0) log("SpriteFrameCache: sheet %s holds no usable frame", plist.c_str());
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // A frame that already has a name keeps it, so its own name can differ from the key it is
    // stored under here.
    if (frame->name().empty()) frame->setName(name);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        log("SpriteFrameCache: frame not found: %s", name.c_str());
        return nullptr;
    }
    // The cache keeps ownership: a caller that holds the frame beyond a replacement or removeAll()
    // needs its own reference.
    return it->second.get();
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> names;
    names.reserve(frames_.size());
    for (const auto& [name, frame] : frames_) names.push_back(name);
    return names;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    // The sheet list must go with the frames, or a later load of the same sheet would return true
    // and add nothing.
    loadedSheets_.clear();
}

}  // namespace eng
