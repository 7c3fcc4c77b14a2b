/*
 * Draws the start page on each call and turns its clicks into events. start_page measures the area
 * and lays out header, recent list and status line as nested nodes, while the helpers push a
 * StartEvent when a widget reports a click. Once the nodes are closed, New and Clone go to the
 * model's open_form, a cancel goes to cancel_clone, and the others become OverlayActions for the
 * caller. What must outlive a call, such as the typed filter, the refusal text and the clone
 * record, sits in StartPageState. The rules for text, widths and matching need no drawing context.
 */
#include "space/views/start.h"

#include <algorithm>
#include <cmath>

#include "space/views/dialogs.h"
#include "space/views/glyphs.h"
#include "space/views/picker.h"
#include "space/views/space.h"
#include "ui/quorl.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/chrome.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/widget_kit.h"

namespace views {

namespace {

// Compared with the height left for scrolling, in unscaled units. Below it the header drops its
// icon tile and its shortcut hint.
constexpr float compact_height = 600;

// Byte length of the UTF-8 character that starts at i, read from its lead byte. i must be below
// text.size().
std::size_t char_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // 0xE2 shifted right by 4 is 0xE, so it starts three bytes. A byte that can't lead a character
    // counts as one, so a caller's loop still moves on through malformed text.
    std::size_t n = c < 0x80 ? 1 : c >> 5 == 0x6 ? 2 : c >> 4 == 0xE ? 3 : c >> 3 == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is shortened to the bytes that remain.
    return std::min(n, text.size() - i);
}

// The views point into the caller's text and are good only as long as that text lives.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = char_length(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// colour is an index for theme_marker, not an RGB value.
quorl::LabelOptions text_style(float size, std::uint8_t colour) {
    quorl::LabelOptions o;
    o.size = size;
    o.colour = quorl::theme_marker(colour);
    return o;
}

// Emits the nodes straight into the container the caller has open. A button's event is pushed in
// the same call in which the button reports its click.
void start_header(quorl::Ctx& ctx, float column, bool compact, std::vector<StartEvent>& events,
                  const StartPageState& state) {
    if (!compact) {
        quorl::Style tile;
        tile.width = quorl::fixed(48);
        tile.height = quorl::fixed(48);
        tile.background = quorl::theme_marker(4);
        tile.border_width = 1;
        tile.border_colour = quorl::theme_marker(8);
        tile.corner_radius = 14;
        tile.align = quorl::Align::Center;
        tile.justify = quorl::Justify::Center;
        quorl::open_node(ctx, tile);
        quorl::icon_glyph(ctx, glyph::workspace, 22, quorl::theme_marker(6));
        quorl::end_container(ctx);
        quorl::spacer(ctx, 16);
    }
    quorl::LabelOptions title;
    title.style = quorl::kFontDisplay;
    title.size = 22;
    quorl::label(ctx, "tessaloo space", title);
    quorl::spacer(ctx, 6);
    quorl::LabelOptions words = text_style(13, 6);
    // The sentence wraps at 400 units even in a 520 wide column; in a 220 wide column it takes the
    // 220.
    words.width = std::min(column, 400.0f);
    words.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed);
    // This option takes the enum value plus one, unlike width_kind above, which takes the plain
    // value.
    words.align = static_cast<std::uint8_t>(quorl::TextAlign::Centre) + 1;
    quorl::label(ctx,
                 "Start a project, load a folder or clone a repository. Its layout is kept in the folder, in .tessaloo, "
                 "and saved as you go.",
                 words);
    quorl::spacer(ctx, 20);
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.gap = 6;
    quorl::open_node(ctx, row);
    quorl::ButtonOptions load;
    load.icon = glyph::load;
    load.tooltip = "Open a project folder";
    load.shortcut = "Ctrl Shift O";
    load.variant = quorl::kButtonPrimary;
    if (quorl::label_button(ctx, "Load\xE2\x80\xA6", load)) events.push_back(start_event::Load{});
    quorl::ButtonOptions make;
    make.icon = glyph::plus;
    make.tooltip = "Start a project in a new folder";
    make.variant = quorl::kButtonOutline;
    if (quorl::label_button(ctx, "New", make)) events.push_back(start_event::NewProject{});
    quorl::ButtonOptions clone;
    clone.icon = glyph::clone;
    clone.tooltip = "Clone a git repository and open it";
    clone.variant = quorl::kButtonOutline;
    if (quorl::label_button(ctx, "Clone\xE2\x80\xA6", clone)) events.push_back(start_event::Clone{});
    quorl::ButtonOptions layout;
    layout.icon = glyph::open_layout;
    layout.tooltip = "Open a layout saved with Save as";
    layout.variant = quorl::kButtonGhost;
    if (quorl::label_button(ctx, "Open layout\xE2\x80\xA6", layout)) events.push_back(start_event::OpenLayout{});
    quorl::end_container(ctx);
    // The text is kept in the page state, so it is drawn again on each call until a new clone
    // clears it.
    if (state.refused) {
        quorl::spacer(ctx, 8);
        quorl::LabelOptions said = text_style(12, 17);
        said.width = column;
        said.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed);
        said.align = static_cast<std::uint8_t>(quorl::TextAlign::Centre) + 1;
        quorl::label(ctx, *state.refused, said);
    }
    if (!compact) {
        quorl::spacer(ctx, 12);
        quorl::Style hint;
        hint.direction = quorl::Direction::Row;
        hint.gap = 6;
        hint.align = quorl::Align::Center;
        quorl::open_node(ctx, hint);
        quorl::key_caps(ctx, "Ctrl Shift O");
        quorl::label(ctx, "loads a folder from anywhere", text_style(12, 7));
        quorl::end_container(ctx);
    }
}

