/*
 * Makes the token, parses the two request forms and joins them to a pair of servers that differ in
 * their answers. A server tests a request's first line with `proves` and passes the whole request
 * to `answer`, which parses it, token included, and calls the handler. Hook calls end without a
 * reply, while note calls get a status line followed by a body.
 */
#include "term/relay.h"

#include <charconv>
#include <random>
#include <system_error>
#include <utility>

namespace term {

namespace {

// Room for the header lines beside the largest text.
constexpr std::size_t kHeaderRoom = 4096;

// The answer to a note request without the token or of a wrong form.
const NoteReply kRefused{false, "the request was refused"};

// Splits off the text up to the next line feed; nothing when there is none.
std::optional<std::string_view> take_line(std::string_view& rest) {
    // Without a line feed `rest` stays as it was; otherwise it moves past the line feed, so
    // successive calls walk the header and leave the body in `rest`.
    auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

}  // namespace

// Only a difference in length returns early. Otherwise the loop visits every byte and gathers the
// differing bits, so the result is 0 only when all bytes match.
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
    // Four draws of 32 bits give eight digits each, taken from the lowest four bits upward.
    for (int i = 0; i < 32; i += 8) {
        std::uint32_t bits = random();
        for (int j = 0; j < 8; ++j, bits >>= 4) token.push_back(kHex[bits & 15]);
    }
    return token;
}

// The form is token, pane, an empty line, then the JSON: with token T, `T\n7\n\n{}` gives pane `7`
// and json `{}`. Neither the pane nor the JSON is checked here.
std::optional<HookMessage> parse_hook_message(std::string_view bytes, std::string_view token) {
    auto sent_token = take_line(bytes);
    if (!sent_token || !tokens_equal(*sent_token, token)) return std::nullopt;
    auto pane = take_line(bytes);
    auto empty = take_line(bytes);
    if (!pane || !empty || !empty->empty()) return std::nullopt;
    return HookMessage{std::string(*pane), std::string(bytes)};
}

// Unlike a hook message this has no empty line: the text starts right after the operation and may
// itself be empty or hold line feeds.
std::optional<NoteRequest> parse_note_request(std::string_view bytes, std::string_view token) {
    auto sent_token = take_line(bytes);
    if (!sent_token || !tokens_equal(*sent_token, token)) return std::nullopt;
    auto pane = take_line(bytes);
    auto operation = take_line(bytes);
    if (!pane || !operation) return std::nullopt;
    NoteRequest request;
    auto parsed = std::from_chars(pane->data(), pane->data() + pane->size(), request.pane);
    // from_chars stops at the first character that is no digit, so `12x` parses as 12 and only the
    // end pointer reveals the rest. Numbers too large for the pane id set `ec`.
    if (pane->empty() || parsed.ec != std::errc() || parsed.ptr != pane->data() + pane->size()) return std::nullopt;
    if (*operation != "read" && *operation != "write" && *operation != "append" && *operation != "clear")
        return std::nullopt;
    // The limit applies to the text alone; the server's own limit is larger by kHeaderRoom to fit
    // the header lines.
    if (bytes.size() > kNoteTextLimit) return std::nullopt;
    request.operation = std::string(*operation);
    request.text = std::string(bytes);
    return request;
}

std::string note_reply_text(const NoteReply& reply) { return (reply.ok ? "ok\n" : "err\n") + reply.body; }

std::expected<std::unique_ptr<Relay>, std::string> Relay::start(HookHandler on_hook, NoteHandler on_note) {
    std::unique_ptr<Relay> relay(new Relay());
    relay->token_ = make_relay_token();
    relay->on_hook_ = std::move(on_hook);
    relay->on_note_ = std::move(on_note);
    // The lambdas keep this plain pointer, which stays valid because the Relay lives on the heap
    // and owns the servers. Token and handlers are set before either server starts, since a
    // request may arrive at once.
    Relay* self = relay.get();
    auto proves = [self](std::string_view line) { return tokens_equal(line, self->token_); };
    auto hooks = RelayServer::start({
        .proves = proves,
        .answer = [self](std::string request, RelayStop&) -> std::optional<std::string> {
            // A malformed message is dropped without notice to the sender. The handler runs on a
            // worker thread of the server.
            if (auto message = parse_hook_message(request, self->token_)) self->on_hook_(std::move(*message));
            return std::nullopt;  // nothing is read back
        },
        .refusal = {},
        .max_request_bytes = kNoteTextLimit + kHeaderRoom,
        .request_deadline = kConnectionDeadline,
    });
    if (!hooks) return std::unexpected("Can't start the relay for agent hooks: " + hooks.error());
    relay->hooks_ = std::move(*hooks);
    auto notes = RelayServer::start({
        .proves = proves,
        .answer = [self](std::string request, RelayStop& stop) -> std::optional<std::string> {
            auto parsed = parse_note_request(request, self->token_);
            // `stop` is passed on so that a handler waiting for its answer can give up when the
            // server is being destroyed.
            return note_reply_text(parsed ? self->on_note_(std::move(*parsed), stop) : kRefused);
        },
        .refusal = note_reply_text(kRefused),
        .max_request_bytes = kNoteTextLimit + kHeaderRoom,
        .request_deadline = kConnectionDeadline,
    });
    // Returning here destroys `relay`, which also stops the hook server already running.
    if (!notes) return std::unexpected("Can't start the relay for pane notes: " + notes.error());
    relay->notes_ = std::move(*notes);
    return relay;
}

}  // namespace term
