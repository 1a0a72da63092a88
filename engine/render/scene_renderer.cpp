#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/render/quad_blit.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite_batch_node.h"

namespace eng {

namespace {

// More changed rectangles than this are first gathered per cell of a coarse grid.
constexpr size_t kMaxRawRects = 64;
constexpr int kGridCells = 8;  // per side
// The merged rectangles kept at most.
constexpr size_t kMaxRects = 12;
// Above this share of the viewport a full redraw is cheaper.
constexpr double kFullRedrawShare = 0.6;

constexpr uint64_t kHashSeed = 1469598103934665603ull;

// Folds one word into a running hash.
inline uint64_t mixWord(uint64_t h, uint64_t w) {
    h ^= w;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}

inline uint64_t bitsOf(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return (uint64_t(x) << 32) | y;
}

// What the blitter draws of an upright quad follows from the pixels it covers and the texel
// it picks for each of their columns and rows (QuadBlit::uprightTexels), so those are what a
// signature of its pixels holds.
void hashTexels(uint64_t& h, int first, const std::vector<int>& texels) {
    h = mixWord(h, (uint64_t(uint32_t(first)) << 32) | uint32_t(texels.size()));
    for (int t : texels) h = mixWord(h, uint32_t(t));
}

// The pixels [p0, p1) that show texels within [t0, t1], of those from `first` showing
// `texels` (texels run one way along an axis, so they are one run).
void pixelsShowing(const std::vector<int>& texels, int first, int t0, int t1, int& p0, int& p1) {
    p0 = p1 = first;
    for (size_t i = 0; i < texels.size(); ++i) {
        const int pixel = first + int(i);
        if (texels[i] < t0 || texels[i] > t1) {
            if (p1 > p0) return;
            p0 = p1 = pixel + 1;
        } else {
            p1 = pixel + 1;
        }
    }
}

// The largest rectangle of fully opaque texels within columns [u0, u1] and rows [v0, v1] of
// a picture (alpha in the top byte), as inclusive texel ranges; false if there is none.
// `heights` and `stack` are scratch space.
bool largestOpaque(const SDL_Surface* s, int u0, int u1, int v0, int v1, int out[4],
                   std::vector<int>& heights, std::vector<int>& stack) {
    const int w = u1 - u0 + 1;
    if (w <= 0 || v1 < v0) return false;
    heights.assign(size_t(w), 0);
    long best = 0;
    for (int v = v0; v <= v1; ++v) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            size_t(v) * size_t(s->pitch)) +
                          u0;
        for (int i = 0; i < w; ++i)
            heights[size_t(i)] = (row[i] >> 24) == 255 ? heights[size_t(i)] + 1 : 0;
        // The largest rectangle under this row's histogram of opaque column heights.
        stack.clear();
        for (int i = 0; i <= w; ++i) {
            const int h = i < w ? heights[size_t(i)] : 0;
            while (!stack.empty() && heights[size_t(stack.back())] >= h) {
                const int height = heights[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long a = long(height) * (i - left);
                if (a > best) {
                    best = a;
                    out[0] = u0 + left;
                    out[1] = u0 + i - 1;
                    out[2] = v - height + 1;
                    out[3] = v;
                }
            }
            stack.push_back(i);
        }
    }
    return best > 0;
}

// More runs than this along one axis are taken as the one run from the first to the last.
constexpr size_t kMaxRuns = 4;
// Nodes whose old and new bounds cover fewer pixels than this are redrawn whole.
constexpr long kMinCompared = 32 * 32;
// More rectangles than this for one node are taken as their union.
constexpr size_t kMaxDifferences = 8;

// Runs of one axis's pixels (as [from, to) pairs into `runs`, at most kMaxRuns: past that one
// run from the first to the last) where two upright quads' texel tables differ: a texel
// changed, or only one of them covers the pixel. `hullFrom` and `hullTo` get the pixels
// either covers. Tables are empty where a quad covers nothing.
void differingRuns(const std::vector<int>& a, int aFirst, const std::vector<int>& b, int bFirst,
                   std::vector<int>& runs, int& hullFrom, int& hullTo) {
    runs.clear();
    const int aEnd = aFirst + int(a.size()), bEnd = bFirst + int(b.size());
    if (a.empty() && b.empty()) {
        hullFrom = hullTo = 0;
        return;
    }
    hullFrom = a.empty() ? bFirst : b.empty() ? aFirst : std::min(aFirst, bFirst);
    hullTo = a.empty() ? bEnd : b.empty() ? aEnd : std::max(aEnd, bEnd);
    if (aFirst == bFirst && a == b) return;  // often so along the axis a sprite did not move
    auto differs = [&](int p) {
        const bool inA = p >= aFirst && p < aEnd, inB = p >= bFirst && p < bEnd;
        return !(inA && inB && a[size_t(p - aFirst)] == b[size_t(p - bFirst)]);
    };
    int open = -1;  // start of the run being gathered
    for (int p = hullFrom; p < hullTo; ++p) {
        const bool d = differs(p);
        if (d && open < 0) {
            if (runs.size() == 2 * kMaxRuns) {
                // Too many: one run to the last differing pixel, found from the far end.
                int last = hullTo;
                while (!differs(last - 1)) --last;
                runs.erase(runs.begin() + 1, runs.end());
                runs.push_back(last);
                return;
            }
            open = p;
        } else if (!d && open >= 0) {
            runs.push_back(open);
            runs.push_back(p);
            open = -1;
        }
    }
    if (open >= 0) {
        runs.push_back(open);
        runs.push_back(hullTo);
    }
}

// Whether a quad showing the same texels moved or was stretched along a screen axis that
// shows more than kMaxRuns of them: nearly every pixel along it then shows another texel, so
// comparing its pixels is not worth the work (a moving or pulsing sprite).
bool changesAllOver(const QuadVertex* was, const QuadVertex* now) {
    for (int c = 0; c < 4; ++c)
        if (!(was[c].uv == now[c].uv)) return false;
    auto texels = [&](int c) {
        return std::fabs(now[c].uv.x - now[0].uv.x) + std::fabs(now[c].uv.y - now[0].uv.y);
    };
    // Upright on the screen, the edge from corner 0 to 1 runs across it or down it.
    const bool acrossFirst =
        std::fabs(now[1].pos.x - now[0].pos.x) >= std::fabs(now[1].pos.y - now[0].pos.y);
    const float alongX = acrossFirst ? texels(1) : texels(3);
    const float alongY = acrossFirst ? texels(3) : texels(1);
    auto extent = [](const QuadVertex* q, float Vec2::*axis) {
        return std::minmax({q[0].pos.*axis, q[1].pos.*axis, q[2].pos.*axis, q[3].pos.*axis});
    };
    return (alongX > float(kMaxRuns) && extent(was, &Vec2::x) != extent(now, &Vec2::x)) ||
           (alongY > float(kMaxRuns) && extent(was, &Vec2::y) != extent(now, &Vec2::y));
}

bool emptyRect(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (emptyRect(a)) return b;
    if (emptyRect(b)) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

long area(const SDL_Rect& r) { return emptyRect(r) ? 0 : static_cast<long>(r.w) * r.h; }

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Appends to `out` the parts of `r` outside `hole` (at most four).
void subtract(const SDL_Rect& r, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
    SDL_Rect i;
    if (!SDL_IntersectRect(&r, &hole, &i)) {
        out.push_back(r);
        return;
    }
    if (i.y > r.y) out.push_back({r.x, r.y, r.w, i.y - r.y});
    if (i.y + i.h < r.y + r.h) out.push_back({r.x, i.y + i.h, r.w, r.y + r.h - (i.y + i.h)});
    if (i.x > r.x) out.push_back({r.x, i.y, i.x - r.x, i.h});
    if (i.x + i.w < r.x + r.w) out.push_back({i.x + i.w, i.y, r.x + r.w - (i.x + i.w), i.h});
}

// Nodes smaller than this (pixels) are not worth asking whether they hide anything.
constexpr long kMinCover = 32 * 32;
// Parts of pictures whose opaque rectangle is remembered.
constexpr size_t kOpaqueTexelsKept = 64;
// A change cut into more pieces than this is left as it is by further covers.
constexpr size_t kMaxPieces = 24;
// Frames the first nodes must stay unchanged before their picture is composed (doubled each
// time it had to be given up, up to kMaxBottomBackoff times).
constexpr int kSteadyFrames = 120;
constexpr int kMaxBottomBackoff = 6;

// Whether any of items [from, to) draws from `texture`.
bool drawnIn(const DrawItemList& items, const Texture2D* texture, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
        if (items[k].texture == texture) return true;
    return false;
}

// Merges overlapping rectangles, then the cheapest pairs until few are left. `cells` is
// scratch space.
void mergeRects(std::vector<SDL_Rect>& rects, const SDL_Rect& within,
                std::vector<SDL_Rect>& cells) {
    if (rects.size() > kMaxRawRects && !emptyRect(within)) {
        // Many small changes: one rectangle per grid cell (by centre) keeps the work bounded.
        cells.assign(kGridCells * kGridCells, SDL_Rect{0, 0, 0, 0});
        for (const auto& r : rects) {
            const int cx =
                std::clamp((r.x + r.w / 2 - within.x) * kGridCells / within.w, 0, kGridCells - 1);
            const int cy =
                std::clamp((r.y + r.h / 2 - within.y) * kGridCells / within.h, 0, kGridCells - 1);
            SDL_Rect& cell = cells[static_cast<size_t>(cy * kGridCells + cx)];
            cell = unite(cell, r);
        }
        rects.clear();
        for (const auto& c : cells)
            if (!emptyRect(c)) rects.push_back(c);
    }
    // Each rectangle in turn takes in all it overlaps, looking again after each union (which
    // may reach one already passed). A rectangle grows only in its turn, after which it
    // overlaps none: at the end no two overlap.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = 0; j < rects.size();) {
            if (j != i && overlaps(rects[i], rects[j])) {
                rects[i] = unite(rects[i], rects[j]);
                rects.erase(rects.begin() + static_cast<long>(j));
                if (j < i) --i;
                j = 0;
            } else {
                ++j;
            }
        }
    }
    while (rects.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long growth = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<long>(bj));
        // A union may now overlap a third rectangle; fold those in too.
        for (size_t k = 0; k < rects.size(); ++k) {
            if (k != bi && overlaps(rects[bi], rects[k])) {
                rects[bi] = unite(rects[bi], rects[k]);
                rects.erase(rects.begin() + static_cast<long>(k));
                if (k < bi) --bi;
                k = static_cast<size_t>(-1);
            }
        }
    }
}

