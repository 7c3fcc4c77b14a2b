// Badges (a pill with a short text, optional icon and status dot, in one of
// nine tones) and avatars (a picture or initials on a colour picked from the
// name, with an optional presence dot). Neither reacts to the pointer.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct BadgeOptions {
    SidePadding padding;
    std::string_view icon; // empty: none
    bool dot = false;
    bool solid = false;
    std::uint8_t size = 0; // 0 medium, 1 small, 2 large
    std::uint8_t density = 255;
    std::uint8_t tone = kToneNeutral;
};

struct BadgeColours {
    Colour background = 0, content = 0, dot = 0;
};
BadgeColours badge_colours(const Ctx& ctx, std::uint8_t tone, bool solid);
// Returns the badge's row node.
std::int32_t badge(Ctx& ctx, std::string_view text, const BadgeOptions& options = {});

struct AvatarOptions {
    std::uint64_t image = 0;  // texture handle; 0 shows initials
    std::string_view status;  // "online", "away", "busy" or another text; empty: no dot
    float size = 0;           // 0 or less: 32
    bool square = false;
};

// Index 0..6 of the avatar colour of a name.
std::uint32_t avatar_colour_index(std::string_view name);
Colour avatar_colour(const Ctx& ctx, std::string_view name);
// Returns the avatar's node.
std::int32_t avatar(Ctx& ctx, std::string_view name, const AvatarOptions& options = {});

} // namespace quorl
