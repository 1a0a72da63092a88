#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/layer_cache.h"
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
// few rectangles, and everything touching them is redrawn clipped to them. Nodes at the
// bottom of the scene that stay unchanged (a board under the pieces) are composed once into
// a copy that those rectangles start from, in place of their pictures (see bottom_). The
// result is pixel-identical to a full redraw, provided the target keeps what was drawn into
// it between calls (after anything else draws into it, call invalidate()).
class SceneRenderer {
  public:
    // What the last render did.
    struct Stats {
        int drawCalls = 0;       // texture runs drawn (one per run of one texture per rectangle)
        int spritesDrawn = 0;    // nodes drawn, counted once per rectangle they were drawn in
        long pixelsRedrawn = 0;  // area of the returned rectangles
        bool fullRedraw = false;
        // Nodes at the bottom of the scene whose composed picture was copied instead of
        // drawing them (0: none).
        int bottomNodes = 0;
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Returns the target rectangles redrawn (empty: nothing changed), valid until the next
    // call. A null scene draws black.
    const std::vector<SDL_Rect>& render(Node* scene, SDL_Surface* target, const SDL_Rect& viewport,
                                        bool forceFull = false);
    const Stats& lastStats() const { return stats_; }
    // Draw items held for this frame and the last one, in use or free: a scene that keeps its
    // shape keeps this steady.
    size_t drawItemsHeld() const { return store_.itemsMade(); }
    // Forgets what was drawn: the next render is a full redraw.
    void invalidate();
    // Whether a subtree that did not change may give what it drew last frame instead of being
    // walked again (on by default; off, every frame walks the whole scene and hashes every
    // item afresh: for checking that the reuse changes no pixel and no rectangle).
    void setSubtreeReuse(bool on) { subtreeReuse_ = on; }
    // Design size used for the mapping; zero (the default) means the director's.
    void setDesignSize(Size s) { designSize_ = s; }
    // Called with the rectangles about to be redrawn (not on a full redraw), while the target
    // still holds the last frame there: a window keeps those pixels to tell what changed.
    void setBeforeRedraw(std::function<void(const std::vector<SDL_Rect>&)> handler) {
        beforeRedraw_ = std::move(handler);
    }

