#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/quad_blit.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

class Node;

// Draws a scene into a 32-bit software surface; every quad is written straight into it by
// QuadBlit, which keeps no copy of any picture. Design points map onto
// `viewport` (scale = viewport.w / design width, y flipped); the edges of the target outside
// the viewport stay black. Only what changed since the last call is redrawn: each node's
// drawing is remembered, the old and new screen bounds of whatever changed are merged into a
// few rectangles, and everything touching them is redrawn clipped to them. The result is
// pixel-identical to a full redraw, provided the target keeps what was drawn into it between
// calls (after anything else draws into it, call invalidate()).
class SceneRenderer {
  public:
    // What the last render did.
    struct Stats {
        int drawCalls = 0;       // texture runs drawn (one per run of one texture per rectangle)
        int spritesDrawn = 0;    // nodes drawn, counted once per rectangle they were drawn in
        long pixelsRedrawn = 0;  // area of the returned rectangles
        bool fullRedraw = false;
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Returns the target rectangles redrawn (empty: nothing changed). A null scene draws black.
    std::vector<SDL_Rect> render(Node* scene, SDL_Surface* target, const SDL_Rect& viewport,
                                 bool forceFull = false);
    const Stats& lastStats() const { return stats_; }
    // Forgets what was drawn: the next render is a full redraw.
    void invalidate();
    // Design size used for the mapping; zero (the default) means the director's.
    void setDesignSize(Size s) { designSize_ = s; }

  private:
    // What one node drew last time: a hash of its quads (screen corners, texture rectangle),
    // tint, opacity, texture and content version, its bounds and its place in drawing order.
    struct Drawn {
        uint64_t hash = 0;
        SDL_Rect bounds{};  // target pixels
        size_t order = 0;
    };
    // Fills `r` of the target with opaque black.
    void clear(const SDL_Rect& r);
    SDL_FPoint toScreen(Vec2 designPoint) const;
    void visit(Node* node, const AffineTransform& parentWorld);
    void drawItems(const SDL_Rect& clip);
    SDL_Surface* target_ = nullptr;
    const SDL_Surface* warnedTarget_ = nullptr;
    const Node* lastScene_ = nullptr;  // compared only, never followed
    SDL_Rect viewport_{};
    Size designSize_;
    float scale_ = 1;
    float designH_ = 512;
    Renderer collector_;
    std::unordered_map<unsigned long, Drawn> drawn_;  // by node uniqueId
    std::vector<SDL_Rect> itemBounds_;
    QuadBlit blit_;
    bool valid_ = false;
    Stats stats_;
};

}  // namespace eng
