/*
 * Draws one frame of the widgets around a space's terminals and collects what the user asked for.
 * draw_space runs the parts in a fixed order, opening a node for each placed part with place_at or
 * a variant of it, and passes the shared action and hit lists along. Rectangles come in as window
 * pixels and are divided by the scale to get layout units. After the frame, hit_regions_of turns
 * the collected ids back into pixel rectangles. The folder popup relies on the context's last
 * interactive id, so it has to come straight after the widget it hangs from.
 */
#include "space/views/space.h"

#include <algorithm>
#include <cmath>

#include "space/views/agents.h"
#include "space/views/cards.h"
#include "space/views/folder_search.h"
#include "space/views/glyphs.h"
#include "space/views/logpanel.h"
#include "space/views/notes.h"
#include "space/views/start.h"
#include "space/views/status.h"
#include "space/views/titlebar.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace views {

namespace {

constexpr float folder_popup_width = 380;

// Units to whole window pixels, halves away from zero: 12 units at scale 1.125 are 13.5 and give
// 14.
std::int32_t round_px(float units, float scale) { return static_cast<std::int32_t>(std::lround(units * scale)); }

// Adds its pieces to the node the caller has open, which centres them; it opens and closes the
// icon tile alone.
void empty_block_no_folder(quorl::Ctx& ctx, const core::Rect& rect, float scale, std::vector<OverlayAction>& actions) {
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
    quorl::icon_glyph(ctx, glyph::load, 22, quorl::theme_marker(6));
    quorl::end_container(ctx);
    quorl::spacer(ctx, 16);
    quorl::LabelOptions title;
    title.style = quorl::kFontMedium;
    title.size = 15;
    title.align = static_cast<std::uint8_t>(quorl::TextAlign::Centre) + 1;
    quorl::label(ctx, "Open a project folder", title);
    quorl::spacer(ctx, 6);
    quorl::LabelOptions text;
    text.size = 13;
    text.colour = quorl::theme_marker(6);
    text.align = title.align;
    // 48 is the caller's padding of 24 on both sides. A rectangle 600 pixels wide at scale 1.5
    // gives 400 - 48 = 352 units; one of 150 pixels at scale 1 gives 102, raised to 120.
    text.width = std::clamp(static_cast<float>(rect.w) / scale - 48, 120.0f, 360.0f);
    text.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed);
    quorl::label(ctx, "A space is one project. Its terminals start in that folder, and its tab takes the folder's name.",
                 text);
    quorl::spacer(ctx, 18);
    quorl::ButtonOptions choose;
    choose.variant = quorl::kButtonPrimary;
    choose.icon = glyph::load;
    if (quorl::label_button(ctx, "Choose folder\xE2\x80\xA6", choose)) actions.push_back(act::ChooseFolder{});
}

}  // namespace

// Moves the content by padding: entry 3 takes x and entry 0 takes y, less the title bar's height
// because the root begins below it. At scale 1.25 a rectangle at (50, 100) gives 40 units across
// and 80 - 40 = 40 down. Negative offsets become 0, so content that would start above or left of
// the root sits at its edge. The rectangle's width and height are not used; the content has to
// size itself.
void place_at(quorl::Ctx& ctx, const core::Rect& rect, float scale) {
    const float s = scale > 0 ? scale : 1.0f;
    quorl::Style outer;
    outer.width = quorl::fill();
    outer.height = quorl::fill();
    outer.direction = quorl::Direction::Stack;
    outer.padding_override[3] = std::max(0.0f, static_cast<float>(rect.x) / s);
    outer.padding_override[0] = std::max(0.0f, static_cast<float>(rect.y) / s - space_top);
    outer.padding_override[1] = 0.0f;
    outer.padding_override[2] = 0.0f;
    quorl::open_node(ctx, outer);
}

// Call it straight after the widget, before another one replaces the last interactive id.
void hit_last(quorl::Ctx& ctx, std::vector<HitRegion>& hits, const core::Rect& clip) {
    hits.push_back({ctx.last_interactive_id, clip});
}

// Looks the widgets up by id, so it needs the frame's layout to be finished. Because empty cuts
// are dropped, the result can be shorter than `hits` and its indices need not match. A widget at x
// 90 to 130 with a clip that ends at 100 keeps 90 to 100.
std::vector<core::Rect> hit_regions_of(const quorl::Ctx& ctx, const std::vector<HitRegion>& hits, float scale) {
    std::vector<core::Rect> out;
    for (const HitRegion& hit : hits) {
        const quorl::Rect r = quorl::rect_of(ctx, hit.id);
        const core::Rect cut = intersect(to_window_pixels(r.x, r.y, r.width, r.height, scale), hit.clip);
        if (!cut.empty()) out.push_back(cut);
    }
    return out;
}

