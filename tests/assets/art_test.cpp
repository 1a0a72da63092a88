// The built pictures and sheets: every name the game asks for, in both densities, with the
// sizes the layout relies on, loaded the way the game loads them.

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "tests/assets/asset_names.h"

namespace {

using asset_names::Density;
using asset_names::kDensities;
using asset_names::resourcePath;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Pixel size of a picture file; nullopt-like {-1, -1} when it cannot be read.
PixelSize pictureSize(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    // Both values fail the callers' greater-than-zero checks, so a missing picture shows up as a
    // test failure and not as a crash.
    if (!surface) return {-1, -1};
    PixelSize size{surface->w, surface->h};
    SDL_FreeSurface(surface);
    return size;
}

// Frame names of a sheet's `frames` dictionary, read straight from its XML.
std::vector<std::string> plistFrameNames(const std::string& path) {
    std::vector<std::string> names;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return names;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : nullptr;
    // A plist dictionary is a flat run of siblings in which each key element is followed by its
    // value, so the value of "frames" is simply the next element. A file that does not parse, or
    // one without such a dictionary, gives an empty list.
    for (auto* key = dict ? dict->FirstChildElement("key") : nullptr; key;
         key = key->NextSiblingElement("key")) {
        if (std::string(key->GetText() ? key->GetText() : "") != "frames") continue;
        const tinyxml2::XMLElement* frames = key->NextSiblingElement();
        if (!frames || std::string(frames->Name()) != "dict") break;
        // Only direct children are walked, so the keys inside each frame's own dictionary are not
        // taken for frame names.
        for (auto* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            if (k->GetText()) names.push_back(k->GetText());
        }
        break;
    }
    return names;
}

// What the tests need to know of one frame, copied by value so that it outlives the caches
// loadSheets empties before it returns. The rect keeps the frame's upright width and height even
// when the frame is stored rotated. A frame without a texture keeps a 0x0 texture size, which
// fails the bounds checks.
struct LoadedFrame {
    std::string sheet;
    eng::Rect rect;  // pixels
    bool rotated = false;
    eng::Size original;  // pixels
    PixelSize texture;
};

// The result of loading one density. sheetFrames holds what the files list and frames what the
// engine accepted, so a name in the first but not in the second was dropped on loading. The frames
// of all sheets share one map: a name listed in two sheets keeps the entry written for the later
// one.
struct LoadedDensity {
    std::map<std::string, std::vector<std::string>> sheetFrames;  // plist -> names in its XML
    std::map<std::string, bool> sheetLoaded;
    std::map<std::string, LoadedFrame> frames;
};

// Loads every sheet of one density through the engine, as start-up does.
LoadedDensity loadSheets(const Density& density) {
    // The file lookup and both caches are shared by the whole process. They are cleared first
    // because the two densities use the same sheet and frame names, and leftovers of one could
    // pass for frames of the other.
    auto& files = eng::FileUtils::shared();
    files.reset();
    files.setResourceRoot(asset_names::resourceDir());
    files.setSearchPaths({density.folder});
    eng::SpriteFrameCache::shared().removeAll();
    eng::TextureCache::shared().removeAll();

    LoadedDensity out;
    for (const auto& sheet : asset_names::sheets()) {
        out.sheetLoaded[sheet.plist] =
            eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet.plist);
        // This reading bypasses the engine and its search path, so the density folder has to be
        // part of the path.
        auto names = plistFrameNames(resourcePath(std::string(density.folder) + "/" + sheet.plist));
        for (const auto& name : names) {
            // Skipped names stay in sheetFrames, where the first test finds them and reports them.
            if (!eng::SpriteFrameCache::shared().hasSpriteFrame(name)) continue;
            eng::SpriteFrame* f = eng::SpriteFrameCache::shared().spriteFrameByName(name);
            LoadedFrame lf{sheet.plist, f->rect(), f->isRotated(), f->originalSize(), {}};
            if (f->texture()) lf.texture = {f->texture()->pixelsWide(), f->texture()->pixelsHigh()};
            out.frames[name] = lf;
        }
        out.sheetFrames[sheet.plist] = std::move(names);
    }
    // The copies in out hold no pointers into the caches, so everything can be dropped here,
    // leaving no frames or search path behind for other tests.
    eng::SpriteFrameCache::shared().removeAll();
    eng::TextureCache::shared().removeAll();
    files.reset();
    return out;
}

// Each density is loaded once per process and then shared by the tests. The first call loads both,
// whichever index it asks for, one after the other because they go through the same shared caches.
const LoadedDensity& loaded(int index) {
    static const LoadedDensity sd = loadSheets(kDensities[0]);
    static const LoadedDensity hd = loadSheets(kDensities[1]);
    return index == 0 ? sd : hd;
}

TEST(Sheets, LoadWithTheEngineAndHoldEveryFrameTheGameAsksFor) {
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(kDensities[d].folder);
        const LoadedDensity& set = loaded(d);
        for (const auto& sheet : asset_names::sheets()) {
            EXPECT_TRUE(set.sheetLoaded.at(sheet.plist)) << sheet.plist << " does not load";
            const auto& inFile = set.sheetFrames.at(sheet.plist);
            // An empty list names no particular frame, so the loop below would check nothing; the
            // sheet must at least hold something.
            if (sheet.frames.empty()) {
                EXPECT_FALSE(inFile.empty()) << sheet.plist << " holds no frame";
            }
            std::set<std::string> names(inFile.begin(), inFile.end());
            for (const auto& frame : sheet.frames) {
                EXPECT_TRUE(names.count(frame)) << frame << " missing from " << sheet.plist;
            }
            // The engine skips frames it cannot use (outside the texture, malformed).
            for (const auto& name : inFile) {
                EXPECT_TRUE(set.frames.count(name))
                    << name << " of " << sheet.plist << " was not loaded by the engine";
            }
        }
    }
}

