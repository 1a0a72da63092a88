#pragma once

#include <dlfcn.h>

#include <string>

namespace eng {

// Loading a library on first use instead of linking it: its start-up cost and memory are paid
// only by a run that needs it.
namespace shared_library {

// dlopen with every symbol bound now and kept local (out of the global scope that later
// lookups search); null with `error` saying why.
inline void* open(const std::string& file, std::string& error) {
    error.clear();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + file;
    }
    return handle;
}

// Points `fn` at `symbol` in the library; false (the first missing one named in `error`) if it
// is not there.
template <typename Fn>
bool resolve(void* handle, const char* symbol, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!fn && error.empty()) error = std::string("no ") + symbol + " in it";
    return fn != nullptr;
}

}  // namespace shared_library
}  // namespace eng
