/*
 * Keeps one shared texture per resolved picture path and hands out raw pointers while holding a
 * reference of its own. That reference keeps a texture alive between uses, and the reference count
 * tells whether anyone else still holds it when unused ones are dropped.
 */
#include "engine/render/texture_cache.h"

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/picture_size.h"
#include "engine/render/png_decode.h"

namespace eng {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        log("TextureCache: empty picture name");
        return nullptr;
    }
    std::string full = FileUtils::shared().fullPathForFilename(file);
    if (full.empty()) {
        log("TextureCache: picture not found: %s", file.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so different names for one file share a texture.
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    // A PNG decodes when first drawn (see Texture2D); anything else loads here.
    int w = 0, h = 0;
    // The match is case-sensitive, so a name ending in ".PNG" takes the immediate load.
    const bool png = full.size() > 4 && full.compare(full.size() - 4, 4, ".png") == 0;
    // A PNG that fails the size check or whose header can't be read also falls through to the
    // immediate load. If that yields no surface, nothing is cached and a later call tries again.
    auto texture = png && pictureSizeAllowed(full) && readPNGSize(full, w, h)
                       ? Texture2D::createDecoding(full, w, h)
                       : Texture2D::createWithSurface(loadImageRGBA(full), full);
    if (!texture) {
        log("TextureCache: can't load picture %s", file.c_str());
        return nullptr;
    }
    Texture2D* raw = texture.get();
    textures_.emplace(full, std::move(texture));
    return raw;
}

// Looks up without ever loading: first the name as a key, then its resolved path.
Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    if (!FileUtils::shared().isFileExist(file)) return nullptr;
    it = textures_.find(FileUtils::shared().fullPathForFilename(file));
    return it != textures_.end() ? it->second.get() : nullptr;
}

size_t TextureCache::byteSize() const {
    size_t total = 0;
    // Counts only pixels in memory; a picture not decoded yet adds 0 and isn't decoded by asking.
    for (const auto& [path, texture] : textures_) total += texture->byteSize();
    return total;
}

std::vector<TextureCache::Use> TextureCache::uses() const {
    std::vector<Use> out;
    out.reserve(textures_.size());
    for (const auto& [path, texture] : textures_) {
        Use u;
        u.path = path;
        u.width = texture->pixelsWide();
        u.height = texture->pixelsHigh();
        u.decoded = texture->decoded();
        u.pixelBytes = texture->byteSize();
        u.tableBytes = texture->alphaSpans().byteSize();
        u.holders = int(texture->referenceCount()) - 1;  // the cache's own reference aside
        out.push_back(std::move(u));
    }
    return out;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        // Only the address is compared, so null or a texture not held here changes nothing.
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

size_t TextureCache::removeUnusedTextures() {
    size_t freed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. Sprite frames hold their texture, so cached
        // frames must go first for it to be freed.
        if (it->second->referenceCount() == 1) {
            freed += it->second->byteSize();
            // erase returns the next entry, since the erased iterator is no longer valid.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace eng
