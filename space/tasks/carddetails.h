#pragma once
// What the card panel shows of one map card: the cards it is related to
// (what it uses, what uses it, and the lines the user drew to it), its
// title, badges and summary, and the list of its related cards, whose rows
// select the card they name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/board.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr std::uint8_t kRelationUses = 0;
inline constexpr std::uint8_t kRelationUsedBy = 1;
inline constexpr std::uint8_t kRelationLinked = 2;

struct CardLink {
    std::string id;  // the other card's key
    std::uint8_t relation = kRelationUses;
    bool operator==(const CardLink&) const = default;
};

// "Uses", "Used by", "Linked".
std::string_view relation_label(std::uint8_t relation);

// The card's links: the imports it makes and receives, in the map's order,
// then the user's lines to it; each other card once (its first relation),
// never the card itself nor a key that names no card of the map.
std::vector<CardLink> card_links(const BoardState& map, std::string_view key);

const BoardCard* find_card(const BoardState& map, std::string_view key);
// U+E412 for a feature card, else its category's icon.
std::uint32_t card_icon(const BoardCard& card);

// "1 line", "{} lines", and the like.
std::string count_text(std::size_t n, std::string_view one, std::string_view many);

// Kept by the panel between frames, borrowed for one frame.
struct CardDetailsState {
    bool close_request = false;                 // the panel is to close
    std::optional<std::string> select_request;  // a related row was clicked: show that card
};

// The title row, the badges and the summary of the card.
void details_view(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, bool agent_installed);
// The related list with its header and close button (the panel's Related tab).
void related_view(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, CardDetailsState& state);
// The related rows alone, for the wide panel's right column.
void related_column(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, CardDetailsState& state);
// The close button of the panel's header rows.
void close_panel_button(quorl::Ctx& ctx, CardDetailsState& state);

}  // namespace tasks