// Lays a full-width button and the visible content over each other in a stack, so the row as a
// whole opens the workspace while the menu button on top keeps its own click. max_chars limits the
// path in characters, not bytes.
void recent_row(quorl::Ctx& ctx, const RecentWorkspace& entry, std::vector<StartEvent>& events, std::size_t max_chars) {
    quorl::Style stack;
    stack.direction = quorl::Direction::Stack;
    stack.width = quorl::fill();
    quorl::open_node(ctx, stack);
    quorl::ButtonOptions open;
    open.variant = quorl::kButtonGhost;
    open.full_width = true;
    open.height = 52;
    // Both arms are string_views, so the conditional builds no temporary std::string for the
    // tooltip to point into.
    open.tooltip = entry.missing ? std::string_view("This folder is gone") : std::string_view(entry.path);
    open.disabled = entry.missing;
    if (quorl::label_button(ctx, "##open", open)) events.push_back(start_event::OpenRecent{entry.path});

    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.min_height = 52;
    row.gap = 12;
    row.padding_x = 10;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    // The avatar gets a node of its own because opacity is set per node: for a missing folder the
    // face fades, while the name changes colour instead.
    quorl::Style face;
    if (entry.missing) face.opacity = 0.45f;
    quorl::open_node(ctx, face);
    quorl::AvatarOptions avatar;
    avatar.size = 32;
    quorl::avatar(ctx, entry.name, avatar);
    quorl::end_container(ctx);
    quorl::Style names;
    names.width = quorl::fill();
    names.gap = 2;
    quorl::open_node(ctx, names);
    quorl::LabelOptions name = text_style(13, entry.missing ? 7 : 5);
    name.style = quorl::kFontMedium;
    quorl::label(ctx, entry.name, name);
    quorl::label(ctx, shorten_middle(entry.path, max_chars), text_style(12, 7));
    quorl::end_container(ctx);
    if (entry.missing) {
        quorl::BadgeOptions gone;
        gone.tone = quorl::kToneWarning;
        gone.dot = true;
        quorl::badge(ctx, "Not found", gone);
    } else {
        quorl::label(ctx, entry.last_use, text_style(12, 7));
    }
    quorl::MenuButtonOptions more;
    more.icon = glyph::more;
    more.icon_only = true;
    // The items and end_popup belong to a visible menu, so they stay inside this branch; an
    // end_popup outside it would have nothing to close.
    if (quorl::menu_button(ctx, "More actions", more).visible) {
        quorl::MenuItemOptions item;
        item.icon = glyph::load;
        item.disabled = entry.missing;
        if (quorl::menu_item(ctx, "Open", item)) events.push_back(start_event::OpenRecent{entry.path});
        quorl::menu_separator(ctx);
        // Unlike Open, this item stays enabled for a missing folder, which is how such an entry
        // can be taken off the list.
        quorl::MenuItemOptions remove;
        remove.icon = glyph::close;
        remove.danger = true;
        if (quorl::menu_item(ctx, "Remove from recent", remove)) events.push_back(start_event::RemoveRecent{entry.path});
        quorl::end_popup(ctx);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// Draws heading, filter field, card and the line below the card. The card holds one of three
// things: the empty state, a note that nothing matches, or the rows.
void recent_workspaces(quorl::Ctx& ctx, const std::vector<RecentWorkspace>& recent, float column, std::string& filter,
                       std::vector<StartEvent>& events) {
    // Worked out before the text field receives the filter, so an edit made there reaches the rows
    // on the next call.
    const std::vector<std::size_t> matches = matching_recent(recent, filter);
    quorl::Style heading;
    heading.direction = quorl::Direction::Row;
    heading.width = quorl::fill();
    heading.gap = 8;
    heading.align = quorl::Align::Center;
    quorl::open_node(ctx, heading);
    quorl::LabelOptions title = text_style(13, 5);
    title.style = quorl::kFontMedium;
    quorl::label(ctx, "Recent", title);
    if (!recent.empty()) quorl::label(ctx, std::to_string(recent.size()), text_style(12, 7));
    quorl::end_container(ctx);
    quorl::spacer(ctx, 8);
    // Four entries or fewer are shown without a filter field; it appears from the fifth on.
    if (recent.size() > 4) {
        quorl::TextFieldOptions field;
        field.placeholder = "Filter workspaces";
        field.icon = glyph::search;
        quorl::text_input(ctx, "recent_filter", filter, field);
        quorl::spacer(ctx, 8);
    }
    quorl::CardOptions card;
    card.width = 1;
    card.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    card.padding = 4;
    card.gap = 2;
    card.id_label = "recent";
    quorl::card(ctx, card);
    if (recent.empty()) {
        quorl::EmptyStateOptions empty;
        empty.icon = glyph::recent_empty;
        empty.description = "Folders you open show up here, so the next time is one click.";
        quorl::empty_state(ctx, "No workspaces yet", empty);
    } else if (matches.empty()) {
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.gap = 8;
        row.padding = 12;
        row.align = quorl::Align::Center;
        quorl::open_node(ctx, row);
        quorl::icon_glyph(ctx, glyph::search, 14, quorl::theme_marker(7));
        quorl::label(ctx, "No workspace matches", text_style(13, 7));
        quorl::end_container(ctx);
    } else {
        for (std::size_t i = 0; i < matches.size(); ++i) {
            // The rows use the same widget labels, so the position in the shown list is pushed as
            // an id to keep their buttons and menus apart.
            quorl::push_id(ctx, static_cast<std::uint32_t>(i));
            // matches holds indices into recent, not entries, so the row is looked up through it.
            recent_row(ctx, recent[matches[i]], events, max_path_chars(column));
            quorl::pop_id(ctx);
        }
    }
    quorl::end_container(ctx);
    const std::string more = more_line(recent.size(), matches.size(), filter);
    if (!more.empty()) {
        quorl::spacer(ctx, 8);
        quorl::label(ctx, more, text_style(12, 7));
    }
}

}  // namespace

// Counts whole characters, so a multi-byte one is never split. With a limit of 12, a 20 character
// text keeps 4 at the front and 7 at the end, and the ellipsis makes 12.
std::string shorten_middle(std::string_view text, std::size_t limit) {
    const std::vector<std::string_view> chars = characters(text);
    // With a limit of 7 or less the text comes back whole, however long it is.
    if (chars.size() <= limit || limit <= 7) return std::string(text);
    // At least three characters stay in front: a limit of 8 would give 2 by the division, but
    // keeps 3 and leaves 4 for the tail.
    const std::size_t head = std::max<std::size_t>(limit / 3, 3);
    const std::size_t tail = limit - head - 1;
    std::string out;
    for (std::size_t i = 0; i < head; ++i) out += chars[i];
    out += "\xE2\x80\xA6";
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i) out += chars[i];
    return out;
}

