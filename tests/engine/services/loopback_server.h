#pragma once

// A small HTTP/1.0 server on 127.0.0.1 for tests, serving one connection at a time on its own
// thread. A path given a reply with setReply() gets that reply; the others get the fixed routes:
//   /ok    200 with the body "hello" (a POST gets "got:" and its body back)
//   /gone  404 with the body "no such page"
//   /slow  answers only after 5 s (or when the server stops)
//   other  200 "hello"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::chrono::milliseconds delay{0};  // before answering (cut short when the server stops)
    // When set, the headers go at once and the body one byte per interval, until the client
    // gives up or the server stops.
    std::chrono::milliseconds dripEvery{0};
};

// One request as the server read it.
struct Received {
    std::string requestLine;  // "POST /path HTTP/1.1"
    std::string headers;      // the header lines, as sent
    std::string body;
};

class Server {
  public:
    Server() {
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
    ~Server() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        close(fd_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    // Answers requests for `path` (the request target without its query) with `reply`.
    void setReply(const std::string& path, Reply reply) { setReplies(path, {std::move(reply)}); }
    // Answers successive requests for `path` with successive replies; the last one stays.
    void setReplies(const std::string& path, std::vector<Reply> replies) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::deque<Reply>(replies.begin(), replies.end());
    }

    // Request lines and bodies seen so far, as "line|body".
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Waits until `count` requests have arrived or `limit` has passed; true if they did.
    bool waitForRequests(size_t count, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return received_.size() >= count; });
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
        const size_t lineEnd = in.find("\r\n");
        Received r;
        r.requestLine = in.substr(0, lineEnd);
        r.headers = in.substr(lineEnd + 2, headerEnd - lineEnd - 2);
        r.body = in.substr(headerEnd + 4, contentLength);

        const std::string target = targetOf(r.requestLine);
        Reply reply{200, "hello"};
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r.requestLine + "|" + r.body);
            if (r.headers.find("X-Zimble: yes") != std::string::npos)
                requests_.push_back("header seen");
            received_.push_back(r);
            auto it = replies_.find(target);
            if (it != replies_.end() && !it->second.empty()) {
                reply = it->second.front();
                if (it->second.size() > 1) it->second.pop_front();
                found = true;
            }
        }
        arrived_.notify_all();
        if (!found) {
            if (target == "/ok") {
                if (r.requestLine.rfind("POST", 0) == 0) reply.body = "got:" + r.body;
            } else if (target == "/gone") {
                reply = Reply{404, "no such page"};
            } else if (target == "/slow") {
                reply.delay = std::chrono::seconds(5);
            }
        }
        if (reply.delay.count() > 0) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, reply.delay, [this] { return stopping_; });
        }
        std::string out = "HTTP/1.0 " + std::to_string(reply.status) +
                          (reply.status == 200 ? " OK" : " Not OK") +
                          "\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        if (reply.dripEvery.count() > 0) {
            drip(client, out, reply.body, reply.dripEvery);
            return;
        }
        out += reply.body;
        send(client, out.data(), out.size(), MSG_NOSIGNAL);
    }

    void drip(int client, const std::string& head, const std::string& body,
              std::chrono::milliseconds every) {
        if (send(client, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
        for (char c : body) {
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_for(lock, every, [this] { return stopping_; })) return;
            }
            if (send(client, &c, 1, MSG_NOSIGNAL) < 0) return;
        }
    }

    // "/path" of "METHOD /path?query HTTP/1.1".
    static std::string targetOf(const std::string& requestLine) {
        size_t start = requestLine.find(' ');
        if (start == std::string::npos) return "";
        size_t end = requestLine.find_first_of(" ?", start + 1);
        return requestLine.substr(start + 1, end == std::string::npos ? end : end - start - 1);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable arrived_;
    bool stopping_ = false;
    std::map<std::string, std::deque<Reply>> replies_;
    std::vector<std::string> requests_;
    std::vector<Received> received_;
};

// A port that nothing listens on: bound, then closed again.
inline int closedPort() {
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

}  // namespace loopback
