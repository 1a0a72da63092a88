#include "engine/render/quad_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/blend_loops.h"
#include "engine/render/blend_row.h"

namespace eng {

namespace {

constexpr float kEps = 1e-3f;

bool near(float a, float b) { return std::fabs(a - b) < kEps; }

// x * y / 255, rounded.
inline unsigned mul255(unsigned x, unsigned y) {
    unsigned t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// s over d with coverage a (0..255), rounded once, as the row blend does it.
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

// The texel of pixel i along one axis (see QuadBlit::texels).
inline int texelOf(float from, float to, float base, float span, int lo, int hi, int i) {
    // From the pixel's own centre, so that the answer never depends on where a clip began.
    const float t = (float(i) + 0.5f - from) / (to - from);
    return std::clamp(int(std::floor(base + t * span)), lo, hi);
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Texel rows lie a picture's pitch apart, which the hardware's prefetch does not follow: the
// rows a few screen rows ahead are asked for early, so that reading them rarely waits.
constexpr int kRowsAhead = 3;
inline void prefetchTexels(const uint8_t* row, int begin, int end) {
    if (begin >= end) return;
    const uint8_t* p = row + size_t(begin) * 4;
    const uint8_t* last = row + size_t(end) * 4 - 1;
    for (; p <= last; p += 64) __builtin_prefetch(p);
    __builtin_prefetch(last);
}

// dst[i] = texel of column i, for i in [from, to): opaque texels need no blending, only the
// target's top byte (0 without alpha, 0xFF with).
void copyOpaque(uint32_t* dst, const uint8_t* srcRow, const int* cols, int from, int to,
                uint32_t colour, uint32_t alphaBits) {
    int i = from;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(int(colour)), top = _mm_set1_epi32(int(alphaBits));
    auto four = [&](int k) {
        const __m128i v =
            _mm_setr_epi32(int(load32(srcRow + cols[k])), int(load32(srcRow + cols[k + 1])),
                           int(load32(srcRow + cols[k + 2])), int(load32(srcRow + cols[k + 3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                         _mm_or_si128(_mm_and_si128(v, keep), top));
    };
    // Eight at a time: half the loop's branches, on long opaque rows.
    for (; i + 8 <= to; i += 8) {
        four(i);
        four(i + 4);
    }
    if (i + 4 <= to) {
        four(i);
        i += 4;
    }
#endif
    for (; i < to; ++i) dst[i] = (load32(srcRow + cols[i]) & colour) | alphaBits;
}

}  // namespace

// What draw() hands its helpers: the target, the clipped box, and how texels land.
struct QuadBlit::Target {
    SDL_Surface* surface;
    int left, right, top, bottom;  // target pixels that may be written
    bool fast;                     // layout the row blend writes (else per-pixel shifts)
    RowBlend how;
    unsigned textureRedShift;
    SDL_Color tint;
};

bool QuadBlit::plan(const SDL_FPoint p[4], const Vec2 uv[4]) {
    // Upright on screen: corner 0 to 1 horizontal, 0 to 3 vertical; the picture likewise
    // (or turned a quarter, as sheets store some frames).
    const bool square = near(p[0].y, p[1].y) && near(p[3].y, p[2].y) && near(p[0].x, p[3].x) &&
                        near(p[1].x, p[2].x);
    const Vec2 along = uv[1] - uv[0], up = uv[3] - uv[0];
    upright_ = false;
    if (square && near(along.y, 0) && near(up.x, 0)) {
        upright_ = true;
        turned_ = false;
        uBase_ = uv[0].x;
        uSpan_ = along.x;
        vBase_ = uv[0].y;
        vSpan_ = up.y;
    } else if (square && near(along.x, 0) && near(up.y, 0)) {
        upright_ = true;
        turned_ = true;
        uBase_ = uv[0].x;
        uSpan_ = up.x;
        vBase_ = uv[0].y;
        vSpan_ = along.y;
    }
    if (upright_) {
        x0_ = p[0].x;
        x1_ = p[1].x;
        y0_ = p[0].y;
        y1_ = p[3].y;
        if (near(x0_, x1_) || near(y0_, y1_)) return false;
        texelRange(uBase_, uBase_ + uSpan_, uLo_, uHi_);
        texelRange(vBase_, vBase_ + vSpan_, vLo_, vHi_);
        pixelSpan(x0_, x1_, boxLeft_, boxRight_);
        pixelSpan(y0_, y1_, boxTop_, boxBottom_);
        return true;
    }

    // Turned or skewed: invert the map (s, t) -> p0 + s * e1 + t * e3.
    const double e1x = double(p[1].x) - p[0].x, e1y = double(p[1].y) - p[0].y;
    const double e3x = double(p[3].x) - p[0].x, e3y = double(p[3].y) - p[0].y;
    const double det = e1x * e3y - e1y * e3x;
    if (std::fabs(det) < 1e-3) return false;
    sx_ = e3y / det;
    sy_ = -e3x / det;
    s0_ = -(p[0].x * sx_ + p[0].y * sy_);
    tx_ = -e1y / det;
    ty_ = e1x / det;
    t0_ = -(p[0].x * tx_ + p[0].y * ty_);
    const double du1 = double(uv[1].x) - uv[0].x, du3 = double(uv[3].x) - uv[0].x;
    const double dv1 = double(uv[1].y) - uv[0].y, dv3 = double(uv[3].y) - uv[0].y;
    ux_ = sx_ * du1 + tx_ * du3;
    uy_ = sy_ * du1 + ty_ * du3;
    u0_ = uv[0].x + s0_ * du1 + t0_ * du3;
    vx_ = sx_ * dv1 + tx_ * dv3;
    vy_ = sy_ * dv1 + ty_ * dv3;
    v0_ = uv[0].y + s0_ * dv1 + t0_ * dv3;

    const float far[2] = {p[1].x + p[3].x - p[0].x, p[1].y + p[3].y - p[0].y};
    const float minX = std::min({p[0].x, p[1].x, p[3].x, far[0]});
    const float maxX = std::max({p[0].x, p[1].x, p[3].x, far[0]});
    const float minY = std::min({p[0].y, p[1].y, p[3].y, far[1]});
    const float maxY = std::max({p[0].y, p[1].y, p[3].y, far[1]});
    pixelSpan(minX, maxX, boxLeft_, boxRight_);
    pixelSpan(minY, maxY, boxTop_, boxBottom_);
    const float farU = uv[1].x + uv[3].x - uv[0].x, farV = uv[1].y + uv[3].y - uv[0].y;
    texelRange(std::min({uv[0].x, uv[1].x, uv[3].x, farU}),
               std::max({uv[0].x, uv[1].x, uv[3].x, farU}), uLo_, uHi_);
    texelRange(std::min({uv[0].y, uv[1].y, uv[3].y, farV}),
               std::max({uv[0].y, uv[1].y, uv[3].y, farV}), vLo_, vHi_);
    return true;
}

bool QuadBlit::canWrite(const SDL_Surface* target) {
    const SDL_PixelFormat* f = target ? target->format : nullptr;
    return f && f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
           (f->Amask == 0 || f->Aloss == 0);
}

bool QuadBlit::canRead(const SDL_Surface* texture) {
    const SDL_PixelFormat* f = texture ? texture->format : nullptr;
    return f && f->BytesPerPixel == 4 && f->Amask == 0xFF000000u && f->Gmask == 0x0000FF00u &&
           ((f->Rmask == 0x000000FFu && f->Bmask == 0x00FF0000u) ||
            (f->Rmask == 0x00FF0000u && f->Bmask == 0x000000FFu));
}

void QuadBlit::texels(float from, float to, float base, float span, int lo, int hi, int first,
                      int last, std::vector<int>& out) {
    out.resize(size_t(std::max(0, last - first)));
    [[maybe_unused]] const float length = to - from;
    int i = first;
#if defined(__SSE2__)
    // Four at a time through the very same float operations, so the same texels. Holding
    // the value to [lo, hi] before flooring gives the texel that clamping after would (lo
    // and hi are whole, exact in float); there it is never negative (lo >= 0), so truncation
    // floors, and a wild coordinate (or NaN, which max_ps turns into lo) cannot overflow the
    // conversion.
    const __m128 from4 = _mm_set1_ps(from), length4 = _mm_set1_ps(length);
    const __m128 base4 = _mm_set1_ps(base), span4 = _mm_set1_ps(span), half = _mm_set1_ps(0.5f);
    const __m128 lowest = _mm_set1_ps(float(lo)), highest = _mm_set1_ps(float(hi));
    const __m128 four = _mm_set1_ps(4);
    __m128 index = _mm_cvtepi32_ps(_mm_setr_epi32(i, i + 1, i + 2, i + 3));
    if (lo >= 0) {
        for (; i + 4 <= last; i += 4, index = _mm_add_ps(index, four)) {
            const __m128 centre = _mm_add_ps(index, half);
            const __m128 t = _mm_div_ps(_mm_sub_ps(centre, from4), length4);
            __m128 x = _mm_add_ps(base4, _mm_mul_ps(t, span4));
            x = _mm_min_ps(_mm_max_ps(x, lowest), highest);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + (i - first)),
                             _mm_cvttps_epi32(x));
        }
    }
#endif
    for (; i < last; ++i) out[size_t(i - first)] = texelOf(from, to, base, span, lo, hi, i);
}

void QuadBlit::putRow(const Target& t, int y, int x, int n, const uint32_t* src) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t.surface->pixels) +
                                            y * t.surface->pitch) +
                x;
    if (t.fast) {
        blendRow(row, src, n, t.how);
        return;
    }
    // Any other 32-bit layout, one channel at a time.
    const SDL_PixelFormat* f = t.surface->format;
    const unsigned rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    const bool hasAlpha = f->Amask != 0;
    const SDL_Color tint = t.tint;
    const unsigned texR = t.textureRedShift, texB = 16 - texR;
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        unsigned r = (s >> texR) & 0xFF, g = (s >> 8) & 0xFF, b = (s >> texB) & 0xFF, a = s >> 24;
        a = mul255(a, tint.a);
        r = mul255(r, tint.r);
        g = mul255(g, tint.g);
        b = mul255(b, tint.b);
        if (a == 0) continue;
        uint32_t& d = row[i];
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

namespace {
// Texel clamp ranges stay inside the picture whatever the coordinates say.
int inside(int v, int n) { return std::clamp(v, 0, n - 1); }
}  // namespace

void QuadBlit::texelColumns(int texW, int texH, int left, int right,
                            std::vector<int>& across) const {
    if (!turned_)
        texels(x0_, x1_, uBase_, uSpan_, inside(uLo_, texW), inside(uHi_, texW), left, right,
               across);
    else
        texels(x0_, x1_, vBase_, vSpan_, inside(vLo_, texH), inside(vHi_, texH), left, right,
               across);
}

void QuadBlit::texelRows(int texW, int texH, int top, int bottom, std::vector<int>& down) const {
    if (!turned_)
        texels(y0_, y1_, vBase_, vSpan_, inside(vLo_, texH), inside(vHi_, texH), top, bottom, down);
    else
        texels(y0_, y1_, uBase_, uSpan_, inside(uLo_, texW), inside(uHi_, texW), top, bottom, down);
}

void QuadBlit::texelTables(int texW, int texH, int left, int right, int top, int bottom,
                           std::vector<int>& across, std::vector<int>& down) const {
    texelColumns(texW, texH, left, right, across);
    texelRows(texW, texH, top, bottom, down);
}

bool QuadBlit::uprightTexels(int texW, int texH, const SDL_Rect& clip, std::vector<int>& across,
                             std::vector<int>& down, int& left, int& top) const {
    if (!upright_ || texW <= 0 || texH <= 0) return false;
    left = std::max(boxLeft_, clip.x);
    top = std::max(boxTop_, clip.y);
    const int right = std::min(boxRight_, clip.x + clip.w);
    const int bottom = std::min(boxBottom_, clip.y + clip.h);
    if (left >= right || top >= bottom) {
        across.clear();
        down.clear();
        return true;
    }
    texelTables(texW, texH, left, right, top, bottom, across, down);
    return true;
}

void QuadBlit::drawUpright(const Target& t, const SDL_Surface* texture, const AlphaSpans* spans) {
    const int texW = texture->w, texH = texture->h;
    if (spans && (!spans->known() || spans->rows() != texH)) spans = nullptr;
    if (!turned_ && spans) {
        // The rows first: a clip that shows only see-through texels (a background's hole
        // under the board, say) draws nothing, and needs no column table.
        texelRows(texW, texH, t.top, t.bottom, rowTexels_);
        const int uLo = inside(uLo_, texW), uHi = inside(uHi_, texW);
        int lowest = texelOf(x0_, x1_, uBase_, uSpan_, uLo, uHi, t.left);
        int highest = texelOf(x0_, x1_, uBase_, uSpan_, uLo, uHi, t.right - 1);
        if (lowest > highest) std::swap(lowest, highest);
        bool shows = false;
        uint32_t hint = 0;
        for (size_t k = 0; k < rowTexels_.size() && !shows; ++k) {
            const int v = rowTexels_[k];
            if (k > 0 && v == rowTexels_[k - 1]) continue;
            const AlphaSpans::Run* run = spans->firstEndingPast(v, lowest, hint);
            shows = run != spans->end(v) && run->begin <= highest;
        }
        if (!shows) return;
    }
    if (!turned_) {
        if (spans)
            texelColumns(texW, texH, t.left, t.right, colTexels_);
        else
            texelTables(texW, texH, t.left, t.right, t.top, t.bottom, colTexels_, rowTexels_);
        cols_.resize(colTexels_.size());
        rows_.resize(rowTexels_.size());
        for (size_t i = 0; i < cols_.size(); ++i) cols_[i] = colTexels_[i] * 4;
        for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = rowTexels_[i] * texture->pitch;
    } else {
        texelTables(texW, texH, t.left, t.right, t.top, t.bottom, cols_, rows_);
        for (int& c : cols_) c *= texture->pitch;
        for (int& r : rows_) r *= 4;
        // The runs lie along the picture's rows, across this quad's screen rows: not used.
        spans = nullptr;
    }
    const auto* pixels = static_cast<const uint8_t*>(texture->pixels);
    const int n = t.right - t.left;
    const int* cols = cols_.data();
    // Blends pixels [from, to) of row y from texel row srcRow: on the row blend's layouts the
    // texels go from the picture straight into the blend; others gather them into a row.
    const bool untinted = !t.how.swapRedBlue && !t.how.tinted();
    auto blendPixels = [&](int y, const uint8_t* srcRow, int from, int to)
        __attribute__((always_inline)) {
        if (t.fast) {
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t.surface->pixels) +
                                                    size_t(y) * size_t(t.surface->pitch));
            // Untinted in the target's order (most sprites): the loop inlined here, its
            // constants set up once for all the rows.
            if (untinted)
                blend_loops::loop<true, false, false>(dst + t.left + from,
                                                      blend_loops::Gathered{srcRow, cols + from},
                                                      to - from, t.how);
            else
                blendGathered(dst + t.left + from, srcRow, cols + from, to - from, t.how);
            return;
        }
        row_.resize(size_t(n));
        for (int i = from; i < to; ++i) row_[size_t(i)] = load32(srcRow + cols[i]);
        putRow(t, y, t.left + from, to - from, row_.data() + from);
    };
    if (!spans) {
        for (int y = t.top; y < t.bottom; ++y)
            blendPixels(y, pixels + rows_[size_t(y - t.top)], 0, n);
        return;
    }
    // Which pixels of a row show texels [begin, end): the texel columns run one way across
    // the quad (left to right, or right to left when mirrored), so they form one range.
    const int* texel = colTexels_.data();
    const bool rising = texel[0] <= texel[n - 1];
    const int lowest = rising ? texel[0] : texel[n - 1];
    const int highest = rising ? texel[n - 1] : texel[0];
    // The first pixel showing a column at or past c (rising) or before it (mirrored): the
    // columns change monotonically across the row, so this is where a test turns true. It is
    // looked for next to where the quad's scale puts it, a step or two from the answer, and
    // kept for the rows below (sprites' rows mostly begin and end on nearby columns). The
    // table is made when first needed: a run that spans every column shown needs none.
    const int range = highest - lowest + 1;
    // Where the quad's texel coordinate reaches column c, in pixels from t.left.
    const float pixelsPerTexel = (x1_ - x0_) / uSpan_;
    const float crossing0 = x0_ - 0.5f - float(t.left) - uBase_ * pixelsPerTexel;
    bool tabled = false;
    auto firstPixel = [&](int c) {
        if (!tabled) {
            tabled = true;
            firstPixel_.assign(size_t(range) + 1, -1);
        }
        int& known = firstPixel_[size_t(c - lowest)];
        if (known >= 0) return known;
        auto past = [&](int i) { return rising ? texel[i] >= c : texel[i] < c; };
        // Held to [0, n]; anything not a number (a quad of no texels) starts at 0.
        float at = float(c) * pixelsPerTexel + crossing0;
        if (!(at >= 0)) at = 0;
        if (at > float(n)) at = float(n);
        int g = int(at);
        if (float(g) < at) ++g;
        while (g > 0 && past(g - 1)) --g;
        while (g < n && !past(g)) ++g;
        return known = g;
    };
    auto pixelsShowing = [&](int begin, int end, int& from, int& to) {
        if (begin <= lowest && end > highest) {
            from = 0;
            to = n;
            return;
        }
        const int b = std::clamp(begin, lowest, highest + 1);
        const int e = std::clamp(end, lowest, highest + 1);
        from = firstPixel(rising ? b : e);
        to = firstPixel(rising ? e : b);
    };
    // Opaque texels land unchanged (no tint, same byte order): copied straight to the target,
    // and a row that shows the same texel row as the one above is a copy of that row.
    const bool copies = t.fast && untinted;
    auto* target = static_cast<uint8_t*>(t.surface->pixels);
    const size_t pitch = size_t(t.surface->pitch);
    auto targetRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(target + size_t(y) * pitch) + t.left;
    };
    const uint32_t alphaBits = t.how.alphaBits;
    const uint32_t colour = alphaBits ? 0xFFFFFFFFu : 0x00FFFFFFu;
    int gathered = -1;
    // The first run reaching the quad's columns in each of the rows from here to kRowsAhead
    // below, looked up once, when the row's texels are asked for early.
    static_assert(kRowsAhead < 4);
    const AlphaSpans::Run* firstRun[4];
    uint32_t hint = 0;
    const int rows = t.bottom - t.top;
    auto lookUp = [&](int k) {
        const int v = rowTexels_[size_t(k)];
        firstRun[k & 3] = k > 0 && v == rowTexels_[size_t(k - 1)]
                              ? firstRun[(k - 1) & 3]
                              : spans->firstEndingPast(v, lowest, hint);
    };
    for (int k = 0; k < std::min(kRowsAhead, rows); ++k) lookUp(k);
    for (int k = 0; k < rows; ++k) {
        const int y = t.top + k;
        const int v = rowTexels_[size_t(k)];
        const uint8_t* srcRow = pixels + rows_[size_t(k)];
        if (k + kRowsAhead < rows) {
            const int ahead = k + kRowsAhead;
            lookUp(ahead);
            const int va = rowTexels_[size_t(ahead)];
            if (va != rowTexels_[size_t(ahead - 1)]) {
                const uint8_t* aheadRow = pixels + rows_[size_t(ahead)];
                for (const AlphaSpans::Run *run = firstRun[ahead & 3], *last = spans->end(va);
                     run != last && run->begin <= highest; ++run)
                    prefetchTexels(aheadRow, std::max(int(run->begin), lowest),
                                   std::min(int(run->end), highest + 1));
            }
        }
        const bool fresh = v != gathered;
        gathered = v;
        uint32_t* dst = targetRow(y);
        for (const AlphaSpans::Run *run = firstRun[k & 3], *last = spans->end(v);
             run != last && run->begin <= highest; ++run) {
            int from, to;
            pixelsShowing(run->begin, run->end, from, to);
            if (from >= to) continue;
            if (copies && run->opaque) {
                if (!fresh) {
                    std::memcpy(dst + from, targetRow(y - 1) + from, size_t(to - from) * 4);
                } else {
                    copyOpaque(dst, srcRow, cols, from, to, colour, alphaBits);
                }
                continue;
            }
            blendPixels(y, srcRow, from, to);
        }
    }
}

