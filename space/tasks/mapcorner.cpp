/*
 * Draws the panel that lies over the code map, the screen for a map without cards and the small
 * card that opens the map. The functions keep nothing between frames: what the user asks for is
 * pushed to `actions`, and the measured height is stored in the caller's variable. The backdrop is
 * drawn before the panel's content, so it uses the height of an earlier frame, or an estimate from
 * the number of categories until there is one.
 */
#include "space/tasks/mapcorner.h"

#include <cmath>
#include <memory>

#include "core/utf8.h"
#include "space/tasks/issuesview.h"
#include "space/tasks/mappanel.h"
#include "ui/widgets/card.h"
#include "ui/widgets/overlay.h"

namespace tasks {

namespace {

constexpr std::uint32_t kIconMap = 0xE0E2, kIconScan = 0xE145;

struct Category {
    std::string_view name;
    std::uint32_t icon;
};
// Indexed by the kind number, from 0 for Features to 10 for Functions, so the order of the entries
// decides which name and icon a kind gets.
constexpr Category kCategories[kKindCount] = {
    {"Features", 0xE529}, {"Components", 0xE061}, {"Static", 0xE1DD}, {"API", 0xE0E8},
    {"Auth", 0xE158},     {"Data", 0xE0AD},       {"Logic", 0xE0A9},  {"Libs", 0xE041},
    {"Utils", 0xE129},    {"Math", 0xE132},       {"Functions", 0xE093},
};

// Encodes one code point as UTF-8: 0xE0E2, for example, becomes the three bytes EE 83 A2.
std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

void muted_label(quorl::Ctx& ctx, std::string_view text) {
    quorl::Style line;
    line.width = quorl::fill();
    quorl::row(ctx, line);
    quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), true);
    quorl::end_container(ctx);
}

// The minimum height of 26 and the column's gap of 4 in code_map_corner make up the 30 that
// corner_panel_height counts for a category, so a change here belongs there too.
void category_row(quorl::Ctx& ctx, std::uint8_t kind, std::uint32_t files) {
    quorl::Style row;
    row.width = quorl::fill();
    row.min_height = 26;
    row.padding_top = 4;
    row.padding_bottom = 4;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, icon_text(category_icon(kind)), 4, 14, quorl::theme_marker(6), false);
    quorl::Style name;
    name.width = quorl::fill();
    quorl::row(ctx, name);
    quorl::text(ctx, category_name(kind), 1, 12, quorl::theme_marker(6), false);
    quorl::end_container(ctx);
    quorl::text(ctx, std::to_string(files), 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
}

}  // namespace

// The order of the tests matters: a running scan hides the age of the map it is going to replace.
std::string map_status_text(const BoardState& map, const CornerInputs& inputs) {
    if (inputs.scanning) return "Scanning…";
    if (map.scanned) return age_text(inputs.now, std::int64_t(*map.scanned));
    return "Not scanned";
}

// The range check keeps a kind past the table, such as kNoKind on a card without one, from reading
// beyond its end.
std::string_view category_name(std::uint8_t kind) { return kind < kKindCount ? kCategories[kind].name : ""; }

std::uint32_t category_icon(std::uint8_t kind) { return kind < kKindCount ? kCategories[kind].icon : kIconMap; }

// A remembered height of 0 or less means that nothing was measured yet. With five categories the
// estimate is then 30 * 5 + 74 = 224.
float corner_panel_height(const BoardState& map, float remembered) {
    return remembered > 0 ? remembered : 30.0f * float(map.counts.size()) + 74;
}

void paint_map_corner(quorl::Ctx& ctx, quorl::Rect rect, float height, float stroke, quorl::Colour colour) {
    corner_frame(ctx, rect, kCornerWidth, height, kCornerRadius, stroke, colour);
}