// Indices (into `values`) of one longest strictly increasing subsequence, into `out`; `tails`
// and `prev` are scratch space.
void longestIncreasing(const std::vector<uint32_t>& values, std::vector<uint32_t>& out,
                       std::vector<uint32_t>& tails, std::vector<long>& prev) {
    tails.clear();  // index of the smallest tail of each length
    prev.assign(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](uint32_t idx, uint32_t v) { return values[idx] < v; });
        if (it != tails.begin()) prev[i] = static_cast<long>(*(it - 1));
        if (it == tails.end()) {
            tails.push_back(static_cast<uint32_t>(i));
        } else {
            *it = static_cast<uint32_t>(i);
        }
    }
    out.clear();
    for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = prev[i])
        out.push_back(static_cast<uint32_t>(i));
    std::reverse(out.begin(), out.end());
}

}  // namespace

SceneRenderer::SceneRenderer() {
    for (Renderer& c : collectors_) c.useStore(&store_);
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::invalidate() {
    dropBottom();
    steadyFrames_ = 0;
    valid_ = false;
    drawn_.clear();
    opaqueTexels_.clear();
    nextOpaqueSlot_ = 0;
}

void SceneRenderer::clear(const SDL_Rect& r) {
    SDL_FillRect(target_, &r, SDL_MapRGBA(target_->format, 0, 0, 0, 255));
}

SDL_FPoint SceneRenderer::toScreen(Vec2 p) const {
    return {static_cast<float>(viewport_.x) + p.x * scale_,
            static_cast<float>(viewport_.y) + (designH_ - p.y) * scale_};
}

bool SceneRenderer::planQuad(const QuadVertex* quad) {
    SDL_FPoint p[4];
    Vec2 uv[4];
    for (int c = 0; c < 4; ++c) {
        p[c] = toScreen(quad[c].pos);
        uv[c] = quad[c].uv;
    }
    return blit_.plan(p, uv);
}

void SceneRenderer::visit(Node* node, const AffineTransform& parentWorld) {
    if (!node->isVisible()) return;
    Renderer& out = collector();
    const std::vector<Visited>& last = visits_[current_ ^ 1];
    std::vector<Visited>& now = visits_[current_];
    const bool matched = reuse_ && cursor_ < last.size() && last[cursor_].id == node->uniqueId();
    if (matched && last[cursor_].stamp == node->drawStamp() &&
        last[cursor_].parentWorld == parentWorld) {
        // Nothing in the subtree changed: what it drew last time, again.
        const Visited& was = last[cursor_];
        const uint32_t itemShift = uint32_t(out.itemCount()) - was.itemBegin;
        const uint32_t recordShift = uint32_t(now.size()) - uint32_t(cursor_);
        const size_t first = now.size();
        now.insert(now.end(), last.begin() + long(cursor_), last.begin() + long(was.next));
        // Unsigned sums wrap back to the right indices when a shift is "negative".
        for (size_t r = first; r < now.size(); ++r) {
            now[r].itemBegin += itemShift;
            now[r].itemEnd += itemShift;
            now[r].next += recordShift;
        }
        if (was.itemEnd > was.itemBegin) {
            // Siblings that follow one another in both frames make one run.
            const uint32_t to = uint32_t(out.itemCount()), count = was.itemEnd - was.itemBegin;
            if (!copies_.empty() && copies_.back().from + copies_.back().count == was.itemBegin &&
                copies_.back().to + copies_.back().count == to)
                copies_.back().count += count;
            else
                copies_.push_back({was.itemBegin, to, count});
            out.appendShared(collectors_[current_ ^ 1], was.itemBegin, count);
        }
        cursor_ = was.next;
        return;
    }
    const size_t mine = now.size();
    now.push_back(
        {node->uniqueId(), node->drawStamp(), parentWorld, uint32_t(out.itemCount()), 0, 0});
    const size_t lastNext = matched ? last[cursor_].next : 0;
    if (matched) ++cursor_;  // its children's records follow

    const AffineTransform world = node->nodeToParentTransform().then(parentWorld);
    auto* batch = node->isBatchNode() ? static_cast<SpriteBatchNode*>(node) : nullptr;
    if (batch) out.pushBatchTexture(batch->texture(), batch);
    const auto& kids = node->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i) visit(kids[i].get(), world);
    out.beginNode(node);
    node->draw(out, world);
    for (; i < kids.size(); ++i) visit(kids[i].get(), world);
    if (batch) out.popBatchTexture();

    now[mine].itemEnd = uint32_t(out.itemCount());
    now[mine].next = uint32_t(now.size());
    if (matched) cursor_ = lastNext;  // past the rest of its old subtree
}

