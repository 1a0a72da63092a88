#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace eng {

// The glyphs of a bitmap font (AngelCode text .fnt, one page), in pixels.
struct BMFontConfig : public Ref {
    struct Glyph {
        Rect rect;  // in the page picture, pixels
        float xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    float lineHeight = 0, base = 0;
    std::map<uint32_t, Glyph> glyphs;
    std::map<uint64_t, float> kerning;  // (first << 32 | second) -> amount
    RefPtr<Texture2D> page;
    std::set<uint32_t> reportedMissing;  // characters already logged as missing
    // Parses `fntFile` (through the search paths) and loads its page picture relative to the
    // .fnt's folder. Null and a log line when the file is missing or malformed. Cached by name.
    static RefPtr<BMFontConfig> load(const std::string& fntFile);
    static void purgeCache();
};

// Text drawn from a bitmap font: one quad per glyph, no child nodes. Anchor at the centre;
// lines split at '\n'. A malformed font gives a log line and a label that shows nothing.
class LabelBMFont : public Node {
  public:
    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& fntFile() const { return fntFile_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* className() const override { return "LabelBMFont"; }
    void dumpFields(Json::Value& out) const override;

  protected:
    LabelBMFont() = default;
    bool initWithString(const std::string& text, const std::string& fntFile);

  private:
    void layout();

    struct Placed {
        Rect texRect;    // pixels
        Rect localRect;  // points
    };
    std::string text_, fntFile_;
    RefPtr<BMFontConfig> config_;
    std::vector<Placed> glyphs_;
};

}  // namespace eng
