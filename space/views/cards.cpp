/*
 * Draws the header bands of canvas cards, grid panels and the grid itself, and turns clicks into
 * actions appended to a list. Each frame function opens a row with open_band, fills it from left
 * to right and closes it. HeaderContext carries what the headers share: the action list, the input
 * regions, the one folder search and the one rename in progress. Rects arrive in pixels and are
 * divided by the scale, while paddings and the limits on names are in units. Calls that refer to
 * the last widget must directly follow that widget.
 */
#include "space/views/cards.h"

#include <algorithm>
#include <cmath>

#include "space/views/glyphs.h"
#include "space/views/picker.h"
#include "space/views/space.h"
#include "space/views/strip.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

constexpr float wide_switch_width = 576;  // from here the layout switch shows its words
constexpr std::uint64_t rename_max_bytes = 60;

// Paddings and gap in units, not divided by the scale. Callers fill it by position, so {6, 4, 0}
// means 6 on the right and 4 on the left.
struct Band {
    float right = 0, left = 0, gap = 0;
};

// A header's row: its band's size, faded by the card's opacity.
void open_band(quorl::Ctx& ctx, const core::Rect& rect, float scale, float opacity, Band band) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    // Pixels to units: a band 600 pixels wide at scale 1.5 becomes 400 units.
    row.width = quorl::fixed(static_cast<float>(rect.w) / scale);
    row.height = quorl::fixed(static_cast<float>(rect.h) / scale);
    row.align = quorl::Align::Center;
    row.clip = true;
    row.padding_override[0] = 0.0f;
    row.padding_override[1] = band.right;
    row.padding_override[2] = 0.0f;
    row.padding_override[3] = band.left;
    row.gap = band.gap;
    row.opacity = header_opacity(opacity);
    // The row stays open for the caller, which must close it with end_container.
    quorl::open_node(ctx, row);
}

quorl::Colour focused_colour(const CardItem& card) { return quorl::theme_marker(card.focused ? 5 : 6); }

// Returns the click, and claims the whole band for the button whether or not it was clicked.
// hit_last gets no id, so it has to come straight after the button.
bool header_icon_button(quorl::Ctx& ctx, std::string_view icon, std::string_view tooltip, HeaderContext& h,
                        const core::Rect& band, bool selected = false) {
    quorl::ButtonOptions options;
    options.tooltip = tooltip;
    options.selected = selected;
    options.size = quorl::kSizeSmall;
    const bool clicked = quorl::icon_button(ctx, icon, options);
    hit_last(ctx, h.hits, band);
    return clicked;
}

// One folder search is shared by all headers, so its target decides which header shows it. True
// also guarantees that folder_search holds a value.
bool popup_here(const HeaderContext& h, std::uint64_t node) {
    return h.folder_search && h.folder_search->picker.target == node;
}

void card_number_badge(quorl::Ctx& ctx, std::uint64_t number) {
    quorl::Style circle;
    circle.width = quorl::fixed(20);
    circle.height = quorl::fixed(20);
    circle.background = quorl::theme_marker(11);
    // Half of the 20-unit side, which makes the box a circle.
    circle.corner_radius = 10;
    circle.align = quorl::Align::Center;
    circle.justify = quorl::Justify::Center;
    quorl::open_node(ctx, circle);
    quorl::LabelOptions digits;
    digits.style = quorl::kFontMedium;
    digits.size = 11;
    digits.colour = quorl::theme_marker(14);
    quorl::label(ctx, std::to_string(number), digits);
    quorl::end_container(ctx);
}

void activity_badge(quorl::Ctx& ctx, const ActivityLook& look) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    // Index 1 is the right side, as in open_band: it keeps the word off the folder button that
    // follows.
    row.padding_override[1] = 8.0f;
    row.gap = 6;
    quorl::open_node(ctx, row);
    quorl::Style dot;
    dot.width = quorl::fixed(6);
    dot.height = quorl::fixed(6);
    dot.corner_radius = 3;
    dot.background = quorl::theme_marker(look.colour);
    quorl::open_node(ctx, dot);
    quorl::end_container(ctx);
    quorl::LabelOptions word;
    word.size = 12;
    word.colour = quorl::theme_marker(look.colour);
    quorl::label(ctx, look.word, word);
    quorl::end_container(ctx);
}

