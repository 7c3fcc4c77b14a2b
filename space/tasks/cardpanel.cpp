/*
 * Draws the panel of the selected card and chooses one, two or three columns by its width.
 * card_panel opens the frame, lays a press-catching area in it and then the body, which looks the
 * card up by key and hands it to the matching layout. The layouts share one CardPanelState, so the
 * composer and the requests raised by the details keep their state when a resize changes the
 * layout. What the composer and the build block ask for is gathered in the caller's PageActions.
 */
#include "space/tasks/cardpanel.h"

#include <algorithm>
#include <array>

#include "core/utf8.h"
#include "space/tasks/featurecard.h"
#include "space/tasks/hitarea.h"
#include "ui/widgets/controls.h"

namespace tasks {

namespace {

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// Null if no feature carries the card's number; details_with_build then passes state 0 to the
// build block.
const BoardFeature* feature_of(const BoardState& map, const BoardCard& card) {
    if (!card.number) return nullptr;
    for (const BoardFeature& f : map.features)
        if (f.id == *card.number) return &f;
    return nullptr;
}

// Leaves the column open, so each call needs a matching end_container after its content.
void open_column(quorl::Ctx& ctx, quorl::Size width, float gap) {
    quorl::Style column;
    column.width = width;
    column.height = quorl::fill();
    column.gap = gap;
    quorl::column(ctx, column);
}

// The details, and under them a feature card's build block.
void details_with_build(quorl::Ctx& ctx, const CardPanelInputs& in, const BoardCard& card, CardPanelState& state,
                        PageActions& actions) {
    // Having an agent name is what counts as an agent being installed for the summary's hint.
    details_view(ctx, *in.map, card, in.build.agent_name.has_value());
    // The number check also protects the dereferences of card.number below.
    if (!in.build.offered || card.card != CardType::Feature || !card.number) return;
    const BoardFeature* feature = feature_of(*in.map, card);
    CardBuildInputs build;
    // With run facts at hand the state comes from feature_run_state, otherwise from the stage
    // stored in the map.
    if (in.build.runs)
        build.state = feature ? std::uint8_t(feature_run_state(*in.build.runs, *card.number)) : 0;
    else
        build.state = feature ? std::uint8_t(feature->stage) : 0;
    if (in.build.agent_name) build.agent_name = *in.build.agent_name;
    build.phase = in.build.phase ? in.build.phase(*card.number) : 0;
    build.feature = *card.number;
    // The revise entry is picked by feature number, so moving to another card does not mix up two
    // features' entries.
    card_build(ctx, build, state.build.revise[*card.number], actions);
}

// The narrow layout has room only for the title, the close button and the composer; badges,
// summary and related cards are left out.
void one_column(quorl::Ctx& ctx, const CardPanelInputs& in, const BoardCard& card, CardPanelState& state,
                PageActions& actions) {
    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 8;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    quorl::text(ctx, icon_text(card_icon(card)), 4, 16, quorl::theme_marker(6), false);
    quorl::Style title;
    title.width = quorl::fill();
    quorl::column(ctx, title);
    quorl::text(ctx, card.title, 1, 14, quorl::theme_marker(5), false);
    quorl::end_container(ctx);
    close_panel_button(ctx, state.details);
    quorl::end_container(ctx);
    card_composer(ctx, in.agents, state.composer, card.title, card.key, in.height - 64, actions);
}

void two_columns(quorl::Ctx& ctx, const CardPanelInputs& in, const BoardCard& card, float x, CardPanelState& state,
                 PageActions& actions) {
    // The 32 is the gap between the two columns. At a panel width of 700, x is 644 and this column
    // gets 0.4 * 612 = 244.8; the composer's column fills the rest.
    open_column(ctx, quorl::fixed(0.4f * (x - 32)), 10);
    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 8;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    // Kept in a local because the tab array below holds only a view of it.
    const std::string related = "Related " + std::to_string(card_links(*in.map, card.key).size());
    const std::array<std::string_view, 2> tabs = {"Details", related};
    // A stored tab outside the two is pulled to the nearest one, so 5 becomes 1.
    state.tab = std::clamp(state.tab, 0, 1);
    quorl::tab_strip(ctx, "card-panel-tabs", tabs, state.tab);
    quorl::fill_spacer(ctx);
    close_panel_button(ctx, state.details);
    quorl::end_container(ctx);
    if (state.tab == 0)
        details_with_build(ctx, in, card, state, actions);
    else
        related_view(ctx, *in.map, card, state.details);
    quorl::end_container(ctx);

    open_column(ctx, quorl::fill(), 0);
    // The 32 equals the body's padding of 16 above and below.
    card_composer(ctx, in.agents, state.composer, card.title, card.key, in.height - 32, actions);
    quorl::end_container(ctx);
}

void three_columns(quorl::Ctx& ctx, const CardPanelInputs& in, const BoardCard& card, float x, CardPanelState& state,
                   PageActions& actions) {
    // The 64 is the two gaps of 32 between three columns. At a width of 1000, x is 944, so the
    // details get 0.2 * 880 = 176, the composer 528 and the related cards what remains.
    open_column(ctx, quorl::fixed(0.2f * (x - 64)), 10);
    details_with_build(ctx, in, card, state, actions);
    quorl::end_container(ctx);
    open_column(ctx, quorl::fixed(0.6f * (x - 64)), 0);
    card_composer(ctx, in.agents, state.composer, card.title, card.key, in.height - 32, actions);
    quorl::end_container(ctx);
    open_column(ctx, quorl::fill(), 8);
    related_column(ctx, *in.map, card, state.details);
    quorl::end_container(ctx);
}

void card_panel_body(quorl::Ctx& ctx, const CardPanelInputs& in, CardPanelState& state, PageActions& actions) {
    const BoardCard* card = in.map ? find_card(*in.map, in.key) : nullptr;
    // Returns before opening any container, so card_panel's own end_container still matches and an
    // empty frame is drawn.
    if (!card) return;
    const float x = in.width - 56;
    const PanelColumns columns = panel_columns(in.width);
    quorl::Style body;
    body.width = quorl::fill();
    body.height = quorl::fill();
    // The single column stacks header and composer downwards, while the wider layouts set their
    // columns side by side in a row; the one end_container at the end closes either.
    if (columns == PanelColumns::One) {
        body.padding = 12;
        body.gap = 10;
        quorl::column(ctx, body);
        one_column(ctx, in, *card, state, actions);
    } else {
        body.padding = 16;
        body.gap = 32;
        quorl::row(ctx, body);
        if (columns == PanelColumns::Two)
            two_columns(ctx, in, *card, x, state, actions);
        else
            three_columns(ctx, in, *card, x, state, actions);
    }
    quorl::end_container(ctx);
}

}  // namespace

// Each limit belongs to the wider layout: 559 gives one column, 560 and 879 give two, and 880
// gives three.
PanelColumns panel_columns(float width) {
    if (width < kTwoColumnsWidth) return PanelColumns::One;
    if (width < kThreeColumnsWidth) return PanelColumns::Two;
    return PanelColumns::Three;
}

void card_panel(quorl::Ctx& ctx, const CardPanelInputs& inputs, CardPanelState& state, PageActions& actions) {
    quorl::Style panel;
    panel.label = "card-panel";
    panel.width = quorl::fill();
    panel.height = quorl::fixed(inputs.height);
    panel.background = quorl::theme_marker(2);
    panel.border_width = 1;
    panel.corner_radius = 14;
    panel.elevation = 3;
    // Stacking lets the hit area and the body share the same space. The body is added second, so
    // its controls come after the area that catches background presses.
    panel.direction = quorl::Direction::Stack;
    panel.clip = true;
    quorl::open_node(ctx, panel);
    // Presses on the panel's background never reach the map behind it.
    hit_area(ctx, "card-panel-back", quorl::fill(), quorl::fill());
    card_panel_body(ctx, inputs, state, actions);
    quorl::end_container(ctx);
}

}  // namespace tasks
