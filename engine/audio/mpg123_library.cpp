/*
 * Loads libmpg123 at run time, fills a table of its functions and initialises the library. open()
 * gives back a table only when every symbol was found and mpg123_init succeeded. shared() does
 * this once for the default file and repeats that first result to later callers.
 */
#include "engine/audio/mpg123_library.h"

#include <dlfcn.h>

#include "engine/base/shared_library.h"

namespace eng {
using shared_library::resolve;

std::unique_ptr<Mpg123Library> Mpg123Library::open(const std::string& file, std::string& error) {
    void* handle = shared_library::open(file, error);
    if (!handle) return nullptr;
    auto lib = std::make_unique<Mpg123Library>();
    // The pointer types come from mpg123.h through decltype, so each symbol must be paired with
    // the member declared for it: resolve() casts whatever address it finds.
    bool ok = resolve(handle, "mpg123_init", lib->init, error);
    ok = resolve(handle, "mpg123_new", lib->create, error) && ok;
    ok = resolve(handle, "mpg123_delete", lib->destroy, error) && ok;
    ok = resolve(handle, "mpg123_param", lib->param, error) && ok;
    ok = resolve(handle, "mpg123_rates", lib->rates, error) && ok;
    ok = resolve(handle, "mpg123_format_none", lib->formatNone, error) && ok;
    ok = resolve(handle, "mpg123_format", lib->format, error) && ok;
    ok = resolve(handle, "mpg123_getformat", lib->getFormat, error) && ok;
    ok = resolve(handle, "mpg123_info2", lib->info, error) && ok;
    ok = resolve(handle, "mpg123_open_feed", lib->openFeed, error) && ok;
    ok = resolve(handle, "mpg123_feed", lib->feed, error) && ok;
    ok = resolve(handle, "mpg123_read", lib->read, error) && ok;
    ok = resolve(handle, "mpg123_plain_strerror", lib->plainError, error) && ok;
    // A no-op in current versions, needed once per process by older ones.
    if (ok && lib->init() != MPG123_OK) {
        // error is still empty here, since ok means that every resolve() succeeded.
        error = "mpg123_init failed";
        ok = false;
    }
    // Reached by a missing symbol or a failed init alike; lib frees itself on return.
    if (!ok) {
        dlclose(handle);
        return nullptr;
    }
    return lib;  // never closed: decoders may still run in it at exit
}

const Mpg123Library* Mpg123Library::shared(std::string* error) {
    // Must come before lib, whose initialiser fills it in.
    static std::string why;
    // Never destroyed, as MixerLibrary::shared.
    static const Mpg123Library* const lib = open(kDefaultFile, why).release();
    if (!lib && error) *error = why;
    return lib;
}

}  // namespace eng