uint64_t SceneRenderer::itemHash(const DrawItem& item, SDL_Rect& b, const SDL_Rect& vp) const {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    uint64_t h = kHashSeed;
    for (const QuadVertex& v : item.quads) {
        const SDL_FPoint sp = toScreen(v.pos);
        minX = std::min(minX, sp.x);
        maxX = std::max(maxX, sp.x);
        minY = std::min(minY, sp.y);
        maxY = std::max(maxY, sp.y);
        h = mixWord(h, bitsOf(sp.x, sp.y));
        h = mixWord(h, bitsOf(v.uv.x, v.uv.y));
    }
    // The blitter covers the pixels whose centres lie inside the quad: within these, with
    // half a pixel to spare for its corners' rounding.
    const SDL_Rect raw{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                       static_cast<int>(std::ceil(maxX) - std::floor(minX)),
                       static_cast<int>(std::ceil(maxY) - std::floor(minY))};
    b = SDL_Rect{0, 0, 0, 0};
    if (!item.quads.empty() && !SDL_IntersectRect(&raw, &vp, &b)) b = SDL_Rect{0, 0, 0, 0};
    // Pictures not decoded yet start now, all of this frame's side by side.
    // (Not those let go for the bottom nodes' picture: wanted again, they decode when drawn.)
    if (item.texture && !emptyRect(b) && !item.texture->released()) item.texture->prepare();
    h = mixWord(h, (uint32_t(item.color.r) << 24) | (uint32_t(item.color.g) << 16) |
                       (uint32_t(item.color.b) << 8) | item.opacity);
    h = mixWord(h, reinterpret_cast<uintptr_t>(item.texture));
    return mixWord(h, item.contentVersion);
}

