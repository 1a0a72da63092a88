/*
 * Renders a string with SDL_ttf and shows the result as the display frame of a sprite. Setting up
 * the label, or giving it a different text or font size, runs updateTexture, which finds the font,
 * draws the text into a surface and wraps the resulting texture in a new frame. Open fonts are
 * shared between labels by path and pixel size. A label keeps no font pointer but looks it up at
 * each update, so after a purge the next update opens the font again.
 */
#include "engine/scene/label_ttf.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"

namespace eng {

namespace {

// Open fonts by (full path, pixel size); null entries remember fonts that failed to open.
std::map<std::pair<std::string, int>, TTF_Font*>& fontCache() {
    static std::map<std::pair<std::string, int>, TTF_Font*> cache;
    return cache;
}

TTF_Font* openFont(const std::string& file, int pixelSize) {
    // The font engine starts at first use. A failed start isn't remembered, so the next call tries
    // again.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logWarning("LabelTTF: can't start the font engine: %s", TTF_GetError());
        return nullptr;
    }
    std::string full = FileUtils::shared().fullPathForFilename(file);
    if (full.empty()) {
        logWarning("LabelTTF: font not found: %s", file.c_str());
        return nullptr;
    }
    auto key = std::make_pair(full, pixelSize);
    auto it = fontCache().find(key);
    // May be null: a font that failed to open at this size is neither retried nor logged again
    // until the cache is purged.
    if (it != fontCache().end()) return it->second;
    TTF_Font* font = TTF_OpenFont(full.c_str(), pixelSize);
    if (!font) logWarning("LabelTTF: can't open font %s: %s", file.c_str(), TTF_GetError());
    fontCache()[key] = font;
    return font;
}

float contentScale() {
    float k = Director::shared().contentScaleFactor();
    return k > 0 ? k : 1;
}

}  // namespace

void LabelTTF::purgeFontCache() {
    for (auto& [key, font] : fontCache())
        if (font) TTF_CloseFont(font);
    fontCache().clear();
}

RefPtr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontFile,
                                  float fontSize) {
    return create(text, fontFile, fontSize, Size(), TextAlignment::Center);
}

RefPtr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontFile,
                                  float fontSize, Size dimensions, TextAlignment alignment) {
    auto label = RefPtr<LabelTTF>::adopt(new LabelTTF());
    label->initWithString(text, fontFile, fontSize, dimensions, alignment);
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontFile, float fontSize,
                              Size dimensions, TextAlignment alignment) {
    text_ = text;
    fontFile_ = fontFile;
    // A size of zero or less becomes 12 here, while setFontSize ignores such a value and keeps the
    // current one.
    fontSize_ = fontSize > 0 ? fontSize : 12;
    dimensions_ = dimensions;
    alignment_ = alignment;
    updateTexture();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateTexture();
}

void LabelTTF::setFontSize(float size) {
    if (size <= 0 || size == fontSize_) return;
    fontSize_ = size;
    updateTexture();
}

void LabelTTF::updateTexture() {
    const float k = contentScale();
    const Size dimPx(dimensions_.width * k, dimensions_.height * k);
    // Size 13 at scale 1.5 is 19.5, which rounds to a 20 pixel font.
    TTF_Font* font = openFont(fontFile_, static_cast<int>(std::lround(fontSize_ * k)));
    SDL_Surface* surface = nullptr;
    if (font && !text_.empty()) {
        // The alignment is stored in the font, which other labels may share, so it must be set
        // again before each rendering.
        TTF_SetFontWrappedAlign(font, alignment_ == TextAlignment::Left ? TTF_WRAPPED_ALIGN_LEFT
                                      : alignment_ == TextAlignment::Right
                                          ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
        // White glyphs; the node's colour tints them when drawn.
        const SDL_Color white{255, 255, 255, 255};
        // The wrap width is in pixels, like the font size. Zero wraps at line breaks only.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white,
                                                 static_cast<Uint32>(std::lround(dimPx.width)));
        if (!surface)
            logWarning("LabelTTF: can't render \"%s\": %s", text_.c_str(), TTF_GetError());
    }
    auto texture = Texture2D::createWithSurface(surface, "label:" + fontFile_ + ":" + text_);
    if (!texture) {
        // Without this the sprite would go on showing the previous text. touchContent is called
        // separately because setContentSize does nothing when the size is unchanged.
        clearDisplayFrame();
        setContentSize(dimensions_);
        touchContent();
        return;
    }
    const Size px(static_cast<float>(texture->pixelsWide()),
                  static_cast<float>(texture->pixelsHigh()));
    Size original = px;
    Vec2 offset;
    if (dimensions_.width > 0 && dimensions_.height > 0) {
        // The box grows to hold text larger than the requested dimensions, so `spare` is never
        // negative.
        original = Size(std::max(dimPx.width, px.width), std::max(dimPx.height, px.height));
        const float spare = original.width - px.width;
        // Offsets are from the centre of the box. For text of 120 x 40 in a box of 200 x 100,
        // spare is 80: left alignment gives x -40, right gives 40, centre stays at 0, and y is 30.
        if (alignment_ == TextAlignment::Left) offset.x = -spare / 2;
        if (alignment_ == TextAlignment::Right) offset.x = spare / 2;
        offset.y = (original.height - px.height) / 2;  // text starts at the top
    }
    setDisplayFrame(SpriteFrame::create(texture.get(), Rect(0, 0, px.width, px.height), false,
                                        offset, original));
}

void LabelTTF::dumpFields(Json::Value& out) const {
    out["text"] = text_;
    out["font"] = fontFile_;
    out["fontSize"] = fontSize_;
}

}  // namespace eng
