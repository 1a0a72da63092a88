#pragma once

#include <SDL2/SDL_ttf.h>

#include <string>

#include "tests/assets/asset_names.h"

// The built label font opened at one size; closes it (and SDL_ttf) when done.
class TtfFont {
  public:
    explicit TtfFont(int size) {
        if (TTF_Init() != 0) return;
        initialised_ = true;
        font_ = TTF_OpenFont(
            asset_names::resourcePath(std::string("config/") + asset_names::kLabelFont).c_str(),
            size);
    }
    ~TtfFont() {
        if (font_) TTF_CloseFont(font_);
        if (initialised_) TTF_Quit();
    }
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    TTF_Font* get() const { return font_; }
    // Width in pixels (= points at 1 pixel per point) of a UTF-8 text; -1 on failure.
    int width(const std::string& utf8) const {
        int w = 0, h = 0;
        if (!font_ || TTF_SizeUTF8(font_, utf8.c_str(), &w, &h) != 0) return -1;
        return w;
    }

  private:
    bool initialised_ = false;
    TTF_Font* font_ = nullptr;
};
