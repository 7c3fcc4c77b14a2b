#pragma once
// The GUI's relay for the `hook` and `note` calls of programs in its panes:
// two listeners on 127.0.0.1 and one random token made at each start. A
// message counts only when its first line is that token (compared in
// constant time), so nothing but the panes this GUI started can speak for
// them.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "term/relayserver.h"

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

// A hook or note call must have arrived whole this soon after its
// connection was accepted (each is served as relayserver.h says).
constexpr std::chrono::seconds kConnectionDeadline{5};

class Relay {
public:
    using HookHandler = std::function<void(HookMessage)>;
    // Called on the relay's thread; it may wait for the UI thread's answer
    // until `stop` is asked, at the relay's stop.
    using NoteHandler = std::function<NoteReply(NoteRequest, RelayStop& stop)>;

    static std::expected<std::unique_ptr<Relay>, std::string> start(HookHandler on_hook, NoteHandler on_note);
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // Stops listening and waits for the relay's threads.
    ~Relay() = default;

    std::uint16_t hook_port() const { return hooks_->port(); }
    std::uint16_t note_port() const { return notes_->port(); }
    const std::string& token() const { return token_; }

private:
    Relay() = default;

    std::string token_;
    HookHandler on_hook_;
    NoteHandler on_note_;
    // Last, so that they stop before what their threads use goes.
    std::unique_ptr<RelayServer> hooks_;
    std::unique_ptr<RelayServer> notes_;
};

}  // namespace term
