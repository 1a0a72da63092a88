#include "engine/render/texture_cache.h"

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"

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
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    auto texture = Texture2D::createWithSurface(loadImageRGBA(full), full);
    if (!texture) {
        log("TextureCache: can't load picture %s", file.c_str());
        return nullptr;
    }
    Texture2D* raw = texture.get();
    textures_.emplace(full, std::move(texture));
    return raw;
}

Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    if (!FileUtils::shared().isFileExist(file)) return nullptr;
    it = textures_.find(FileUtils::shared().fullPathForFilename(file));
    return it != textures_.end() ? it->second.get() : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace eng
