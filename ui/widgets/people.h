// People in a conversation: chat_message draws one message as a bubble (the
// user's own on the right in the accent colour, others on the left with an
// avatar and author line) that fades and rises in when it is new;
// avatar_stack draws overlapping avatars that spread apart while hovered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ChatMessageOptions {
    SidePadding padding;
    std::string_view author, time, status; // empty: none
    std::uint64_t avatar_image = 0;
    float radius = 0; // 0 or less: 18
    bool mine = false;
    bool compact = false; // a follow-up of the same author
    bool show_avatar = false;
    std::uint8_t density = 255;
};

// Kept under the message's key.
struct AppearState {
    float value = 0;
    bool initialised = false;
};

constexpr float kChatMaxWidth = 480;
constexpr float kAppearRise = 8; // units a new message rises while it fades in

void chat_message(Ctx& ctx, std::string_view text, const ChatMessageOptions& options = {});

struct StackPerson {
    std::string_view name;
    std::uint64_t avatar_image = 0;
    Colour ring = 0; // alpha 0 and no marker: the accent or primary colour
    bool away = false;
};

struct AvatarStackState {
    float spread = 0, velocity = 0;
};

// Maximum below 1: 5; size 0 or less: 30.
void avatar_stack(Ctx& ctx, std::string_view label, std::span<const StackPerson> people, int maximum = 5,
                  float size = 0);

} // namespace quorl
