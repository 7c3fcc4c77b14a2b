// Small choice controls: checkbox and switch, option strips (segmented
// control, tabs, pills), navigation list items, chips, the step indicator
// and the breadcrumb. Each is one call per frame that adds its layout nodes
// and reports what the user did in that frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

// ---- checkbox and switch -------------------------------------------------------

enum ToggleKind : std::int32_t { kToggleCheckbox = 0, kToggleSwitch = 1 };

constexpr std::uint32_t kCheckboxSalt = 0xC0EC0001u;
constexpr std::uint32_t kSwitchSalt = 0x5D17C002u;

struct ToggleOptions {
    std::optional<std::string_view> description;
    bool disabled = false;
    bool mixed = false; // a checkbox shows a dash instead of the check mark
};

// Animated values of one control, kept under its id.
struct ToggleAnim {
    float hover = 0, focus = 0;
    float position = 0, velocity = 0; // 0 off, 1 on; may overshoot
    float press = 0, press_velocity = 0;
    float period = 0.26f, damping = 1.0f; // of the move under way
    bool initialised = false;
};

// What the graphic's painter draws: a copy taken after the frame's step.
struct TogglePaint {
    float position = 0, velocity = 0, hover = 0, press = 0, focus = 0;
    std::int32_t kind = kToggleCheckbox;
    bool mixed = false;
};

struct ToggleResult {
    Response response;
    bool disabled = false;
};

// Each flips the boolean and returns true in the frame the user toggles it.
bool checkbox(Ctx& ctx, std::string_view label, bool& value);
bool checkbox_with(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options);
bool toggle_switch(Ctx& ctx, std::string_view label, bool& value);
bool toggle_switch_with(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options);
ToggleResult toggle_control(Ctx& ctx, std::uint32_t id, std::int32_t kind, bool current, std::string_view label,
                            const ToggleOptions& options);
void paint_toggle(Ctx& ctx, Rect rect, const TogglePaint& paint);

// ---- option strip --------------------------------------------------------------

enum class StripStyle : std::uint8_t { Segmented = 0, Underline = 1, Pills = 2 };

constexpr int kMaxStripItems = 32;

using PaddingOverrides = std::array<std::optional<float>, 4>; // top, right, bottom, left

struct OptionStripState {
    float indicator_x = 0, indicator_width = 0;
    float left = 0, left_velocity = 0, right = 0, right_velocity = 0;
    std::array<float, kMaxStripItems> hover{};
    bool initialised = false;
};

struct OptionStripArgs {
    std::span<const std::string_view> icons;  // per item; empty: none
    std::span<const std::string_view> badges; // per item; empty: none
    StripStyle style = StripStyle::Segmented;
    std::uint8_t size = 0; // 0 medium, 1 small, 2 large
    bool fill = false;     // items share the full width
    PaddingOverrides padding;
    std::uint8_t density = 255;
};

// The id of item k of the strip with id strip.
std::uint32_t strip_item_id(std::uint32_t strip, std::uint32_t k);

// True when selected changed; the label only gives the id.
bool option_strip(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
                  const OptionStripArgs& args = {});

struct TabStripOptions {
    std::span<const std::string_view> icons;
    bool plain = false; // pills instead of underlined tabs
    bool fill = false;
    std::uint8_t density = 255;
    PaddingOverrides padding;
};
bool tab_strip(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
               const TabStripOptions& options = {});

// ---- navigation list -----------------------------------------------------------

constexpr std::uint32_t kNavItemSalt = 0x4A570005u;

struct NavItemOptions {
    PaddingOverrides padding;
    std::optional<std::string_view> icon;
    std::optional<std::uint64_t> image; // texture handle; wins over the icon
    std::optional<std::string_view> trailing;
    std::optional<std::string_view> list; // the list's id label; "#nav" when absent
    bool selected = false;
    std::uint8_t density = 255;
};

struct NavListState {
    std::uint64_t frame_stamp = ~std::uint64_t(0);
    std::uint32_t first_item = 0;
    std::int32_t first_node = -1;
    float y = 0, y_velocity = 0, height = 0, height_velocity = 0;
    float target_y = 0, target_height = 0;
    bool target_known = false;
    bool initialised = false;
};

struct NavItemAnim {
    float scale = 0, scale_velocity = 0, hover = 0, focus = 0;
};

// True in the frame the item is clicked.
bool nav_item(Ctx& ctx, std::string_view label, const NavItemOptions& options = {});

// ---- chip, steps, breadcrumb ---------------------------------------------------

constexpr std::uint32_t kChipSalt = 0xC41B0004u;

struct ChipOptions {
    PaddingOverrides padding;
    std::optional<std::string_view> icon; // shown while off
    bool disabled = false;
    std::uint8_t density = 255;
};

struct ChipAnim {
    float scale = 0, scale_velocity = 0, hover = 0, on = 0;
};

// The hover amount of one breadcrumb segment, kept under its id.
struct BreadcrumbHover {
    float value = 0;
};

// Flips *value when clicked (when given); true in the frame of a click.
bool chip(Ctx& ctx, std::string_view label, bool* value, const ChipOptions& options = {});
void steps(Ctx& ctx, std::span<const std::string_view> labels, std::int32_t current);
// The index of the segment clicked this frame, or -1.
std::int32_t breadcrumb(Ctx& ctx, std::span<const std::string_view> segments);

} // namespace quorl
