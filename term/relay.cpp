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
    std::chrono::steady_clock::time_point accepted;
    std::string received;  // what had arrived by the accept
    bool ended = false;    // the whole message had
    bool proven = false;   // its first line was the token
    bool evicted = false;
};

namespace {

bool first_line_is(std::string_view bytes, std::string_view token) {
    auto line = take_line(bytes);
    return line && tokens_equal(*line, token);
}

}  // namespace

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
    {
        std::lock_guard lock(live_mutex_);
        stopping_ = true;
        for (const auto& connection : live_) {
            std::lock_guard guard(connection->guard);
            connection->evicted = true;
            connection->stream.shutdown_both();
        }
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void Relay::serve(plat::TcpListener& listener, Kind kind) {
    while (auto accepted = listener.accept()) {
        auto connection = std::make_shared<Connection>();
        connection->stream = std::move(*accepted);
        connection->accepted = std::chrono::steady_clock::now();
        // A pane's call arrives whole with its connection: taking what is
        // there already proves it before a flood can take its place.
        auto got = plat::TcpStream::Received::Data;
        while (got == plat::TcpStream::Received::Data && connection->received.size() <= kNoteTextLimit + kHeaderRoom)
            got = connection->stream.receive_until(connection->received, std::chrono::steady_clock::now());
        connection->ended = got == plat::TcpStream::Received::End;
        connection->proven = first_line_is(connection->received, token_);
        admit(connection, kind);  // when refused, dropping it closes it
    }
}

// Takes a place for the connection, freeing the oldest unproven one when all
// are taken, and queues it for a worker. False when no place can be had.
bool Relay::admit(const std::shared_ptr<Connection>& connection, Kind kind) {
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
    // Freed connections end as soon as a worker looks at them; this bounds
    // how many wait meanwhile.
    if (live_.size() >= kMaxLiveConnections || open_ >= 2 * kMaxLiveConnections) return false;
    // Every waiting connection gets a worker of its own: a slow one never
    // holds up the one queued behind it.
    if (idle_workers_ <= queue_.size() && workers_.size() < kMaxRelayWorkers) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) return false;  // the ones there are take it in turn
        }
    }
    live_.push_back(connection);
    ++open_;
    queue_.emplace_back(connection, kind);
    work_ready_.notify_one();
    return true;
}

void Relay::work() {
    std::unique_lock lock(live_mutex_);
    for (;;) {
        ++idle_workers_;
        work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        --idle_workers_;
        if (queue_.empty()) return;  // stopping, and nothing left
        auto [connection, kind] = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        handle(connection, kind);
        lock.lock();
    }
}

void Relay::finish(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard guard(connection->guard);
        connection->stream.close();
    }
    std::lock_guard lock(live_mutex_);
    live_.remove(connection);
    --open_;
}

void Relay::handle(const std::shared_ptr<Connection>& connection, Kind kind) {
    const auto deadline = connection->accepted + kConnectionDeadline;
    std::string bytes = std::move(connection->received);
    bool complete = connection->ended;
    while (!complete) {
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
        if (!connection->proven) connection->proven = first_line_is(bytes, token_);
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