// Leaves 48 units beside the column: an area of 400 gives 352. Areas up to 268 stay at 220, and
// areas from 568 on stay at 520.
float start_column_width(float area_width) { return std::clamp(area_width - 48, 220.0f, 520.0f); }

// Takes 240 units off for the rest of the row and counts 7.3 per character: a 520 wide column
// gives 280 / 7.3, so 38 characters.
std::size_t max_path_chars(float column_width) {
    // The floor of 12 is applied before the cast, because a 220 wide column gives a negative
    // number that must not reach size_t. It also keeps the limit above the 7 at which
    // shorten_middle stops shortening.
    return static_cast<std::size_t>(std::max((column_width - 240) / 7.3f, 12.0f));
}

// The order of the list is kept and the search ends at the sixth hit, so the result's size is what
// is shown, not how many entries match. A filter of blanks trims to empty and lets entries through
// as if none were typed.
std::vector<std::size_t> matching_recent(const std::vector<RecentWorkspace>& recent, std::string_view filter) {
    const std::string wanted = lower_text(trim_text(filter));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < recent.size() && out.size() < shown_recent; ++i)
        if (wanted.empty() || lower_text(recent[i].name).find(wanted) != std::string::npos ||
            lower_text(recent[i].path).find(wanted) != std::string::npos)
            out.push_back(i);
    return out;
}

