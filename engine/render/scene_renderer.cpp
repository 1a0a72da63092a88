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

uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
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

// Merges overlapping rectangles, then the cheapest pairs until few are left.
std::vector<SDL_Rect> mergeRects(std::vector<SDL_Rect> rects, const SDL_Rect& within) {
    if (rects.size() > kMaxRawRects && !emptyRect(within)) {
        // Many small changes: one rectangle per grid cell (by centre) keeps the work bounded.
        std::vector<SDL_Rect> cells(kGridCells * kGridCells, SDL_Rect{0, 0, 0, 0});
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
    return rects;
}

// Indices (into `values`) of one longest strictly increasing subsequence.
std::vector<size_t> longestIncreasing(const std::vector<size_t>& values) {
    std::vector<size_t> tails;  // index of the smallest tail of each length
    std::vector<long> prev(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](size_t idx, size_t v) { return values[idx] < v; });
        if (it != tails.begin()) prev[i] = static_cast<long>(*(it - 1));
        if (it == tails.end()) {
            tails.push_back(i);
        } else {
            *it = i;
        }
    }
    std::vector<size_t> out;
    for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = prev[i])
        out.push_back(static_cast<size_t>(i));
    std::reverse(out.begin(), out.end());
    return out;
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
    auto* batch = dynamic_cast<SpriteBatchNode*>(node);
    if (batch) collector_.pushBatchTexture(batch->texture(), batch);
    const auto& kids = node->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i) visit(kids[i].get(), world);
    collector_.beginNode(node);
    node->draw(collector_, world);
    for (; i < kids.size(); ++i) visit(kids[i].get(), world);
    if (batch) collector_.popBatchTexture();
}

void SceneRenderer::drawItems(const SDL_Rect& clip) {
    auto& items = collector_.items();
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
            if (blit_.plan(p, uv))
                blit_.draw(target_, clip, picture, c, &item.texture->alphaSpans());
        }
        ++stats_.spritesDrawn;
    }
}

std::vector<SDL_Rect> SceneRenderer::render(Node* scene, SDL_Surface* target,
                                            const SDL_Rect& viewport, bool forceFull) {
    stats_ = Stats();
    if (!target || !QuadBlit::canWrite(target)) {
        if (target && target != warnedTarget_) {
            logWarning("SceneRenderer: can't draw into a %s surface",
                       SDL_GetPixelFormatName(target->format->format));
            warnedTarget_ = target;
        }
        return {};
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
    auto& items = collector_.items();
    itemBounds_.assign(items.size(), SDL_Rect{0, 0, 0, 0});
    std::unordered_map<unsigned long, Drawn> now;
    now.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        uint64_t h = 1469598103934665603ull;
        for (const QuadVertex& v : item.quads) {
            const SDL_FPoint sp = toScreen(v.pos);
            const float x = sp.x, y = sp.y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            const float data[4] = {x, y, v.uv.x, v.uv.y};
            h = fnv(h, data, sizeof data);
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

        const unsigned char tint[4] = {item.color.r, item.color.g, item.color.b, item.opacity};
        h = fnv(h, tint, sizeof tint);
        h = fnv(h, &item.texture, sizeof item.texture);
        h = fnv(h, &item.contentVersion, sizeof item.contentVersion);
        auto [it, fresh] = now.try_emplace(item.nodeId);
        Drawn& d = it->second;
        if (fresh) {
            d.order = i;
            d.hash = h;
            d.bounds = b;
        } else {
            d.hash = fnv(d.hash, &h, sizeof h);
            d.bounds = unite(d.bounds, b);
        }
    }

    // What changed since the last frame.
    bool full = forceFull || !valid_;
    std::vector<SDL_Rect> rects;
    if (!full) {
        std::vector<SDL_Rect> raw;
        auto add = [&](const SDL_Rect& r) {
            if (!emptyRect(r)) raw.push_back(r);
        };
        struct Kept {
            size_t newOrder, oldOrder;
            SDL_Rect bounds;
        };
        std::vector<Kept> kept;
        for (const auto& [id, d] : now) {
            auto old = drawn_.find(id);
            if (old == drawn_.end()) {
                add(d.bounds);
            } else if (old->second.hash != d.hash ||
                       std::memcmp(&old->second.bounds, &d.bounds, sizeof(SDL_Rect)) != 0) {
                add(old->second.bounds);
                add(d.bounds);
            } else {
                kept.push_back({d.order, old->second.order, d.bounds});
            }
        }
        for (const auto& [id, d] : drawn_)
            if (!now.count(id)) add(d.bounds);
        // Unchanged nodes must keep their relative drawing order; those that don't are redrawn.
        std::sort(kept.begin(), kept.end(),
                  [](const Kept& a, const Kept& b) { return a.newOrder < b.newOrder; });
        std::vector<size_t> oldOrders;
        oldOrders.reserve(kept.size());
        for (const auto& k : kept) oldOrders.push_back(k.oldOrder);
        std::vector<size_t> stay = longestIncreasing(oldOrders);
        if (stay.size() != kept.size()) {
            std::vector<bool> keep(kept.size(), false);
            for (size_t s : stay) keep[s] = true;
            for (size_t k = 0; k < kept.size(); ++k)
                if (!keep[k]) add(kept[k].bounds);
        }
        rects = mergeRects(std::move(raw), vp);
        long total = 0;
        for (const auto& r : rects) total += area(r);
        if (total > static_cast<long>(kFullRedrawShare * static_cast<double>(area(vp))))
            full = true;
    }

    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (full) {
        clear(whole);
        if (!emptyRect(vp)) drawItems(vp);
        rects = {whole};
        stats_.fullRedraw = true;
        stats_.pixelsRedrawn = area(whole);
    } else {
        for (const SDL_Rect& r : rects) {
            clear(r);
            drawItems(r);
            stats_.pixelsRedrawn += area(r);
        }
    }
    if (locked) SDL_UnlockSurface(target);

    drawn_ = std::move(now);
    valid_ = true;
    return rects;
}

}  // namespace eng
