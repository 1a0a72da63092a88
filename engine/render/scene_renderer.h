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

// Draws a scene into a software surface: upright quads (most sprites) are written straight
// into it (QuadBlit), turned ones go through SDL's software renderer. Design points map onto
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
    // Textures currently copied into the renderer (those on screen and recently used ones).
    size_t uploadedTextureCount() const { return gpu_.size(); }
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
    struct GpuTexture {
        RefPtr<Texture2D> texture;
        SDL_Texture* handle = nullptr;
        float width = 0, height = 0;  // uploaded size, with padding
        bool opaque = false;          // no transparent texel
        unsigned long lastUsed = 0;
    };

    bool ensureRenderer(SDL_Surface* target);
    void dropRenderer();
    GpuTexture* gpuTexture(Texture2D* texture);
    // Adds one quad, whose corners are at screen points `p`, to the triangles of `gpu`.
    void appendQuad(const GpuTexture& gpu, const QuadVertex* quad, const SDL_FPoint* p,
                    SDL_Color colour);
    void pruneTextures();
    SDL_FPoint toScreen(Vec2 designPoint) const;
    void visit(Node* node, const AffineTransform& parentWorld);
    void drawItems(const SDL_Rect& clip);
    // Hands the triangles gathered for `gpu` to SDL.
    void submitGeometry(GpuTexture& gpu, bool plain);
    // Lets SDL finish what it was given before pixels are written straight into the target.
    void flushSdl();

    SDL_Surface* target_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Rect viewport_{};
    Size designSize_;
    float scale_ = 1;
    float designH_ = 512;
    Renderer collector_;
    std::unordered_map<unsigned long, Drawn> drawn_;  // by node uniqueId
    std::unordered_map<Texture2D*, GpuTexture> gpu_;
    std::vector<SDL_Rect> itemBounds_;
    std::vector<SDL_Vertex> scratch_;
    std::vector<int> scratchIndices_;
    QuadBlit blit_;
    bool sdlPending_ = false;
    unsigned long frame_ = 0;
    bool valid_ = false;
    Stats stats_;
};

}  // namespace eng
