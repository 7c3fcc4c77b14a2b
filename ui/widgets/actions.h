// Action buttons, whose two faces morph into each other (width spring,
// sliding faces, blended colours, an optional progress line), and split
// buttons: a main button joined to a chevron that opens a menu.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kSplitPopupKey = 0x6557;
constexpr std::uint32_t kSplitGroupKey = 0x5B17;
constexpr std::string_view kSpinFace = "spin"; // a face icon that shows a spinner

struct ActionFace {
    std::optional<std::string_view> icon; // a glyph of the icon font, or kSpinFace
    std::optional<std::string_view> label;
    Colour background = 0, hovered = 0, pressed = 0, content = 0, border = 0;
};

// Kept by the caller between frames.
struct ActionButtonState {
    float width = 0, width_velocity = 0;
    float press = 1, press_velocity = 0;
    float hover = 0, focus = 0;
    bool initialised = false;
};

struct SplitButtonOptions {
    SideOverrides padding_overrides{};
    std::optional<std::string_view> icon;
    std::span<const std::string_view> item_icons;
    bool disabled = false;
    std::uint8_t size = 0;
    std::uint8_t density = 255;
    std::uint8_t variant = 0; // 0: primary
};

// Button height of a size (0 medium, 1 small, 2 large) at a density.
float action_height(const Ctx& ctx, std::uint8_t size, std::uint8_t density);
float face_width(Ctx& ctx, const ActionFace& face, std::uint8_t size);
void action_face(Ctx& ctx, const ActionFace& face, std::uint8_t size, Colour colour, float opacity, float offset);
// The caller called interact for id and passes its response; blend runs
// from face A (0) to face B (1).
void action_button(Ctx& ctx, std::uint32_t id, ActionButtonState& state, const Response& response,
                   const ActionFace& a, const ActionFace& b, float blend, bool target_b, std::uint8_t size,
                   float progress);
// 0: the main button was clicked; k + 1: menu item k was chosen; -1: nothing.
std::int32_t split_button(Ctx& ctx, std::string_view label, std::span<const std::string_view> items,
                          const SplitButtonOptions& options);

} // namespace quorl