void card_name(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    const float width = static_cast<float>(card.header.w) / h.scale;
    const float space = card_name_space(width, card.activity);
    // The node is compared too, since the rename state is shared and other cards must keep their
    // labels.
    if (!h.rename.name || h.rename.node != card.node) {
        quorl::LabelOptions name;
        name.style = quorl::kFontMedium;
        name.size = 13;
        name.colour = focused_colour(card);
        quorl::label(ctx, ellipsize(card.name, card_name_chars(space)), name);
        return;
    }
    quorl::TextFieldOptions field;
    field.width = std::min(space, 260.0f);
    field.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed) + 1;
    field.max_length = rename_max_bytes;
    field.autofocus = true;
    field.size = quorl::kSizeSmall;
    // Must use the same label as the text_input below, as Escape is checked against this id.
    const std::uint32_t id = quorl::id_from_label(ctx, "node-name");
    const std::uint32_t events = quorl::text_input(ctx, "node-name", *h.rename.name, field);
    hit_last(ctx, h.hits, card.header);
    if (events & quorl::kFieldSubmitted) {
        // Read before the reset, which destroys the text. A name of blanks alone is still sent, as
        // an empty string.
        h.actions.push_back(act::RenameTerminal{committed_name(*h.rename.name), card.node});
        h.rename.name.reset();
    } else if (ctx.key_presses[quorl::kKeyEscape] && (ctx.focused_id == id || (events & quorl::kFieldFocusLost))) {
        // Escape drops the edit without an action. A field that lost focus in this same frame
        // counts as well, since it may no longer be the focused one when the key is checked.
        // Losing focus without Escape keeps the rename running.
        h.rename.name.reset();
    }
}

// Safe to dereference the search after the popup_here test. popup_drawn is only ever raised here,
// so resetting it is up to the owner of the context.
void folder_button_popup(quorl::Ctx& ctx, HeaderContext& h, std::uint64_t node) {
    if (!popup_here(h, node)) return;
    folder_popup(ctx, *h.folder_search, h.actions);
    h.popup_drawn = true;
}

// Everything before the filling spacer sits at the left, the activity, folder and Close at the
// right. The widths reserved in card_name_space have to make room for these controls, so a control
// added here calls for a change there.
void card_header(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    const bool expanded = card.kind == CardKind::expanded;
    // Both directions send the same toggle; the card's kind changes just the icon and the tooltip.
    if (header_icon_button(ctx, expanded ? glyph::chevron : glyph::expand, expanded ? "Collapse" : "Expand", h,
                           card.header))
        h.actions.push_back(act::ToggleCollapse{card.node});
    quorl::spacer(ctx, 4);
    card_number_badge(ctx, card.number);
    quorl::spacer(ctx, 8);
    quorl::icon_glyph(ctx, card.icon, 14, focused_colour(card));
    quorl::spacer(ctx, 8);
    card_name(ctx, card, h);
    quorl::fill_spacer(ctx);
    if (auto look = activity_look(card.activity)) activity_badge(ctx, *look);
    // Drawn as selected while the open folder search belongs to this card.
    if (header_icon_button(ctx, glyph::folder, "Change folder", h, card.header, popup_here(h, card.node)))
        h.actions.push_back(act::ChangeFolder{card.node});
    folder_button_popup(ctx, h, card.node);
    quorl::spacer(ctx, 4);
    if (header_icon_button(ctx, glyph::close, "Close terminal", h, card.header))
        h.actions.push_back(act::CloseTerminal{card.node});
}

