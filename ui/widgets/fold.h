// Folding parts of the agent panels: the turning chevron, the folding body
// shared by thinking blocks and tool call cards, and the thinking block (a
// header that shimmers while the agent thinks, over a body with a thread
// line that folds away by itself when thinking ends, until the user
// chooses by hand).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

// A size × size chevron pointing down at angle 0, turned by angle radians.
std::int32_t chevron(Ctx& ctx, float angle, float size, Colour colour);
void draw_chevron(Ctx& ctx, std::int32_t node, float angle, Colour colour, float size);

// Shared by thinking blocks and tool call cards.
struct FoldState {
    float open_amount = 0, open_velocity = 0, hover = 0, body_height = 0;
    bool initialised = false, open = false, was_thinking = false, user_toggled = false;
};

constexpr std::uint32_t kFoldContentKey = 0xF01Du;

// The open/closed spring of a fold (critically damped, 0.32 s).
void fold_spring(Ctx& ctx, FoldState& state);
// False, adding nothing, when the body is fully closed; else enters a clip
// node and the content node (and an inert scope while folding away) and
// returns true. The caller leaves them with end_folding_body.
bool folding_body(Ctx& ctx, std::uint32_t id, FoldState& state, bool open, float indent);
void end_folding_body(Ctx& ctx, bool was_open);

struct ThinkingOptions {
    SidePadding padding; // of the header
    std::optional<std::string_view> title;
    float seconds = 0;
    bool thinking = false;
    std::uint8_t density = 255;
};

// "Thought for 3s", "Thinking", ...
std::string thinking_title(float seconds, bool thinking);
// True when the body is visible: draw the reasoning, then end_thinking_block.
bool thinking_block(Ctx& ctx, std::string_view label, const ThinkingOptions& options = {});
void end_thinking_block(Ctx& ctx);

} // namespace quorl
