#pragma once
// The project page: the canvas of cards the main window draws over its
// panes while a project is open. In its normal mode three columns of cards
// placed from the Page layout, which the user reorders by dragging a
// column's grip onto another column; in full-page mode one view filling the
// page with a small bar to leave it. Every card is drawn in the same frame
// (a layer padded to the card's corner holding the card node), its inside
// handed to the card's own content function, and reported with its node id
// and window rectangle.
//
// Units: the layout and the card regions are window pixels; quorl gets
// logical pixels (window pixels / scale), with the page's origin 40 logical
// pixels below the window's top.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "space/tasks/layout.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr float kPageTop = 40;  // logical pixels above the page's origin

struct CardSetup {
    std::string_view id;
    float width = 0, height = 0;  // logical size of the card
    float scale = 1;
    // The prompt card grows upward over the station; its host lays itself
    // out against the slot's own logical height. Else the card's height.
    float slot_height = 0;
};
using CardContent = std::function<void(quorl::Ctx&, const CardSetup&, PageActions&)>;

// What each card holds; a card whose member is empty is left out.
struct PageCards {
    CardContent api_view, api_panel, api_drop, redis_view, db_view, db_layers, map, map_corner;
    CardContent apps, code, res, station, prompt, answer, control, side, contract;
    // The page's sheets and dialogs, drawn after the cards in normal mode.
    std::function<void(quorl::Ctx&, PageActions&)> sheets;
};

struct DatabaseViews {
    bool database_open = false;
    bool redis_open = false;
};

// Borrowed for one frame.
struct ProjectView {
    bool full_page = false;
    bool code_map = false;
    PageLayout layout;
    bool bench_open = false;
    bool bench_panel_open = false;
    // Given the api-view card's logical size: the drop zone relative to it.
    std::function<std::optional<quorl::Rect>(float, float)> bench_drop_zone;
    std::optional<DatabaseViews> database;
    std::size_t map_cards = 0;
    std::size_t map_category_rows = 0;
    bool answer_source = false;
    PageCards cards;
};

struct ContractRef {
    std::uint32_t task = 0;
    std::size_t job = 0;
    bool operator==(const ContractRef&) const = default;
};

// The page's modal cards.
inline constexpr ModalCard kNoCard = ModalCard::None, kStackCard = ModalCard::Stack,
                           kDatabaseCard = ModalCard::Database;

// Kept by the page from frame to frame.
struct PageState {
    bool full_view_open = false;
    float prompt_height = 0;  // logical pixels the prompt panel wants this frame
    float corner_height = 0;  // the code map corner's measured height, 0 until measured
    std::optional<ContractRef> contract;
    ModalCard open_card = kNoCard;
};

struct CardRegion {
    std::uint32_t node = 0;
    core::Rect rect;
    bool operator==(const CardRegion&) const = default;
};

// The frame style of a card.
struct CardStyle {
    quorl::Colour fill = 0;  // 0: none
    float radius = 0;
    float border = 0;
    std::uint8_t shadow = 0;
};

// One card in the page's frame: the layer and the card node, its content
// drawn inside.
void card_layer(quorl::Ctx& ctx, std::string_view id, core::Rect rect, float scale, const CardStyle& style,
                const CardContent& content, PageActions& actions, std::optional<float> slot_height = {});

// The columns whose cards hold anything, for page_layout: a column of
// cards that are all left out is not given room.
ColumnsFilled columns_filled(const PageCards& cards);

// Opens the panel a card's content sits on (filling the card, the card
// colour, a thin border, the card's corners); the caller ends it.
void open_card_panel(quorl::Ctx& ctx, float padding = 0, float gap = 0);

// The slot shrunk by one window pixel on every side.
core::Rect card_inset(core::Rect slot);

void project_page(quorl::Ctx& ctx, const ProjectView& view, PageState& state, float scale, PageActions& frame_actions,
                  std::vector<CardRegion>& regions);

// Where the code map's corner panel goes, in window pixels.
std::optional<core::Rect> map_corner_rect(const PageState& state, const ProjectView& view, float scale);

}  // namespace tasks
