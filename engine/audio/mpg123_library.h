#pragma once

#include <mpg123.h>

#include <memory>
#include <string>

namespace eng {

// The libmpg123 calls DecodedMusic makes, resolved from the shared library when music first
// plays on a device rather than linked (as SDL_mixer is, see MixerLibrary): a silent run never
// loads it. The header still gives the types and constants.
struct Mpg123Library {
    decltype(&::mpg123_init) init = nullptr;
    decltype(&::mpg123_new) create = nullptr;
    decltype(&::mpg123_delete) destroy = nullptr;
    decltype(&::mpg123_param) param = nullptr;
    decltype(&::mpg123_rates) rates = nullptr;
    decltype(&::mpg123_format_none) formatNone = nullptr;
    decltype(&::mpg123_format) format = nullptr;
    decltype(&::mpg123_getformat) getFormat = nullptr;
    decltype(&::mpg123_info2) info = nullptr;
    decltype(&::mpg123_open_feed) openFeed = nullptr;
    decltype(&::mpg123_feed) feed = nullptr;
    decltype(&::mpg123_read) read = nullptr;
    decltype(&::mpg123_plain_strerror) plainError = nullptr;

    static constexpr const char* kDefaultFile = "libmpg123.so.0";

    // Loads `file` and resolves every call above; null, with `error` saying what failed.
    static std::unique_ptr<Mpg123Library> open(const std::string& file, std::string& error);
    // The process's libmpg123, loaded (and initialised) by the first call. Null when that
    // failed; `error` (if given) then says why.
    static const Mpg123Library* shared(std::string* error = nullptr);
};

}  // namespace eng
