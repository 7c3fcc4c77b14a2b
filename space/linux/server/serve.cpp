/*
 * Listens on one port over TCP and vsock and answers request lines on each connection until it
 * ends or its time runs out. run_pack_server runs an accept_loop for each listener; a connection
 * takes a place in the shared Places and is then served on a thread of its own. Places keeps plain
 * pointers to the streams, so a connection has to leave before its stream is destroyed. A correct
 * "auth" marks the place as proven, which keeps it from being given to a newcomer.
 */
#include "space/linux/server/serve.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "plat/detached.h"
#include "plat/vsock.h"
#include "space/linux/server/replies.h"

namespace pack {

namespace {

// Serves each accepted connection on its own thread, in one of the places.
template <class Listener>
void accept_loop(Listener& listener, const std::shared_ptr<const std::string>& token,
                 const std::shared_ptr<Places>& places, const ConnectionLimits& limits) {
    while (auto connection = listener.accept()) {
        // On the heap, so the address given to Places stays the same when the thread takes the
        // stream over.
        auto stream = std::make_shared<plat::TcpStream>(std::move(*connection));
        const auto place = places->take(*stream);
        if (!place) continue;  // dropping it closes it
        plat::start_detached([stream, token, places, limits, place = *place] {
            serve_connection(*stream, *token, limits, [&] { places->prove(place); });
            // Left before the stream closes: a newcomer may still end it until then.
            places->leave(place);
        });
    }
}

}  // namespace

std::optional<std::uint64_t> Places::take(plat::TcpStream& stream) {
    std::lock_guard lock(mutex_);
    if (held_.size() >= most_) {
        // Places are appended in order of arrival, so the first unproven one is the oldest. If 1
        // is proven and 2 and 3 are not, a newcomer to three full places ends 2 and becomes 4; if
        // all are proven, it is refused.
        const auto oldest = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return !h.proven; });
        if (oldest == held_.end()) return std::nullopt;
        // Its thread sees the end of its stream and leaves; the place is free from now.
        oldest->stream->shutdown_both();
        held_.erase(oldest);
    }
    // Numbers aren't reused, so when a thread that lost its place calls leave later, it removes
    // nothing of the newcomer's.
    held_.push_back({++next_, &stream, false});
    return next_;
}

void Places::prove(std::uint64_t place) {
    std::lock_guard lock(mutex_);
    for (Held& held : held_)
        if (held.place == place) held.proven = true;
}

void Places::leave(std::uint64_t place) {
    std::lock_guard lock(mutex_);
    std::erase_if(held_, [&](const Held& h) { return h.place == place; });
}

void serve_listener(plat::TcpListener& listener, std::shared_ptr<const std::string> token,
                    std::shared_ptr<Places> places, const ConnectionLimits& limits) {
    accept_loop(listener, token, places, limits);
}

void serve_connection(plat::TcpStream& stream, std::string_view token, const ConnectionLimits& limits,
                      const std::function<void()>& on_proven) {
    std::string buffer;
    bool proven = false;
    const auto proof_deadline = std::chrono::steady_clock::now() + limits.proof;
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end == std::string::npos) {
            if (buffer.size() > kMaxRequest) return;
            // Before the proof one fixed deadline covers all reads, so sending byte by byte gains
            // no time; afterwards each read gets the idle time anew.
            const auto deadline = proven ? std::chrono::steady_clock::now() + limits.idle : proof_deadline;
            const auto got = stream.receive_until(buffer, deadline);
            if (got != plat::TcpStream::Received::Data) return;
            if (!proven && std::chrono::steady_clock::now() >= proof_deadline) return;
            continue;
        }
        std::string_view line = std::string_view(buffer).substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string answer = server_reply(line, token);
        if (!proven && answer == "ok" && line.starts_with("auth ")) {
            proven = true;
            // Called once at most, and before "ok" is sent, so a client that reads "ok" already
            // has its place kept.
            if (on_proven) on_proven();
        }
        // The line is a view into the buffer and ends here; the answer is a string of its own.
        buffer.erase(0, end + 1);
        if (!stream.write_all(answer + "\n")) return;
    }
}

std::expected<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args) {
    const std::string usage = "usage: tessaloo-server --port N";
    if (args.size() != 2 || args[0] != "--port") return std::unexpected(usage);
    unsigned value = 0;
    const std::string& text = args[1];
    // Parsed into a wider type so that 70000 is refused by the range test instead of wrapping to
    // 4464. The test of end refuses trailing text, as in "80x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::unexpected("the port must be a number from 1 to 65535: " + text);
    return ServerOptions{static_cast<std::uint16_t>(value)};
}

std::expected<void, std::string> run_pack_server(std::uint16_t port, std::string token,
                                                 void (*warn)(std::string_view)) {
    // With an empty token a bare "auth " would be answered "ok".
    if (token.empty()) return std::unexpected(std::string("TESSALOO_SERVER_TOKEN is not set"));
    auto tcp = plat::TcpListener::open(port);
    if (!tcp) return std::unexpected("127.0.0.1:" + std::to_string(port) + ": " + tcp.error());
    // The connections' threads share the token and outlive nothing they hold.
    const auto shared_token = std::make_shared<const std::string>(std::move(token));
    // Both routes share the places: the workspace reaches the server by either.
    const auto places = std::make_shared<Places>();
    auto vsock = plat::VsockListener::open(port);
    // TCP is required but vsock is not: without it the server warns and goes on.
    if (!vsock) {
        warn("vsock port " + std::to_string(port) + " is not served: " + vsock.error());
    } else {
        auto listener = std::make_shared<plat::VsockListener>(std::move(*vsock));
        plat::start_detached([listener, shared_token, places] { accept_loop(*listener, shared_token, places, {}); });
    }
    // Blocks this thread until the TCP listener fails to accept, and the server's run ends with
    // it.
    accept_loop(*tcp, shared_token, places, {});
    return {};
}

}  // namespace pack
