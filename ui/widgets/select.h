// The select, a drop-down chooser over a list of texts with an optional
// search box, and the value column of numbers that a time select puts side
// by side. The caller owns the items and the chosen index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kSelectPopupKey = 0x5E1E; // select id XOR this
constexpr float kSelectDefaultWidth = 220;
constexpr float kSelectListMaxHeight = 300;
constexpr std::string_view kIconChevronsUpDown = "\xEE\x88\x91"; // U+E211

struct SelectOptions {
    std::optional<float> height;
    SideOverrides padding_overrides{};
    float width = 0;
    std::uint8_t width_kind = 0; // 0: the default; else a SizeKind + 1
    std::optional<std::string_view> label;
    std::optional<std::string_view> placeholder; // absent: "Select"
    std::span<const std::string_view> item_icons;
    bool searchable = false;
    bool disabled = false;
    std::uint8_t density = 255;
};

// What a select keeps under its id.
struct SelectState {
    std::string query;
    float hover = 0;
};

// True in the frame the user chose an item other than the one passed in;
// chosen is written whenever an item is chosen. An index outside the items
// means nothing is chosen.
bool select(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& chosen,
            const SelectOptions& options);

// Byte-wise containment with ASCII letters folded; an empty query matches all.
bool query_matches(std::string_view item, std::string_view query);

// The values 0, step, 2 × step, ... below count; true and out written when
// one was clicked.
bool value_column(Ctx& ctx, std::string_view label, std::int32_t count, std::int32_t current, std::int32_t step,
                  bool twelve_hour, std::int32_t& out, bool scroll_to_current);

} // namespace quorl
