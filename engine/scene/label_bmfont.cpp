/*
 * Turns a text .fnt description into glyph and kerning tables, then places quads for a string.
 * Loading fills a config line by line, checks it against its page picture and caches it only once
 * every check has passed, so labels naming the same file share one config and its record of
 * missing characters. A new text leads to layout, which walks the UTF-8 string in font pixels with
 * y down and then converts the result to points with y up. Drawing replays the placed quads, so a
 * later change of the content scale factor has no effect until the next layout.
 */
#include "engine/scene/label_bmfont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace eng {

namespace {

// Keyed by the name the caller gave, not by the full path, so one file asked for under two names
// is parsed twice.
std::map<std::string, RefPtr<BMFontConfig>>& configCache() {
    static std::map<std::string, RefPtr<BMFontConfig>> cache;
    return cache;
}

// The key=value pairs of one .fnt line after its tag ("char id=48 x=0 ..."); quoted values
// may hold spaces.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    // For "char id=48 x=0" the tag becomes "char" and the map holds id -> "48" and x -> "0". A key
    // without '=' gets an empty value, and a repeated key keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpaces();
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(start, i - start);
    while (true) {
        skipSpaces();
        if (i >= line.size()) break;
        start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(start, i - start);
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                // An unclosed quote takes the rest of the line. `i` then ends one past the size,
                // which the >= test at the top of the loop also catches.
                if (close == std::string::npos) close = line.size();
                value = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                value = line.substr(start, i - start);
            }
        }
        out[key] = value;
    }
    return out;
}

// A missing or empty value leaves `out` as it was, which lets callers preset a default. Text after
// the number makes the result false, as in "12px". strtof also accepts "inf" and "nan", so callers
// check the range separately.
bool number(const std::map<std::string, std::string>& f, const char* key, float& out) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return false;
    char* end = nullptr;
    out = std::strtof(it->second.c_str(), &end);
    return end && *end == '\0';
}

// Largest pixel measure a font may give (twice the largest picture side), and the largest
// character code.
constexpr float kMaxFontPixels = 16384;
constexpr float kMaxCodePoint = 0x10FFFF;

// Finite and within [lo, hi]; NaN fails, since every comparison with it is false.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
// Whole numbers up to 0x10FFFF are below 2^24, so a float holds each code exactly and the later
// cast to an integer loses nothing; 65.5 is refused.
bool isCode(float v) { return within(v, 0, kMaxCodePoint) && v == std::floor(v); }

// Next code point of UTF-8 text (bad bytes are taken one by one).
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    // The caller must make sure that i < s.size(), as this byte is read without a check.
    const auto c = static_cast<unsigned char>(s[i++]);
    // The lead byte gives the number of bytes that follow, six bits each. For E2 82 AC, extra is 2
    // and cp starts at 0x02, then becomes 0x82 and finally 0x20AC. The loop also stops at the end
    // of the string, so a sequence cut short yields the bits read so far.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (; extra > 0 && i < s.size(); --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

}  // namespace

