#pragma once
// The crew's pixel-art robots: one 12x9 sprite per member in its colour,
// shape A for Claude Code and shape B for Codex, eyes open and bobbing while
// the member works, and the walk between stations on the station view.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "space/agents/crew.h"
#include "ui/quorl.h"

namespace agents {

// Low 32 bits: 0xRRGGBB. The bits above say how the robot is drawn.
using AvatarLook = std::uint64_t;
inline constexpr AvatarLook kLookShapeB = 1ull << 32;
inline constexpr AvatarLook kLookEyesOpen = 1ull << 40;
inline constexpr AvatarLook kLookBob = 1ull << 48;
inline constexpr AvatarLook kLookHidden = 1ull << 49;

inline constexpr int kSpriteWidth = 12;
inline constexpr int kSpriteHeight = 9;
inline constexpr std::uint32_t kEyeColour = 0x1B1F24;
inline constexpr std::uint32_t kIdleGrey = 0x9AA0A8;
inline constexpr double kBobPeriod = 0.18;
inline constexpr double kBlinkPeriod = 3.4;
inline constexpr double kBlinkLength = 0.16;
inline constexpr double kBlinkStagger = 0.77;
inline constexpr double kWalkSeconds = 0.45;
inline constexpr double kWalkGiveUpSeconds = 1.45;

// One filled box of a sprite, in logical units; colour 0xRRGGBB.
struct SpriteBox {
    quorl::Rect rect;
    std::uint32_t colour = 0;
};
// The boxes that draw a look into `box` at display scale `scale`, shadow
// boxes (black) first when asked for. Runs of equal colour in a row are one
// box, and a run equal to the one below in the previous row grows it.
std::vector<SpriteBox> sprite_boxes(quorl::Rect box, AvatarLook look, float scale, bool shadow);
// The sprite pixel's side in logical units.
float sprite_pixel(quorl::Rect box, float scale);
void draw_sprite(quorl::Ctx& ctx, quorl::Rect box, AvatarLook look, bool shadow);

// Eyes and bob of a working member at crew position `position` at time `t`.
AvatarLook working_bits(std::size_t position, double t);
// The look of a member: colour (grey when `dimmed` and idle), shape, and the
// working bits when working.
AvatarLook member_look(const CrewMember& member, bool working, std::size_t position, double t, bool default_is_codex,
                       bool dimmed);
// "name, title · working"
std::string avatar_tooltip(const CrewMember& member, bool working);

std::uint32_t crew_avatar(quorl::Ctx& ctx, const CrewMember& member, bool working, std::size_t position, float size,
                          bool visible, bool default_is_codex);

// Where each crew position stands: index 0 is the Manager.
struct AvatarPlace {
    bool placed = false;
    std::uint32_t place = 0;
    bool operator==(const AvatarPlace&) const = default;
};
using AvatarPlaces = std::vector<AvatarPlace>;


struct AvatarMove {
    std::size_t position = 0;
    quorl::Rect from;
    double start = 0;
    double created = 0;
};
// Kept by the station view between frames; the rectangles are recorded by
// its layout.
struct AvatarMotion {
    AvatarPlaces places;
    std::map<std::pair<std::uint32_t, std::size_t>, quorl::Rect> place_rects;  // (place, position)
    std::map<std::size_t, quorl::Rect> resting_rects;
    std::vector<AvatarMove> moves;
};

void update_avatar_motion(AvatarMotion& motion, const AvatarPlaces& places, double now, bool start_moves);
// Where a moving position is drawn now; nothing without a move or a target.
std::optional<quorl::Rect> avatar_point(const AvatarMotion& motion, std::size_t position, double now);
// `working` by crew position; positions beyond it are idle.
void draw_moving_avatars(quorl::Ctx& ctx, const AvatarMotion& motion, const Crew& crew,
                         std::span<const bool> working, quorl::Point origin, bool default_is_codex);

}  // namespace agents
