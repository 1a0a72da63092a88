#include "engine/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using namespace std::chrono_literals;

// A one-connection-at-a-time HTTP/1.0 server on 127.0.0.1 with a few fixed routes:
//   /ok    200 with the body "hello" (a POST gets "got:" and its body back)
//   /gone  404 with the body "no such page"
//   /slow  answers only after 5 s (or when the server stops)
//   /late  answers after 2 s
//   /drip  announces 100 bytes and sends one every 200 ms
class TestServer {
  public:
    TestServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 16);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        close(fd_);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Request lines and bodies seen so far.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    bool stopping() const {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void serve() {
        while (!stopping()) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            handle(client);
            close(client);
        }
    }

    void handle(int client) {
        std::string in;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<size_t>(n));
        }
        size_t contentLength = 0;
        size_t cl = in.find("Content-Length: ");
        if (cl != std::string::npos && cl < headerEnd)
            contentLength = std::stoul(in.substr(cl + 16));
        while (in.size() < headerEnd + 4 + contentLength) {
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<size_t>(n));
        }
        std::string requestLine = in.substr(0, in.find("\r\n"));
        std::string body = in.substr(headerEnd + 4, contentLength);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(requestLine + "|" + body);
            if (in.find("X-Zimble: yes") != std::string::npos) requests_.push_back("header seen");
        }

        int status = 200;
        std::string reply = "hello";
        if (requestLine.find(" /ok ") != std::string::npos) {
            if (requestLine.rfind("POST", 0) == 0) reply = "got:" + body;
        } else if (requestLine.find(" /gone ") != std::string::npos) {
            status = 404;
            reply = "no such page";
        } else if (requestLine.find(" /slow ") != std::string::npos) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, 5s, [this] { return stopping_; });
        } else if (requestLine.find(" /late ") != std::string::npos) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, 2s, [this] { return stopping_; });
        } else if (requestLine.find(" /drip ") != std::string::npos) {
            drip(client);
            return;
        }
        std::string out =
            "HTTP/1.0 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.size()) +
            "\r\n\r\n" + reply;
        send(client, out.data(), out.size(), MSG_NOSIGNAL);
    }

    // Headers at once, then the body a byte at a time, until the client gives up.
    void drip(int client) {
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
        if (send(client, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
        for (int i = 0; i < 100; ++i) {
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_for(lock, 200ms, [this] { return stopping_; })) return;
            }
            if (send(client, "x", 1, MSG_NOSIGNAL) < 0) return;
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::string> requests_;
};

// A port that nothing listens on: bound, then closed again.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        client().restart();
        client().setTimeoutForConnect(2);
        client().setTimeoutForRead(2);
        client().setTimeoutForSmallRequests(20);
        client().setLowSpeedLimit(16, 10);
    }
    void TearDown() override { client().restart(); }
    static HttpClient& client() { return HttpClient::shared(); }

    // Sends a request whose completion stores its response and the thread it ran on.
    void sendRecorded(HttpRequest request) {
        request.onComplete = [this](const HttpResponse& r) {
            responses.push_back(r);
            completionThreads.push_back(std::this_thread::get_id());
        };
        client().send(std::move(request));
    }
    // Dispatches on this thread until `count` responses have arrived or time runs out.
    void dispatchUntil(size_t count, std::chrono::seconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (responses.size() < count && std::chrono::steady_clock::now() < deadline) {
            client().dispatchResponses();
            std::this_thread::sleep_for(5ms);
        }
    }

    TestServer server;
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
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.body, c.body);
        if (c.errorContains.empty()) {
            EXPECT_EQ(r.errorBuffer, "");
        } else {
            EXPECT_NE(r.errorBuffer.find(c.errorContains), std::string::npos) << r.errorBuffer;
        }
    }
}

TEST_F(HttpClientTest, PostSendsBodyAndHeadersAsGiven) {
    HttpRequest r;
    r.url = server.url("/ok");
    r.type = HttpRequest::Post;
    r.body = "did=ABC123%2C1%2C2&gameType=1&type=2&score=5230";
    r.headers = {"X-Zimble: yes"};
    r.tag = "POST SCORE";
    sendRecorded(r);
    dispatchUntil(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_TRUE(responses[0].succeeded);
    EXPECT_EQ(responses[0].body, "got:" + r.body);
    std::vector<std::string> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "POST /ok HTTP/1.1|" + r.body);
    EXPECT_EQ(seen[1], "header seen");
}

TEST_F(HttpClientTest, SlowServerTimesOutWithErrorText) {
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
    client().setTimeoutForConnect(10);
    client().setTimeoutForRead(10);
    client().setTimeoutForSmallRequests(30);
    client().setLowSpeedLimit(100, 1);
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
    EXPECT_TRUE(responses[1].succeeded) << responses[1].errorBuffer;
    EXPECT_EQ(responses[1].body, "hello");
}

TEST_F(HttpClientTest, SmallRequestsHaveTheShorterTotalTimeOut) {
    client().setTimeoutForConnect(10);
    client().setTimeoutForRead(10);
    client().setTimeoutForSmallRequests(1);
    client().setLowSpeedLimit(0, 0);
    HttpRequest small;
    small.url = server.url("/late");
    small.type = HttpRequest::Post;
    small.body = "score=5230";
    small.tag = "small";
    sendRecorded(small);
    HttpRequest large = small;
    large.body.assign(HttpClient::kSmallRequestBytes + 1, 'x');
    large.tag = "large";
    sendRecorded(large);
    dispatchUntil(2, 15s);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].tag, "small");
    EXPECT_FALSE(responses[0].succeeded);
    EXPECT_NE(responses[0].errorBuffer.find("imed out"), std::string::npos)
        << responses[0].errorBuffer;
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
    while (server.requests().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(responses.empty());  // nothing runs behind the engine's back
    dispatchUntil(3);
    ASSERT_EQ(responses.size(), 3u);
    for (std::thread::id id : completionThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(client().dispatchResponses(), 0);
}

TEST_F(HttpClientTest, CompletionMaySendTheNextRequest) {
    HttpRequest first;
    first.url = server.url("/ok");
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    client().dispatchResponses();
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto start = std::chrono::steady_clock::now();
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