namespace {

// The first x in [lo, hi) where `past(x)` holds, for a `past` that, once true, stays true as x
// grows; hi if nowhere. `near` is where it is thought to be: looked at first.
template <class Past>
int firstPastNear(int lo, int hi, double near, Past past) {
    int g = int(std::ceil(std::clamp(near, double(lo), double(hi))));
    for (int k = 0; k < 2 && g > lo && past(g - 1); ++k) --g;
    for (int k = 0; k < 2 && g < hi && !past(g); ++k) ++g;
    if ((g == lo || !past(g - 1)) && (g == hi || past(g))) return g;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (past(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Rows a turned quad's screen row may cross before the see-through test is not worth it.
constexpr int kMostRowsCrossed = 8;

}  // namespace

// The texel a turned or skewed quad shows at pixel column x of a row: u = uRow + ux * (x + 0.5)
// and likewise v, in float, truncated and held to the texel ranges. Truncation, not floor: the
// two differ only below 0, where the clamp (whose lower ends are never negative) gives the same
// texel either way. Every path of drawAffine picks its texels by this very arithmetic.
struct QuadBlit::AffineRow {
    float uRow, vRow, ux, vx;
    int uLo, uHi, vLo, vHi;
    int u(int x) const { return std::clamp(int(uRow + ux * (float(x) + 0.5f)), uLo, uHi); }
    int v(int x) const { return std::clamp(int(vRow + vx * (float(x) + 0.5f)), vLo, vHi); }
};

QuadBlit::AffineRow QuadBlit::affineRows(const SDL_Surface* texture) const {
    AffineRow r{};
    r.ux = float(ux_);
    r.vx = float(vx_);
    r.uLo = std::clamp(uLo_, 0, texture->w - 1);
    r.uHi = std::clamp(uHi_, 0, texture->w - 1);
    r.vLo = std::clamp(vLo_, 0, texture->h - 1);
    r.vHi = std::clamp(vHi_, 0, texture->h - 1);
    return r;
}

void QuadBlit::startRow(AffineRow& r, int y, float& sRow, float& tRow) const {
    // Everything depends on the pixel's own centre only, never on the clip.
    const double cy = y + 0.5;
    sRow = float(sy_ * cy + s0_);
    tRow = float(ty_ * cy + t0_);
    r.uRow = float(uy_ * cy + u0_);
    r.vRow = float(vy_ * cy + v0_);
}

void QuadBlit::drawAffine(const Target& t, const SDL_Surface* texture, const AlphaSpans* spans) {
    if (spans && (!spans->known() || spans->rows() != texture->h)) spans = nullptr;
    const auto* pixels = static_cast<const uint8_t*>(texture->pixels);
    const int pitch = texture->pitch;
    const float sx = float(sx_), tx = float(tx_);
    AffineRow r = affineRows(texture);
    row_.resize(size_t(t.right - t.left));
    for (int y = t.top; y < t.bottom; ++y) {
        float sRow, tRow;
        startRow(r, y, sRow, tRow);
        // Where the row crosses the quad, a pixel wider each way; the test below decides.
        float lo = float(t.left), hi = float(t.right);
        auto narrow = [&](float base, float slope) {
            if (slope == 0) {
                if (base < 0 || base >= 1) hi = lo - 1;
                return;
            }
            float a = (0 - base) / slope, b = (1 - base) / slope;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, std::floor(a - 0.5f) - 1);
            hi = std::min(hi, std::ceil(b - 0.5f) + 2);
        };
        narrow(sRow, sx);
        narrow(tRow, tx);
        if (!(lo < hi)) continue;
        const int rowFirst = std::max(t.left, int(lo)), rowEnd = std::min(t.right, int(hi));
        int first = rowFirst, end = rowEnd;
        if (spans && first < end && !seenPart(r, *spans, first, end)) continue;
        if (first >= end) continue;
        // Pixels whose centre lies clearly inside (by far more than float error) pass the
        // test below for certain: they skip it.
        int inFirst = first, inEnd = end;
        auto clearly = [&](float base, float slope) {
            constexpr float m = 1e-3f;
            if (slope == 0) {
                if (base < m || base > 1 - m) inEnd = inFirst;
                return;
            }
            float a = (m - base) / slope, b = (1 - m - base) / slope;
            if (a > b) std::swap(a, b);
            // Kept within the row before turning into ints (a near-flat edge gives huge ends).
            a = std::clamp(a, float(first) - 2, float(end) + 2);
            b = std::clamp(b, float(first) - 2, float(end) + 2);
            inFirst = std::max(inFirst, int(std::ceil(a - 0.5f)) + 1);
            inEnd = std::min(inEnd, int(std::floor(b - 0.5f)));
        };
        clearly(sRow, sx);
        clearly(tRow, tx);
        if (inEnd < inFirst) inEnd = inFirst;
        uint32_t* out = row_.data();
        auto texelAt = [&](int x) { return load32(pixels + r.v(x) * pitch + r.u(x) * 4); };
        int shownFirst = end, shownEnd = first;
        auto edge = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const float cx = float(x) + 0.5f;
                const float s = sRow + sx * cx, tt = tRow + tx * cx;
                uint32_t texel = 0;
                if (s >= 0 && s < 1 && tt >= 0 && tt < 1) {
                    texel = texelAt(x);
                    shownFirst = std::min(shownFirst, x);
                    shownEnd = x + 1;
                }
                out[x - first] = texel;
            }
        };
        edge(first, std::min(inFirst, end));
        if (inFirst < inEnd) {
            gatherAffine(r, pixels, pitch, inFirst, inEnd, out + (inFirst - first));
            shownFirst = std::min(shownFirst, inFirst);
            shownEnd = inEnd;
        }
        edge(std::max(inEnd, first), end);
        if (shownFirst >= shownEnd) continue;
        putRow(t, y, shownFirst, shownEnd - shownFirst, out + (shownFirst - first));
    }
}

