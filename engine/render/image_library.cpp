#include "engine/render/image_library.h"

#include <dlfcn.h>

#include "engine/base/shared_library.h"

namespace eng {
using shared_library::resolve;

std::unique_ptr<ImageLibrary> ImageLibrary::open(const std::string& file, std::string& error) {
    void* handle = shared_library::open(file, error);
    if (!handle) return nullptr;
    auto img = std::make_unique<ImageLibrary>();
    bool ok = resolve(handle, "IMG_Init", img->init, error);
    ok = resolve(handle, "IMG_Load", img->load, error) && ok;
    ok = resolve(handle, "IMG_SavePNG", img->savePNG, error) && ok;
    if (!ok) {
        dlclose(handle);
        return nullptr;
    }
    return img;  // never closed: the surfaces it made may outlive any use of it
}

const ImageLibrary* ImageLibrary::shared(std::string* error) {
    static std::string why;
    // Never destroyed: a screenshot may still be saved while the program ends.
    static const ImageLibrary* const img = open(kDefaultFile, why).release();
    if (!img && error) *error = why;
    return img;
}

}  // namespace eng