void SceneRenderer::collect(const SDL_Rect& vp) {
    const auto items = collector().items();
    std::vector<SDL_Rect>& bounds = itemBounds_[current_];
    std::vector<uint64_t>& hashes = itemHashes_[current_];
    const std::vector<SDL_Rect>& lastBounds = itemBounds_[current_ ^ 1];
    const std::vector<uint64_t>& lastHashes = itemHashes_[current_ ^ 1];
    bounds.resize(items.size());
    hashes.resize(items.size());
    now_.clear();
    size_t copy = 0;  // the next run of items named again
    for (size_t i = 0; i < items.size();) {
        if (copy < copies_.size() && copies_[copy].to == i && takeDrawn(copies_[copy])) {
            // Drawn last frame just so: the same bounds, hashes and nodes (their pictures
            // were prepared then).
            const Copied& c = copies_[copy++];
            std::copy_n(lastBounds.begin() + c.from, c.count, bounds.begin() + c.to);
            std::copy_n(lastHashes.begin() + c.from, c.count, hashes.begin() + c.to);
            i += c.count;
            continue;
        }
        while (copy < copies_.size() && copies_[copy].to + copies_[copy].count <= i) ++copy;
        const DrawItem& item = items[i];
        uint64_t h;
        SDL_Rect b;
        if (copy < copies_.size() && copies_[copy].to <= i) {
            const size_t from = copies_[copy].from + (i - copies_[copy].to);
            b = lastBounds[from];
            h = lastHashes[from];
        } else {
            h = itemHash(item, b, vp);
        }
        bounds[i] = b;
        hashes[i] = h;
        // A node's items come one after another (its draw() makes them all).
        if (now_.empty() || now_.back().id != item.nodeId) {
            Drawn d;
            d.id = item.nodeId;
            d.hash = h;
            d.bounds = b;
            d.order = static_cast<uint32_t>(now_.size());
            d.firstItem = static_cast<uint32_t>(i);
            d.itemCount = 1;
            now_.push_back(d);
        } else {
            Drawn& d = now_.back();
            d.hash = mixWord(d.hash, h);
            d.bounds = unite(d.bounds, b);
            ++d.itemCount;
        }
        ++i;
    }
}

bool SceneRenderer::takeDrawn(const Copied& c) {
    // The last frame's nodes that drew just those items, whole (a subtree's nodes draw all
    // their items within it), kept with what was worked out about their pixels.
    auto at = std::lower_bound(drawn_.begin(), drawn_.end(), c.from,
                               [](const Drawn& d, uint32_t item) { return d.firstItem < item; });
    if (at == drawn_.end() || at->firstItem != c.from) return false;
    if (!now_.empty() && now_.back().id == at->id) return false;  // would be one node
    auto end = at;
    uint32_t count = 0;
    while (end != drawn_.end() && count < c.count) count += (end++)->itemCount;
    if (count != c.count) return false;
    const size_t first = now_.size();
    now_.insert(now_.end(), at, end);
    const uint32_t shift = c.to - c.from;
    for (size_t k = first; k < now_.size(); ++k) {
        Drawn& d = now_[k];
        d.order = uint32_t(k);
        d.firstItem += shift;  // wraps back when the items moved up
        d.kept = false;
        d.taken = true;
    }
    return true;
}

uint64_t SceneRenderer::pixelSignature(const Drawn& d) {
    const auto items = collector().items();
    uint64_t h = kHashSeed;
    for (uint32_t k = d.firstItem; k < d.firstItem + d.itemCount; ++k) {
        const DrawItem& item = items[k];
        h = mixWord(h, (uint32_t(item.color.r) << 24) | (uint32_t(item.color.g) << 16) |
                           (uint32_t(item.color.b) << 8) | item.opacity);
        h = mixWord(h, reinterpret_cast<uintptr_t>(item.texture));
        h = mixWord(h, item.contentVersion);
        const int texW = item.texture ? item.texture->pixelsWide() : 0;
        const int texH = item.texture ? item.texture->pixelsHigh() : 0;
        const size_t quadCount = item.quads.size() / 4;
        for (size_t q = 0; q < quadCount; ++q) {
            if (!planQuad(&item.quads[q * 4])) {
                h = mixWord(h, 1);  // covers nothing
                continue;
            }
            int left = 0, top = 0;
            if (blit_.uprightTexels(texW, texH, visible_, across_, down_, left, top)) {
                if (across_.empty() || down_.empty()) {
                    h = mixWord(h, 1);
                } else {
                    h = mixWord(h, 3 + uint64_t(blit_.turned()));
                    hashTexels(h, left, across_);
                    hashTexels(h, top, down_);
                }
                continue;
            }
            // Turned or skewed: any change of the corners may move a texel.
            h = mixWord(h, 2);
            for (int c = 0; c < 4; ++c) {
                const QuadVertex& corner = item.quads[q * 4 + size_t(c)];
                const SDL_FPoint p = toScreen(corner.pos);
                h = mixWord(h, bitsOf(p.x, p.y));
                h = mixWord(h, bitsOf(corner.uv.x, corner.uv.y));
            }
        }
    }
    return h;
}

