#pragma once
// The code map as a board of cards in the node editor: the lanes, the code
// cards and the user's feature cards, joined by the build's tree, by the
// imports of the card in focus and by the links the user draws. The panel
// fits the view when a new build arrives, centres a card on request, dims
// what the card in focus does not touch, and turns the editor's drags,
// connections and deletions into edits of the map. A changed map asks the
// page to save it a little later.
//
// Units: the map's x and y are graph units; widths and heights given to the
// panel are logical pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/board.h"
#include "space/tasks/cardpanel.h"
#include "space/tasks/featurecard.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"
#include "ui/widgets/nodes.h"

namespace tasks {

// Editor ids: card k (0-based in `cards`) is node k + 1; a code or feature
// card's six pins are kPinBase + 6k + n; links are numbered by their kind.
inline constexpr std::uint32_t kPinBase = 100'000;
inline constexpr std::uint32_t kImportLinkBase = 1'000'000;
inline constexpr std::uint32_t kUserLinkBase = 2'000'000;

// Kept by the page from frame to frame.
struct MapPanelState {
    quorl::NodeEditorView view;
    // The build the view was last fitted to (its `scanned`); none before the first fit.
    std::optional<std::optional<std::uint64_t>> fitted;
    std::optional<std::string> focus_request;  // a card to centre, taken once
    bool clear_selection = false;              // taken once
    std::optional<std::string> open_card;      // the card the card panel shows
    CardPanelState card_panel;
    FeatureForm feature_form;  // the board's form for a new feature, on the empty map and in the corner
};

struct MapPanelInputs {
    float width = 0, height = 0;  // the panel's logical size
    float header_height = 0;      // the corner's measured height; 0 while unknown
    bool scanning = false;
    std::int64_t now = 0;         // seconds since 1970
    std::span<const AgentChoice> agents;  // for the card panel's composer
    FeatureBuildFacts build;
    bool add_features = false;  // the page adds feature cards: the empty map offers its form
};

// The width of a card on the board.
float map_card_width(const BoardCard& card);

// Fits the view to all the cards of the map for a panel `width` wide.
void fit_map_view(const BoardState& map, float width, float header_height, quorl::NodeEditorView& view);

// Adds the user's link between cards `from` and `to` (positions in
// `cards`): only feature to feature, feature to code and code to feature,
// never twice in the same order. True when the map changed.
bool add_map_link(BoardState& map, std::size_t from, std::size_t to);
// Removes the user's link with that editor id; the build's links stay.
// True when the map changed.
bool remove_map_link(BoardState& map, std::uint32_t link_id);

// The keys of the cards the card with `key` is joined to by the tree, the
// imports and the user's links, each once.
std::vector<std::string> related_cards(const BoardState& map, std::string_view key);

// Declares card k's six pins in the open node.
void card_pins(quorl::Ctx& ctx, std::size_t k);

// The board for this frame, over the whole panel; the map is changed in
// place and `code_map_changed` appended when it changed.
void code_map_panel(quorl::Ctx& ctx, BoardState& map, const MapPanelInputs& inputs, MapPanelState& state,
                    PageActions& actions);

// The backdrop of the map's corner: bands along the top and the left side
// of `rect` joined to a box `corner_width` by `corner_height` at the top
// left with a rounded lower right corner, its inner outline stroked.
void corner_frame(quorl::Ctx& ctx, quorl::Rect rect, float corner_width, float corner_height, float radius,
                  float stroke, quorl::Colour colour);

}  // namespace tasks
