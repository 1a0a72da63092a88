// The HTTP client's reply path: a loopback server answers each request with the fuzz input as
// the raw reply (status line, headers, body, anything). The completion always comes back on
// the calling thread, once, with the request's tag and a consistent outcome.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "engine/net/http_client.h"
#include "fuzz/fuzz_support.h"

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choice.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            fuzz::fail("cannot listen on 127.0.0.1");
        port = ntohs(a.sin_port);
    }
};

bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// Takes one connection, reads the request (bounded), sends `reply` and closes.
void serveOnce(int listenFd, const uint8_t* reply, size_t size) {
    if (!readable(listenFd, 5000)) return;  // the client never connected: judged below
    int c = accept(listenFd, nullptr, nullptr);
    if (c < 0) return;
    std::string request;
    char buf[4096];
    while (request.size() < 65536 &&
           readable(c, request.find("\r\n\r\n") == std::string::npos ? 2000 : 20)) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
    }
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = send(c, reply + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    shutdown(c, SHUT_WR);
    close(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static Listener listener;
    static const bool ready = [] {
        eng::HttpClient::shared().setTimeoutForConnect(1);
        eng::HttpClient::shared().setTimeoutForRead(2);
        return true;
    }();
    (void)ready;

    // The first byte picks the request's kind, so that both paths are fed.
    const bool post = size > 0 && (data[0] & 1);
    eng::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(listener.port) + "/rank";
    request.type = post ? eng::HttpRequest::Post : eng::HttpRequest::Get;
    request.body = post ? "{\"score\":1}" : "";
    request.tag = "fuzz";
    request.headers = {"Content-Type: application/json"};
    int completions = 0;
    eng::HttpResponse got;
    request.onComplete = [&](const eng::HttpResponse& r) {
        ++completions;
        got = r;
    };
    eng::HttpClient::shared().send(std::move(request));
    serveOnce(listener.fd, data, size);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
        eng::HttpClient::shared().dispatchResponses();
        if (completions == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (completions != 1) fuzz::fail("no completion within the client's time-out");
    eng::HttpClient::shared().dispatchResponses();
    if (completions != 1) fuzz::fail("a completion ran twice");
    if (got.tag != "fuzz") fuzz::fail("the reply lost its tag");
    if (got.succeeded && (got.statusCode < 200 || got.statusCode > 299))
        fuzz::fail("success reported with status " + std::to_string(got.statusCode));
    if (!got.succeeded && got.errorBuffer.empty()) fuzz::fail("a failure without a reason");
    return 0;
}
