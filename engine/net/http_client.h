#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

struct HttpResponse {
    std::string tag;
    long statusCode = 0;      // 0 when no reply arrived
    bool succeeded = false;   // transport went through and the status is 2xx
    std::string errorBuffer;  // curl's error text, or "HTTP <code>" for a non-2xx reply
    std::string body;
};

struct HttpRequest {
    enum Type { Get, Post };
    std::string url;
    Type type = Get;
    std::string body;  // sent as is for a POST
    std::string tag;
    std::vector<std::string> headers;  // "Name: value"
    std::function<void(const HttpResponse&)> onComplete;
};

// Performs requests one at a time on a worker thread and hands the responses back on the
// engine's thread: completions run only inside dispatchResponses().
class HttpClient {
  public:
    static HttpClient& shared();

    // Queues a request (starts the worker if needed). Ignored after shutdown().
    void send(HttpRequest request);
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds);
    int timeoutForConnect() const;
    int timeoutForRead() const;
    // A transfer slower than `bytesPerSecond` for `seconds` in a row is given up, so that a
    // server that drips or falls silent cannot hold the one worker for long. 0 turns it off.
    void setLowSpeedLimit(int bytesPerSecond, int seconds);
    // Total time allowed to a request whose body is at most kSmallRequestBytes (all the game
    // sends), when shorter than the connect plus read time-outs.
    void setTimeoutForSmallRequests(int seconds);
    int timeoutForSmallRequests() const;
    static constexpr size_t kSmallRequestBytes = 64 * 1024;

    // Runs the completions of finished requests on the calling thread; returns how many ran.
    int dispatchResponses();
    // Stops the worker (an ongoing transfer is aborted) and joins it; pending requests are
    // dropped. Runs at exit too.
    void shutdown();
    // Back to a fresh client after shutdown() (tests).
    void restart();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

  private:
    HttpClient();
    struct Done {
        std::function<void(const HttpResponse&)> onComplete;
        HttpResponse response;
    };
    void workerLoop();
    struct Limits {
        int connect = 0;
        int read = 0;
        int small = 0;
        int lowSpeedBytes = 0;
        int lowSpeedSeconds = 0;
    };
    HttpResponse perform(const HttpRequest& request, const Limits& limits);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HttpRequest> pending_;
    std::deque<Done> done_;
    std::thread worker_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // read by the transfer in progress
    int connectTimeout_ = 30;
    int readTimeout_ = 60;
    int smallTimeout_ = 20;
    int lowSpeedBytes_ = 16;
    int lowSpeedSeconds_ = 10;
};

}  // namespace eng