bool SceneRenderer::samePixels(Drawn& d, const Drawn& old) {
    if (d.taken) return true;
    bool same = d.hash == old.hash && std::memcmp(&old.bounds, &d.bounds, sizeof(SDL_Rect)) == 0;
    if (same) {
        d.pixels = old.pixels;
    } else {
        // Moved, but perhaps by less than makes a difference (a bar shrinking by a fraction
        // of a pixel).
        d.pixels = pixelSignature(d);
        same = d.pixels == old.pixels;
    }
    // The same pixels: the same opaque part.
    if (same && old.opaqueKnown) {
        d.opaque = old.opaque;
        d.opaqueKnown = true;
    }
    return same;
}

bool SceneRenderer::addDifferences(const Drawn& d, const Drawn& old) {
    // Small nodes are cheaper to redraw than to compare.
    if (d.itemCount != old.itemCount || area(d.bounds) + area(old.bounds) < kMinCompared)
        return false;
    const auto items = collector().items();
    const auto oldItems = collectors_[current_ ^ 1].items();
    differing_.clear();
    for (uint32_t k = 0; k < d.itemCount; ++k) {
        const DrawItem& item = items[d.firstItem + k];
        const DrawItem& was = oldItems[old.firstItem + k];
        // A tint, an opacity or another picture changes every pixel it covers.
        if (!item.texture || item.texture != was.texture || !(item.color == was.color) ||
            item.opacity != was.opacity || item.contentVersion != was.contentVersion ||
            item.quads.size() != was.quads.size())
            return false;
        const int texW = item.texture->pixelsWide(), texH = item.texture->pixelsHigh();
        for (size_t q = 0; q < item.quads.size() / 4; ++q) {
            if (changesAllOver(&was.quads[q * 4], &item.quads[q * 4])) return false;
            // What each pixel of the old quad and of the new one shows.
            bool turned[2] = {false, false};
            int left[2] = {0, 0}, top[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                std::vector<int>& across = side == 0 ? oldAcross_ : across_;
                std::vector<int>& down = side == 0 ? oldDown_ : down_;
                if (!planQuad(&(side == 0 ? was : item).quads[q * 4])) {
                    across.clear();
                    down.clear();
                    continue;
                }
                if (!blit_.uprightTexels(texW, texH, visible_, across, down, left[side], top[side]))
                    return false;  // turned or skewed on the screen
                turned[side] = blit_.turned();
                if (across.empty() || down.empty()) {
                    across.clear();
                    down.clear();
                }
            }
            // The same pixels mean the same texels only within one way of reading the picture.
            if (!oldAcross_.empty() && !across_.empty() && turned[0] != turned[1]) return false;
            int x0, x1, y0, y1;
            differingRuns(oldAcross_, left[0], across_, left[1], runsX_, x0, x1);
            differingRuns(oldDown_, top[0], down_, top[1], runsY_, y0, y1);
            // A pixel whose column and row both show the same texels as before is unchanged:
            // what differs lies in the differing columns or the differing rows.
            for (size_t r = 0; r < runsX_.size(); r += 2)
                differing_.push_back({runsX_[r], y0, runsX_[r + 1] - runsX_[r], y1 - y0});
            for (size_t r = 0; r < runsY_.size(); r += 2)
                differing_.push_back({x0, runsY_[r], x1 - x0, runsY_[r + 1] - runsY_[r]});
        }
    }
    long total = 0;
    if (differing_.size() > kMaxDifferences) {
        SDL_Rect all{0, 0, 0, 0};
        for (const SDL_Rect& r : differing_) all = unite(all, r);
        differing_.assign(1, all);
    }
    for (const SDL_Rect& r : differing_) total += area(r);
    if (total >= area(d.bounds) + area(old.bounds)) return false;
    for (const SDL_Rect& r : differing_)
        if (!emptyRect(r)) changes_.push_back({r, d.order, old.order});
    return true;
}

const SDL_Rect& SceneRenderer::opaqueRect(Drawn& d) {
    if (d.opaqueKnown) return d.opaque;
    d.opaque = SDL_Rect{0, 0, 0, 0};
    d.opaqueKnown = true;
    if (d.itemCount != 1) return d.opaque;
    const DrawItem& item = collector().items()[d.firstItem];
    if (item.opacity != 255 || item.quads.size() != 4 || !item.texture) return d.opaque;
    if (!item.texture->decoded()) {
        d.opaqueKnown = false;  // ask again once its pixels are in
        return d.opaque;
    }
    const SDL_Surface* picture = item.texture->surface();
    if (!picture || picture->format->BytesPerPixel != 4 || picture->format->Amask != 0xFF000000u)
        return d.opaque;
    int left = 0, top = 0;
    if (!planQuad(item.quads.data()) ||
        !blit_.uprightTexels(picture->w, picture->h, visible_, across_, down_, left, top) ||
        across_.empty() || down_.empty())
        return d.opaque;
    const bool turned = blit_.turned();
    // The texels shown, in the picture's own columns (u) and rows (v).
    const auto [u0, u1] =
        std::minmax((turned ? down_ : across_).front(), (turned ? down_ : across_).back());
    const auto [v0, v1] =
        std::minmax((turned ? across_ : down_).front(), (turned ? across_ : down_).back());
    int t[4];  // u0, u1, v0, v1
    const int shown[4] = {u0, u1, v0, v1};
    const OpaqueTexels* known = nullptr;
    for (const OpaqueTexels& o : opaqueTexels_)
        if (o.texture == item.texture && std::equal(shown, shown + 4, o.shown) &&
            o.texW == picture->w && o.texH == picture->h && o.key == item.texture->key()) {
            known = &o;
            break;
        }
    if (known) {
        std::copy(known->opaque, known->opaque + 4, t);
    } else {
        OpaqueTexels o{item.texture, item.texture->key(), picture->w,
                       picture->h,   {u0, u1, v0, v1},    {1, 0, 0, 0}};
        if (largestOpaque(picture, u0, u1, v0, v1, t, heights_, stack_))
            std::copy(t, t + 4, o.opaque);
        else
            std::copy(o.opaque, o.opaque + 4, t);
        if (opaqueTexels_.size() < kOpaqueTexelsKept) {
            opaqueTexels_.push_back(std::move(o));
        } else {
            opaqueTexels_[nextOpaqueSlot_] = std::move(o);
            nextOpaqueSlot_ = (nextOpaqueSlot_ + 1) % kOpaqueTexelsKept;
        }
    }
    if (t[0] > t[1]) return d.opaque;
    int x0, x1, y0, y1;
    pixelsShowing(across_, left, turned ? t[2] : t[0], turned ? t[3] : t[1], x0, x1);
    pixelsShowing(down_, top, turned ? t[0] : t[2], turned ? t[1] : t[3], y0, y1);
    if (x1 > x0 && y1 > y0) d.opaque = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return d.opaque;
}