bool QuadBlit::seenPart(const AffineRow& r, const AlphaSpans& spans, int& first, int& end) {
    // The texel rows the stretch crosses (v runs one way along it).
    const int va = r.v(first), vb = r.v(end - 1);
    const int vMin = std::min(va, vb), vMax = std::max(va, vb);
    if (vMax - vMin > kMostRowsCrossed) return true;
    // The texel columns anything shows in, over all those rows.
    int uBegin = INT32_MAX, uEnd = INT32_MIN;
    for (int v = vMin; v <= vMax; ++v) {
        if (spans.begin(v) == spans.end(v)) continue;
        uBegin = std::min(uBegin, int(spans.begin(v)->begin));
        uEnd = std::max(uEnd, int((spans.end(v) - 1)->end));
    }
    if (uBegin >= uEnd) return false;
    // u runs one way along the row too: the pixels showing columns [uBegin, uEnd) are one
    // stretch, and every other pixel shows a see-through texel, which changes nothing. Each
    // end is found next to where the float line crosses it, and checked there.
    auto crossing = [&](int u) { return (double(u) - r.uRow) / r.ux - 0.5; };
    const bool rising = r.ux >= 0;
    int from = first, to = end;
    if (rising) {
        if (uBegin > r.uLo)
            from = firstPastNear(first, end, crossing(uBegin),
                                 [&](int x) { return r.u(x) >= uBegin; });
        if (uEnd <= r.uHi)
            to = firstPastNear(from, end, crossing(uEnd), [&](int x) { return r.u(x) >= uEnd; });
    } else {
        if (uEnd <= r.uHi)
            from = firstPastNear(first, end, crossing(uEnd), [&](int x) { return r.u(x) < uEnd; });
        if (uBegin > r.uLo)
            to = firstPastNear(from, end, crossing(uBegin), [&](int x) { return r.u(x) < uBegin; });
    }
    first = from;
    end = to;
    return first < end;
}

