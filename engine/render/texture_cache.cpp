#include "engine/render/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"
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

void TextureCache::preloadImages(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".png") != 0) continue;
        if (!FileUtils::shared().isFileExist(file)) continue;  // addImage says so later
        std::string full = FileUtils::shared().fullPathForFilename(file);
        if (full.empty() || textures_.count(full) ||
            std::find(paths.begin(), paths.end(), full) != paths.end())
            continue;
        paths.push_back(full);
    }
    if (paths.empty()) return;
    // Decoding is most of the start-up time; a few workers, each taking the next picture.
    std::vector<SDL_Surface*> decoded(paths.size(), nullptr);
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::string error;
        for (size_t i = next++; i < paths.size(); i = next++)
            decoded[i] = decodePNG(paths[i], error);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({paths.size() - 1, cores - 1, 3});
    std::vector<std::thread> workers;
    for (size_t i = 0; i < helpers; ++i) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    for (size_t i = 0; i < paths.size(); ++i)
        if (auto texture = Texture2D::createWithSurface(decoded[i], paths[i]))
            textures_.emplace(paths[i], std::move(texture));
}

size_t TextureCache::byteSize() const {
    size_t total = 0;
    for (const auto& [path, texture] : textures_) total += texture->byteSize();
    return total;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

size_t TextureCache::removeUnusedTextures() {
    size_t freed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            freed += it->second->byteSize();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace eng
