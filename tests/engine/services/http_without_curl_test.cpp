// The HTTP client in a process where libcurl cannot be loaded: every request fails with a
// clear error, one warning says why, and the program goes on. Its own executable, since the
// library is loaded once per process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/net/curl_library.h"
#include "engine/net/http_client.h"
#include "tests/engine/services/loopback_server.h"

namespace {

using namespace std::chrono_literals;

TEST(HttpWithoutCurlTest, RequestsFailAndOneLineSaysWhy) {
    // Linked with the engine, yet nothing has mapped libcurl before a request.
    EXPECT_EQ(dlopen(eng::CurlLibrary::kDefaultFile, RTLD_LAZY | RTLD_NOLOAD), nullptr);

    eng::setLogQuiet(true);
    eng::takeLogLines();
    eng::CurlLibrary::setFile("libzimble-no-such-curl.so.4");
    loopback::Server server;
    eng::HttpClient& client = eng::HttpClient::shared();
    std::vector<eng::HttpResponse> responses;
    for (const char* tag : {"first", "second"}) {
        eng::HttpRequest r;
        r.url = server.url("/ok");
        r.tag = tag;
        r.onComplete = [&responses](const eng::HttpResponse& response) {
            responses.push_back(response);
        };
        client.send(r);
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (responses.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        client.dispatchResponses();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(responses.size(), 2u);
    for (const eng::HttpResponse& r : responses) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.statusCode, 0);
        EXPECT_EQ(r.errorBuffer, "libcurl is not available");
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(responses[0].tag, "first");
    EXPECT_TRUE(server.requests().empty());

    std::vector<std::string> lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("libzimble-no-such-curl.so.4"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("every request fails"), std::string::npos) << lines[0];
    client.shutdown();
}

}  // namespace
