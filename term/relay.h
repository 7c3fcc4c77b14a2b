#pragma once
// The GUI's relay for the `hook` and `note` calls of programs in its panes:
// two listeners on 127.0.0.1 and one random token made at each start. A
// message counts only when its first line is that token (compared in
// constant time), so nothing but the panes this GUI started can speak for
// them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "plat/loopback.h"

namespace term {

// A hook call: the pane id as the pane's environment gave it, and the hook's JSON.
struct HookMessage {
    std::string pane;
    std::string json;
};

// A notepad call: the operation is read, write, append or clear.
struct NoteRequest {
    std::uint64_t pane = 0;
    std::string operation;
    std::string text;
};

struct NoteReply {
    bool ok = false;
    std::string body;  // the notepad text for read; a message for the user on failure
};

// The largest notepad text a request may carry.
constexpr std::size_t kNoteTextLimit = 8 * 1024 * 1024;

// The wire forms, shared by the relay and the one-shot modes.
std::optional<HookMessage> parse_hook_message(std::string_view bytes, std::string_view token);
std::optional<NoteRequest> parse_note_request(std::string_view bytes, std::string_view token);
std::string note_reply_text(const NoteReply& reply);

// Equal texts, taking the same time wherever they differ.
bool tokens_equal(std::string_view a, std::string_view b);
// 32 random hexadecimal digits.
std::string make_relay_token();

// Each connection is read by one of a few worker threads (made as needed,
// at most kMaxRelayWorkers, and kept), at most kMaxLiveConnections at once,
// and must have sent its whole message within kConnectionDeadline of being
// accepted. When all places are taken, a new
// connection takes the place of the oldest one that has not shown the token
// yet; when every place holds a proven caller it is closed at once. So no
// local program, slow or flooding, keeps a pane's call waiting.
constexpr std::size_t kMaxLiveConnections = 32;
constexpr std::chrono::seconds kConnectionDeadline{5};
// Live connections plus room for those freed for newer ones, which end at once.
constexpr std::size_t kMaxRelayWorkers = kMaxLiveConnections + 8;

class Relay {
public:
    using HookHandler = std::function<void(HookMessage)>;
    // Called on the relay's thread; it may wait for the UI thread's answer.
    using NoteHandler = std::function<NoteReply(NoteRequest)>;

    static std::expected<std::unique_ptr<Relay>, std::string> start(HookHandler on_hook, NoteHandler on_note);
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // Stops listening and waits for the relay's threads.
    ~Relay();

    std::uint16_t hook_port() const { return hook_listener_.port(); }
    std::uint16_t note_port() const { return note_listener_.port(); }
    const std::string& token() const { return token_; }

private:
    struct Connection;
    enum class Kind { Hook, Note };

    Relay() = default;
    void serve(plat::TcpListener& listener, Kind kind);
    bool admit(const std::shared_ptr<Connection>& connection, Kind kind);
    void work();
    void handle(const std::shared_ptr<Connection>& connection, Kind kind);
    void finish(const std::shared_ptr<Connection>& connection);

    std::string token_;
    std::mutex live_mutex_;  // guards everything below
    std::condition_variable work_ready_;
    std::list<std::shared_ptr<Connection>> live_;  // oldest first
    std::deque<std::pair<std::shared_ptr<Connection>, Kind>> queue_;  // admitted, waiting for a worker
    std::size_t open_ = 0;                          // admitted and not finished, freed ones too
    std::size_t idle_workers_ = 0;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    HookHandler on_hook_;
    NoteHandler on_note_;
    plat::TcpListener hook_listener_;
    plat::TcpListener note_listener_;
    std::thread hook_thread_;
    std::thread note_thread_;
};

}  // namespace term