void SceneRenderer::findChanges() {
    changes_.clear();
    covers_.clear();
    auto add = [&](const SDL_Rect& r, uint32_t newOrder, uint32_t oldOrder) {
        if (!emptyRect(r)) changes_.push_back({r, newOrder, oldOrder});
    };
    auto cover = [&](uint32_t newOrder, uint32_t oldOrder) {
        if (area(now_[newOrder].bounds) >= kMinCover)
            covers_.push_back({newOrder, oldOrder, now_[newOrder].bounds});
    };
    // Most frames draw the same nodes in the same order as the last one.
    bool sameNodes = now_.size() == drawn_.size();
    for (size_t i = 0; sameNodes && i < now_.size(); ++i) sameNodes = now_[i].id == drawn_[i].id;
    if (sameNodes) {
        for (uint32_t i = 0; i < now_.size(); ++i) {
            if (now_[i].taken || samePixels(now_[i], drawn_[i])) {
                now_[i].kept = true;
                cover(i, i);
                continue;
            }
            if (addDifferences(now_[i], drawn_[i])) continue;
            add(drawn_[i].bounds, i, i);
            add(now_[i].bounds, i, i);
        }
        hideCovered();
        return;
    }

    // Otherwise match them by id.
    auto byId = [](const std::vector<Drawn>& list, std::vector<uint32_t>& out) {
        out.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) out[i] = static_cast<uint32_t>(i);
        std::sort(out.begin(), out.end(), [&](uint32_t a, uint32_t b) {
            return list[a].id != list[b].id ? list[a].id < list[b].id : a < b;
        });
    };
    byId(drawn_, oldById_);
    byId(now_, newById_);
    kept_.clear();
    size_t i = 0, j = 0;
    while (i < oldById_.size() || j < newById_.size()) {
        const Drawn* old = i < oldById_.size() ? &drawn_[oldById_[i]] : nullptr;
        Drawn* d = j < newById_.size() ? &now_[newById_[j]] : nullptr;
        if (old && (!d || old->id < d->id)) {
            add(old->bounds, kNone, old->order);  // gone
            ++i;
        } else if (d && (!old || d->id < old->id)) {
            d->pixels = pixelSignature(*d);  // new
            add(d->bounds, d->order, kNone);
            ++j;
        } else {
            kept_.push_back({d->order, old->order, d->bounds, samePixels(*d, *old)});
            ++i;
            ++j;
        }
    }
    // Nodes drawn in both frames must keep their relative drawing order to be left alone (if
    // unchanged) or redrawn only where they changed; those that don't are redrawn whole.
    std::sort(kept_.begin(), kept_.end(),
              [](const Kept& a, const Kept& b) { return a.newOrder < b.newOrder; });
    oldOrders_.clear();
    for (const auto& k : kept_) oldOrders_.push_back(k.oldOrder);
    longestIncreasing(oldOrders_, stay_, tails_, prev_);
    size_t s = 0;
    for (size_t k = 0; k < kept_.size(); ++k) {
        const Kept& m = kept_[k];
        const bool stays = s < stay_.size() && stay_[s] == k;
        if (stays) ++s;
        if (m.same) {
            if (stays) {
                now_[m.newOrder].kept = true;
                cover(m.newOrder, m.oldOrder);
            } else {
                add(m.bounds, m.newOrder, m.oldOrder);
            }
            continue;
        }
        if (stays && addDifferences(now_[m.newOrder], drawn_[m.oldOrder])) continue;
        add(drawn_[m.oldOrder].bounds, m.newOrder, m.oldOrder);
        add(m.bounds, m.newOrder, m.oldOrder);
    }
    hideCovered();
}