// Failures return before anything is cached, so a missing or malformed font is looked up, and
// logged, again on the next call.
RefPtr<BMFontConfig> BMFontConfig::load(const std::string& fntFile) {
    auto cached = configCache().find(fntFile);
    if (cached != configCache().end()) return cached->second;
    std::string full = FileUtils::shared().fullPathForFilename(fntFile);
    if (full.empty()) {
        logWarning("LabelBMFont: font file not found: %s", fntFile.c_str());
        return nullptr;
    }
    std::string text = FileUtils::shared().getStringFromFile(full);
    auto config = RefPtr<BMFontConfig>::adopt(new BMFontConfig());
    std::string pageFile;
    bool haveCommon = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string tag;
        auto f = fields(line, tag);
        if (tag == "common") {
            float pages = 1;
            // Zero needs its own test because the range check would accept it; layout needs a
            // positive height to set lines apart.
            if (!number(f, "lineHeight", config->lineHeight) || config->lineHeight <= 0 ||
                !within(config->lineHeight, 0, kMaxFontPixels)) {
                logWarning("LabelBMFont: %s line %d: bad common line", fntFile.c_str(), lineNo);
                return nullptr;
            }
            if (number(f, "base", config->base) &&
                !within(config->base, -kMaxFontPixels, kMaxFontPixels)) {
                logWarning("LabelBMFont: %s line %d: base out of range", fntFile.c_str(), lineNo);
                return nullptr;
            }
            // An odd page count is only worth a warning. Counts outside 2 to 1e6, NaN included,
            // get the message that doesn't print the number.
            if (number(f, "pages", pages) && pages != 1) {
                if (within(pages, 2, 1e6f)) {
                    logWarning("LabelBMFont: %s has %.0f pages; only page 0 is used",
                               fntFile.c_str(), pages);
                } else {
                    logWarning("LabelBMFont: %s line %d: bad page count; only page 0 is used",
                               fntFile.c_str(), lineNo);
                }
            }
            haveCommon = true;
        } else if (tag == "page") {
            float id = 0;
            number(f, "id", id);
            // A page line without an id counts as page 0, since `id` keeps its preset.
            if (id == 0 && f.count("file")) pageFile = f["file"];
        } else if (tag == "char") {
            float id, x, y, w, h, xo, yo, xa, page = 0;
            // A char line lacking one of these eight numbers, or with a negative size or id,
            // rejects the whole font. A value that is merely out of range, tested further down,
            // costs just that glyph.
            if (!number(f, "id", id) || !number(f, "x", x) || !number(f, "y", y) ||
                !number(f, "width", w) || !number(f, "height", h) || !number(f, "xoffset", xo) ||
                !number(f, "yoffset", yo) || !number(f, "xadvance", xa) || w < 0 || h < 0 ||
                id < 0) {
                logWarning("LabelBMFont: %s line %d: bad char line", fntFile.c_str(), lineNo);
                return nullptr;
            }
            number(f, "page", page);
            // Glyphs of other pages are dropped without a log line, because a single page picture
            // is loaded.
            if (page != 0) continue;
            // Pixels inside a page, offsets and advances no larger than a page could be.
            if (!isCode(id) || !within(x, 0, kMaxFontPixels) || !within(y, 0, kMaxFontPixels) ||
                !within(w, 0, kMaxFontPixels) || !within(h, 0, kMaxFontPixels) ||
                !within(xo, -kMaxFontPixels, kMaxFontPixels) ||
                !within(yo, -kMaxFontPixels, kMaxFontPixels) ||
                !within(xa, -kMaxFontPixels, kMaxFontPixels)) {
                logWarning("LabelBMFont: %s line %d: char with a number out of range, skipped",
                           fntFile.c_str(), lineNo);
                continue;
            }
            Glyph g;
            g.rect = Rect(x, y, w, h);
            g.xOffset = xo;
            g.yOffset = yo;
            g.xAdvance = xa;
            // A second line for the same id replaces the first.
            config->glyphs[static_cast<uint32_t>(id)] = g;
        } else if (tag == "kerning") {
            float first, second, amount;
            if (!number(f, "first", first) || !number(f, "second", second) ||
                !number(f, "amount", amount)) {
                continue;
            }
            if (!isCode(first) || !isCode(second) ||
                !within(amount, -kMaxFontPixels, kMaxFontPixels)) {
                logWarning("LabelBMFont: %s line %d: kerning with a number out of range, skipped",
                           fntFile.c_str(), lineNo);
                continue;
            }
            // Both codes fit in 21 bits, so the halves can't overlap: the pair 65, 86 gives 65 *
            // 2^32 + 86 = 279172874326. Layout builds its lookup key in the same way.
            config->kerning[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] =
                amount;
        } else if (tag != "info" && tag != "chars" && tag != "kernings" && !tag.empty()) {
            // An unfamiliar tag rejects the file, so something that isn't a text .fnt stops at its
            // first such line. Blank lines have an empty tag and pass.
            logWarning("LabelBMFont: %s line %d: unknown line '%s'", fntFile.c_str(), lineNo,
                       tag.c_str());
            return nullptr;
        }
    }
    if (!haveCommon || pageFile.empty() || config->glyphs.empty()) {
        logWarning("LabelBMFont: %s is not a usable .fnt (%s)", fntFile.c_str(),
                   !haveCommon        ? "no common line"
                   : pageFile.empty() ? "no page"
                                      : "no glyphs");
        return nullptr;
    }
    size_t slash = full.find_last_of('/');
    // The slash is kept: "fonts/a.fnt" with page "a.png" gives "fonts/a.png".
    std::string pagePath = (slash == std::string::npos ? "" : full.substr(0, slash + 1)) + pageFile;
    Texture2D* page = TextureCache::shared().addImage(pagePath);
    if (!page) {
        logWarning("LabelBMFont: %s: page picture %s can't be loaded", fntFile.c_str(),
                   pageFile.c_str());
        return nullptr;
    }
    for (const auto& [id, g] : config->glyphs) {
        // This has to wait until the picture is loaded and its size is known. Touching the edge is
        // allowed: x 240 with width 16 ends at 256, which fits a page 256 wide.
        if (g.rect.maxX() > page->pixelsWide() || g.rect.maxY() > page->pixelsHigh()) {
            logWarning("LabelBMFont: %s: glyph %u lies outside its page", fntFile.c_str(), id);
            return nullptr;
        }
    }
    // The reference makes the font a holder of the texture, so the picture isn't counted as unused
    // while the config lives.
    config->page = page;
    configCache()[fntFile] = config;
    return config;
}

