#include "ui/typing.h"

#include <algorithm>

#include "core/utf8.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

bool is_printable(unsigned char b) { return b > 31 && b != 127; }

// Moves as much of `from` as fits into `to` (whole characters), removing it
// from `from`.
void move_fitting(std::string& from, std::string& to, std::size_t limit) {
    std::size_t room = to.size() < limit ? limit - to.size() : 0;
    std::size_t take = std::min(room, from.size());
    while (take > 0 && !core::is_char_boundary(from, take)) --take;
    to.append(from, 0, take);
    from.erase(0, take);
}

} // namespace

TypedRoute route_typed_text(std::string_view text, std::uint32_t modifiers) {
    bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
    if (!ctrl && !alt) return {};
    if (text.size() == 1) {
        char c = text[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return {TypedRoute::kShortcut, Key(kKeyA + (c - 'A'))};
        if (c >= '0' && c <= '9') return {TypedRoute::kShortcut, Key(kKey0 + (c - '0'))};
    }
    if (ctrl && alt) return {};
    return {TypedRoute::kDrop, kKeyNone};
}

void queue_typed_text(TypedQueue& queue, std::string& frame_input, std::size_t limit,
                      std::string_view text) {
    for (char c : text)
        if (is_printable(static_cast<unsigned char>(c))) queue.pending.push_back(c);
    move_fitting(queue.pending, frame_input, limit);
}

bool take_queued_text(TypedQueue& queue, std::string& frame_input, std::size_t limit) {
    move_fitting(queue.pending, frame_input, limit);
    return !queue.pending.empty();
}

void type_text(Ctx& ctx, std::string_view text, std::uint32_t modifiers) {
    ctx.modifiers = modifiers;
    // Input keeps the window drawing for two frames, as the context's own input calls do.
    ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.input_received = true;
    TypedRoute route = route_typed_text(text, modifiers);
    if (route.kind == TypedRoute::kShortcut) {
        if (ctx.key_presses[route.key] < 255) ++ctx.key_presses[route.key];
        return;
    }
    if (route.kind == TypedRoute::kDrop) return;
    queue_typed_text(ctx.typed_queue, ctx.text_input, kMaxTextInput, text);
}

bool text_waiting(const Ctx& ctx) { return !ctx.text_input.empty() || !ctx.typed_queue.pending.empty(); }

void carry_typed_text(Ctx& ctx) {
    if (take_queued_text(ctx.typed_queue, ctx.text_input, kMaxTextInput)) {
        ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
        ctx.repaint_requested = true;
    }
}

} // namespace quorl
