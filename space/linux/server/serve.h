#pragma once
// The pack server's connections: request lines in, one reply line out for
// each, over TCP on 127.0.0.1 (which WSL forwards from Windows) and over
// vsock (which Windows reaches as a Hyper-V socket).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/loopback.h"

namespace pack {

// A request line longer than this ends the connection.
inline constexpr std::size_t kMaxRequest = 8192;
// A connection that has not proven it holds the token has this long, from
// its start, to do so: a peer that sends a byte now and then cannot keep it.
inline constexpr std::chrono::milliseconds kProofTime{5000};
// A proven connection quiet for this long is closed.
inline constexpr std::chrono::seconds kIdleConnection{60};
// Connections served at once.
inline constexpr std::size_t kMaxConnections = 64;

struct ConnectionLimits {
    std::chrono::milliseconds proof = kProofTime;
    std::chrono::milliseconds idle = kIdleConnection;
};

// Answers the stream's lines until it ends, goes quiet, sends a line that
// is too long, or has not proven itself in time. `on_proven` is called
// once, when an "auth" with the token is answered "ok".
void serve_connection(plat::TcpStream& stream, std::string_view token, const ConnectionLimits& limits = {},
                      const std::function<void()>& on_proven = {});

// The places of the connections served at once. A newcomer that finds them
// all taken ends the oldest connection that has not proven itself, so
// peers that connect and wait cannot lock the workspace out; a proven
// connection is never ended for another.
class Places {
public:
    explicit Places(std::size_t most = kMaxConnections) : most_(most) {}

    // A place for `stream`, or nothing when every place is held by a proven
    // connection. The stream must stay open until its place is left.
    std::optional<std::uint64_t> take(plat::TcpStream& stream);
    void prove(std::uint64_t place);
    void leave(std::uint64_t place);

private:
    struct Held {
        std::uint64_t place = 0;
        plat::TcpStream* stream = nullptr;
        bool proven = false;
    };
    std::mutex mutex_;
    std::vector<Held> held_;  // oldest first
    std::uint64_t next_ = 0;
    std::size_t most_;
};

// Serves each connection the listener accepts on a thread of its own, in
// one of `places`, until the listener is closed.
void serve_listener(plat::TcpListener& listener, std::shared_ptr<const std::string> token,
                    std::shared_ptr<Places> places, const ConnectionLimits& limits = {});

struct ServerOptions {
    std::uint16_t port = 0;
};
// "--port N" (1 to 65535) and nothing else.
std::expected<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args);

// Listens on the port over TCP and vsock and serves until the process ends.
// Fails when the token is empty or TCP cannot listen; vsock that is missing
// is reported on `warn` and TCP serves alone.
std::expected<void, std::string> run_pack_server(std::uint16_t port, std::string token,
                                                 void (*warn)(std::string_view));

}  // namespace pack