void notes_button(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    if (header_icon_button(ctx, glyph::note, notes_tooltip(card.notes_state), h, card.header, card.notes_open))
        h.actions.push_back(act::ToggleNotes{card.node});
    // Relies on the order of the state values: those above note_saved get no dot.
    if (card.notes_state > note_saved) return;
    quorl::Style box;
    box.direction = quorl::Direction::Stack;
    box.width = quorl::fixed(30);
    box.height = quorl::fixed(30);
    box.padding = 6;
    // Pushes the dot to the end corner of the box, inside its 6-unit padding.
    box.align = quorl::Align::End;
    box.justify = quorl::Justify::End;
    quorl::open_node(ctx, box);
    quorl::Style dot;
    dot.width = quorl::fixed(6);
    dot.height = quorl::fixed(6);
    dot.corner_radius = 3;
    dot.background = quorl::theme_marker(card.notes_state == note_not_saved ? 11 : 15);
    quorl::open_node(ctx, dot);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

void panel_header(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    quorl::LabelOptions name;
    name.style = quorl::kFontMedium;
    name.size = 12;
    // Working wins over focus: a focused panel that is working takes 11, not 5.
    name.colour = quorl::theme_marker(card.working ? 11 : card.focused ? 5 : 7);
    // The name gives way to the header's buttons: cut on one line, whole in
    // its tooltip, while the folder and Clear keep their size.
    name.truncate = true;
    quorl::label(ctx, card.display_name, name);
    if (card.working) {
        quorl::spacer(ctx, 4);
        quorl::icon_glyph(ctx, glyph::waiting, 12, quorl::theme_marker(11));
    }
    quorl::spacer(ctx, 6);
    const float width = static_cast<float>(card.header.w) / h.scale;
    quorl::ButtonOptions dir;
    dir.icon = glyph::folder;
    dir.trailing_icon = glyph::chevron;
    dir.text_colour = focused_colour(card);
    dir.tooltip = "Change folder";
    dir.selected = popup_here(h, card.node);
    dir.size = quorl::kSizeSmall;
    dir.variant = quorl::kButtonGhost;
    // The part after ## names the button and isn't shown. The path is shortened before it is
    // added, so the cut can't remove it.
    const bool change_folder = quorl::label_button(ctx, ellipsize(card.folder, panel_folder_chars(width)) + "##dir", dir);
    // last_node means this button only until another node is made, so the flag is set before the
    // popup or a spacer can follow.
    ctx.nodes[std::size_t(ctx.last_node)].flags |= quorl::kNoShrinkW;
    if (change_folder) h.actions.push_back(act::ChangeFolder{card.node});
    hit_last(ctx, h.hits, card.header);
    folder_button_popup(ctx, h, card.node);
    quorl::fill_spacer(ctx);
    if (card.notes_button) {
        notes_button(ctx, card, h);
        quorl::spacer(ctx, 4);
    }
    quorl::ButtonOptions clear;
    clear.text_colour = focused_colour(card);
    clear.tooltip = "Clear terminal output and scrollback";
    clear.size = quorl::kSizeSmall;
    clear.variant = quorl::kButtonGhost;
    const bool cleared = quorl::label_button(ctx, "Clear", clear);
    // Same order as for the folder button: the flag first, before any other node.
    ctx.nodes[std::size_t(ctx.last_node)].flags |= quorl::kNoShrinkW;
    if (cleared) h.actions.push_back(act::ClearTerminal{card.node});
    hit_last(ctx, h.hits, card.header);
    quorl::spacer(ctx, 4);
    if (header_icon_button(ctx, glyph::close, "Close terminal", h, card.header))
        h.actions.push_back(act::CloseTerminal{card.node});
}

}  // namespace

// Takes off the room for the header's other controls, 84 units more when an activity badge is
// shown. A header of 400 units leaves 246 without activity and 162 with it; very narrow ones still
// get 40.
float card_name_space(float width, Activity activity) {
    return std::max(40.0f, width - (activity == Activity::none ? 154.0f : 238.0f));
}

// Counts 7.5 units a character, rounded down: 246 units give 32 characters, 162 give 21. The
// minimum of 4 matters only for spaces under 30, less than card_name_space returns.
std::size_t card_name_chars(float space) {
    return static_cast<std::size_t>(std::max(4.0f, space / 7.5f));
}

// A 400-unit panel shows (400 - 238) / 8, so 20 characters. Widths below 270 give 4, and the
// minimum also keeps a negative result away from the unsigned cast.
std::size_t panel_folder_chars(float width) { return static_cast<std::size_t>(std::max(4.0f, (width - 238) / 8)); }

// 0 is the value that stands for opaque, so a fully faded header must not pass it on: 0 becomes
// 0.001, 0.5 stays, 1 becomes 0.
float header_opacity(float opacity) { return opacity < 1 ? std::max(opacity, 0.001f) : 0.0f; }

