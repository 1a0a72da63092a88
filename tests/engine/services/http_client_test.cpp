/*
 * Runs the shared HTTP client against a local server and checks results, time-outs, threading and
 * shutdown. A request passes to the client's single worker thread, and its completion runs later,
 * when the test calls dispatchResponses. Tests therefore send first, then poll with dispatchUntil,
 * and look at the recorded responses last. The client lives as long as the process, so the fixture
 * restarts it around each test and sets the time limits afresh.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "tests/engine/services/loopback_server.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using namespace std::chrono_literals;

using loopback::closedPort;

class HttpClientTest : public ::testing::Test {
  protected:
    // The restart gives a working client even after a test that shut it down. The limits are set
    // each time because several tests change them.
    void SetUp() override {
        eng::setLogQuiet(true);
        client().restart();
        client().setTimeoutForConnect(2);
        client().setTimeoutForRead(2);
        client().setTimeoutForSmallRequests(20);
        client().setLowSpeedLimit(16, 10);
    }
    // Recorded completions hold a pointer to this fixture, so the client is restarted while the
    // fixture and its server still exist.
    void TearDown() override { client().restart(); }
    static HttpClient& client() { return HttpClient::shared(); }

    // Sends a request whose completion stores its response and the thread it ran on.
    void sendRecorded(HttpRequest request) {
        // No lock guards the two vectors: completions run inside dispatchResponses, on the thread
        // that also reads them.
        request.onComplete = [this](const HttpResponse& r) {
            responses.push_back(r);
            completionThreads.push_back(std::this_thread::get_id());
        };
        client().send(std::move(request));
    }
    // Dispatches on this thread until `count` responses have arrived or time runs out.
    void dispatchUntil(size_t count, std::chrono::seconds limit = 10s) {
        // Running out of time is not reported here, so callers must assert the number of responses
        // before they index them. The steady clock keeps the limit right if the system time is
        // changed.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (responses.size() < count && std::chrono::steady_clock::now() < deadline) {
            client().dispatchResponses();
            std::this_thread::sleep_for(5ms);
        }
    }

    // Its destructor cuts short any delayed reply, so a test that leaves /slow hanging does not
    // wait out the 5 s.
    loopback::Server server;
    std::vector<HttpResponse> responses;
    std::vector<std::thread::id> completionThreads;
};

TEST_F(HttpClientTest, OutcomesOfRequests) {
    struct Case {
        std::string name;
        std::string url;
        long status;
        bool succeeded;
        std::string body;
        std::string errorContains;
    } cases[] = {
        {"ok", server.url("/ok"), 200, true, "hello", ""},
        {"not found", server.url("/gone"), 404, false, "no such page", "HTTP 404"},
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", 0, false, "",
         "onnect"},
    };
    // All three are sent before any dispatch, so they queue up behind one another.
    for (const Case& c : cases) {
        HttpRequest r;
        r.url = c.url;
        r.tag = c.name;
        sendRecorded(r);
    }
    dispatchUntil(std::size(cases));
    ASSERT_EQ(responses.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const HttpResponse& r = responses[i];  // one worker: replies come in order
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.tag, c.name);
        // 0 means that no HTTP status arrived, as for the refused connection. The 404 has a status
        // and keeps its body, yet does not count as a success.
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.body, c.body);
        // An empty text would be found in any string, so the no-error case needs an exact
        // comparison.
        if (c.errorContains.empty()) {
            EXPECT_EQ(r.errorBuffer, "");
        } else {
            // The expected "onnect" lacks its first letter so that either capitalisation matches.
            EXPECT_NE(r.errorBuffer.find(c.errorContains), std::string::npos) << r.errorBuffer;
        }
    }
}

TEST_F(HttpClientTest, PostSendsBodyAndHeadersAsGiven) {
    HttpRequest r;
    r.url = server.url("/ok");
    r.type = HttpRequest::Post;
    // The commas are already percent-encoded; the body must arrive byte for byte, not encoded a
    // second time.
    r.body = "did=ABC123%2C1%2C2&gameType=1&type=2&score=5230";
    r.headers = {"X-Zimble: yes"};
    r.tag = "POST SCORE";
    sendRecorded(r);
    dispatchUntil(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_TRUE(responses[0].succeeded);
    EXPECT_EQ(responses[0].body, "got:" + r.body);
    std::vector<std::string> seen = server.requests();
    // One request gives two entries: the server adds "header seen" after the request line when it
    // finds the custom header.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "POST /ok HTTP/1.1|" + r.body);
    EXPECT_EQ(seen[1], "header seen");
}

TEST_F(HttpClientTest, SlowServerTimesOutWithErrorText) {
    // Connect plus read allow 1 + 1 = 2 s, while /slow sends nothing for 5 s. The 4 s bound below
    // lies between the two.
    client().setTimeoutForConnect(1);
    client().setTimeoutForRead(1);
    HttpRequest r;
    r.url = server.url("/slow");
    sendRecorded(r);
    auto start = std::chrono::steady_clock::now();
    dispatchUntil(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // well before the server answers
    EXPECT_FALSE(responses[0].succeeded);
    EXPECT_EQ(responses[0].statusCode, 0);
    EXPECT_NE(responses[0].errorBuffer.find("imed out"), std::string::npos)
        << responses[0].errorBuffer;
}

// One worker serves every request: a server that drips its reply must not hold the next one.
TEST_F(HttpClientTest, DrippingReplyIsGivenUpAndTheNextRequestGoesThrough) {
    // The other limits are kept long (10 + 10 s and 30 s), so that within the 15 s wait only the
    // low-speed limit can end the transfer.
    client().setTimeoutForConnect(10);
    client().setTimeoutForRead(10);
    client().setTimeoutForSmallRequests(30);
    client().setLowSpeedLimit(100, 1);
    // One byte every 200 ms is 5 bytes a second, far below the limit of 100, and the whole body
    // would take 100 x 0.2 = 20 s.
    loopback::Reply dripping{200, std::string(100, 'x')};
    dripping.dripEvery = 200ms;
    server.setReply("/drip", dripping);
    for (const char* path : {"/drip", "/ok"}) {
        HttpRequest r;
        r.url = server.url(path);
        r.tag = path;
        sendRecorded(r);
    }
    dispatchUntil(2, 15s);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_FALSE(responses[0].succeeded);
    EXPECT_NE(responses[0].errorBuffer.find("too slow"), std::string::npos)
        << responses[0].errorBuffer;
    // The server too handles one connection at a time: it reaches /ok only after its next send to
    // the dropped client fails.
    EXPECT_TRUE(responses[1].succeeded) << responses[1].errorBuffer;
    EXPECT_EQ(responses[1].body, "hello");
}

TEST_F(HttpClientTest, SmallRequestsHaveTheShorterTotalTimeOut) {
    // With 10 s each for connect and read, the 1 s limit on small requests is the only one shorter
    // than the 2 s delay.
    client().setTimeoutForConnect(10);
    client().setTimeoutForRead(10);
    client().setTimeoutForSmallRequests(1);
    // The low-speed limit is turned off, since nothing at all arrives during the delay.
    client().setLowSpeedLimit(0, 0);
    loopback::Reply late{200, "hello"};
    late.delay = 2s;
    server.setReply("/late", late);
    HttpRequest small;
    small.url = server.url("/late");
    small.type = HttpRequest::Post;
    small.body = "score=5230";
    small.tag = "small";
    sendRecorded(small);
    HttpRequest large = small;
    // One byte over the limit is enough to count as large.
    large.body.assign(HttpClient::kSmallRequestBytes + 1, 'x');
    large.tag = "large";
    sendRecorded(large);
    dispatchUntil(2, 15s);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].tag, "small");
    EXPECT_FALSE(responses[0].succeeded);
    EXPECT_NE(responses[0].errorBuffer.find("imed out"), std::string::npos)
        << responses[0].errorBuffer;
    // The server is still delaying the small reply when that request is given up after 1 s, so the
    // large one waits about 1 s for its turn and 2 s for its answer, well within 20 s.
    EXPECT_EQ(responses[1].tag, "large");
    EXPECT_TRUE(responses[1].succeeded)
        << "the connect plus read time-outs still apply: " << responses[1].errorBuffer;
}

TEST_F(HttpClientTest, CompletionsRunOnlyInDispatchOnTheCallingThread) {
    for (int i = 0; i < 3; ++i) {
        HttpRequest r;
        r.url = server.url("/ok");
        sendRecorded(r);
    }
    // Wait until the server has answered all three, then a little for the worker to queue them.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The server lists a request once it has read it, before it sends the answer; hence the extra
    // pause below.
    while (server.requests().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(responses.empty());  // nothing runs behind the engine's back
    dispatchUntil(3);
    ASSERT_EQ(responses.size(), 3u);
    for (std::thread::id id : completionThreads) EXPECT_EQ(id, std::this_thread::get_id());
    // With the queue drained, a further dispatch runs nothing.
    EXPECT_EQ(client().dispatchResponses(), 0);
}

TEST_F(HttpClientTest, CompletionMaySendTheNextRequest) {
    HttpRequest first;
    first.url = server.url("/ok");
    // Sent directly, because sendRecorded would replace this completion. The second send happens
    // inside dispatchResponses, so the client has to accept calls from its own completions.
    first.onComplete = [this](const HttpResponse& r) {
        responses.push_back(r);
        HttpRequest second;
        second.url = server.url("/gone");
        sendRecorded(second);
    };
    client().send(first);
    dispatchUntil(2);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1].statusCode, 404);
}

TEST_F(HttpClientTest, ShutdownAbortsATransferAndDropsTheRest) {
    client().setTimeoutForConnect(30);
    client().setTimeoutForRead(30);
    // The first request occupies the worker, and the second waits in the queue; shutdown has to
    // deal with both.
    for (int i = 0; i < 2; ++i) {
        HttpRequest r;
        r.url = server.url("/slow");
        sendRecorded(r);
    }
    // Let the first transfer reach the server.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    auto start = std::chrono::steady_clock::now();
    client().shutdown();
    // Less than the 5 s that /slow takes, so the transfer was cut off and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    client().dispatchResponses();
    // Neither the aborted request nor the queued one gets a completion, not even a failed one.
    EXPECT_TRUE(responses.empty());

    // After shutdown, new requests are refused with a log line rather than hanging.
    eng::takeLogLines();
    HttpRequest late;
    late.url = server.url("/ok");
    late.tag = "late";
    sendRecorded(late);
    std::this_thread::sleep_for(100ms);
    client().dispatchResponses();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(eng::takeLogLines().size(), 1u);
}

// A process that ends while a transfer hangs must not wait for the server: the client's
// destructor aborts the transfer and joins the worker.
TEST_F(HttpClientTest, ExitDoesNotWaitForAHangingTransfer) {
    // This style runs the test binary again for the child. A plain fork would copy only the
    // calling thread, leaving the child without a server thread or a client worker.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto start = std::chrono::steady_clock::now();
    // The child builds its own fixture and server, and waits until the request has arrived so that
    // the transfer is really hanging. std::exit does not unwind the test, so TearDown never gets
    // to restart the client there.
    EXPECT_EXIT(
        {
            client().setTimeoutForConnect(30);
            client().setTimeoutForRead(30);
            HttpRequest r;
            r.url = server.url("/slow");
            client().send(r);
            while (server.requests().empty()) std::this_thread::sleep_for(5ms);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The server would answer after 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

}  // namespace
