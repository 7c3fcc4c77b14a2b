#pragma once
// A stand-in for the pack's server on 127.0.0.1: it answers "ping NONCE"
// with the proof for its token (or with a chosen line) and "auth TOKEN"
// with "ok" for its token, "denied" else; it keeps every line it was sent.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/loopback.h"
#include "space/linux/server/proof.h"

class FakeServer {
public:
    // No pong line: the reply carries the proof, ended by CR LF.
    // `auth_token`: the token "auth" accepts when it is not the proof's.
    explicit FakeServer(std::string token, std::optional<std::string> pong = std::nullopt,
                        std::optional<std::string> auth_token = std::nullopt)
        : token_(std::move(token)), auth_token_(auth_token.value_or(token_)), pong_(std::move(pong)),
          listener_(*plat::TcpListener::open()) {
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
    bool saw_line_starting(std::string_view start) {
        std::lock_guard hold(lock_);
        for (const std::string& line : lines_)
            if (line.starts_with(start)) return true;
        return false;
    }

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
            {
                std::lock_guard hold(lock_);
                lines_.push_back(line);
            }
            std::string reply = "what?\n";
            if (line.starts_with("ping "))
                reply = pong_ ? *pong_ : "pong " + pack::pong_proof(token_, line.substr(5)) + "\r\n";
            if (line.starts_with("auth ")) reply = line.substr(5) == auth_token_ ? "ok\n" : "denied\n";
            if (!stream.write_all(reply)) return;
        }
    }

    std::string token_;
    std::string auth_token_;
    std::optional<std::string> pong_;
    std::vector<std::string> lines_;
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
