#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/types.h"

namespace eng {

// Draws a textured quad that stands upright on the screen (unrotated, unsheared, perhaps
// scaled or mirrored) straight into a 32-bit surface: nearest texel, tint and opacity, alpha
// blending. It is much cheaper than SDL's triangle rasteriser, and what it writes to a pixel
// depends only on that pixel and the quad, never on the clip rectangle, so redrawing any part
// of a frame gives the same pixels as drawing all of it.
class QuadBlit {
  public:
    // Takes the quad's screen corners and texel coordinates (bottom-left, bottom-right,
    // top-right, top-left of the picture). False when the quad is not upright on the screen
    // or its picture is not (a turned node, a skew): draw it another way.
    bool plan(const SDL_FPoint screen[4], const Vec2 uv[4]);
    // Whether the target's pixel format can be written (32 bits, 8 per channel).
    static bool canWrite(const SDL_Surface* target);
    // Draws the planned quad from `texture` (RGBA32) into `target`, within `clip`.
    void draw(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture,
              SDL_Color tint);

  private:
    struct Span {
        SDL_Surface* target;
        int left, right, top, bottom;  // target pixels covered, clipped
        const SDL_Surface* texture;
        SDL_Color tint;
    };
    void drawAny(const Span& span) const;
    template <bool SwapRedBlue>
    void drawPlain(const Span& span, bool hasAlpha) const;
    // Texel index for each covered pixel centre along one screen axis, from `base` (texel
    // coordinate at the edge `from`) across `span` texels to the edge `to`.
    static void texels(float from, float to, float base, float span, int lo, int hi, int first,
                       int last, std::vector<int>& out);

    float x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;  // screen x of corners 0 and 1, y of 0 and 3
    bool turned_ = false;                      // texture u runs along screen y
    float uBase_ = 0, uSpan_ = 0, vBase_ = 0, vSpan_ = 0;
    int uLo_ = 0, uHi_ = 0, vLo_ = 0, vHi_ = 0;  // texel ranges, inclusive
    std::vector<int> cols_, rows_;
};

}  // namespace eng