void code_map_corner(quorl::Ctx& ctx, const BoardState& map, const CornerInputs& inputs, float& remembered,
                     PageActions& actions) {
    const float height = corner_panel_height(map, remembered);

    quorl::Style area;
    area.label = "map-corner";
    area.width = quorl::fill();
    area.height = quorl::fill();
    area.direction = quorl::Direction::Stack;
    const std::uint32_t id = quorl::open_node(ctx, area);
    // The corner takes the presses over it, so that they never reach the map.
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::interact(ctx, id, 0);
    // The height is captured by value, so the backdrop keeps this frame's figure even when
    // `remembered` is changed further down.
    quorl::canvas(
        ctx, quorl::id_from_label(ctx, "map-corner-backdrop"), quorl::fill(), quorl::fill(),
        [height](quorl::Ctx& c, std::int32_t node) {
            const quorl::Node& n = quorl::node_at(c, node);
            paint_map_corner(c, {n.x, n.y, n.w, n.h}, height, 1, quorl::theme_marker(2));
        },
        false);

    quorl::Style stats;
    // The height is looked up by this same label at the end of the function. If the two labels
    // differ, the backdrop no longer follows the content.
    stats.label = "map-stats";
    stats.width = quorl::fixed(kCornerWidth);
    stats.padding = 18;
    stats.gap = 4;
    quorl::column(ctx, stats);

    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 6;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    quorl::text(ctx, icon_text(kIconMap), 4, 14, quorl::theme_marker(6), false);
    quorl::text(ctx, "Code map", 1, 13, quorl::theme_marker(5), false);
    quorl::Style status;
    status.width = quorl::fill();
    quorl::row(ctx, status);
    quorl::text(ctx, map_status_text(map, inputs), 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    quorl::ButtonOptions scan;
    scan.tooltip = map.scanned ? "Scan again: read the project's source files anew"
                               : "Scan the codebase: what each file is, where it is, and which files it uses";
    scan.loading = inputs.scanning;
    scan.disabled = inputs.scanning;
    // A press counts only while no scan runs, whatever the button itself reports when it is
    // disabled.
    if (quorl::icon_button(ctx, icon_text(kIconScan), scan) && !inputs.scanning)
        actions.push_back(page::ScanCodebase{});
    quorl::end_container(ctx);

    if (inputs.form) feature_form(ctx, *inputs.form, actions);
    if (map.relayout) muted_label(ctx, "The map is laid out a new way now. Scan again to see the code in it.");
    quorl::spacer(ctx, 4);
    for (const auto& [kind, files] : map.counts) category_row(ctx, kind, files);
    if (map.truncated) muted_label(ctx, "Only the first 600 source files are on the map.");
    // This closes the stats column, and the next call closes the area opened with open_node.
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    // The backdrop follows the height the panel really took last frame.
    const float measured = quorl::rect_of(ctx, quorl::id_from_label(ctx, "map-stats")).height;
    // Differences of half a unit or less are ignored, so that small rounding changes do not ask
    // for a new frame again and again. A height of 0 is not stored either, since it would bring
    // the estimate back.
    if (measured > 0 && std::abs(measured - remembered) > 0.5f) {
        remembered = measured;
        ctx.repaint_requested = true;
    }
}

// While a scan runs a spinner takes the place of the invitation, and with it of the scan button.
// The feature form stands below either of them, so a first feature can be entered during a scan.
void code_map_empty(quorl::Ctx& ctx, bool scanning, PageActions& actions, FeatureForm* form) {
    quorl::Style box;
    box.label = "map-empty";
    box.width = quorl::fill();
    box.height = quorl::fill();
    box.background = quorl::theme_marker(1);
    box.padding = 12;
    box.align = quorl::Align::Center;
    box.justify = quorl::Justify::Center;
    quorl::column(ctx, box);
    if (scanning) {
        quorl::SpinnerOptions spin;
        spin.size = 20;
        quorl::spinner(ctx, spin);
        quorl::spacer(ctx, 12);
        quorl::text(ctx, "Reading the project's source files…", 0, 13, quorl::theme_marker(7), false);
    } else {
        const std::string icon = icon_text(kIconMap);
        quorl::EmptyStateOptions empty;
        empty.icon = icon;
        empty.description =
            "Scan the codebase to see its files sorted by type (components, API, auth, logic, utils and more), with a "
            "line for each file another one uses. The map only shows the code: work starts as a task.";
        empty.action = "Scan codebase";
        if (quorl::empty_state(ctx, "No code map yet", empty)) actions.push_back(page::ScanCodebase{});
    }
    if (form) {
        quorl::spacer(ctx, 12);
        quorl::Style narrow;
        narrow.label = "map-empty-feature";
        narrow.width = quorl::fixed(kCornerWidth + 60);
        narrow.align = quorl::Align::Center;
        quorl::column(ctx, narrow);
        feature_form(ctx, *form, actions);
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

void code_card(quorl::Ctx& ctx, const BoardState& map, const CornerInputs& inputs, PageActions& actions) {
    quorl::Style card;
    card.label = "code-card";
    card.width = quorl::fill();
    card.height = quorl::fill();
    card.background = quorl::theme_marker(1);
    card.border_width = 1;
    card.corner_radius = 12;
    card.padding_x = 14;
    card.gap = 8;
    card.align = quorl::Align::Center;
    const std::uint32_t id = quorl::row(ctx, card);
    // This has to come before the row's children are opened: parent_stack.back() is the card only
    // while the card is the innermost open container.
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::text(ctx, icon_text(kIconMap), 4, 14, quorl::theme_marker(6), false);
    quorl::text(ctx, "Code map", 1, 13, quorl::theme_marker(5), false);
    quorl::Style status;
    status.width = quorl::fill();
    status.justify = quorl::Justify::End;
    quorl::row(ctx, status);
    quorl::text(ctx, map_status_text(map, inputs), 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    const quorl::Response response = quorl::interact(ctx, id, 0);
    if (response.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    if (response.clicked) actions.push_back(page::OpenCodeMap{});
}

}  // namespace tasks
