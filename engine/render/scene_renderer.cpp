#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// picked for each of their columns and rows (below, as QuadBlit computes them), so those are
// what a signature of its pixels holds.
constexpr float kEps = 1e-3f;

bool near(float a, float b) { return std::fabs(a - b) < kEps; }

// Hashes one axis of an upright quad: its pixel span within [clipLo, clipHi) and the texel
// of each pixel along it. False when the span is empty (nothing is drawn).
bool hashAxis(float from, float to, float base, float span, int texSize, int clipLo, int clipHi,
              uint64_t& h) {
    const float a = base, b = base + span;
    int lo = int(std::floor(std::min(a, b) + kEps));
    int hi = int(std::ceil(std::max(a, b) - kEps)) - 1;
    if (hi < lo) hi = lo;
    lo = std::clamp(lo, 0, texSize - 1);
    hi = std::clamp(hi, 0, texSize - 1);
    int first = int(std::ceil(std::min(from, to) - 0.5f));
    int end = int(std::ceil(std::max(from, to) - 0.5f));
    first = std::max(first, clipLo);
    end = std::min(end, clipHi);
    if (first >= end) return false;
    h = mixWord(h, (uint64_t(uint32_t(first)) << 32) | uint32_t(end));
    const float length = to - from;
    for (int i = first; i < end; ++i) {
        const float t = (float(i) + 0.5f - from) / length;
        h = mixWord(h, uint32_t(std::clamp(int(std::floor(base + t * span)), lo, hi)));
    }
    return true;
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
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (overlaps(rects[i], rects[j])) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<long>(j));
                    merged = true;
                    break;
                }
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

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::invalidate() {
    valid_ = false;
    drawn_.clear();
}

void SceneRenderer::clear(const SDL_Rect& r) {
    SDL_FillRect(target_, &r, SDL_MapRGBA(target_->format, 0, 0, 0, 255));
}

SDL_FPoint SceneRenderer::toScreen(Vec2 p) const {
    return {static_cast<float>(viewport_.x) + p.x * scale_,
            static_cast<float>(viewport_.y) + (designH_ - p.y) * scale_};
}

void SceneRenderer::visit(Node* node, const AffineTransform& parentWorld) {
    if (!node->isVisible()) return;
    const AffineTransform world = node->nodeToParentTransform().then(parentWorld);
    auto* batch = node->isBatchNode() ? static_cast<SpriteBatchNode*>(node) : nullptr;
    if (batch) collector_.pushBatchTexture(batch->texture(), batch);
    const auto& kids = node->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i) visit(kids[i].get(), world);
    collector_.beginNode(node);
    node->draw(collector_, world);
    for (; i < kids.size(); ++i) visit(kids[i].get(), world);
    if (batch) collector_.popBatchTexture();
}

void SceneRenderer::collect(const SDL_Rect& vp) {
    const auto items = collector_.items();
    itemBounds_.resize(items.size());
    now_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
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
        const SDL_Rect raw{static_cast<int>(std::floor(minX)) - 1,
                           static_cast<int>(std::floor(minY)) - 1,
                           static_cast<int>(std::ceil(maxX) - std::floor(minX)) + 2,
                           static_cast<int>(std::ceil(maxY) - std::floor(minY)) + 2};
        SDL_Rect b{0, 0, 0, 0};
        if (!item.quads.empty() && !SDL_IntersectRect(&raw, &vp, &b)) b = SDL_Rect{0, 0, 0, 0};
        itemBounds_[i] = b;
        // Pictures not decoded yet start now, all of this frame's side by side.
        if (item.texture && !emptyRect(b)) item.texture->prepare();

        h = mixWord(h, (uint32_t(item.color.r) << 24) | (uint32_t(item.color.g) << 16) |
                           (uint32_t(item.color.b) << 8) | item.opacity);
        h = mixWord(h, reinterpret_cast<uintptr_t>(item.texture));
        h = mixWord(h, item.contentVersion);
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
    }
}

uint64_t SceneRenderer::pixelSignature(const Drawn& d) {
    const auto items = collector_.items();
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
            const QuadVertex* quad = &item.quads[q * 4];
            SDL_FPoint p[4];
            Vec2 uv[4];
            for (int c = 0; c < 4; ++c) {
                p[c] = toScreen(quad[c].pos);
                uv[c] = quad[c].uv;
            }
            if (!blit_.plan(p, uv)) {
                h = mixWord(h, 1);  // covers nothing
                continue;
            }
            if (blit_.upright() && texW > 0 && texH > 0) {
                const Vec2 along = uv[1] - uv[0], up = uv[3] - uv[0];
                int turned = -1;
                if (near(along.y, 0) && near(up.x, 0))
                    turned = 0;
                else if (near(along.x, 0) && near(up.y, 0))
                    turned = 1;
                if (turned >= 0) {
                    const float x0 = p[0].x, x1 = p[1].x, y0 = p[0].y, y1 = p[3].y;
                    const float uBase = uv[0].x, vBase = uv[0].y;
                    const float uSpan = turned ? up.x : along.x;
                    const float vSpan = turned ? along.y : up.y;
                    const int left = visible_.x, right = visible_.x + visible_.w;
                    const int top = visible_.y, bottom = visible_.y + visible_.h;
                    uint64_t tables = mixWord(h, 3 + uint64_t(turned));
                    const bool drawn =
                        turned ? hashAxis(x0, x1, vBase, vSpan, texH, left, right, tables) &&
                                     hashAxis(y0, y1, uBase, uSpan, texW, top, bottom, tables)
                               : hashAxis(x0, x1, uBase, uSpan, texW, left, right, tables) &&
                                     hashAxis(y0, y1, vBase, vSpan, texH, top, bottom, tables);
                    h = drawn ? tables : mixWord(h, 1);
                    continue;
                }
            }
            // Turned or skewed: any change of the corners may move a texel.
            h = mixWord(h, 2);
            for (int c = 0; c < 4; ++c) {
                h = mixWord(h, bitsOf(p[c].x, p[c].y));
                h = mixWord(h, bitsOf(uv[c].x, uv[c].y));
            }
        }
    }
    return h;
}