void SceneRenderer::hideCovered() {
    // A pixel under an unchanged opaque node that is drawn above a change, in this frame and
    // the last, shows that node in both: the change cannot reach it.
    raw_.clear();
    // Changes that add up to more than the picture end in a full redraw whatever hides them.
    long total = 0;
    for (const Change& c : changes_) total += area(c.rect);
    const bool worthIt = total <= area(visible_);
    for (const Change& c : changes_) {
        if (!worthIt) {
            raw_.push_back(c.rect);
            continue;
        }
        pieces_.assign(1, c.rect);
        // Covers keep their order in both frames, so those above the change in both are the
        // ones after the later of two places.
        auto k = covers_.begin();
        if (c.newOrder != kNone)
            k = std::upper_bound(k, covers_.end(), c.newOrder,
                                 [](uint32_t o, const Kept& e) { return o < e.newOrder; });
        if (c.oldOrder != kNone)
            k = std::upper_bound(k, covers_.end(), c.oldOrder,
                                 [](uint32_t o, const Kept& e) { return o < e.oldOrder; });
        for (; k != covers_.end(); ++k) {
            if (pieces_.empty() || pieces_.size() > kMaxPieces) break;
            if (!overlaps(k->bounds, c.rect)) continue;
            const SDL_Rect& hole = opaqueRect(now_[k->newOrder]);
            if (emptyRect(hole) || !overlaps(hole, c.rect)) continue;
            split_.clear();
            for (const SDL_Rect& piece : pieces_) subtract(piece, hole, split_);
            pieces_.swap(split_);
        }
        raw_.insert(raw_.end(), pieces_.begin(), pieces_.end());
    }
}

size_t SceneRenderer::firstShown(const SDL_Rect& clip, bool& covered) {
    // The topmost unchanged node whose opaque part covers the whole of `clip` hides all that
    // is drawn before it there.
    // (covers_ holds those large enough, in drawing order.)
    const SDL_Rect* c = &clip;
    for (size_t k = covers_.size(); k-- > 0;) {
        if (!overlaps(covers_[k].bounds, clip)) continue;
        Drawn& d = now_[covers_[k].newOrder];
        const SDL_Rect& o = opaqueRect(d);
        SDL_Rect inside;
        if (SDL_IntersectRect(&o, c, &inside) && std::memcmp(&inside, c, sizeof inside) == 0) {
            covered = true;
            return d.firstItem;
        }
    }
    covered = false;
    return 0;
}

void SceneRenderer::drawItems(const SDL_Rect& clip, size_t first, size_t end) {
    const auto items = collector().items();
    const std::vector<SDL_Rect>& bounds = itemBounds_[current_];
    for (size_t i = first; i < std::min(end, items.size()); ++i) {
        if (!overlaps(bounds[i], clip)) continue;
        const DrawItem& item = items[i];
        SDL_Surface* picture = item.texture ? item.texture->surface() : nullptr;
        if (!picture) continue;
        // A run of one texture counts as one draw call, as it would on a GPU.
        if (item.texture != runTexture_) {
            runTexture_ = item.texture;
            ++stats_.drawCalls;
        }
        const SDL_Color c{item.color.r, item.color.g, item.color.b, item.opacity};
        const size_t quadCount = item.quads.size() / 4;
        for (size_t q = 0; q < quadCount; ++q) {
            if (planQuad(&item.quads[q * 4]))
                blit_.draw(target_, clip, picture, c, &item.texture->alphaSpans());
        }
        ++stats_.spritesDrawn;
    }
}

bool SceneRenderer::bottomStillShown() const {
    const auto& layers = bottom_.layers();
    if (!bottom_.holds() || layers.size() > now_.size()) return false;
    for (size_t i = 0; i < layers.size(); ++i)
        if (now_[i].id != layers[i].id || now_[i].pixels != layers[i].pixels) return false;
    // Just their items, no more: a node drawn in between would be missed.
    const size_t end = layers.size() < now_.size() ? now_[layers.size()].firstItem
                                                   : collectors_[current_].itemCount();
    return end == bottom_.items();
}

void SceneRenderer::dropBottom() {
    if (!bottom_.holds()) return;
    bottom_.drop();
    ++bottomDrops_;
}

bool SceneRenderer::planBottom(uint32_t& nodes, uint32_t& items, SDL_Rect& where) {
    // The nodes that lead this frame unchanged, and for how long that many or more have.
    uint32_t leading = 0;
    while (leading < now_.size() && now_[leading].kept) ++leading;
    if (leading == 0) {
        steadyFrames_ = 0;
        return false;
    }
    steadyNodes_ = steadyFrames_ == 0 ? leading : std::min(steadyNodes_, leading);
    ++steadyFrames_;
    if (steadyFrames_ < (kSteadyFrames << std::min(bottomDrops_, kMaxBottomBackoff))) return false;
    steadyFrames_ = 0;  // asked again after as many frames, whatever the answer
    // The fewest of them worth composing: letting go of the pictures that only they draw
    // must free at least what the copy of the part of the target they cover takes (the
    // fewer, the less often a change among them costs the copy).
    const auto all = collector().items();
    SDL_Rect covered{0, 0, 0, 0};
    for (nodes = 1; nodes <= steadyNodes_; ++nodes) {
        covered = unite(covered, now_[nodes - 1].bounds);
        items = nodes < now_.size() ? now_[nodes].firstItem : uint32_t(all.size());
        size_t freed = 0;
        for (uint32_t i = 0; i < items; ++i) {
            Texture2D* t = all[i].texture;
            if (!t || !t->decoded() || t->released()) continue;
            if (!drawnIn(all, t, 0, i) && !drawnIn(all, t, items, all.size()))
                freed += t->byteSize();
        }
        if (!emptyRect(covered) && freed >= LayerCache::bytesFor(covered)) {
            where = covered;
            return true;
        }
    }
    return false;
}