std::string more_line(std::size_t total, std::size_t shown, std::string_view filter) {
    // The first test also keeps the subtraction below from wrapping. With a filter typed the
    // difference would count entries that don't match, so nothing is said.
    if (shown >= total || !trim_text(filter).empty()) return {};
    return std::to_string(total - shown) + " more: filter to find them";
}

std::string opening_text(std::string_view name) { return "Opening " + std::string(name) + "\xE2\x80\xA6"; }

// Reports a running clone and nothing else; a finished one, or none, gives nullopt, and start_page
// then falls back to the project being opened.
std::optional<StartStatus> start_status(const StartPageState& state) {
    if (state.clone && state.clone->running) {
        const CloneRecord& clone = *state.clone;
        // The percentage is capped before the division, so 45 becomes 0.45 and nothing goes above
        // 1.
        return StartStatus{"Cloning " + trim_text(clone.url) + ": " + clone.last_line, clone.percent_known,
                           static_cast<float>(std::min<std::uint8_t>(clone.percent, 100)) / 100};
    }
    return std::nullopt;
}

// Events that stay are moved to a second list, which then replaces the first. A New or Clone event
// is dropped even when the model has no open_form, and CancelClone stays on the list for
// start_page.
void handle_start_events(std::vector<StartEvent>& events, const StartPageModel& model) {
    std::vector<StartEvent> rest;
    for (StartEvent& event : events) {
        if (std::holds_alternative<start_event::Clone>(event)) {
            if (model.open_form) model.open_form(StartForm::Clone, model.projects_folder);
        } else if (std::holds_alternative<start_event::NewProject>(event)) {
            if (model.open_form) model.open_form(StartForm::NewProject, model.projects_folder);
        } else {
            rest.push_back(std::move(event));
        }
    }
    events = std::move(rest);
}

// NewProject, Clone and CancelClone have no action and give nullopt. The event is const, so paths
// are copied into the action.
std::optional<OverlayAction> start_action(const StartEvent& event) {
    if (std::holds_alternative<start_event::Load>(event)) return act::LoadProject{};
    if (std::holds_alternative<start_event::OpenLayout>(event)) return act::OpenLayout{};
    if (const auto* open = std::get_if<start_event::OpenRecent>(&event)) return act::OpenRecent{open->path};
    if (const auto* remove = std::get_if<start_event::RemoveRecent>(&event)) return act::RemoveRecent{remove->path};
    return std::nullopt;
}

