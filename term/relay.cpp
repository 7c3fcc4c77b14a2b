#include "term/relay.h"

#include <charconv>
#include <random>
#include <system_error>

namespace term {

namespace {

// Room for the header lines beside the largest text.
constexpr std::size_t kHeaderRoom = 4096;

// Splits off the text up to the next line feed; nothing when there is none.
std::optional<std::string_view> take_line(std::string_view& rest) {
    auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

}  // namespace

bool tokens_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string make_relay_token() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    for (int i = 0; i < 32; i += 8) {
        std::uint32_t bits = random();
        for (int j = 0; j < 8; ++j, bits >>= 4) token.push_back(kHex[bits & 15]);
    }
    return token;
}

std::optional<HookMessage> parse_hook_message(std::string_view bytes, std::string_view token) {
    auto sent_token = take_line(bytes);
    if (!sent_token || !tokens_equal(*sent_token, token)) return std::nullopt;
    auto pane = take_line(bytes);
    auto empty = take_line(bytes);
    if (!pane || !empty || !empty->empty()) return std::nullopt;
    return HookMessage{std::string(*pane), std::string(bytes)};
}

std::optional<NoteRequest> parse_note_request(std::string_view bytes, std::string_view token) {
    auto sent_token = take_line(bytes);
    if (!sent_token || !tokens_equal(*sent_token, token)) return std::nullopt;
    auto pane = take_line(bytes);
    auto operation = take_line(bytes);
    if (!pane || !operation) return std::nullopt;
    NoteRequest request;
    auto parsed = std::from_chars(pane->data(), pane->data() + pane->size(), request.pane);
    if (pane->empty() || parsed.ec != std::errc() || parsed.ptr != pane->data() + pane->size()) return std::nullopt;
    if (*operation != "read" && *operation != "write" && *operation != "append" && *operation != "clear")
        return std::nullopt;
    if (bytes.size() > kNoteTextLimit) return std::nullopt;
    request.operation = std::string(*operation);
    request.text = std::string(bytes);
    return request;
}

std::string note_reply_text(const NoteReply& reply) { return (reply.ok ? "ok\n" : "err\n") + reply.body; }

// One accepted connection; `stream` is shut down from the accepting thread
// (eviction, stop) under `guard`, and read and closed by its worker.
struct Relay::Connection {
    std::mutex guard;
    plat::TcpStream stream;
    bool proven = false;   // its first line was the token
    bool evicted = false;
};

std::expected<std::unique_ptr<Relay>, std::string> Relay::start(HookHandler on_hook, NoteHandler on_note) {
    std::unique_ptr<Relay> relay(new Relay());
    auto hooks = plat::TcpListener::open();
    if (!hooks) return std::unexpected("Can't start the relay for agent hooks: " + hooks.error());
    auto notes = plat::TcpListener::open();
    if (!notes) return std::unexpected("Can't start the relay for pane notes: " + notes.error());
    relay->token_ = make_relay_token();
    relay->on_hook_ = std::move(on_hook);
    relay->on_note_ = std::move(on_note);
    relay->hook_listener_ = std::move(*hooks);
    relay->note_listener_ = std::move(*notes);
    relay->hook_thread_ = std::thread([r = relay.get()] { r->serve(r->hook_listener_, Kind::Hook); });
    relay->note_thread_ = std::thread([r = relay.get()] { r->serve(r->note_listener_, Kind::Note); });
    return relay;
}

Relay::~Relay() {
    hook_listener_.close();
    note_listener_.close();
    if (hook_thread_.joinable()) hook_thread_.join();
    if (note_thread_.joinable()) note_thread_.join();
    std::unique_lock lock(live_mutex_);
    stopping_ = true;
    for (const auto& connection : live_) {
        std::lock_guard guard(connection->guard);
        connection->evicted = true;
        connection->stream.shutdown_both();
    }
    all_done_.wait(lock, [&] { return workers_ == 0; });
}

void Relay::serve(plat::TcpListener& listener, Kind kind) {
    while (auto accepted = listener.accept()) {
        auto connection = std::make_shared<Connection>();
        connection->stream = std::move(*accepted);
        if (!admit(connection)) continue;  // dropping it closes it
        try {
            std::thread([this, connection, kind] { handle(connection, kind); }).detach();
        } catch (const std::system_error&) {
            finish(connection);  // no thread to spare: the caller sees the connection close
        }
    }
}

// Takes a place for the connection, freeing the oldest unproven one when all
// are taken. False when none can be had.
bool Relay::admit(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(live_mutex_);
    if (stopping_) return false;
    if (live_.size() >= kMaxLiveConnections) {
        for (auto it = live_.begin(); it != live_.end(); ++it) {
            std::lock_guard guard((*it)->guard);
            if ((*it)->proven) continue;
            (*it)->evicted = true;
            (*it)->stream.shutdown_both();
            live_.erase(it);
            break;
        }
    }
    // Evicted workers end at once; this bounds the threads while they do.
    if (live_.size() >= kMaxLiveConnections || workers_ >= 2 * kMaxLiveConnections) return false;
    live_.push_back(connection);
    ++workers_;
    return true;
}

void Relay::finish(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard guard(connection->guard);
        connection->stream.close();
    }
    std::lock_guard lock(live_mutex_);
    live_.remove(connection);
    --workers_;
    all_done_.notify_all();  // under the lock: the destructor waits on it
}

void Relay::handle(const std::shared_ptr<Connection>& connection, Kind kind) {
    const auto deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
    std::string bytes;
    bool complete = false;
    for (;;) {
        auto received = connection->stream.receive_until(bytes, deadline);
        if (received == plat::TcpStream::Received::End) {
            std::lock_guard guard(connection->guard);
            complete = !connection->evicted;  // a shut-down read ends early, not at the message's end
            break;
        }
        if (received == plat::TcpStream::Received::Failed || bytes.size() > kNoteTextLimit + kHeaderRoom) break;
        // A caller with the wrong token is still read to its end (and told
        // no), but may lose its place to a newer connection meanwhile.
        std::lock_guard guard(connection->guard);
        if (!connection->proven) {
            std::string_view rest = bytes;
            if (auto line = take_line(rest)) connection->proven = tokens_equal(*line, token_);
        }
    }
    if (complete) {
        if (kind == Kind::Hook) {
            if (auto message = parse_hook_message(bytes, token_)) on_hook_(std::move(*message));
        } else {
            auto request = parse_note_request(bytes, token_);
            NoteReply reply = request ? on_note_(std::move(*request)) : NoteReply{false, "the request was refused"};
            connection->stream.write_all(note_reply_text(reply));
        }
    }
    finish(connection);
}

}  // namespace term
