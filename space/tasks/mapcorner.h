#pragma once
// The code map's corner over the map: its status, the scan button and how
// the project's source files sort into categories, with the height it
// really takes kept for the backdrop; the invitation to scan while there is
// no map; and the project page's small "code" card that opens the map.

#include <cstdint>
#include <string>

#include "space/tasks/board.h"
#include "space/tasks/featurecard.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr float kCornerWidth = 260;
inline constexpr float kCornerRadius = 12;

struct CornerInputs {
    bool scanning = false;
    std::int64_t now = 0;  // seconds since 1970
    FeatureForm* form = nullptr;  // the board's form for a new feature; none offers no form
};

// "Scanning…", the age of the last build ("just now", "{} min ago"), or
// "Not scanned".
std::string map_status_text(const BoardState& map, const CornerInputs& inputs);
// "Features" … "Functions", and the icon of each kind.
std::string_view category_name(std::uint8_t kind);
std::uint32_t category_icon(std::uint8_t kind);

// The corner's height before it was measured: 30 a category row and 74.
float corner_panel_height(const BoardState& map, float remembered);

// Paints the corner's backdrop into the rect: the corner box 260 wide and
// `height` high with a radius of 12.
void paint_map_corner(quorl::Ctx& ctx, quorl::Rect rect, float height, float stroke, quorl::Colour colour);

// The corner over the map card; `remembered` is the corner's measured
// height, updated here (another frame is asked for when it changed).
void code_map_corner(quorl::Ctx& ctx, const BoardState& map, const CornerInputs& inputs, float& remembered,
                     PageActions& actions);

// What the map shows while it has no cards: the invitation to scan, and
// the form for a first feature card when `form` is given.
void code_map_empty(quorl::Ctx& ctx, bool scanning, PageActions& actions, FeatureForm* form = nullptr);

// The project page's "code" card: "Code map" and the corner's status; a
// click opens the map over the page.
void code_card(quorl::Ctx& ctx, const BoardState& map, const CornerInputs& inputs, PageActions& actions);

}  // namespace tasks
