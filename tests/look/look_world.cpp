/*
 * Launches the game at a chosen density and examines what it draws, either as design points or as
 * pixels. For points, visit walks the visible nodes, drawOwn gathers each node's draw items in a
 * temporary Renderer, and addDrawn maps their texels to design space. For pixels, render paints a
 * node tree into a new 32-bit surface, which meanColour and differingPixels sample through
 * pixelRect and pixelAt. Design space is 320 by 512 points with y upwards. launchAt comes first,
 * since it resets the world and empties the shared sprite and texture caches.
 */
#include "tests/look/look_world.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Classes/GameApplication.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "tests/game/game_world.h"

namespace look {
namespace {

// Takes the most specific name there is: the sprite's frame, then its texture's key, then the
// node's class.
std::string nodeName(const eng::Node* node) {
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
        if (!sprite->frameName().empty()) return sprite->frameName();
        if (sprite->texture()) return sprite->texture()->key();
    }
    return node->className();
}

// The opaque texels of what `node` itself drew, as design points.
void addDrawn(const eng::Node* node, const eng::DrawItem& item, int minAlpha,
              std::vector<VisiblePoint>& out) {
    if (!item.texture || !item.texture->surface() || item.opacity == 0) return;
    SDL_Surface* s = item.texture->surface();
    const std::string name = nodeName(node);
    SDL_LockSurface(s);
    for (size_t q = 0; q + 3 < item.quads.size(); q += 4) {
        const eng::QuadVertex* v =
            &item.quads[q];  // bottom-left, bottom-right, top-right, top-left
        // Texture coordinates and positions are both affine in (s, t) over the quad.
        const eng::Vec2 du{v[1].uv.x - v[0].uv.x, v[1].uv.y - v[0].uv.y};
        const eng::Vec2 dv{v[3].uv.x - v[0].uv.x, v[3].uv.y - v[0].uv.y};
        const float det = du.x * dv.y - du.y * dv.x;
        // Zero means the quad covers no area of the texture, and the divisions by det below would
        // fail. A mirrored quad merely has a negative det and works as it is.
        if (det == 0) continue;
        // Mirrored or turned quads may have their smallest coordinate at any corner, so the bounds
        // come from all four and are then clipped to the surface.
        const float minU = std::min({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
        const float maxU = std::max({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
        const float minV = std::min({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
        const float maxV = std::max({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
        const int x0 = std::max(0, static_cast<int>(std::floor(minU)));
        const int x1 = std::min(s->w, static_cast<int>(std::ceil(maxU)));
        const int y0 = std::max(0, static_cast<int>(std::floor(minV)));
        const int y1 = std::min(s->h, static_cast<int>(std::ceil(maxV)));
        for (int y = y0; y < y1; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            for (int x = x0; x < x1; ++x) {
                const Uint32 pixel = *reinterpret_cast<const Uint32*>(row + 4 * x);
                const int a = static_cast<int>((pixel & s->format->Amask) >> s->format->Ashift);
                // Compares alpha times opacity without dividing, so nothing is lost to rounding.
                // With minAlpha 24, full opacity 255 needs a texel alpha of 24, and opacity 128
                // needs 48 (48 x 128 = 6144, against 6120).
                if (a * item.opacity < minAlpha * 255) continue;
                // Measured from the texel's centre. In an upright quad with u from 10 to 14, texel
                // 10 gives px 0.5 and sp 0.125, an eighth of the way along the bottom edge.
                const float px = x + 0.5f - v[0].uv.x, py = y + 0.5f - v[0].uv.y;
                const float sp = (px * dv.y - py * dv.x) / det;
                const float tp = (du.x * py - du.y * px) / det;
                // The bounds of a slanted quad also take in texels outside it; those are dropped
                // here.
                if (sp < 0 || sp > 1 || tp < 0 || tp > 1) continue;
                eng::Vec2 at{
                    v[0].pos.x + sp * (v[1].pos.x - v[0].pos.x) + tp * (v[3].pos.x - v[0].pos.x),
                    v[0].pos.y + sp * (v[1].pos.y - v[0].pos.y) + tp * (v[3].pos.y - v[0].pos.y)};
                out.push_back({at, name});
            }
        }
    }
    SDL_UnlockSurface(s);
}

// Does not look at the node's visibility, which visit checks beforehand. ownVisiblePoints comes
// here directly, without that check.
void drawOwn(eng::Node* node, const eng::AffineTransform& world, int minAlpha,
             std::vector<VisiblePoint>& out) {
    eng::Renderer collector;
    collector.beginFrame();
    collector.beginNode(node);
    node->draw(collector, world);
    for (const eng::DrawItem& item : collector.items()) addDrawn(node, item, minAlpha, out);
}

// Children below zero first, then the node, then the others: the renderer's order.
void visit(eng::Node* node, const eng::AffineTransform& parentWorld, int minAlpha,
           std::vector<VisiblePoint>& out) {
    if (!node->isVisible()) return;
    const eng::AffineTransform world = node->nodeToParentTransform().then(parentWorld);
    // The z order only splits the children into two groups; within each, the order of children()
    // is kept.
    for (const auto& child : node->children()) {
        if (child->zOrder() < 0) visit(child.get(), world, minAlpha, out);
    }
    drawOwn(node, world, minAlpha, out);
    for (const auto& child : node->children()) {
        if (child->zOrder() >= 0) visit(child.get(), world, minAlpha, out);
    }
}

// visit applies the root's own transform itself, so it must start from the parent's or that
// transform would count twice.
eng::AffineTransform parentWorld(const eng::Node* node) {
    return node->parent() ? node->parent()->nodeToWorldTransform() : eng::AffineTransform{};
}

// At scale 2 the rectangle (0, 424, 320, 88) becomes x 0 to 640 and rows 0 to 176, the top of the
// picture. Nothing is clipped here.
SDL_Rect pixelRect(float scale, const eng::Rect& r) {
    // Design y grows upwards; picture rows grow downwards. Pixels partly inside count.
    const int x0 = static_cast<int>(std::floor(r.minX() * scale));
    const int x1 = static_cast<int>(std::ceil(r.maxX() * scale));
    const int y0 = static_cast<int>(std::floor((512 - r.maxY()) * scale));
    const int y1 = static_cast<int>(std::ceil((512 - r.minY()) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Assumes four bytes per pixel, as render creates, and steps rows by pitch because they may be
// padded.
Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch +
                                            4 * x);
}

}  // namespace

bool launchAt(int density) {
    // The small art serves screens up to 480 pixels long; longer ones take the large art.
    if (density == 1)
        world::reset(320, 480);
    else
        world::reset(640, 1024);
    // Frames are looked up by name alone, so ones left from a launch at the other density could
    // answer for this one.
    eng::SpriteFrameCache::shared().removeAll();
    eng::TextureCache::shared().removeAll();
    // Static so that the application outlives this call; the next launch replaces it.
    static std::unique_ptr<GameApplication> app;
    app = std::make_unique<GameApplication>();
    if (!app->applicationDidFinishLaunching()) {
        ADD_FAILURE() << "the launch failed";
        return false;
    }
    world::frames(1);
    const std::string folder = density == 1 ? "image" : "imagehd";
    const auto& paths = eng::FileUtils::shared().searchPaths();
    // Shows that the launch chose the art folder for this screen: density 2 must have imagehd
    // first in the search paths.
    if (paths.empty() || paths.front() != folder) {
        ADD_FAILURE() << "the art folder is " << (paths.empty() ? "none" : paths.front());
        return false;
    }
    return eng::SpriteFrameCache::shared().spriteFrameByName("1.png") != nullptr &&
           eng::Director::shared().contentScaleFactor() == static_cast<float>(density);
}

std::vector<VisiblePoint> visiblePoints(eng::Node* root, int minAlpha) {
    std::vector<VisiblePoint> out;
    visit(root, parentWorld(root), minAlpha, out);
    return out;
}

std::vector<VisiblePoint> ownVisiblePoints(eng::Node* node, int minAlpha) {
    std::vector<VisiblePoint> out;
    drawOwn(node, node->nodeToWorldTransform(), minAlpha, out);
    return out;
}

SDL_Surface* render(eng::Node* scene, float scale) {
    const int w = static_cast<int>(std::lround(320 * scale));
    const int h = static_cast<int>(std::lround(512 * scale));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    eng::SceneRenderer renderer;
    renderer.setDesignSize({320, 512});
    renderer.render(scene, target, SDL_Rect{0, 0, w, h}, true);
    return target;
}

void keepShot(SDL_Surface* picture, const std::string& name) {
    const char* folder = std::getenv("ZIMBLE_LOOK_SHOTS");
    if (!folder || !*folder) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    EXPECT_EQ(IMG_SavePNG(picture, path.c_str()), 0) << path << ": " << IMG_GetError();
}

void keepShot(eng::Node* scene, float scale, const std::string& name) {
    // Checked here as well as in the other overload, so that no picture is rendered when none is
    // to be kept.
    const char* folder = std::getenv("ZIMBLE_LOOK_SHOTS");
    if (!folder || !*folder) return;
    SDL_Surface* picture = render(scene, scale);
    keepShot(picture, name);
    SDL_FreeSurface(picture);
}

// Alpha is ignored and the rectangle must lie inside the picture. An empty one gives black, as n
// stays 0 and the division is skipped.
Rgb meanColour(SDL_Surface* picture, float scale, const eng::Rect& r) {
    const SDL_Rect p = pixelRect(scale, r);
    Rgb sum;
    long n = 0;
    for (int y = p.y; y < p.y + p.h; ++y) {
        for (int x = p.x; x < p.x + p.w; ++x) {
            Uint8 cr, cg, cb, ca;
            SDL_GetRGBA(pixelAt(picture, x, y), picture->format, &cr, &cg, &cb, &ca);
            sum.r += cr;
            sum.g += cg;
            sum.b += cb;
            ++n;
        }
    }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

// Compares raw pixel values, alpha included, so both pictures need the same pixel format. Parts of
// the rectangle outside either picture are not counted.
int differingPixels(SDL_Surface* a, SDL_Surface* b, float scale, const eng::Rect& r) {
    const SDL_Rect p = pixelRect(scale, r);
    int n = 0;
    for (int y = std::max(0, p.y); y < std::min(a->h, p.y + p.h); ++y) {
        for (int x = std::max(0, p.x); x < std::min(a->w, p.x + p.w); ++x) {
            if (pixelAt(a, x, y) != pixelAt(b, x, y)) ++n;
        }
    }
    return n;
}

}  // namespace look
