/*
 * Turns the parallel lists in the view flags into rows, groups the rows into named sections and
 * draws them. The sheet's path runs from settings_sheet through rows_of and settings_sections to
 * settings_row, while the compact list draws its rows without sections. Controls for a row work on
 * a local copy of its selected index, and a change leaves as an action through push_choice, so the
 * row itself stays as it was handed in. Sections point into the row vector, which therefore has to
 * outlive them.
 */
#include "space/views/settings.h"

#include <algorithm>

#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/select.h"

namespace views {

namespace {

// Kinds that have a named section. This list and the table in settings_sections_of must agree: a
// kind in the table but missing here would show up a second time under "More", and one listed here
// but not in the table would not be drawn in the sheet at all.
constexpr std::uint64_t fixed_kinds[] = {1, 2, 3, 9, 10, 11};
constexpr float select_width = 190;

// The order matters: settings_row takes index 0 as on, so options given as "Off", "On" do not
// match and get a select instead.
bool is_switch(const SettingsRow& row) {
    return row.options.size() == 2 && row.options[0] == "On" && row.options[1] == "Off";
}

// The views point into `texts`, so the strings must stay alive and unchanged while the result is
// in use.
std::vector<std::string_view> views_of(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

// A negative index means nothing is chosen and is dropped; cast to unsigned, -1 would go out as
// 4294967295.
void push_choice(std::vector<OverlayAction>& actions, std::uint64_t kind, std::int32_t index) {
    if (index >= 0) actions.push_back(act::SetSettingChoice{static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(index)});
}

void settings_section(quorl::Ctx& ctx, const SettingsSection& section, std::vector<OverlayAction>& actions) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 8;
    quorl::open_node(ctx, column);
    quorl::heading(ctx, section.name, 4);
    quorl::CardOptions card;
    card.width = 1;
    card.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    card.padding_x = 16;
    card.padding_y = 4;
    card.gap = 1;
    card.id_label = section.name;
    quorl::card(ctx, card);
    for (std::size_t i = 0; i < section.rows.size(); ++i) {
        if (i > 0) quorl::separator(ctx);
        // Rows reuse the same control labels ("##on", "place", "choice"), so the kind is what
        // keeps their ids apart.
        quorl::push_id(ctx, static_cast<std::uint32_t>(section.rows[i]->kind));
        settings_row(ctx, *section.rows[i], actions);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace

// Stops at the shortest of the four required lists: five titles with four values give four rows.
// Hints are optional: a row past the end of the hint list gets the built-in hint of its kind,
// whereas an empty hint that is in the list stays empty.
std::vector<SettingsRow> rows_of(const ViewFlags& flags) {
    const std::size_t n = std::min({flags.setting_titles.size(), flags.setting_options.size(), flags.setting_kinds.size(),
                                    flags.setting_values.size()});
    std::vector<SettingsRow> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({flags.setting_titles[i], flags.setting_options[i], flags.setting_kinds[i],
                        static_cast<std::int32_t>(flags.setting_values[i]),
                        i < flags.setting_hints.size() ? flags.setting_hints[i]
                                                       : std::string(setting_hint(flags.setting_kinds[i]))});
    return rows;
}

// The sections hold pointers to elements of `rows`, so they are valid only until that vector is
// changed or destroyed. Rows of kinds 5, 3, 7, 1, 5 give "Text" with 1 and 3, then "More" with 5
// and 7.
std::vector<SettingsSection> settings_sections_of(const std::vector<SettingsRow>& rows) {
    std::vector<std::uint64_t> more;
    for (const SettingsRow& row : rows)
        if (std::find(std::begin(fixed_kinds), std::end(fixed_kinds), row.kind) == std::end(fixed_kinds) &&
            std::find(more.begin(), more.end(), row.kind) == more.end())
            more.push_back(row.kind);
    // Table order decides the order on screen, both of the sections and of the kinds inside one;
    // row order counts for "More" alone.
    const std::pair<std::string, std::vector<std::uint64_t>> table[] = {
        {"Notch", {11}}, {"Text", {1, 2, 3}}, {"Startup", {9, 10}}, {"More", more}};
    std::vector<SettingsSection> out;
    for (const auto& [name, kinds] : table) {
        SettingsSection section{name, {}};
        for (std::uint64_t kind : kinds) {
            auto row = std::find_if(rows.begin(), rows.end(), [&](const SettingsRow& r) { return r.kind == kind; });
            if (row != rows.end()) section.rows.push_back(&*row);
        }
        if (!section.rows.empty()) out.push_back(std::move(section));
    }
    return out;
}

// The kind is the index into the table, so entries must keep their places; the empty strings hold
// those of kinds 6 to 8. Kinds from 12 up have no entry and give an empty view.
std::string_view setting_hint(std::uint64_t kind) {
    static constexpr std::string_view hints[] = {
        "The terminals' typeface.",
        "Text size in the terminals and panel titles.",
        "Space between terminal rows.",
        "Extra space between characters.",
        "The highlight colour.",
        "What a panel's maximize button does.",
        "",
        "",
        "",
        "Open Tessaloo when you sign in to Windows.",
        "A capsule glows while Claude Code or Codex waits for you.",
        "Where the notch sits on your main screen.",
    };
    return kind < std::size(hints) ? hints[kind] : std::string_view();
}

// Picks the control by the options first and the kind second: an On/Off pair becomes a switch,
// kind 11 a strip of options, the rest a select. The text column fills the width the control
// leaves.
void settings_row(quorl::Ctx& ctx, const SettingsRow& row, std::vector<OverlayAction>& actions) {
    quorl::Style line;
    line.direction = quorl::Direction::Row;
    line.width = quorl::fill();
    line.padding_y = 12;
    line.gap = 16;
    line.align = quorl::Align::Center;
    quorl::open_node(ctx, line);
    quorl::Style text;
    text.width = quorl::fill();
    text.gap = 2;
    quorl::open_node(ctx, text);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    quorl::label(ctx, row.title, title);
    const std::string_view hint = row.hint;
    if (!hint.empty()) {
        quorl::LabelOptions small;
        small.size = 12;
        small.colour = quorl::theme_marker(7);
        small.width = 1;
        small.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
        quorl::label(ctx, hint, small);
    }
    quorl::end_container(ctx);
    if (is_switch(row)) {
        // Index 0 is "On". With `selected` 1 the switch starts off, and turning it on pushes index
        // 0.
        bool on = row.selected == 0;
        if (quorl::toggle_switch(ctx, "##on", on)) push_choice(actions, row.kind, on ? 0 : 1);
    } else if (row.kind == 11) {
        const auto items = views_of(row.options);
        // The strip starts from an index within the options: with three of them, 5 becomes 2 and
        // -1 becomes 0. `before` keeps that start value, so picking the place already shown pushes
        // nothing.
        std::int32_t value = std::clamp<std::int32_t>(row.selected, 0, static_cast<std::int32_t>(items.size()) - 1);
        const std::int32_t before = value;
        if (quorl::option_strip(ctx, "place", items, value) && value != before) push_choice(actions, row.kind, value);
    } else {
        const auto items = views_of(row.options);
        // Not clamped, unlike the strip's value; a result that is still negative is dropped by
        // push_choice.
        std::int32_t chosen = row.selected;
        quorl::SelectOptions select;
        select.width = select_width;
        select.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed) + 1;
        if (quorl::select(ctx, "choice", items, chosen, select)) push_choice(actions, row.kind, chosen);
    }
    quorl::end_container(ctx);
}

void settings_sections(quorl::Ctx& ctx, const std::vector<SettingsRow>& rows, std::vector<OverlayAction>& actions) {
    for (const SettingsSection& section : settings_sections_of(rows)) settings_section(ctx, section, actions);
}

// `done` is overwritten on each call, so it tells about this frame's click alone. The scrolling
// node fills the height between the title bar and the footer, which lie outside it and stay in
// place while the rows scroll.
void settings_sheet(quorl::Ctx& ctx, quorl::TitleBarDrag& drag, const ViewFlags& flags,
                    std::vector<OverlayAction>& actions, bool& done) {
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    quorl::open_node(ctx, column);
    quorl::TitleBarOptions bar;
    bar.title = "Settings";
    quorl::title_bar(ctx, drag, bar);
    quorl::Style scroll;
    scroll.label = "settings";
    scroll.width = quorl::fill();
    scroll.height = quorl::fill();
    scroll.scroll_y = true;
    quorl::open_node(ctx, scroll);
    quorl::Style body;
    body.width = quorl::fill();
    body.padding = 24;
    body.gap = 24;
    quorl::open_node(ctx, body);
    // The temporary row vector lives until the end of this statement, which covers the pointers
    // the sections take into it.
    settings_sections(ctx, rows_of(flags), actions);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::Style footer;
    footer.direction = quorl::Direction::Row;
    footer.width = quorl::fill();
    footer.padding = 16;
    footer.justify = quorl::Justify::End;
    quorl::open_node(ctx, footer);
    quorl::ButtonOptions ok;
    ok.variant = quorl::kButtonPrimary;
    done = quorl::label_button(ctx, "Done", ok);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// Keeps the order of the rows and uses a select for On/Off rows too. Ids come from the kind alone,
// so the rows need distinct kinds.
void settings_choice_list(quorl::Ctx& ctx, const std::vector<SettingsRow>& rows, std::vector<OverlayAction>& actions) {
    for (const SettingsRow& row : rows) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(row.kind));
        const auto items = views_of(row.options);
        std::int32_t chosen = row.selected;
        quorl::SelectOptions select;
        select.label = row.title;
        select.width = 1;
        select.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill) + 1;
        if (quorl::select(ctx, "choice", items, chosen, select)) push_choice(actions, row.kind, chosen);
        quorl::pop_id(ctx);
    }
}

// Unlike the rows, this block pushes no action: the switch works on `ask` itself, and a pick is
// written to `choice`.
void setup_questions_block(quorl::Ctx& ctx, bool& ask, std::uint8_t wording, std::uint8_t& choice) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 12;
    quorl::open_node(ctx, column);
    quorl::separator(ctx);
    quorl::ToggleOptions toggle;
    toggle.description = "New asks what you're making, then sets its stack up";
    quorl::toggle_switch_with(ctx, "Ask setup questions for new projects", ask, toggle);
    const std::string_view items[] = {"Recommend things for me", "I'll pick the tech myself"};
    // 0 and 1 are also the positions in `items`, so the two texts must keep their order. Larger
    // values become -1, no selection, which leaves the placeholder to show.
    std::int32_t chosen = wording <= 1 ? wording : -1;
    quorl::SelectOptions select;
    select.label = "Setup questions' wording";
    select.placeholder = "Asked the first time";
    select.width = 1;
    select.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill) + 1;
    if (quorl::select(ctx, "setup-wording", items, chosen, select) && chosen >= 0) choice = chosen == 0 ? 0 : 1;
    quorl::end_container(ctx);
}

}  // namespace views