void QuadBlit::gatherAffine(const AffineRow& r, const uint8_t* pixels, int pitch, int from, int to,
                            uint32_t* out) {
    int x = from;
#if defined(__SSE2__)
    // Four at a time through the same float operations; clamping before truncating picks the
    // same texel as after.
    const __m128i stride = _mm_set1_epi32(pitch / 4);
    const __m128 uMin = _mm_set1_ps(float(r.uLo)), uMax = _mm_set1_ps(float(r.uHi));
    const __m128 vMin = _mm_set1_ps(float(r.vLo)), vMax = _mm_set1_ps(float(r.vHi));
    const __m128 steps = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f);
    const __m128 uBase = _mm_set1_ps(r.uRow), vBase = _mm_set1_ps(r.vRow);
    const __m128 uStep = _mm_set1_ps(r.ux), vStep = _mm_set1_ps(r.vx);
    const auto* texels = reinterpret_cast<const uint32_t*>(pixels);
    for (; x + 4 <= to; x += 4) {
        const __m128 cx = _mm_add_ps(_mm_set1_ps(float(x)), steps);
        const __m128 u =
            _mm_min_ps(_mm_max_ps(_mm_add_ps(uBase, _mm_mul_ps(uStep, cx)), uMin), uMax);
        const __m128 v =
            _mm_min_ps(_mm_max_ps(_mm_add_ps(vBase, _mm_mul_ps(vStep, cx)), vMin), vMax);
        const __m128i vi = _mm_cvttps_epi32(v), ui = _mm_cvttps_epi32(u);
        // v * stride + u in 32-bit lanes (SSE2 multiplies two lanes at a time).
        const __m128i even = _mm_mul_epu32(vi, stride);
        const __m128i odd = _mm_mul_epu32(_mm_srli_si128(vi, 4), stride);
        const __m128i rowStart =
            _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                               _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(rowStart, ui));
        uint32_t* o = out + (x - from);
        o[0] = texels[index[0]];
        o[1] = texels[index[1]];
        o[2] = texels[index[2]];
        o[3] = texels[index[3]];
    }
