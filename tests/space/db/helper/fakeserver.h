#pragma once
// A PostgreSQL server of the test's own on 127.0.0.1 that plays one
// scripted part: each accepted connection is handed to the script, which
// reads the client's messages and writes back what it chooses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "plat/loopback.h"

namespace testdb {

class FakeServer {
public:
    using Script = std::function<void(plat::TcpStream&)>;

    explicit FakeServer(Script script) {
        auto listener = plat::TcpListener::open(0);
        if (!listener) return;
        listener_ = std::move(*listener);
        thread_ = std::thread([this, script = std::move(script)] {
            while (auto stream = listener_.accept()) script(*stream);
        });
    }
    ~FakeServer() {
        listener_.close();
        if (thread_.joinable()) thread_.join();
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool listening() const { return thread_.joinable(); }
    std::uint16_t port() const { return listener_.port(); }

private:
    plat::TcpListener listener_;
    std::thread thread_;
};

// Exactly `size` bytes, or nothing when the stream ends first.
inline std::optional<std::string> read_exact(plat::TcpStream& stream, std::size_t size) {
    std::string bytes;
    while (bytes.size() < size)
        if (stream.receive_some(bytes, size - bytes.size()) != plat::TcpStream::Received::Data) return std::nullopt;
    return bytes;
}

inline std::uint32_t big_endian(std::string_view four) {
    std::uint32_t value = 0;
    for (char c : four.substr(0, 4)) value = value << 8 | std::uint8_t(c);
    return value;
}

inline std::string be32(std::uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
    return out;
}

// The start-up message's body; an SSLRequest before it is answered "N".
inline std::optional<std::string> read_startup(plat::TcpStream& stream) {
    for (;;) {
        const auto length = read_exact(stream, 4);
        if (!length || big_endian(*length) < 8) return std::nullopt;
        auto body = read_exact(stream, big_endian(*length) - 4);
        if (!body) return std::nullopt;
        if (big_endian(*body) != 80877103) return body;  // not an SSLRequest
        if (!stream.write_all("N")) return std::nullopt;
    }
}

struct ClientMessage {
    char type = 0;
    std::string body;
};

inline std::optional<ClientMessage> read_message(plat::TcpStream& stream) {
    const auto head = read_exact(stream, 5);
    if (!head || big_endian(head->substr(1)) < 4) return std::nullopt;
    auto body = read_exact(stream, big_endian(head->substr(1)) - 4);
    if (!body) return std::nullopt;
    return ClientMessage{(*head)[0], std::move(*body)};
}

inline std::string server_message(char type, std::string_view body) {
    return std::string(1, type) + be32(static_cast<std::uint32_t>(body.size() + 4)) + std::string(body);
}

// An Authentication message with its code and data.
inline std::string authentication(std::uint32_t code, std::string_view data = {}) {
    return server_message('R', be32(code) + std::string(data));
}

inline std::string ready_for_query() { return server_message('Z', "I"); }

// Waits until the client hangs up.
inline void until_closed(plat::TcpStream& stream) {
    std::string rest;
    while (stream.receive_some(rest, 4096) == plat::TcpStream::Received::Data) rest.clear();
}

}  // namespace testdb
