/*
 * Gives the fuzz targets files to work on and one way to stop. The scratch folder is made on the
 * first call of scratch() and shared for the rest of the process; setup steps that report an error
 * go to fail(), which prints the reason and aborts.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/log.h"

namespace fuzz {

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        // Memory-backed when there is such a folder: the saves sync every file they write.
        char shm[] = "/dev/shm/zimble-fuzz-XXXXXX";
        // mkdtemp overwrites the X's in place, so both templates are writable arrays, and the name
        // must be copied into path before they go out of scope.
        char tmp[] = "/tmp/zimble-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made) made = mkdtemp(tmp);
        if (!made) fail("cannot make a scratch folder");
        path = std::string(made) + "/";
    }
    // Runs on a normal exit only: the abort in fail() skips it and leaves the folder behind. The
    // error code keeps a failed removal from throwing out of the destructor.
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& scratch() {
    static Scratch s;
    return s.path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write " + path);
}

void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void copyResource(const std::string& name, const std::string& path) {
    std::error_code ec;
    std::filesystem::copy_file(std::string(ZIMBLE_RESOURCE_DIR) + "/" + name, path,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) fail("cannot copy resource " + name + " (build the assets first): " + ec.message());
}

void quietLog() {
    eng::setLogQuiet(true);
    eng::takeLogLines();
}

void fail(const std::string& what) {
    std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