void SceneRenderer::keepBottom(uint32_t nodes, uint32_t items, const SDL_Rect& where) {
    // The target holds these items' picture now. Their pictures go first, so that the copy
    // never adds to the most memory taken.
    const auto all = collector().items();
    for (uint32_t i = 0; i < items; ++i) {
        Texture2D* t = all[i].texture;
        if (t && !drawnIn(all, t, items, all.size())) t->releasePixels();
    }
    std::vector<LayerCache::Layer> layers;
    layers.reserve(nodes);
    for (uint32_t i = 0; i < nodes; ++i) layers.push_back({now_[i].id, now_[i].pixels});
    bottom_.keep(target_, where, std::move(layers), items);
}

const std::vector<SDL_Rect>& SceneRenderer::render(Node* scene, SDL_Surface* target,
                                                   const SDL_Rect& viewport, bool forceFull) {
    stats_ = Stats();
    rects_.clear();
    if (!target || !QuadBlit::canWrite(target)) {
        if (target && target != warnedTarget_) {
            logWarning("SceneRenderer: can't draw into a %s surface",
                       SDL_GetPixelFormatName(target->format->format));
            warnedTarget_ = target;
        }
        return rects_;
    }
    if (target != target_) {
        target_ = target;
        invalidate();
    }
    const SDL_Rect whole{0, 0, target->w, target->h};
    SDL_Rect vp;
    if (!SDL_IntersectRect(&viewport, &whole, &vp)) vp = SDL_Rect{0, 0, 0, 0};
    if (std::memcmp(&viewport, &viewport_, sizeof(SDL_Rect)) != 0) {
        viewport_ = viewport;
        invalidate();
    }
    visible_ = vp;
    Size design = designSize_;
    if (design.width <= 0 || design.height <= 0) design = Director::shared().winSize();
    if (design.width <= 0 || design.height <= 0) design = Size(320, 512);
    const float scale = static_cast<float>(viewport.w) / design.width;
    if (scale != scale_ || design.height != designH_) {
        scale_ = scale;
        designH_ = design.height;
        invalidate();
    }

    // Another scene on screen: the pictures only the last one used go (the cache would keep
    // them for the whole run otherwise).
    const bool sceneChanged = scene != lastScene_;
    if (sceneChanged) {
        lastScene_ = scene;
        dropBottom();
        bottomDrops_ = 0;
        steadyFrames_ = 0;
        opaqueTexels_.clear();
        nextOpaqueSlot_ = 0;
        TextureCache::shared().removeUnusedTextures();
    }

    // What the scene draws now, node by node; unchanged subtrees as they were last time
    // (never when asked for a full redraw, which draws everything afresh).
    const float contentScale = Director::shared().contentScaleFactor();
    reuse_ =
        subtreeReuse_ && valid_ && !forceFull && !sceneChanged && contentScale == contentScale_;
    contentScale_ = contentScale;
    current_ ^= 1;
    visits_[current_].clear();
    copies_.clear();
    cursor_ = 0;
    collector().beginFrame();
    if (scene) visit(scene, AffineTransform());
    collect(vp);

    // What changed since the last frame.
    bool full = forceFull || !valid_;
    if (!full) {
        findChanges();
        mergeRects(raw_, vp, cells_);
        long total = 0;
        for (const auto& r : raw_) total += area(r);
        if (total > static_cast<long>(kFullRedrawShare * static_cast<double>(area(vp))))
            full = true;
        else
            rects_.assign(raw_.begin(), raw_.end());
    } else {
        for (Drawn& d : now_) d.pixels = pixelSignature(d);
    }
    // The bottom nodes' picture serves while the scene starts with just those nodes, drawn
    // just so; it is composed in a full redraw, once they have stayed so for long enough.
    if (bottom_.holds() && !bottomStillShown()) dropBottom();
    uint32_t bottomNodes = 0, bottomItems = 0;
    SDL_Rect bottomArea{0, 0, 0, 0};
    if (!full && !bottom_.holds() && planBottom(bottomNodes, bottomItems, bottomArea)) full = true;

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    const uint32_t shownBelow = bottom_.holds() ? bottom_.items() : 0;
    if (full) {
        clear(whole);
        runTexture_ = nullptr;
        if (!emptyRect(vp)) {
            if (bottomItems > 0) {
                drawItems(vp, 0, bottomItems);
                keepBottom(bottomNodes, bottomItems, bottomArea);
                drawItems(vp, bottomItems);
            } else if (shownBelow > 0) {
                bottom_.put(target, vp);  // on black, where those nodes draw nothing
                drawItems(vp, shownBelow);
            } else {
                drawItems(vp, 0);
            }
        }
        rects_.assign(1, whole);
        stats_.fullRedraw = true;
        stats_.pixelsRedrawn = area(whole);
    } else {
        if (beforeRedraw_ && !rects_.empty()) beforeRedraw_(rects_);
        for (const SDL_Rect& r : rects_) {
            runTexture_ = nullptr;
            // Black shows only where no opaque node covers the whole rectangle (the first
            // node drawn, often a full-screen board or background, covers it most frames).
            bool covered = false;
            const size_t first = firstShown(r, covered);
            if (first < shownBelow) {
                // Black where the bottom nodes draw nothing (what a redraw of them gives).
                if (!bottom_.covers(r)) clear(r);
                bottom_.put(target, r);
                drawItems(r, shownBelow);
            } else {
                if (!covered) clear(r);
                drawItems(r, first);
            }
            stats_.pixelsRedrawn += area(r);
        }
    }
    stats_.bottomNodes = bottom_.holds() ? int(bottom_.layers().size()) : 0;
    if (locked) SDL_UnlockSurface(target);

    std::swap(drawn_, now_);
    valid_ = true;
    return rects_;
}

}  // namespace eng