bool SceneRenderer::samePixels(Drawn& d, const Drawn& old) {
    if (d.hash == old.hash && std::memcmp(&old.bounds, &d.bounds, sizeof(SDL_Rect)) == 0) {
        d.pixels = old.pixels;
        return true;
    }
    // Moved, but perhaps by less than makes a difference (a bar shrinking by a fraction of a
    // pixel).
    d.pixels = pixelSignature(d);
    return d.pixels == old.pixels;
}

void SceneRenderer::findChanges() {
    raw_.clear();
    auto add = [&](const SDL_Rect& r) {
        if (!emptyRect(r)) raw_.push_back(r);
    };
    // Most frames draw the same nodes in the same order as the last one.
    bool sameNodes = now_.size() == drawn_.size();
    for (size_t i = 0; sameNodes && i < now_.size(); ++i) sameNodes = now_[i].id == drawn_[i].id;
    if (sameNodes) {
        for (size_t i = 0; i < now_.size(); ++i) {
            if (samePixels(now_[i], drawn_[i])) continue;
            add(drawn_[i].bounds);
            add(now_[i].bounds);
        }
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
            add(old->bounds);  // gone
            ++i;
        } else if (d && (!old || d->id < old->id)) {
            d->pixels = pixelSignature(*d);  // new
            add(d->bounds);
            ++j;
        } else {
            if (samePixels(*d, *old)) {
                kept_.push_back({d->order, old->order, d->bounds});
            } else {
                add(old->bounds);
                add(d->bounds);
            }
            ++i;
            ++j;
        }
    }
    // Unchanged nodes must keep their relative drawing order; those that don't are redrawn.
    std::sort(kept_.begin(), kept_.end(),
              [](const Kept& a, const Kept& b) { return a.newOrder < b.newOrder; });
    oldOrders_.clear();
    for (const auto& k : kept_) oldOrders_.push_back(k.oldOrder);
    longestIncreasing(oldOrders_, stay_, tails_, prev_);
    if (stay_.size() != kept_.size()) {
        size_t s = 0;
        for (size_t k = 0; k < kept_.size(); ++k) {
            if (s < stay_.size() && stay_[s] == k) {
                ++s;
                continue;
            }
            add(kept_[k].bounds);
        }
    }
}

void SceneRenderer::drawItems(const SDL_Rect& clip) {
    const auto items = collector_.items();
    Texture2D* runTexture = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!overlaps(itemBounds_[i], clip)) continue;
        const DrawItem& item = items[i];
        SDL_Surface* picture = item.texture ? item.texture->surface() : nullptr;
        if (!picture) continue;
        // A run of one texture counts as one draw call, as it would on a GPU.
        if (item.texture != runTexture) {
            runTexture = item.texture;
            ++stats_.drawCalls;
        }
        const SDL_Color c{item.color.r, item.color.g, item.color.b, item.opacity};
        const size_t quadCount = item.quads.size() / 4;
        for (size_t q = 0; q < quadCount; ++q) {
            const QuadVertex* quad = &item.quads[q * 4];
            SDL_FPoint p[4];
            Vec2 uv[4];
            for (int k = 0; k < 4; ++k) {
                p[k] = toScreen(quad[k].pos);
                uv[k] = quad[k].uv;
            }
            if (blit_.plan(p, uv)) blit_.draw(target_, clip, picture, c);
        }
        ++stats_.spritesDrawn;
    }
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
    if (scene != lastScene_) {
        lastScene_ = scene;
        TextureCache::shared().removeUnusedTextures();
    }

    // What the scene draws now, node by node.
    collector_.beginFrame();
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

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (full) {
        clear(whole);
        if (!emptyRect(vp)) drawItems(vp);
        rects_.assign(1, whole);
        stats_.fullRedraw = true;
        stats_.pixelsRedrawn = area(whole);
    } else {
        for (const SDL_Rect& r : rects_) {
            clear(r);
            drawItems(r);
            stats_.pixelsRedrawn += area(r);
        }
    }
    if (locked) SDL_UnlockSurface(target);

    std::swap(drawn_, now_);
    valid_ = true;
    return rects_;
}

}  // namespace eng
