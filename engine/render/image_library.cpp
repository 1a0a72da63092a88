#include "engine/render/image_library.h"

#include <dlfcn.h>

namespace eng {
namespace {

template <typename Fn>
bool resolve(void* handle, const char* symbol, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!fn && error.empty()) error = std::string("no ") + symbol + " in it";
    return fn != nullptr;
}

}  // namespace

std::unique_ptr<ImageLibrary> ImageLibrary::open(const std::string& file, std::string& error) {
    error.clear();
    // Local: its symbols stay out of the global scope that later lookups search.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + file;
        return nullptr;
    }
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
