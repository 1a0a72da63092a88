/*
 * Loads libcurl at run time and fills a table of function pointers from it. The first call to
 * shared() reads the configured file name, opens the library, resolves each symbol and runs curl's
 * global initialisation. The result, null included, is then kept for the life of the process, so a
 * failed load isn't tried again.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/base/log.h"
#include "engine/base/shared_library.h"

namespace eng {
namespace {

std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

// Callers hold fileMutex() while they use the returned reference.
std::string& fileName() {
    static std::string name = CurlLibrary::kDefaultFile;
    return name;
}

using shared_library::resolve;

std::unique_ptr<CurlLibrary> openAndInit() {
    std::string file;
    {
        // The name is copied out so that the slow load runs without the lock.
        std::lock_guard lock(fileMutex());
        file = fileName();
    }
    std::string error;
    std::unique_ptr<CurlLibrary> curl = CurlLibrary::open(file, error);
    if (curl && curl->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "curl_global_init failed";
        // Drops the table of pointers; the library itself stays loaded.
        curl.reset();
    }
    if (!curl)
        logWarning("HttpClient: cannot use %s (%s); every request fails", file.c_str(),
                   error.c_str());
    return curl;
}

}  // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::open(const std::string& file, std::string& error) {
    void* handle = shared_library::open(file, error);
    if (!handle) return nullptr;
    auto curl = std::make_unique<CurlLibrary>();
    bool ok = resolve(handle, "curl_global_init", curl->globalInit, error);
    // resolve() stands before "&& ok" so that it runs even after an earlier symbol was missing.
    ok = resolve(handle, "curl_easy_init", curl->easyInit, error) && ok;
    ok = resolve(handle, "curl_easy_setopt", curl->easySetopt, error) && ok;
    ok = resolve(handle, "curl_easy_perform", curl->easyPerform, error) && ok;
    ok = resolve(handle, "curl_easy_getinfo", curl->easyGetinfo, error) && ok;
    ok = resolve(handle, "curl_easy_strerror", curl->easyStrerror, error) && ok;
    ok = resolve(handle, "curl_easy_cleanup", curl->easyCleanup, error) && ok;
    ok = resolve(handle, "curl_slist_append", curl->slistAppend, error) && ok;
    ok = resolve(handle, "curl_slist_free_all", curl->slistFreeAll, error) && ok;
    if (!ok) {
        // No curl function has run yet, so the library can still be unloaded here.
        dlclose(handle);
        return nullptr;
    }
    return curl;  // the handle is never closed: curl keeps global state for the process
}

const CurlLibrary* CurlLibrary::shared() {
    // Never destroyed: at exit the client's worker may still be in a transfer until the
    // client (made before this) stops it.
    static const CurlLibrary* const curl = openAndInit().release();
    return curl;
}

void CurlLibrary::setFile(std::string file) {
    std::lock_guard lock(fileMutex());
    fileName() = std::move(file);
}

}  // namespace eng
