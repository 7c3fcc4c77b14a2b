/*
 * Draws the Eco switch, its tip badge and the hover card, afresh from a read-only EcoState on each
 * call. eco_card lays out the row and hands the popup's inside to eco_card_body, which shows the
 * pending change if there is one and the overview otherwise. No click alters the state here: each
 * is passed to `raise` as an EcoAction, and the picture changes once the caller's state does.
 * Containers, ids and popups nest, so what a function opens it also closes, in reverse order.
 */
#include "space/eco/card.h"

#include "space/eco/panel.h"
#include "space/eco/state.h"
#include "ui/scroll.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/widget_kit.h"

namespace eco {

namespace {

constexpr float kCardWidth = 380;
constexpr float kOverviewHeight = 380;  // what a popup holds inside its padding
constexpr std::string_view kActiveGlyph = "\xEE\x88\xA6";    // U+E226
constexpr std::string_view kInactiveGlyph = "\xEE\x81\xB6";  // U+E076

// Gives the shared base for stacked content; callers add padding, corners or a border to the
// returned copy.
quorl::Style column_style(float gap) {
    quorl::Style column;
    column.direction = quorl::Direction::Column;
    column.width = quorl::fill();
    column.gap = gap;
    return column;
}

quorl::Style row_style(float gap) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = gap;
    return row;
}

// One line of text, cut short where it doesn't fit. Colour 0 stands for the default text colour
// and is passed on as a plain 0, not turned into a theme marker.
void line(quorl::Ctx& ctx, std::string_view text, float size, std::uint8_t colour = 0, bool medium = false) {
    quorl::label(ctx, text,
                 {.width = 1, .width_kind = 1, .style = medium ? quorl::kFontMedium : quorl::kFontRegular, .size = size,
                  .colour = colour ? quorl::theme_marker(colour) : 0, .truncate = true});
}

// For text that may need several lines: a full-width column of its own gives it the width to break
// at.
void wrapped(quorl::Ctx& ctx, std::string_view text, float size, std::uint8_t colour) {
    quorl::Style box = column_style(0);
    quorl::column(ctx, box);
    quorl::text(ctx, text, quorl::kFontRegular, size, quorl::theme_marker(colour), true);
    quorl::end_container(ctx);
}

// Draws the button and tells whether it was pressed, so calling it inside a condition is also what
// puts it on screen.
bool small_button(quorl::Ctx& ctx, std::string_view label, std::uint8_t variant,
                  std::optional<std::string_view> tooltip = std::nullopt) {
    quorl::ButtonOptions options;
    options.size = quorl::kSizeSmall;
    options.variant = variant;
    options.tooltip = tooltip;
    return quorl::label_button(ctx, label, options);
}

// Draws three blocks in order: the heading with its On or Off badge, the tips, then the measures
// with any session figures. Tips and figures follow the model alone; `state.on` is tested only for
// the badge and the hint below it.
void overview(quorl::Ctx& ctx, const EcoState& state, const views::Raise<EcoAction>& raise) {
    const PanelModel& model = state.model;
    quorl::column(ctx, column_style(2));
    quorl::row(ctx, row_style(8));
    line(ctx, "Eco Mode", 14, 0, true);
    quorl::BadgeOptions look;
    look.tone = state.on ? quorl::kToneSuccess : quorl::kToneNeutral;
    quorl::badge(ctx, state.on ? "On" : "Off", look);
    quorl::end_container(ctx);
    wrapped(ctx,
            "Fewer tokens for the same work, in Claude Code and Codex. It only suggests: nothing changes until you click.",
            12, 6);
    if (!state.on)
        wrapped(ctx,
                "Switch it on to read this workspace's sessions (on this machine only) and see where their tokens go.",
                12, 6);
    quorl::end_container(ctx);

    for (const TipCard& card : model.cards) {
        // Every tip has a "Dismiss" button with the same label, so the tip's key is pushed to keep
        // their ids apart. The matching pop_id must stay at the end of the loop body.
        quorl::push_label_id(ctx, card.key);
        quorl::Style box = column_style(4);
        box.padding = 10;
        box.corner_radius = 8;
        box.border_width = 1;
        box.border_colour = quorl::theme_marker(8);
        quorl::column(ctx, box);
        line(ctx, card.title, 13, 0, true);
        wrapped(ctx, card.body, 12, 6);
        quorl::row(ctx, row_style(4));
        // The test for a button comes first, so a tip without one draws nothing here. The action
        // was stored with the tip and is raised unchanged.
        if (card.button && small_button(ctx, card.button->label, quorl::kButtonOutline)) raise(card.button->action);
        if (small_button(ctx, "Dismiss", quorl::kButtonGhost)) raise(Dismiss{card.key});
        // Dismiss carries the key of this one tip, Mute its kind.
        if (small_button(ctx, "Don't show again", quorl::kButtonGhost, "Not in this workspace again")) raise(Mute{card.kind});
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }

    quorl::column(ctx, column_style(6));
    for (const MeasureRow& row : model.rows) {
        quorl::push_label_id(ctx, row.name);
        quorl::row(ctx, row_style(8));
        // The tick stands for figures: a measure in effect that measured
        // nothing yet shows the plain ring.
        const bool ticked = row.state && row.measured;
        quorl::text(ctx, ticked ? kActiveGlyph : kInactiveGlyph, quorl::kFontIcons, 14,
                    quorl::theme_marker(ticked ? 15 : 7), false);
        // Explains the plain ring in the one case where it could mislead: the measure is on, yet
        // has no figures. A measure that is off gets the same ring without a tooltip.
        if (row.state && !row.measured) quorl::tooltip(ctx, "In effect; nothing measured yet");
        quorl::column(ctx, column_style(0));
        line(ctx, row.name, 13);
        line(ctx, row.summary, 12, 7);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        if (!row.add_buttons.empty()) {
            quorl::Style buttons = row_style(4);
            // Lines the buttons up with the measure's name: the 14 of the glyph plus the row's gap
            // of 8 makes 22.
            buttons.padding_left = 22;
            quorl::row(ctx, buttons);
            for (const AddButton& add : row.add_buttons)
                if (small_button(ctx, add.label, quorl::kButtonOutline, "Shows the change first")) raise(add.action);
            quorl::end_container(ctx);
        }
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);

    // With no sessions to compare, the heading is left out too.
    if (!model.kind_rows.empty()) {
        quorl::column(ctx, column_style(4));
        line(ctx, "TOKENS A SESSION, BEFORE AND WITH ECO", 11, 7, true);
        for (const KindRow& kind : model.kind_rows) {
            quorl::row(ctx, row_style(8));
            line(ctx, kind.label, 13);
            quorl::text(ctx, figure_text(kind.average_off, kind.average_on), quorl::kFontRegular, 12,
                        quorl::theme_marker(6), false);
            quorl::end_container(ctx);
            // Placed after the row is closed, so it describes the whole row. With 12 and 5
            // sessions it ends in "before, 5 with Eco"; the second number has no noun and needs no
            // plural.
            quorl::tooltip(ctx, counted(kind.sessions_off, "session", "sessions") + " before, " +
                                    std::to_string(kind.sessions_on) + " with Eco");
        }
        quorl::end_container(ctx);
    }
}

// Draws into the column its caller opened. A preview with an error shows the message in place of
// the path and code, and leaves Cancel as the only button.
void change_preview(quorl::Ctx& ctx, const PreviewModel& preview, const views::Raise<EcoAction>& raise) {
    line(ctx, preview.title, 14, 0, true);
    if (preview.error.empty()) {
        wrapped(ctx, "tessaloo will add this to " + preview.path + ":", 12, 6);
        quorl::CodeViewOptions code;
        code.no_header = true;
        code.font_size = 12;
        code.max_height = 220;
        quorl::code_view(ctx, "eco-change", preview.shown, code);
    } else {
        wrapped(ctx, preview.error, 12, 17);
    }
    quorl::row(ctx, row_style(6));
    // Takes up the free width, which pushes the buttons to the right edge.
    quorl::fill_spacer(ctx);
    if (small_button(ctx, "Cancel", quorl::kButtonGhost)) raise(Cancel{});
    // The error is tested before the button is drawn; swapping the two would show "Write it" for a
    // change that can't be written.
    if (preview.error.empty() && small_button(ctx, "Write it", quorl::kButtonSecondary)) raise(Write{});
    quorl::end_container(ctx);
}

}  // namespace