  private:
    // What one node drew: a hash of its quads as given (screen corners, texture rectangle,
    // tint, opacity, texture, content version), a hash of what decides its pixels, its
    // bounds and its place in drawing order. Kept in drawing order, frame to frame.
    struct Drawn {
        unsigned long id = 0;
        uint64_t hash = 0;
        uint64_t pixels = 0;
        SDL_Rect bounds{};  // target pixels
        uint32_t order = 0;
        uint32_t firstItem = 0, itemCount = 0;  // this frame's items (the newest frame only)
        // Target pixels its drawing covers with opaque texels (worked out when first needed).
        SDL_Rect opaque{};
        bool opaqueKnown = false;
        bool kept = false;  // the same pixels as the last frame, in the same order
        // Taken over from the last frame with its items (a subtree that did not change):
        // the same pixels, opaque part and all.
        bool taken = false;
    };
    static constexpr uint32_t kNone = ~0u;
    // A node drawn in both frames (bounds: this frame's).
    struct Kept {
        uint32_t newOrder, oldOrder;
        SDL_Rect bounds;
        bool same = true;  // the same pixels
    };
    // Pixels that may differ because of one node (orders: where it is drawn now and was
    // drawn last time, kNone if not).
    struct Change {
        SDL_Rect rect;
        uint32_t newOrder, oldOrder;
    };
    // Fills `r` of the target with opaque black.
    void clear(const SDL_Rect& r);
    SDL_FPoint toScreen(Vec2 designPoint) const;
    // Readies blit_ for one quad of four corners (design points): false if it covers nothing.
    bool planQuad(const QuadVertex* quad);
    void visit(Node* node, const AffineTransform& parentWorld);
    // This frame's items, node by node, into now_ (with their bounds in itemBounds_).
    void collect(const SDL_Rect& viewport);
    struct Copied;
    // Appends to now_ the last frame's nodes that drew the items `c` names again; false,
    // adding nothing, if those items are not just some nodes' whole drawing.
    bool takeDrawn(const Copied& c);
    // A hash of an item's quads as given and its target bounds `b` (within the viewport).
    uint64_t itemHash(const DrawItem& item, SDL_Rect& b, const SDL_Rect& viewport) const;
    // Whether `d` (this frame) gives the same pixels as `old` (the last one); fills in d.pixels.
    bool samePixels(Drawn& d, const Drawn& old);
    uint64_t pixelSignature(const Drawn& d);
    // Adds to changes_ only the pixels where `d` (this frame) and `old` (the last) differ,
    // when both draw upright quads of the same pictures, tints and opacities (a bar that
    // shrinks, a sprite moved by whole pixels); false, adding nothing, when they cannot be
    // compared that way or the result would be no smaller than their bounds.
    bool addDifferences(const Drawn& d, const Drawn& old);
    // The part of the target `d` (this frame) covers with opaque pixels, empty if none known.
    const SDL_Rect& opaqueRect(Drawn& d);
    // Puts into raw_ the pixels that may have changed since the last frame: the bounds of
    // whatever changed, less what unchanged opaque nodes drawn above it in both frames hide.
    void findChanges();
    void hideCovered();
    // The first item that shows within `clip` (the others are hidden under it); `covered`
    // says whether an opaque node covers the whole of it (else the black under everything
    // shows through wherever nothing opaque is drawn).
    size_t firstShown(const SDL_Rect& clip, bool& covered);
    // Draws the items [first, end) (end: all), clipped.
    void drawItems(const SDL_Rect& clip, size_t first, size_t end = SIZE_MAX);
    // The bottom nodes' picture (bottom_): whether it still shows what this frame's first
    // nodes draw; forgetting it; whether to compose it in this frame's full redraw (which
    // nodes and items); composing it from the target once those items are drawn.
    bool bottomStillShown() const;
    void dropBottom();
    bool planBottom(uint32_t& nodes, uint32_t& items, SDL_Rect& where);
    void keepBottom(uint32_t nodes, uint32_t items, const SDL_Rect& where);
    SDL_Surface* target_ = nullptr;
    const SDL_Surface* warnedTarget_ = nullptr;
    const Node* lastScene_ = nullptr;  // compared only, never followed
    SDL_Rect viewport_{};
    SDL_Rect visible_{};  // the viewport within the target
    Size designSize_;
    float scale_ = 1;
    float designH_ = 512;
    // What the scene drew, this frame's and the last one's, alternately; and for each node
    // visited (in visiting order), what decides its subtree's drawing and which items and
    // records that subtree made. A subtree whose stamp and parent transform are as last
    // time is not visited again: this frame names the items it drew then.
    struct Visited {
        unsigned long id, stamp;
        AffineTransform parentWorld;
        uint32_t itemBegin, itemEnd;
        uint32_t next;  // the record after the subtree's
    };
    Renderer& collector() { return collectors_[current_]; }
    DrawItemStore store_;  // the items of both (before them: it outlives them)
    Renderer collectors_[2];
    std::vector<Visited> visits_[2];
    int current_ = 0;
    size_t cursor_ = 0;   // in the last frame's records
    bool reuse_ = false;  // whether the last frame's records may be used
    bool subtreeReuse_ = true;
    float contentScale_ = 0;  // the director's, at the last frame
    // The last frame's nodes and this one's, in drawing order. Everything below is kept from
    // frame to frame so that a steady scene allocates nothing.
    std::vector<Drawn> drawn_, now_;
    std::vector<uint32_t> oldById_, newById_;
    std::vector<Kept> kept_;
    std::vector<Change> changes_;
    std::vector<Kept> covers_;  // unchanged nodes that kept their place: what may hide changes
    std::vector<SDL_Rect> pieces_, split_;
    std::vector<int> heights_, stack_;
    std::vector<int> across_, down_;  // an upright quad's texel tables (QuadBlit::uprightTexels)
    std::vector<int> oldAcross_, oldDown_, runsX_, runsY_;
    std::vector<SDL_Rect> differing_;
    std::vector<uint32_t> oldOrders_, stay_, tails_;
    std::vector<long> prev_;
    std::vector<SDL_Rect> raw_, cells_, rects_;
    std::function<void(const std::vector<SDL_Rect>&)> beforeRedraw_;
    // Each item's target bounds and the hash of its quads, this frame's and the last one's
    // (indexed as collectors_); items copied from the last frame take theirs from there.
    struct Copied {
        uint32_t from, to, count;  // item indices, the last frame's and this one's
    };
    std::vector<Copied> copies_;
    std::vector<SDL_Rect> itemBounds_[2];
    std::vector<uint64_t> itemHashes_[2];
    // The largest opaque texel rectangle found in a part of a picture, for the next node that
    // shows that part (pieces come and go showing the same frames). Pictures are told apart
    // by address, key and size, never followed; forgotten when the scene changes.
    struct OpaqueTexels {
        const Texture2D* texture;
        std::string key;
        int texW, texH;
        int shown[4];   // u0, u1, v0, v1 asked for
        int opaque[4];  // the answer; opaque[0] > opaque[1] if none
    };
    std::vector<OpaqueTexels> opaqueTexels_;
    size_t nextOpaqueSlot_ = 0;
    // The picture of the first nodes drawn while they stay as they are (a background and a
    // board under moving pieces). It is composed only when letting go of those nodes'
    // pictures (decoded again from their files if the nodes change) frees at least the
    // memory it takes. Nodes that led the scene unchanged for some frames are its
    // candidates; each time it is given up, it waits twice as long before the next try.
    LayerCache bottom_;
    uint32_t steadyNodes_ = 0;  // nodes that led the scene unchanged for steadyFrames_
    int steadyFrames_ = 0;
    int bottomDrops_ = 0;              // since the scene showed
    Texture2D* runTexture_ = nullptr;  // of the draw call being counted
    QuadBlit blit_;
    bool valid_ = false;
    Stats stats_;
};

}  // namespace eng
