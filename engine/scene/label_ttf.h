#pragma once

#include <string>

#include "engine/scene/sprite.h"

namespace eng {

enum class TextAlignment { Left, Center, Right };

// A line (or lines, split at '\n') of text in a TrueType font, found through the search
// paths. The text is rendered at fontSize x content scale factor pixels so it stays crisp on
// dense screens; its content size is the text's size in points. Colour through setColor. A
// missing font gives a log line and a label that shows nothing.
class LabelTTF : public Sprite {
  public:
    static RefPtr<LabelTTF> create(const std::string& text, const std::string& fontFile,
                                   float fontSize);
    // Text wrapped to `dimensions.width` (0: no wrapping) and aligned within it; a non-zero
    // `dimensions` is the content size.
    static RefPtr<LabelTTF> create(const std::string& text, const std::string& fontFile,
                                   float fontSize, Size dimensions, TextAlignment alignment);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& fontName() const { return fontFile_; }
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);

    const char* className() const override { return "LabelTTF"; }
    void dumpFields(Json::Value& out) const override;

    // Closes the cached fonts (tests, exit).
    static void purgeFontCache();

  protected:
    LabelTTF() = default;
    bool initWithString(const std::string& text, const std::string& fontFile, float fontSize,
                        Size dimensions, TextAlignment alignment);

  private:
    void updateTexture();

    std::string text_, fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment alignment_ = TextAlignment::Center;
};

}  // namespace eng