#endif
    for (; x < to; ++x) out[x - from] = load32(pixels + r.v(x) * pitch + r.u(x) * 4);
}

void QuadBlit::drawAffineScalar(SDL_Surface* target, const SDL_Rect& clip,
                                const SDL_Surface* texture, SDL_Color tint) {
    // Every pixel of the box tested and looked up on its own, then the whole row blended (a
    // see-through texel, as outside the quad, changes nothing).
    Target t;
    if (upright_ || !prepare(t, target, clip, texture, tint)) return;
    const auto* pixels = static_cast<const uint8_t*>(texture->pixels);
    const float sx = float(sx_), tx = float(tx_);
    AffineRow r = affineRows(texture);
    std::vector<uint32_t> out(size_t(t.right - t.left));
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (int y = t.top; y < t.bottom; ++y) {
        float sRow, tRow;
        startRow(r, y, sRow, tRow);
        for (int x = t.left; x < t.right; ++x) {
            const float cx = float(x) + 0.5f;
            const float s = sRow + sx * cx, tt = tRow + tx * cx;
            const bool in = s >= 0 && s < 1 && tt >= 0 && tt < 1;
            out[size_t(x - t.left)] =
                in ? load32(pixels + r.v(x) * texture->pitch + r.u(x) * 4) : 0;
        }
        putRow(t, y, t.left, t.right - t.left, out.data());
    }
    if (locked) SDL_UnlockSurface(target);
}