// Labels hold their own reference to their config and keep drawing after this; the next load of a
// name parses the file again.
void BMFontConfig::purgeCache() { configCache().clear(); }

// The result of initWithString is dropped on purpose of the contract: the caller gets a label even
// when the font failed, and it draws nothing.
RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    auto label = RefPtr<LabelBMFont>::adopt(new LabelBMFont());
    label->initWithString(text, fntFile);
    return label;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    fntFile_ = fntFile;
    text_ = text;
    config_ = BMFontConfig::load(fntFile);
    // Runs last, as it reads both the text and the config set above.
    layout();
    return config_ != nullptr;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::layout() {
    glyphs_.clear();
    // setContentSize returns early when the size is unchanged, as with two texts of equal width,
    // so the change of content is signalled here.
    touchContent();
    if (!config_) {
        setContentSize(Size());
        return;
    }
    float k = Director::shared().contentScaleFactor();
    // With a scale factor of 2, k is 0.5 and a 32 pixel glyph covers 16 points. A factor of zero
    // or less counts as 1.
    k = k > 0 ? 1.0f / k : 1.0f;
    // First pass in pixels with y down from the top of the text; flipped below.
    struct Pending {
        Rect tex;
        float x, top;
    };
    std::vector<Pending> pending;
    float penX = 0, width = 0;
    int lines = 1;
    uint32_t previous = 0;
    for (size_t i = 0; i < text_.size();) {
        uint32_t cp = nextCodePoint(text_, i);
        if (cp == '\n') {
            width = std::max(width, penX);
            penX = 0;
            ++lines;
            // Keeps kerning from reaching across the line break.
            previous = 0;
            continue;
        }
        auto it = config_->glyphs.find(cp);
        if (it == config_->glyphs.end()) {
            // Once per font and character, not on every change of the text.
            if (config_->reportedMissing.insert(cp).second)
                logWarning("LabelBMFont: %s has no glyph for U+%04X", fntFile_.c_str(), cp);
            // A missing character takes no room and leaves `previous` alone, so its neighbours are
            // kerned as if they were adjacent.
            continue;
        }
        auto kern = config_->kerning.find((static_cast<uint64_t>(previous) << 32) | cp);
        if (kern != config_->kerning.end()) penX += kern->second;
        const auto& g = it->second;
        // A glyph with an empty rectangle, such as a space, gets no quad but still advances the
        // pen.
        if (g.rect.size.width > 0 && g.rect.size.height > 0)
            pending.push_back(
                {g.rect, penX + g.xOffset, (lines - 1) * config_->lineHeight + g.yOffset});
        penX += g.xAdvance;
        previous = cp;
    }
    // The last line has no '\n' to record its width.
    width = std::max(width, penX);
    const float height = lines * config_->lineHeight;
    for (const auto& p : pending) {
        // The flip needs the total height, known only after all lines are counted. With lineHeight
        // 20 and two lines, height is 40; a glyph 12 high with yOffset 3 gets bottom 25 on the
        // first line and 5 on the second.
        const float bottom = height - p.top - p.tex.size.height;
        glyphs_.push_back(
            {p.tex, Rect(p.x * k, bottom * k, p.tex.size.width * k, p.tex.size.height * k)});
    }
    // `lines` starts at 1, so empty text needs its own case to get height 0.
    setContentSize(Size(width * k, text_.empty() ? 0 : height * k));
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& world) {
    if (!config_ || !config_->page) return;
    for (const auto& g : glyphs_)
        renderer.drawTextureRect(config_->page.get(), g.texRect, false, g.localRect, world, color(),
                                 opacity());
}

void LabelBMFont::dumpFields(Json::Value& out) const { out["text"] = text_; }

}  // namespace eng
