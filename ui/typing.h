// Typed text on its way from the window to the frame: which typed text is
// text and which is a shortcut, and the queue that holds what does not fit
// one frame's input buffer until the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ctx.h"

namespace quorl {

// What a piece of typed text becomes under the held modifiers.
struct TypedRoute {
    enum Kind : std::uint8_t { kText, kShortcut, kDrop } kind = kText;
    Key key = kKeyNone; // for kShortcut: the letter or digit key
};

// Ctrl alone or Alt alone turn letters and digits into key presses and drop
// other text. Ctrl with Alt is what AltGr sends: characters other than ASCII
// letters and digits (such as "@", "€" or "ł") stay typed text.
TypedRoute route_typed_text(std::string_view text, std::uint32_t modifiers);

// Appends printable bytes of `text` to `frame_input` up to `limit` bytes
// (cut on a character boundary); the rest waits in the queue. Text already
// waiting goes first, so the order of typing is kept.
void queue_typed_text(TypedQueue& queue, std::string& frame_input, std::size_t limit,
                      std::string_view text);
// At the start of a frame: moves what waits into the fresh input buffer.
// Returns true when something is still waiting (the window should ask for
// another frame).
bool take_queued_text(TypedQueue& queue, std::string& frame_input, std::size_t limit);

// ---- on a frame context ----------------------------------------------------------

// What the window calls with typed text: shortcuts become key presses,
// text goes into the frame's input (kMaxTextInput bytes) and what does not
// fit waits for the next frames.
void type_text(Ctx& ctx, std::string_view text, std::uint32_t modifiers);
// At the start of a frame, after the input buffer was emptied: moves waiting
// text in and asks for another frame while some is left.
void carry_typed_text(Ctx& ctx);

} // namespace quorl
