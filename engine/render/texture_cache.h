#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace eng {

// Pictures loaded from files, one texture per full path. Names go through the search paths
// (an absolute path is used as is).
class TextureCache {
  public:
    static TextureCache& shared();

    // Loads (or finds) the picture; null and a log line when it is missing or not a picture.
    // The cache keeps the texture until removeAll / removeTexture.
    Texture2D* addImage(const std::string& file);
    // The cached texture of `file`, or null (no loading).
    Texture2D* textureForKey(const std::string& file) const;
    // Bytes the cached pictures' pixels take (those decoded).
    size_t byteSize() const;
    // What each cached picture costs, by full path: its pixels (0 until decoded), its table
    // of visible runs, and how many holders (sprites, frames, fonts) keep it.
    struct Use {
        std::string path;
        int width = 0, height = 0;
        bool decoded = false;
        size_t pixelBytes = 0, tableBytes = 0;
        int holders = 0;
    };
    std::vector<Use> uses() const;
    void removeTexture(Texture2D* texture);
    // Lets go of the pictures that only the cache holds (no sprite, frame or font uses them);
    // they load again when asked for. Returns the bytes freed.
    size_t removeUnusedTextures();
    void removeAll();
    size_t count() const { return textures_.size(); }

  private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> textures_;  // by full path
};

}  // namespace eng
