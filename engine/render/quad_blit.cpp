#include "engine/render/quad_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr float kEps = 1e-3f;

bool near(float a, float b) { return std::fabs(a - b) < kEps; }

// x * y / 255, rounded.
inline unsigned mul255(unsigned x, unsigned y) {
    unsigned t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// s over d with coverage a (0..255), rounded once, as the packed loop below does it.
inline unsigned mix(unsigned s, unsigned d, unsigned a) {
    unsigned t = s * a + d * (255 - a) + 128;
    return (t + (t >> 8)) >> 8;
}

// Texel range [lo, hi] covered by coordinates from a to b.
void texelRange(float a, float b, int& lo, int& hi) {
    lo = int(std::floor(std::min(a, b) + kEps));
    hi = int(std::ceil(std::max(a, b) - kEps)) - 1;
    if (hi < lo) hi = lo;
}

// First and one-past-last pixel whose centre lies between two edges.
void pixelSpan(float a, float b, int& first, int& end) {
    first = int(std::ceil(std::min(a, b) - 0.5f));
    end = int(std::ceil(std::max(a, b) - 0.5f));
}

}  // namespace

void QuadBlit::drawAny(const Span& span) const {
    const SDL_PixelFormat* f = span.target->format;
    const unsigned rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    const bool hasAlpha = f->Amask != 0;
    const SDL_Color tint = span.tint;
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const auto* src = static_cast<const uint8_t*>(span.texture->pixels);
    for (int y = span.top; y < span.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(span.target->pixels) +
                                                y * span.target->pitch);
        const uint8_t* srcRow = src + rows_[size_t(y - span.top)];
        for (int x = span.left; x < span.right; ++x) {
            const uint8_t* t = srcRow + cols_[size_t(x - span.left)];
            unsigned r = t[0], g = t[1], b = t[2], a = t[3];
            if (!plain) {
                a = mul255(a, tint.a);
                r = mul255(r, tint.r);
                g = mul255(g, tint.g);
                b = mul255(b, tint.b);
            }
            if (a == 0) continue;
            uint32_t& d = row[x];
            if (a != 255) {
                const unsigned keep = 255 - a;
                r = mix(r, (d >> rs) & 0xFF, a);
                g = mix(g, (d >> gs) & 0xFF, a);
                b = mix(b, (d >> bs) & 0xFF, a);
                if (hasAlpha) a = a + mul255((d >> as) & 0xFF, keep);
            }
            uint32_t out = (uint32_t(r) << rs) | (uint32_t(g) << gs) | (uint32_t(b) << bs);
            if (hasAlpha) out |= uint32_t(std::min(a, 255u)) << as;
            d = out;
        }
    }
}

// Untinted texels onto a target laid out as the texture (R, G, B, A from the low byte) or
// with red and blue swapped; alpha, if any, in the top byte. Red and blue blend side by side
// in one multiply.
template <bool SwapRedBlue>
void QuadBlit::drawPlain(const Span& span, bool hasAlpha) const {
    const uint32_t alphaBits = hasAlpha ? 0xFF000000u : 0;
    const auto* src = static_cast<const uint8_t*>(span.texture->pixels);
    for (int y = span.top; y < span.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(span.target->pixels) +
                                                y * span.target->pitch) +
                    span.left;
        const uint8_t* srcRow = src + rows_[size_t(y - span.top)];
        const int* cols = cols_.data();
        const int n = span.right - span.left;
        for (int x = 0; x < n; ++x) {
            uint32_t s;
            std::memcpy(&s, srcRow + cols[x], 4);
            const uint32_t a = s >> 24;
            if (a == 0) continue;
            if constexpr (SwapRedBlue)
                s = (s & 0xFF00FF00u) | ((s >> 16) & 0xFFu) | ((s & 0xFFu) << 16);
            if (a == 255) {
                row[x] = (s & 0x00FFFFFFu) | alphaBits;
                continue;
            }
            const uint32_t d = row[x], keep = 255 - a;
            uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep + 0x00800080u;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            uint32_t g = (s & 0x0000FF00u) * a + (d & 0x0000FF00u) * keep + 0x00008000u;
            g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
            uint32_t out = rb | g;
            if (hasAlpha) out |= (a + mul255(d >> 24, keep)) << 24;
            row[x] = out;
        }
    }
}