bool QuadBlit::prepare(Target& t, SDL_Surface* target, const SDL_Rect& clip,
                       const SDL_Surface* texture, SDL_Color tint) const {
    if (!texture || !target || !canRead(texture) || texture->w <= 0 || texture->h <= 0)
        return false;
    t.surface = target;
    t.left = std::max({boxLeft_, clip.x, 0});
    t.right = std::min({boxRight_, clip.x + clip.w, target->w});
    t.top = std::max({boxTop_, clip.y, 0});
    t.bottom = std::min({boxBottom_, clip.y + clip.h, target->h});
    if (t.left >= t.right || t.top >= t.bottom) return false;

    const SDL_PixelFormat* f = target->format;
    t.textureRedShift = texture->format->Rshift;
    t.tint = tint;
    // The row blend reads and writes whole little-endian words: green in byte 1, red and
    // blue in bytes 0 and 2, alpha (if any) on top.
    t.fast = SDL_BYTEORDER == SDL_LIL_ENDIAN && f->Gshift == 8 &&
             (f->Amask == 0 || f->Ashift == 24) &&
             ((f->Rshift == 0 && f->Bshift == 16) || (f->Rshift == 16 && f->Bshift == 0));
    t.how.swapRedBlue = f->Rshift != t.textureRedShift;
    t.how.alphaBits = f->Amask ? 0xFF000000u : 0;
    // The tint in the texel's own byte order.
    const bool redLow = t.textureRedShift == 0;
    t.how.tint[0] = redLow ? tint.r : tint.b;
    t.how.tint[1] = tint.g;
    t.how.tint[2] = redLow ? tint.b : tint.r;
    t.how.tint[3] = tint.a;
    return true;
}

void QuadBlit::draw(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texture,
                    SDL_Color tint, const AlphaSpans* spans) {
    Target t;
    if (!prepare(t, target, clip, texture, tint)) return;
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (upright_)
        drawUpright(t, texture, spans);
    else
        drawAffine(t, texture, spans);
    if (locked) SDL_UnlockSurface(target);
}

}  // namespace eng