// model.rect is in scaled pixels, while the layout below works in unscaled units: a rect 1200 wide
// at scale 1.5 is laid out as 800.
void start_page(quorl::Ctx& ctx, const StartPageModel& model, StartPageState& state, float scale,
                std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits) {
    // A scale of zero or less would break the divisions below, so it counts as 1.
    const float s = scale > 0 ? scale : 1.0f;
    const float w = static_cast<float>(model.rect.w) / s, h = static_cast<float>(model.rect.h) / s;
    const float column = start_column_width(w);
    std::optional<StartStatus> status = start_status(state);
    if (!status && model.opening) status = StartStatus{opening_text(*model.opening), false, 0};
    // The status line takes 28 units from the scrolling part. This can switch the header to its
    // compact form: a height of 620 leaves 592, which is under 600.
    const float scroll_height = status ? h - 28 : h;
    std::vector<StartEvent> events;

    place_at(ctx, model.rect, s);
    quorl::Style area;
    area.label = "start-area";
    area.width = quorl::fixed(w);
    area.height = quorl::fixed(h);
    const std::uint32_t id = quorl::open_node(ctx, area);
    quorl::Style scroll;
    scroll.label = "start-scroll";
    scroll.width = quorl::fill();
    // An area lower than the status line would give a negative height here.
    scroll.height = quorl::fixed(std::max(scroll_height, 0.0f));
    scroll.scroll_y = true;
    quorl::open_node(ctx, scroll);
    quorl::Style page;
    page.width = quorl::fill();
    // Being at least as tall as the view lets a short page sit centred; a taller one grows past it
    // and scrolls.
    page.min_height = scroll_height;
    page.padding = 24;
    page.align = quorl::Align::Center;
    page.justify = quorl::Justify::Center;
    quorl::open_node(ctx, page);
    quorl::Style content;
    content.width = quorl::fixed(column);
    content.align = quorl::Align::Center;
    quorl::open_node(ctx, content);
    const bool compact = scroll_height < compact_height;
    start_header(ctx, column, compact, events, state);
    quorl::spacer(ctx, compact ? 24 : 32);
    recent_workspaces(ctx, model.recent, column, state.filter, events);
    // These three close content, page and scroll, which leaves the area node open so that the
    // status line lands below the scrolling part.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    if (status) {
        quorl::status_bar(ctx, "start-status", {});
        quorl::StatusProgressOptions progress;
        progress.label = status->label;
        progress.bar_width = 120;
        progress.indeterminate = !status->known;
        quorl::status_progress(ctx, status->fraction, progress);
        // The bar also shows while a project is opening, and that has nothing to cancel.
        if (state.clone && state.clone->running) {
            quorl::status_spacer(ctx);
            quorl::StatusItemOptions cancel;
            cancel.tooltip = "Stop the clone and remove what it wrote";
            if (quorl::status_item(ctx, "Cancel", cancel)) events.push_back(start_event::CancelClone{});
        }
        // The status bar is closed by both a pop_id and an end_container; leaving one out would
        // unbalance what follows.
        quorl::pop_id(ctx);
        quorl::end_container(ctx);
    }
    // One end is for the area node, the other pairs with place_at.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // The hit region keeps the scaled rect as it came, not the w and h used for layout.
    hits.push_back({id, model.rect});
    // The forms come after the page's nodes are closed, and what they append to actions stands
    // before the page's own.
    if (model.forms) model.forms(ctx, model, w, h, actions);

    // Must run before the loop: start_action gives nothing for New and Clone, so they would be
    // lost there.
    handle_start_events(events, model);
    for (const StartEvent& event : events) {
        if (std::holds_alternative<start_event::CancelClone>(event)) {
            if (model.cancel_clone) model.cancel_clone();
        } else if (auto action = start_action(event)) {
            actions.push_back(std::move(*action));
        }
    }
}

}  // namespace views