void eco_card_body(quorl::Ctx& ctx, const EcoState& state, const views::Raise<EcoAction>& raise) {
    const auto& preview = state.model.preview;
    if (preview) {
        quorl::column(ctx, column_style(8));
        change_preview(ctx, *preview, raise);
        quorl::end_container(ctx);
        return;
    }
    // The overview outgrows a short window: it scrolls inside the card.
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "eco-overview";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.height = kOverviewHeight;
    scroll.height_kind = 2;
    scroll.gap = 10;
    quorl::scroll_area(ctx, scroll);
    overview(ctx, state, raise);
    quorl::end_container(ctx);
}

void eco_card(quorl::Ctx& ctx, const EcoState& state, const views::Raise<EcoAction>& raise, bool open_card) {
    quorl::row(ctx, row_style(0));
    // The switch flips this local copy, and the action carries the wanted value. `state.on` stays
    // as it was until the caller applies the request.
    bool on = state.on;
    if (quorl::toggle_switch(ctx, "Eco", on)) raise(Switch{on});
    quorl::HoverCardOptions card;
    card.width = kCardWidth;
    card.placement = 2;
    card.open_now = open_card;
    // end_popup belongs to an open card only, so it stays inside the condition.
    if (quorl::hover_card(ctx, "eco-card", card)) {
        eco_card_body(ctx, state, raise);
        quorl::end_popup(ctx);
    }
    // The count is hidden while Eco is off, even if the model still holds tips.
    if (state.on && !state.model.cards.empty()) {
        quorl::spacer(ctx, 4);
        quorl::BadgeOptions count;
        count.tone = quorl::kToneWarning;
        quorl::badge(ctx, std::to_string(state.model.cards.size()), count);
    }
    quorl::end_container(ctx);
}

}  // namespace eco
