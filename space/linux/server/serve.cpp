#include "space/linux/server/serve.h"

#include <atomic>
#include <charconv>
#include <memory>
#include <thread>

#include "plat/vsock.h"
#include "space/linux/server/replies.h"

namespace pack {

namespace {

std::atomic<int> live_connections{0};

// Serves each accepted connection on its own thread, within the limit.
template <class Listener>
void accept_loop(Listener& listener, const std::shared_ptr<const std::string>& token) {
    while (auto connection = listener.accept()) {
        if (live_connections.fetch_add(1) >= kMaxConnections) {
            live_connections.fetch_sub(1);
            continue;  // dropping it closes it
        }
        auto stream = std::make_shared<plat::TcpStream>(std::move(*connection));
        std::thread([stream, token] {
            serve_connection(*stream, *token);
            live_connections.fetch_sub(1);
        }).detach();
    }
}

}  // namespace

void serve_connection(plat::TcpStream& stream, std::string_view token) {
    std::string buffer;
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end == std::string::npos) {
            if (buffer.size() > kMaxRequest) return;
            const auto got = stream.receive_until(buffer, std::chrono::steady_clock::now() + kIdleConnection);
            if (got != plat::TcpStream::Received::Data) return;
            continue;
        }
        std::string_view line = std::string_view(buffer).substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string reply = server_reply(line, token) + "\n";
        buffer.erase(0, end + 1);
        if (!stream.write_all(reply)) return;
    }
}

std::expected<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args) {
    const std::string usage = "usage: tessaloo-server --port N";
    if (args.size() != 2 || args[0] != "--port") return std::unexpected(usage);
    unsigned value = 0;
    const std::string& text = args[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::unexpected("the port must be a number from 1 to 65535: " + text);
    return ServerOptions{static_cast<std::uint16_t>(value)};
}

std::expected<void, std::string> run_pack_server(std::uint16_t port, std::string token,
                                                 void (*warn)(std::string_view)) {
    if (token.empty()) return std::unexpected(std::string("TESSALOO_SERVER_TOKEN is not set"));
    auto tcp = plat::TcpListener::open(port);
    if (!tcp) return std::unexpected("127.0.0.1:" + std::to_string(port) + ": " + tcp.error());
    // The connections' threads share the token and outlive nothing they hold.
    const auto shared_token = std::make_shared<const std::string>(std::move(token));
    auto vsock = plat::VsockListener::open(port);
    if (!vsock) {
        warn("vsock port " + std::to_string(port) + " is not served: " + vsock.error());
    } else {
        auto listener = std::make_shared<plat::VsockListener>(std::move(*vsock));
        std::thread([listener, shared_token] { accept_loop(*listener, shared_token); }).detach();
    }
    accept_loop(*tcp, shared_token);
    return {};
}

}  // namespace pack