TEST(Sheets, FramesLieInsideTheirTexture) {
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(kDensities[d].folder);
        for (const auto& [name, f] : loaded(d).frames) {
            // A rotated frame lies on its side in the texture, so its width and height swap there.
            // A 30x50 frame rotated at x 100 covers x 100 to 150 and is 30 pixels high.
            float w = f.rotated ? f.rect.size.height : f.rect.size.width;
            float h = f.rotated ? f.rect.size.width : f.rect.size.height;
            EXPECT_GT(w, 0) << name;
            EXPECT_GT(h, 0) << name;
            EXPECT_GE(f.rect.minX(), 0) << name;
            EXPECT_GE(f.rect.minY(), 0) << name;
            EXPECT_LE(f.rect.minX() + w, f.texture.width) << name << " of " << f.sheet;
            EXPECT_LE(f.rect.minY() + h, f.texture.height) << name << " of " << f.sheet;
            // Both sizes are upright, so no swap is needed here: a trimmed frame can be at most as
            // large as its source picture.
            EXPECT_LE(f.rect.size.width, f.original.width) << name << " larger than its source";
            EXPECT_LE(f.rect.size.height, f.original.height) << name << " larger than its source";
        }
    }
}

TEST(Sheets, HdFramesAreTheSameFramesAtTwiceThePixels) {
    const LoadedDensity& sd = loaded(0);
    const LoadedDensity& hd = loaded(1);
    // With no frames at all, the loops below would pass without checking anything.
    ASSERT_FALSE(sd.frames.empty());
    for (const auto& [name, f] : sd.frames) {
        auto it = hd.frames.find(name);
        if (it == hd.frames.end()) {
            ADD_FAILURE() << name << " exists in image/ but not in imagehd/";
            continue;
        }
        // The untrimmed size is compared, not the rect: trimming and placement in the sheet may
        // differ between the densities. A 40-pixel frame in image/ must be 80 pixels in imagehd/.
        EXPECT_EQ(it->second.original.width, 2 * f.original.width) << name;
        EXPECT_EQ(it->second.original.height, 2 * f.original.height) << name;
    }
    // The loop above cannot notice frames that only imagehd/ has, so the names are checked in the
    // other direction too.
    for (const auto& [name, f] : hd.frames) {
        EXPECT_TRUE(sd.frames.count(name)) << name << " exists in imagehd/ but not in image/";
    }
}

TEST(Sheets, PieceBodiesAreFortyPointsSquare) {
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(kDensities[d].folder);
        const int scale = kDensities[d].scale;
        for (const auto& fixed : asset_names::fixedFrameSizes()) {
            auto it = loaded(d).frames.find(fixed.name);
            if (it == loaded(d).frames.end()) {
                ADD_FAILURE() << fixed.name << " not loaded";
                continue;
            }
            // The fixed sizes are in points; 40 points are 40 pixels in image/ and 80 in imagehd/.
            EXPECT_EQ(it->second.original.width, fixed.width * scale) << fixed.name;
            EXPECT_EQ(it->second.original.height, fixed.height * scale) << fixed.name;
        }
    }
}

TEST(Pictures, EveryPictureExistsInBothDensitiesAtTwiceThePixels) {
    for (const auto& name : asset_names::pictures()) {
        PixelSize sd = pictureSize(resourcePath("image/" + name));
        PixelSize hd = pictureSize(resourcePath("imagehd/" + name));
        EXPECT_GT(sd.width, 0) << "image/" << name << " missing or unreadable";
        EXPECT_GT(hd.width, 0) << "imagehd/" << name << " missing or unreadable";
        // A picture that could not be read has already failed above; comparing its -1 sizes would
        // only add a misleading second message.
        if (sd.width > 0 && hd.width > 0) {
            // The parentheses around PixelSize are needed: without them the macro would take the
            // comma between the braces as the start of another argument.
            EXPECT_EQ(hd, (PixelSize{2 * sd.width, 2 * sd.height}))
                << name << ": image " << sd.width << "x" << sd.height << ", imagehd " << hd.width
                << "x" << hd.height;
        }
    }
}

TEST(Pictures, LayoutSizesInPoints) {
    for (const auto& density : kDensities) {
        for (const auto& fixed : asset_names::fixedPictureSizes()) {
            std::string path = std::string(density.folder) + "/" + fixed.name;
            PixelSize size = pictureSize(resourcePath(path));
            ASSERT_GT(size.width, 0) << path << " missing or unreadable";
            // Zero leaves a side unchecked. The progress bar, listed as 1 by 0, must be 1 pixel
            // wide in image/ and 2 in imagehd/, at any height.
            if (fixed.width) {
                EXPECT_EQ(size.width, fixed.width * density.scale) << path;
            }
            if (fixed.height) {
                EXPECT_EQ(size.height, fixed.height * density.scale) << path;
            }
        }
    }
}

}  // namespace
