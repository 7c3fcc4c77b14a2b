// The command palette: a modal search box over the whole window that ranks
// the caller's commands by a small fuzzy score as the user types, and
// returns the one chosen by Enter or a click.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kPaletteBackdropKey = 0x5C819;
constexpr std::uint32_t kPalettePanelKey = 0x9A4E;
constexpr std::uint32_t kPaletteOrder = 0x7FFF0000;
constexpr std::size_t kPaletteQueryBytes = 128;
constexpr float kPaletteWidth = 580;
constexpr float kPaletteListHeight = 340;
constexpr float kPaletteRowHeight = 40;

struct CommandItem {
    std::optional<std::string_view> label = std::nullopt, icon = std::nullopt, shortcut = std::nullopt,
                                    group = std::nullopt;
};

// What the palette keeps under its id.
struct PaletteState {
    std::string query;
    float value = 0, velocity = 0;
    std::int32_t selected = 0;
    bool was_open = false;
};

// The fuzzy score of a label for a query, or none when it does not match.
std::optional<int> command_score(std::string_view label, std::string_view query);
// Indices of the matching items, best first; equal scores keep their order.
std::vector<std::int32_t> rank_commands(std::span<const CommandItem> items, std::string_view query);

// Call every frame while the palette may show; open is cleared when the
// palette closes itself. Returns the chosen item's index, or -1.
std::int32_t command_palette(Ctx& ctx, bool& open, std::span<const CommandItem> items);

} // namespace quorl
