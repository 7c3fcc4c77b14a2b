#pragma once
// A stand-in for the pack's server on 127.0.0.1: it answers "ping" with a
// chosen line and "auth TOKEN" with "ok" for its token, "denied" else.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/loopback.h"

class FakeServer {
public:
    explicit FakeServer(std::string token, std::string pong = "pong 1.2\r\n")
        : token_(std::move(token)), pong_(std::move(pong)), listener_(*plat::TcpListener::open()) {
        accepting_ = std::thread([this] {
            while (auto connection = listener_.accept()) {
                ++connections_;
                auto shared = std::make_shared<plat::TcpStream>(std::move(*connection));
                std::lock_guard hold(lock_);
                open_.push_back(shared);
                serving_.emplace_back([this, shared] { serve(*shared); });
            }
        });
    }
    ~FakeServer() {
        listener_.close();
        accepting_.join();
        {
            std::lock_guard hold(lock_);
            for (auto& connection : open_) connection->shutdown_both();
        }
        for (std::thread& t : serving_) t.join();
    }
    std::uint16_t port() const { return listener_.port(); }
    int connections() const { return connections_; }

private:
    void serve(plat::TcpStream& stream) {
        std::string buffer;
        for (;;) {
            const std::size_t end = buffer.find('\n');
            if (end == std::string::npos) {
                const auto got = stream.receive_until(buffer, std::chrono::steady_clock::now() + std::chrono::seconds(5));
                if (got != plat::TcpStream::Received::Data) return;
                continue;
            }
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            std::string reply = "what?\n";
            if (line == "ping") reply = pong_;
            if (line.starts_with("auth ")) reply = line.substr(5) == token_ ? "ok\n" : "denied\n";
            if (!stream.write_all(reply)) return;
        }
    }

    std::string token_;
    std::string pong_;
    plat::TcpListener listener_;
    std::atomic<int> connections_{0};
    std::mutex lock_;
    std::vector<std::shared_ptr<plat::TcpStream>> open_;
    std::vector<std::thread> serving_;
    std::thread accepting_;
};

// A port where nothing listens (a listener opened and closed again).
inline std::uint16_t closed_port() {
    auto listener = plat::TcpListener::open();
    const std::uint16_t port = listener->port();
    listener->close();
    return port;
}
