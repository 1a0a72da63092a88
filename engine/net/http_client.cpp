#include "engine/net/http_client.h"

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/net/curl_library.h"

namespace eng {
namespace {

// A reply larger than this is cut off and reported as failed: the game only expects small JSON.
constexpr size_t kMaxBody = 16 * 1024 * 1024;

struct Transfer {
    std::string body;
    const std::atomic<bool>* abort = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > kMaxBody) return 0;  // makes curl fail with a write error
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

void stopAtExit() { HttpClient::shared().shutdown(); }

}  // namespace

HttpClient& HttpClient::shared() {
    static HttpClient instance;
    return instance;
}

// libcurl is loaded by the worker's first request (CurlLibrary), not here.
HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::send(HttpRequest request) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        log("HttpClient: shut down; request %s dropped", request.tag.c_str());
        return;
    }
    pending_.push_back(std::move(request));
    if (!worker_.joinable()) worker_ = std::thread(&HttpClient::workerLoop, this);
    wake_.notify_one();
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard lock(mutex_);
    connectTimeout_ = seconds > 0 ? seconds : 1;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard lock(mutex_);
    readTimeout_ = seconds > 0 ? seconds : 1;
}

int HttpClient::timeoutForConnect() const {
    std::lock_guard lock(mutex_);
    return connectTimeout_;
}

int HttpClient::timeoutForRead() const {
    std::lock_guard lock(mutex_);
    return readTimeout_;
}

void HttpClient::setResponseReadyHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    onReady_ = std::move(handler);
}

void HttpClient::setLowSpeedLimit(int bytesPerSecond, int seconds) {
    std::lock_guard lock(mutex_);
    const bool off = bytesPerSecond <= 0 || seconds <= 0;
    lowSpeedBytes_ = off ? 0 : bytesPerSecond;
    lowSpeedSeconds_ = off ? 0 : seconds;
}

void HttpClient::setTimeoutForSmallRequests(int seconds) {
    std::lock_guard lock(mutex_);
    smallTimeout_ = seconds > 0 ? seconds : 1;
}

int HttpClient::timeoutForSmallRequests() const {
    std::lock_guard lock(mutex_);
    return smallTimeout_;
}

int HttpClient::dispatchResponses() {
    std::unique_lock lock(mutex_);
    // Asked every frame, mostly with nothing done: then no queue is made (its storage is a
    // heap block even when empty).
    if (done_.empty()) return 0;
    std::deque<Done> ready;
    ready.swap(done_);
    lock.unlock();
    // Outside the lock: a completion may send the next request.
    for (Done& d : ready) {
        if (d.onComplete) d.onComplete(d.response);
    }
    return static_cast<int>(ready.size());
}

void HttpClient::shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
        abort_ = true;
        worker.swap(worker_);
    }
    wake_.notify_all();
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // cannot join itself; it returns as soon as it sees stopping_
    } else {
        worker.join();
    }
}

void HttpClient::restart() {
    shutdown();
    std::lock_guard lock(mutex_);
    stopping_ = false;
    abort_ = false;
    done_.clear();
}

void HttpClient::workerLoop() {
    for (;;) {
        HttpRequest request;
        Limits limits;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            request = std::move(pending_.front());
            pending_.pop_front();
            limits = Limits{connectTimeout_, readTimeout_, smallTimeout_, lowSpeedBytes_,
                            lowSpeedSeconds_};
        }
        HttpResponse response = perform(request, limits);
        std::function<void()> ready;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            done_.push_back(Done{std::move(request.onComplete), std::move(response)});
            ready = onReady_;
        }
        if (ready) ready();
    }
}

HttpResponse HttpClient::perform(const HttpRequest& request, const Limits& limits) {
    HttpResponse response;
    response.tag = request.tag;
    const CurlLibrary* lib = CurlLibrary::shared();
    if (!lib) {
        response.errorBuffer = "libcurl is not available";
        return response;
    }
    // The TLS library under libcurl tidies up at exit in a handler it registered as it loaded,
    // which runs before the client's destructor: the worker must be stopped before that (its
    // transfer and its per-thread state need the library).
    static const bool stopsFirst = std::atexit(stopAtExit) == 0;
    if (!stopsFirst) logWarning("HttpClient: cannot stop the worker at exit");
    CURL* curl = lib->easyInit();
    if (!curl) {
        response.errorBuffer = "curl_easy_init failed";
        return response;
    }
    char error[CURL_ERROR_SIZE] = {0};
    Transfer transfer;
    transfer.abort = &abort_;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = lib->slistAppend(headers, h.c_str());

    lib->easySetopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs must not raise signals in a thread
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect));
    // The whole transfer may take the connect time plus the read time; a small request, whose
    // reply is small too, much less.
    long total = limits.connect + limits.read;
    if (request.body.size() <= kSmallRequestBytes && limits.small < total) total = limits.small;
    lib->easySetopt(curl, CURLOPT_TIMEOUT, total);
    if (limits.lowSpeedBytes > 0) {
        lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.lowSpeedBytes));
        lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
    }
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (headers) lib->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.type == HttpRequest::Post) {
        lib->easySetopt(curl, CURLOPT_POST, 1L);
        lib->easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
        lib->easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    CURLcode code = lib->easyPerform(curl);
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &response.statusCode);
    if (code != CURLE_OK) {
        response.errorBuffer = error[0] ? error : lib->easyStrerror(code);
    } else if (response.statusCode < 200 || response.statusCode > 299) {
        response.errorBuffer = "HTTP " + std::to_string(response.statusCode);
    } else {
        response.succeeded = true;
    }
    response.body = std::move(transfer.body);
    lib->slistFreeAll(headers);
    lib->easyCleanup(curl);
    return response;
}

}  // namespace eng