const std::array<quorl::Colour, 35>& stock_palette(bool dark) { return quorl::default_palette(dark); }

// `scale` must be above zero, since the block's size is divided by it directly; draw_space passes
// a corrected value. A kind other than 0 to 2 draws an empty block but still registers its
// rectangle.
void place_empty_state(quorl::Ctx& ctx, const core::Rect& rect, float scale, std::uint8_t kind,
                       std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits) {
    place_at(ctx, rect, scale);
    quorl::Style block;
    block.label = "empty";
    block.width = quorl::fixed(static_cast<float>(rect.w) / scale);
    block.height = quorl::fixed(static_cast<float>(rect.h) / scale);
    block.padding = 24;
    block.align = quorl::Align::Center;
    block.justify = quorl::Justify::Center;
    block.clip = true;
    const std::uint32_t id = quorl::open_node(ctx, block);
    switch (kind) {
        case 0: empty_block_no_folder(ctx, rect, scale, actions); break;
        case 1: {
            quorl::EmptyStateOptions options;
            options.icon = glyph::terminal;
            options.description = "Every terminal of this space is closed. A new one starts in the project folder.";
            options.action = "New terminal";
            if (quorl::empty_state(ctx, "No terminals", options)) actions.push_back(act::NewTerminal{});
            break;
        }
        case 2: {
            quorl::EmptyStateOptions options;
            options.icon = glyph::canvas;
            options.description = "Terminals as cards on a board you can pan, zoom and arrange. Switch to Grid to see "
                                  "them meanwhile.";
            quorl::empty_state(ctx, "Canvas is coming", options);
            break;
        }
        default: break;
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Registers the whole block, not just its button, so the full rectangle becomes an input
    // region.
    hits.push_back({id, rect});
}

// Fills a popup that the caller has opened and will close. Entries that cannot be used stay
// visible but disabled, with the reason in the place of the shortcut where there is one.
void new_terminal_menu(quorl::Ctx& ctx, const AddNodeModel& model, std::vector<OverlayAction>& actions) {
    quorl::MenuItemOptions shell;
    shell.icon = glyph::terminal;
    shell.shortcut = "Ctrl Shift N";
    if (quorl::menu_item(ctx, "Shell", shell)) actions.push_back(act::NewTerminalOf{"shell"});
    quorl::MenuItemOptions agent;
    agent.icon = glyph::agent;
    agent.shortcut = model.agent ? std::string_view(*model.agent) : std::string_view("Not installed");
    agent.disabled = !model.agent;
    if (quorl::menu_item(ctx, "Agent", agent)) actions.push_back(act::NewTerminalOf{"agent"});
    quorl::menu_separator(ctx);
    for (std::size_t i = 0; i < model.roles.size(); ++i) {
        const RoleEntry& role = model.roles[i];
        // The position gives each role its own id scope, so a role named "Shell", or two with the
        // same name, do not clash with other entries.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        quorl::MenuItemOptions item;
        item.icon = role.icon;
        if (!role.usable && role.hint) item.shortcut = *role.hint;
        item.disabled = !role.usable;
        if (quorl::menu_item(ctx, role.name, item)) actions.push_back(act::NewTerminalOf{role.name});
        quorl::pop_id(ctx);
    }
    // Without roles the separator above already divides the menu, and a second one would follow it
    // directly.
    if (!model.roles.empty()) quorl::menu_separator(ctx);
    quorl::MenuItemOptions roles;
    roles.icon = glyph::custom;
    if (quorl::menu_item(ctx, "Roles\xE2\x80\xA6", roles)) actions.push_back(act::OpenRoles{});
}

// Does the same as place_at, with the button 12 units in from the model's corner. The frame around
// the button is drawn whether or not a terminal can be added, so it keeps its place when the limit
// is reached.
void place_add_node(quorl::Ctx& ctx, const AddNodeModel& model, float scale, std::vector<OverlayAction>& actions,
                    std::vector<HitRegion>& hits) {
    const float s = scale > 0 ? scale : 1.0f;
    quorl::Style outer;
    outer.width = quorl::fill();
    outer.height = quorl::fill();
    outer.direction = quorl::Direction::Stack;
    outer.padding_override[3] = std::max(0.0f, static_cast<float>(model.x) / s + 12);
    outer.padding_override[0] = std::max(0.0f, static_cast<float>(model.y) / s - space_top + 12);
    outer.padding_override[1] = 0.0f;
    outer.padding_override[2] = 0.0f;
    quorl::open_node(ctx, outer);
    quorl::Style button;
    button.label = "add-node";
    button.width = quorl::fixed(36);
    button.height = quorl::fixed(36);
    button.background = quorl::theme_marker(2);
    button.border_width = 1;
    button.border_colour = quorl::theme_marker(8);
    button.corner_radius = 10;
    button.align = quorl::Align::Center;
    button.justify = quorl::Justify::Center;
    const std::uint32_t id = quorl::open_node(ctx, button);
    if (model.can_add) {
        quorl::MenuButtonOptions menu;
        menu.icon = glyph::plus;
        menu.icon_only = true;
        const quorl::PopupShown shown = quorl::menu_button(ctx, "New terminal", menu);
        // end_popup belongs to a visible popup only, so it stays inside this branch.
        if (shown.visible) {
            new_terminal_menu(ctx, model, actions);
            quorl::end_popup(ctx);
        }
    } else {
        quorl::ButtonOptions off;
        off.disabled = true;
        // The number is written out here; it has to follow canvas_terminal_limit if that changes.
        off.tooltip = "The canvas holds 24 terminals. Close one to open another.";
        quorl::icon_button(ctx, glyph::plus, off);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Repeats the inset of 12 and the size of 36 from the layout above, in pixels: at scale 1.5 a
    // model x of 100 gives 118 and a side of 54. Change both together, because hit_regions_of cuts
    // the button to this rectangle.
    hits.push_back({id, core::Rect{model.x + round_px(12, s), model.y + round_px(12, s), round_px(36, s), round_px(36, s)}});
}

// Applies requests before it draws, so an open request shows the popup in the same frame. If both
// requests are set, closing wins because it is applied second.
void folder_popup_at(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions,
                     std::uint8_t placement) {
    const std::uint32_t popup = quorl::id_from_label(ctx, "folders");
    // Read before the popup is drawn, as the widgets inside it may replace the last interactive
    // id.
    const std::uint32_t anchor = ctx.last_interactive_id;
    if (search.open_request) quorl::set_popup_open(ctx, popup, true);
    if (search.close_request) quorl::set_popup_open(ctx, popup, false);
    // Cleared before the search runs, so a close request found after it was made by the search in
    // this frame.
    search.open_request = search.close_request = false;
    search.popup_open = quorl::popup_open(ctx, popup);
    if (!search.popup_open) return;
    quorl::PopupShow show;
    show.popup_id = popup;
    show.anchor_id = anchor;
    show.placement = placement;
    show.width = folder_popup_width;
    if (quorl::begin_popup(ctx, show).visible) {
        folder_search(ctx, search, actions);
        quorl::end_popup(ctx);
    }
    if (search.close_request) {
        quorl::set_popup_open(ctx, popup, false);
        search.close_request = false;
    }
    // Read again because the popup may have closed while it was being drawn; callers then see the
    // state at the end of the frame.
    search.popup_open = quorl::popup_open(ctx, popup);
}

void folder_popup(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions) {
    folder_popup_at(ctx, search, actions, quorl::kBelowLeft);
}

void folder_anchor(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions, float w, float h,
                   float scale) {
    const float s = scale > 0 ? scale : 1.0f;
    quorl::Style node;
    node.label = "folder-anchor";
    node.width = quorl::fixed(w / s);
    node.height = quorl::fixed(h / s);
    const std::uint32_t id = quorl::open_node(ctx, node);
    quorl::end_container(ctx);
    // The empty node is no widget, so its id is set by hand. Without this the popup would hang
    // from whichever widget came before.
    ctx.last_interactive_id = id;
    folder_popup_at(ctx, search, actions, quorl::kBelowLeft);
}

// The order of the parts carries meaning: the headers run before the folder popup because they may
// already have shown it, and the palette swap has to enclose the side panels. The scale is
// corrected once here, and the parts can divide by it.
void draw_space(quorl::Ctx& ctx, SpaceFrame& f) {
    const SpaceInput& in = f.in;
    const float scale = f.scale > 0 ? f.scale : 1.0f;
    quorl::Style root;
    root.width = quorl::fill();
    root.height = quorl::fill();
    root.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, root);

    // Shared by all cards of the frame; `popup_drawn` is read after the loop to learn whether a
    // header showed the folder search.
    HeaderContext header{f.actions, f.hits, f.folder_search, f.state.rename, scale};
    // 1. Cards.
    for (const CardItem& card : in.cards) {
        // The node id separates the widgets of different cards, and the nested "prompt" scope
        // separates a card's prompt bar from its header.
        quorl::push_id(ctx, card.node);
        place_at(ctx, card.header, scale);
        if (card.kind == CardKind::grid_panel) panel_frame(ctx, card, header);
        else card_frame(ctx, card, header);
        quorl::end_container(ctx);
        if (card.prompt) {
            quorl::push_label_id(ctx, "prompt");
            place_at(ctx, card.prompt_rect, scale);
            card_prompt_bar(ctx, card.node, card.prompt_rect, f.flags, scale, f.actions, f.hits);
            quorl::end_container(ctx);
            quorl::pop_id(ctx);
        }
        quorl::pop_id(ctx);
    }
    // 2. The folder popup of a terminal without a canvas header.
    if (f.state.folder_anchor && f.folder_search && f.folder_search->picker.target == f.state.folder_anchor->node) {
        // Cards other than grid panels are left out here, so the search is not drawn a second time
        // for a node whose header handles it. A node with no card at all does get the popup, at
        // the anchor's rectangle.
        const bool canvas_card = std::any_of(in.cards.begin(), in.cards.end(), [&](const CardItem& c) {
            return c.node == f.state.folder_anchor->node && c.kind != CardKind::grid_panel;
        });
        if (!canvas_card) {
            quorl::push_id(ctx, static_cast<std::uint32_t>(f.state.folder_anchor->node));
            place_at(ctx, f.state.folder_anchor->rect, scale);
            folder_anchor(ctx, *f.folder_search, f.actions, static_cast<float>(f.state.folder_anchor->rect.w),
                          static_cast<float>(f.state.folder_anchor->rect.h), scale);
            quorl::end_container(ctx);
            quorl::pop_id(ctx);
            f.folder_popup_drawn = true;
        }
    }
    // The flag is raised but never cleared here, so a frame has to start with it false.
    f.folder_popup_drawn = f.folder_popup_drawn || header.popup_drawn;
    // 3. Grid header.
    if (in.grid_header.can_add != 2) {
        // A `can_add` of 2 means there is no grid header this frame. The strip's state and the
        // manager's agent state use 2 in the same way, and the empty kind uses 255.
        quorl::push_label_id(ctx, "card");
        place_at(ctx, in.grid_header.rect, scale);
        grid_header_frame(ctx, in.grid_header, scale, f.actions, f.hits);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    // 4. Strip.
    if (in.strip.state != 2) {
        quorl::push_label_id(ctx, "strip");
        place_at(ctx, in.strip.band, scale);
        strip_band(ctx, in.strip, scale, f.actions, f.hits);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    // 5. Empty state.
    if (in.empty_kind != 255) {
        quorl::push_label_id(ctx, "empty-state");
        place_empty_state(ctx, in.empty_rect, scale, in.empty_kind, f.actions, f.hits);
        quorl::pop_id(ctx);
    }
    // 6. Add-node.
    if (in.add_node) {
        quorl::push_label_id(ctx, "add-node");
        place_add_node(ctx, *in.add_node, scale, f.actions, f.hits);
        quorl::pop_id(ctx);
    }
    // 7. Start page.
    if (in.start) {
        quorl::push_label_id(ctx, "start");
        start_page(ctx, *in.start, f.state.start, scale, f.actions, f.hits);
        quorl::pop_id(ctx);
    }
    // 8. The side panels use quorl's own look, not the user's theme.
    const bool panels = in.log || in.manager.agent_state != 2;
    // Holds the user's colours while the stock ones are in the context. Everything drawn up to the
    // restore takes the stock look, the status row included; with neither the log nor the manager
    // present, that row keeps the user's theme.
    std::array<quorl::Colour, 35> saved{};
    if (panels) {
        std::copy_n(ctx.theme.palette.begin(), 35, saved.begin());
        const auto& stock = stock_palette(ctx.dark);
        std::copy_n(stock.begin(), 35, ctx.theme.palette.begin());
    }
    // 9., 10. Log & Stats and the status row.
    if (in.log) place_log_panel(ctx, *in.log, scale, f.actions, f.hits);
    if (in.status) {
        quorl::push_label_id(ctx, "space");
        place_status_row(ctx, *in.status, scale, f.actions, f.hits);
        quorl::pop_id(ctx);
    }
    // 12. Manager chat.
    if (in.manager.agent_state != 2 && in.manager_chat) {
        quorl::push_label_id(ctx, "manager");
        // The chat is called through the input's slot, so it is skipped when that is empty, even
        // if the manager has a state to show.
        in.manager_chat(ctx, in.manager, scale, f.actions, f.hits, f.state);
        quorl::pop_id(ctx);
    }
    // Must be reached whenever the palette was swapped, so no return may come in between;
    // otherwise the notes and whatever uses this context next would be drawn in the stock colours.
    if (panels) std::copy_n(saved.begin(), 35, ctx.theme.palette.begin());
    // 15. Notes.
    if (in.notes) {
        place_at(ctx, in.notes->rect, scale);
        notes_editor(ctx, *in.notes, scale, f.actions, f.hits, f.state.note_palette_request);
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace views