bool QuadBlit::plan(const SDL_FPoint p[4], const Vec2 uv[4]) {
    // Upright on screen: corner 0 to 1 horizontal, 0 to 3 vertical.
    if (!near(p[0].y, p[1].y) || !near(p[3].y, p[2].y) || !near(p[0].x, p[3].x) ||
        !near(p[1].x, p[2].x))
        return false;
    const Vec2 along = uv[1] - uv[0], up = uv[3] - uv[0];
    if (near(along.y, 0) && near(up.x, 0)) {
        turned_ = false;
        uBase_ = uv[0].x;
        uSpan_ = along.x;
        vBase_ = uv[0].y;
        vSpan_ = up.y;
    } else if (near(along.x, 0) && near(up.y, 0)) {
        // A frame stored turned in its sheet: across the screen runs down the texture.
        turned_ = true;
        uBase_ = uv[0].x;
        uSpan_ = up.x;
        vBase_ = uv[0].y;
        vSpan_ = along.y;
    } else {
        return false;
    }
    x0_ = p[0].x;
    x1_ = p[1].x;
    y0_ = p[0].y;
    y1_ = p[3].y;
    texelRange(uBase_, uBase_ + uSpan_, uLo_, uHi_);
    texelRange(vBase_, vBase_ + vSpan_, vLo_, vHi_);
    return true;
}

bool QuadBlit::canWrite(const SDL_Surface* target) {
    const SDL_PixelFormat* f = target ? target->format : nullptr;
    return f && f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
           (f->Amask == 0 || f->Aloss == 0);
}

void QuadBlit::texels(float from, float to, float base, float span, int lo, int hi, int first,
                      int last, std::vector<int>& out) {
    out.resize(size_t(std::max(0, last - first)));
    const float length = to - from;
    for (int i = first; i < last; ++i) {
        // From the pixel's own centre, so that the answer never depends on where a clip began.
        const float t = (float(i) + 0.5f - from) / length;
        out[size_t(i - first)] = std::clamp(int(std::floor(base + t * span)), lo, hi);
    }
}

void QuadBlit::draw(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture,
                    SDL_Color tint) {
    if (!texture || near(x0_, x1_) || near(y0_, y1_)) return;
    int left, right, top, bottom;
    pixelSpan(x0_, x1_, left, right);
    pixelSpan(y0_, y1_, top, bottom);
    left = std::max({left, clip.x, 0});
    right = std::min({right, clip.x + clip.w, target->w});
    top = std::max({top, clip.y, 0});
    bottom = std::min({bottom, clip.y + clip.h, target->h});
    if (left >= right || top >= bottom) return;
    // Texel clamp ranges stay inside the picture whatever the coordinates say.
    const int texW = texture->w, texH = texture->h;
    auto inside = [](int v, int n) { return std::clamp(v, 0, n - 1); };
    if (!turned_) {
        texels(x0_, x1_, uBase_, uSpan_, inside(uLo_, texW), inside(uHi_, texW), left, right,
               cols_);
        texels(y0_, y1_, vBase_, vSpan_, inside(vLo_, texH), inside(vHi_, texH), top, bottom,
               rows_);
        for (int& c : cols_) c *= 4;
        for (int& r : rows_) r *= texture->pitch;
    } else {
        texels(x0_, x1_, vBase_, vSpan_, inside(vLo_, texH), inside(vHi_, texH), left, right,
               cols_);
        texels(y0_, y1_, uBase_, uSpan_, inside(uLo_, texW), inside(uHi_, texW), top, bottom,
               rows_);
        for (int& c : cols_) c *= texture->pitch;
        for (int& r : rows_) r *= 4;
    }

    const SDL_PixelFormat* f = target->format;
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    Span span{target, left, right, top, bottom, texture, tint};
    // The fast loops read a texel as one little-endian word.
    const bool alphaTop = SDL_BYTEORDER == SDL_LIL_ENDIAN && (f->Amask == 0 || f->Ashift == 24);
    if (plain && alphaTop && f->Gshift == 8 && f->Rshift == 0 && f->Bshift == 16)
        drawPlain<false>(span, f->Amask != 0);
    else if (plain && alphaTop && f->Gshift == 8 && f->Rshift == 16 && f->Bshift == 0)
        drawPlain<true>(span, f->Amask != 0);
    else
        drawAny(span);
    if (locked) SDL_UnlockSurface(target);
}

}  // namespace eng
