#pragma once
// A scripted HTTP server on 127.0.0.1 for the client's and the runner's
// tests: each connection's request is read whole and kept, then the
// handler's reply is written, and the connection is closed or held open
// until the server goes.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "plat/loopback.h"

namespace checks_test {

struct Reply {
    std::string bytes;
    bool hold = false;  // keep the connection open after the reply
};

// A reply of status 200 with a body of its own length.
inline Reply ok_reply(std::string_view body, std::string_view extra_headers = {}) {
    return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extra_headers) +
                "\r\n" + std::string(body)};
}

class ScriptedServer {
public:
    using Handler = std::function<Reply(const std::string& request)>;

    explicit ScriptedServer(Handler handler) : handler_(std::move(handler)) {
        auto listener = plat::TcpListener::open(0);
        if (listener) listener_ = std::move(*listener);
        port_ = listener_.port();
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        listener_.close();
        {
            std::lock_guard lock(mutex_);
            for (plat::TcpStream& held : held_) held.shutdown_both();
        }
        thread_.join();
    }

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    // The requests read so far, in order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    static std::string read_request(plat::TcpStream& stream) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t length = 0;
                const std::string head = core::ascii_lower(got.substr(0, end));
                if (std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos)
                    length = std::stoul(head.substr(at + 17));
                if (got.size() >= end + 4 + length) return got;
            }
            if (stream.receive_until(got, deadline) != plat::TcpStream::Received::Data) return got;
        }
    }

    void serve() {
        while (auto stream = listener_.accept()) {
            std::string request = read_request(*stream);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            Reply reply = handler_(request);
            stream->write_all(reply.bytes);
            if (reply.hold) {
                std::lock_guard lock(mutex_);
                held_.push_back(std::move(*stream));
            }
        }
    }

    Handler handler_;
    plat::TcpListener listener_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<plat::TcpStream> held_;
    std::thread thread_;
};

}  // namespace checks_test