// Blanks inside the name are kept: " my  shell\n" gives "my  shell". Text of blanks alone gives an
// empty string.
std::string committed_name(std::string_view edited) {
    const auto first = edited.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = edited.find_last_not_of(" \t\r\n");
    return std::string(edited.substr(first, last - first + 1));
}

// `colour` is a theme_marker index, used for both the badge's dot and its word.
std::optional<ActivityLook> activity_look(Activity activity) {
    switch (activity) {
        case Activity::working: return ActivityLook{"Working", 11};
        case Activity::idle: return ActivityLook{"Idle", 7};
        case Activity::waiting: return ActivityLook{"Waiting", 16};
        default: return std::nullopt;
    }
}

std::string_view notes_tooltip(std::uint8_t state) {
    if (state == note_not_saved) return "Notes (not saved)";
    if (state == note_saved) return "Notes (saved)";
    return "Notes";
}

// Replaces a rename already running on another card, whose edit is lost. The text is copied, so
// `name` need not outlive the call.
void start_rename(RenameState& rename, std::uint64_t node, std::string_view name) {
    rename.node = node;
    rename.name = std::string(name);
}

void card_frame(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    // No gap, because card_header sets its own spacers between the controls.
    open_band(ctx, card.header, h.scale, card.opacity, {6, 4, 0});
    card_header(ctx, card, h);
    quorl::end_container(ctx);
}

void panel_frame(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h) {
    open_band(ctx, card.header, h.scale, card.opacity, {6, 12, 2});
    panel_header(ctx, card, h);
    quorl::end_container(ctx);
}

// Adds an action only when an option is picked; the layout itself is changed by whoever handles
// it.
void layout_switch(quorl::Ctx& ctx, std::int32_t layout, float header_width_px, float scale,
                   std::vector<OverlayAction>& actions) {
    // Compared in units: 864 pixels at scale 1.5 is exactly 576 and shows the words.
    const bool words = header_width_px / scale >= wide_switch_width;
    // The picked index is cast straight to act::Layout, so these three arrays must share that
    // enum's order.
    const std::string_view labelled[] = {"Grid", "Canvas"};
    const std::string_view bare[] = {"##grid", "##canvas"};
    const std::string_view icons[] = {glyph::grid, glyph::canvas};
    quorl::OptionStripArgs args;
    args.icons = icons;
    args.size = quorl::kSizeSmall;
    if (auto pick = strip_pick(ctx, "layout", words ? labelled : bare, layout, args))
        actions.push_back(act::SetLayout{static_cast<act::Layout>(*pick)});
    // The label has to match the strip's, as it is how the tooltip finds it.
    quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "layout"), "Layout: Grid or Canvas");
}

void grid_header_frame(quorl::Ctx& ctx, const GridHeader& header, float scale, std::vector<OverlayAction>& actions,
                       std::vector<HitRegion>& hits) {
    // An opacity of 1 goes through header_opacity and comes out as opaque.
    open_band(ctx, header.rect, scale, 1, {6, 12, 2});
    quorl::icon_glyph(ctx, glyph::terminal, 14, quorl::theme_marker(6));
    quorl::spacer(ctx, 8);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    title.size = 13;
    quorl::label(ctx, "Terminal", title);
    quorl::spacer(ctx, 4);
    quorl::ButtonOptions add;
    add.shortcut = "Ctrl Shift N";
    add.size = quorl::kSizeSmall;
    // Any value but 1 disables the button, and the tooltip then says why.
    add.disabled = header.can_add != 1;
    add.tooltip = add.disabled ? "This card holds four terminals" : "New terminal";
    if (quorl::icon_button(ctx, glyph::plus, add)) actions.push_back(act::NewTerminal{});
    hit_last(ctx, hits, header.rect);
    quorl::fill_spacer(ctx);
    quorl::Style holder;
    holder.label = "card-layout";
    holder.direction = quorl::Direction::Row;
    // The holder's id stands for the whole switch, so one region covers all its options and no
    // hit_last is needed for each.
    const std::uint32_t id = quorl::open_node(ctx, holder);
    layout_switch(ctx, header.layout, static_cast<float>(header.rect.w), scale, actions);
    quorl::end_container(ctx);
    hits.push_back({id, header.rect});
    quorl::end_container(ctx);
}

}  // namespace views
