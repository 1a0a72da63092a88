#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/types.h"
#include "engine/render/alpha_spans.h"

namespace eng {

// Draws one textured quad straight into a 32-bit surface: nearest texel, tint and opacity,
// alpha blending. Every quad takes this path: upright ones (perhaps scaled, mirrored, or a
// frame stored turned in its sheet) through per-axis texel tables, turned and skewed ones
// through the inverse of their affine map. What it writes to a pixel depends only on that
// pixel and the quad, never on the clip rectangle, so redrawing any part of a frame gives the
// same pixels as drawing all of it.
class QuadBlit {
  public:
    // Takes the quad's screen corners and texel coordinates (bottom-left, bottom-right,
    // top-right, top-left of the picture); the quad is the parallelogram on corners 0, 1
    // and 3. False when it covers no area (nothing to draw).
    bool plan(const SDL_FPoint screen[4], const Vec2 uv[4]);
    // Whether the target's pixel format can be written (32 bits, 8 per channel).
    static bool canWrite(const SDL_Surface* target);
    // Whether a picture can be read: 32 bits, 8 per channel, alpha in the top byte, red and
    // blue in bytes 0 and 2 (either way round).
    static bool canRead(const SDL_Surface* texture);
    // Whether the planned quad stands upright on the screen.
    bool upright() const { return upright_; }
    // Whether the planned upright quad reads its picture turned a quarter (across the screen
    // runs down the picture, as sheets store some frames).
    bool turned() const { return turned_; }
    // For a planned upright quad over a `texW` x `texH` picture, what draw() shows within
    // `clip`: the first pixel column and row it covers, and the texel column and row (in the
    // picture's own axes: across the screen runs along v when turned) each pixel column and
    // row shows. Empty tables when it covers nothing there; false if not upright.
    bool uprightTexels(int texW, int texH, const SDL_Rect& clip, std::vector<int>& across,
                       std::vector<int>& down, int& left, int& top) const;
    // Draws the planned quad from `texture` into `target`, within `clip`. `spans`, if given,
    // says where the texture shows anything (see AlphaSpans): texels outside it are skipped.
    void draw(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture, SDL_Color tint,
              const AlphaSpans* spans = nullptr);
    // The planned turned or skewed quad drawn by the plain loop, every pixel of its box tested
    // and looked up alone: what draw() must match exactly, for checking it. Nothing if upright.
    void drawAffineScalar(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture,
                          SDL_Color tint);

  private:
    struct Target;
    struct AffineRow;
    // A turned quad's texel arithmetic for `texture`, and its start at screen row y (with the
    // row's edge coordinates s and t).
    AffineRow affineRows(const SDL_Surface* texture) const;
    void startRow(AffineRow& r, int y, float& sRow, float& tRow) const;
    // Fills `t` for drawing into `target` within `clip`; false if nothing can be drawn.
    bool prepare(Target& t, SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture,
                 SDL_Color tint) const;
    void drawUpright(const Target& t, const SDL_Surface* texture, const AlphaSpans* spans);
    void drawAffine(const Target& t, const SDL_Surface* texture, const AlphaSpans* spans);
    // Narrows pixels [first, end) of a turned quad's row to those that may show a texel that
    // is not see-through; false if none may.
    static bool seenPart(const AffineRow& r, const AlphaSpans& spans, int& first, int& end);
    // out[i] = the texel pixel from + i of the row shows, for pixels [from, to).
    static void gatherAffine(const AffineRow& r, const uint8_t* pixels, int pitch, int from, int to,
                             uint32_t* out);
    // Blends n gathered texels onto row `y`, pixels [x, x + n).
    void putRow(const Target& t, int y, int x, int n, const uint32_t* src);
    // The texel tables of the planned upright quad for pixel columns [left, right) and rows
    // [top, bottom).
    void texelTables(int texW, int texH, int left, int right, int top, int bottom,
                     std::vector<int>& across, std::vector<int>& down) const;
    // Either table alone.
    void texelColumns(int texW, int texH, int left, int right, std::vector<int>& across) const;
    void texelRows(int texW, int texH, int top, int bottom, std::vector<int>& down) const;
    // Texel index for each covered pixel centre along one screen axis, from `base` (texel
    // coordinate at the edge `from`) across `span` texels to the edge `to`.
    static void texels(float from, float to, float base, float span, int lo, int hi, int first,
                       int last, std::vector<int>& out);

    bool upright_ = true;
    // Upright: screen x of corners 0 and 1, y of 0 and 3; texture u along screen y if turned.
    float x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    bool turned_ = false;
    float uBase_ = 0, uSpan_ = 0, vBase_ = 0, vSpan_ = 0;
    // Any quad: texel ranges, inclusive, and the covered box in target pixels.
    int uLo_ = 0, uHi_ = 0, vLo_ = 0, vHi_ = 0;
    int boxLeft_ = 0, boxRight_ = 0, boxTop_ = 0, boxBottom_ = 0;
    // Turned or skewed: the quad's own coordinates (s along 0-1, t along 0-3, both 0..1) and
    // the texel coordinates, each as a * x + b * y + c of the pixel centre (x, y).
    double sx_ = 0, sy_ = 0, s0_ = 0, tx_ = 0, ty_ = 0, t0_ = 0;
    double ux_ = 0, uy_ = 0, u0_ = 0, vx_ = 0, vy_ = 0, v0_ = 0;
    std::vector<int> cols_, rows_;
    std::vector<int> colTexels_, rowTexels_, firstPixel_;
    std::vector<uint32_t> row_;
};

}  // namespace eng
