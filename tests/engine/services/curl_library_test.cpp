/*
 * Opens libcurl by file name at run time and checks both outcomes: a library whose function
 * pointers are all set, or null with an error that names the file or the call that could not be
 * found.
 */
#include "engine/net/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::CurlLibrary;

TEST(CurlLibraryTest, OpenResolvesEveryCallOrSaysWhatFailed) {
    struct Case {
        std::string file;
        bool opens;
        std::string errorContains;
    } cases[] = {
        {CurlLibrary::kDefaultFile, true, ""},
        {"libzimble-no-such-library.so.0", false, "libzimble-no-such-library.so.0"},
        {"libz.so.1", false, "no curl_global_init"},  // loads, but is not libcurl
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Not empty at the start, so that a successful open is seen to clear it.
        std::string error = "stale";
        std::unique_ptr<CurlLibrary> curl = CurlLibrary::open(c.file, error);
        ASSERT_EQ(curl != nullptr, c.opens) << error;
        if (!c.opens) {
            EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        for (const void* fn : {(const void*)curl->globalInit, (const void*)curl->easyInit,
                               (const void*)curl->easySetopt, (const void*)curl->easyPerform,
                               (const void*)curl->easyGetinfo, (const void*)curl->easyStrerror,
                               (const void*)curl->easyCleanup, (const void*)curl->slistAppend,
                               (const void*)curl->slistFreeAll})
            EXPECT_NE(fn, nullptr);
        // Calls through one of the pointers, since a pointer that is not null could still lead to
        // the wrong function.
        EXPECT_STREQ(curl->easyStrerror(CURLE_OK), "No error");
    }
}

}  // namespace
