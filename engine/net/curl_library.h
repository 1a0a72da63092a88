#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace eng {

// The few libcurl calls the HTTP client makes, resolved from the shared library when the first
// request is performed rather than linked: a run that never sends one never maps libcurl and
// its TLS and authentication libraries, nor runs their initialisers at start-up. The headers
// still give the types and constants.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* curl) = nullptr;
    CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    void (*easyCleanup)(CURL* curl) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;

    static constexpr const char* kDefaultFile = "libcurl.so.4";

    // Loads `file` and resolves every call above; null, with `error` saying what failed, if
    // the file cannot be loaded or lacks one of them. The library stays loaded.
    static std::unique_ptr<CurlLibrary> open(const std::string& file, std::string& error);

    // The process's libcurl: opened and initialised (curl_global_init) by the first call, from
    // any thread. Null when that failed, which is logged once.
    static const CurlLibrary* shared();
    // The file shared() loads (default kDefaultFile); only a call before its first use counts.
    static void setFile(std::string file);
};

}  // namespace eng
