/*
 * Draws the App Manager's questions anew each frame and reports what was chosen in that same
 * frame. What must last between frames (the menu's selection, the cache dialog's open flag and its
 * choice) lives in AppManagerCard. menu_entries prepares the list, add_item_menu shows it in a
 * popup, and a pick is queued in ManagerAsks before plus_on_kind adds the follow-up of that kind.
 * The two offer cards keep no state and return the answer directly. Containers opened while
 * drawing have to be closed on each path out, early returns included.
 */
#include "space/services/additem.h"

#include <algorithm>

#include "core/utf8.h"
#include "space/views/dialogs.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/sheet.h"

namespace services {

namespace {

constexpr std::string_view kPopup = "add-item";
// Less 8 of padding at each side, 424 remain; a gap of 4 between two equal columns leaves 210 for
// each, and the row's own padding of 6 a side leaves 198 for icon and words.
constexpr float kPopupWidth = 440;
constexpr float kPopupPadding = 8;
constexpr std::uint32_t kIconPlus = 0xE13D, kIconVirtualization = 0xE0A9, kIconPackages = 0xE129,
                        kIconSetUp = 0xE412;

// Text and buttons take strings, so the code point is encoded as UTF-8: 0xE13D becomes the bytes
// EE 84 BD.
std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// One press of the key this frame, taken so that nothing else acts on it.
bool take_key(quorl::Ctx& ctx, quorl::Key key) {
    // The whole count is taken: two presses within one frame move the selection by one step.
    if (ctx.key_presses[key] == 0) return false;
    ctx.key_presses[key] = 0;
    return true;
}

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them only. With x 10 and width 5, 14.9 is in and 15 is not.
bool pointer_in(const quorl::Ctx& ctx, const quorl::Rect& r) {
    return r.width > 0 && ctx.mouse_x >= r.x && ctx.mouse_x < r.x + r.width && ctx.mouse_y >= r.y &&
           ctx.mouse_y < r.y + r.height;
}

// A row of the menu: the kind's icon, name and detail; true when clicked.
bool entry_row(quorl::Ctx& ctx, const MenuEntry& entry, bool highlighted) {
    const ItemKindInfo& info = item_kind_info(entry.kind);
    quorl::Style row;
    row.label = info.word;
    row.width = quorl::fill();
    // 6 at the sides: in two columns of a 440 wide menu the longest blurbs
    // ("HTTP clients, websockets") need the last pixels.
    row.padding_y = 8;
    row.padding_x = 6;
    row.gap = 8;
    row.corner_radius = 6;
    row.align = quorl::Align::Center;
    row.direction = quorl::Direction::Row;
    // Made from the same word as row.label, so that the rectangle, the tooltip and the click below
    // all refer to this row.
    const std::uint32_t id = quorl::id_from_label(ctx, info.word);
    // Asked before the row is opened, because the background has to be in its style by then.
    // Keyboard highlight and hover look the same, and an entry already there shows neither.
    const bool hovered = !entry.there && pointer_in(ctx, quorl::rect_of(ctx, id));
    if ((highlighted && !entry.there) || hovered) row.background = quorl::theme_marker(9);
    quorl::open_node(ctx, row);
    // Only an entry that can still be added takes clicks.
    if (!entry.there) quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::text(ctx, glyph(info.icon), 4, 14, quorl::theme_marker(entry.there ? 7 : 6), false);
    quorl::Style words;
    words.width = quorl::fill();
    words.gap = 2;
    quorl::column(ctx, words);
    quorl::text(ctx, info.name, 1, 13, quorl::theme_marker(entry.there ? 7 : 5), false);
    if (entry.there) {
        quorl::Style faded;
        faded.opacity = 0.45f;
        quorl::row(ctx, faded);
        quorl::text(ctx, "Already added", 0, 12, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
    } else {
        // An entry's own detail wins over the general blurb of its kind.
        quorl::text(ctx, entry.detail.empty() ? info.blurb : std::string_view(entry.detail), 0, 12,
                    quorl::theme_marker(7), false);
    }
    // Closes the column of words, then the row itself.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    if (entry.kind == ItemKind::Database) {
        const std::string tooltip = std::string(info.description) + ". " + std::string(kDatabasePlusTooltip);
        quorl::tooltip_for(ctx, id, tooltip);
    } else {
        quorl::tooltip_for(ctx, id, info.description);
    }
    // The tooltip is set before this return, so an entry already added still explains itself but
    // can never report a click.
    if (entry.there) return false;
    return quorl::interact(ctx, id, 0).clicked;
}

}  // namespace

std::vector<MenuEntry> menu_entries(const ItemFlags& present, std::span<const ItemKind> added) {
    std::vector<MenuEntry> entries;
    // Starts at 1 to leave out App, the first kind of the table.
    for (std::size_t k = 1; k < kItemKinds; ++k) {
        const ItemKind kind = item_kind_at(k);
        // Either source is enough: a kind the user added counts as there even if the scan found no
        // trace of it. The flags in present are indexed by the same table position k.
        const bool there = present[k] || std::ranges::find(added, kind) != added.end();
        entries.push_back({kind, there, {}});
    }
    return entries;
}

std::size_t first_free_entry(std::span<const MenuEntry> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].there) return i;
    // Also the answer for an empty list, so 0 does not promise an entry that can be picked; the
    // menu body checks again before it picks.
    return 0;
}

std::optional<ItemKind> add_item_menu_body(quorl::Ctx& ctx, std::span<const MenuEntry> entries,
                                           std::size_t& selection) {
    const std::size_t n = entries.size();
    constexpr std::pair<quorl::Key, MenuKey> kKeys[] = {{quorl::kKeyUp, MenuKey::Up},
                                                        {quorl::kKeyDown, MenuKey::Down},
                                                        {quorl::kKeyLeft, MenuKey::Left},
                                                        {quorl::kKeyRight, MenuKey::Right}};
    // Keys are handled before anything is drawn, so the highlight is right in the same frame, and
    // Down with Enter in one frame picks the entry moved to.
    for (const auto& [key, step] : kKeys)
        if (take_key(ctx, key)) selection = menu_step(selection, n, step);
    // The list may have become shorter since the last frame: a selection of 9 among 6 entries
    // becomes 5. An empty list is skipped, as n - 1 would wrap round to a huge number.
    if (n > 0) selection = std::min(selection, n - 1);
    std::optional<ItemKind> picked;
    // take_key stands first, so Enter is used up by the open menu even when the selected entry
    // cannot be picked.
    if (take_key(ctx, quorl::kKeyEnter) && n > 0 && !entries[selection].there) picked = entries[selection].kind;

    quorl::text(ctx, "Add to the App Manager", 1, 13, quorl::theme_marker(6), false);
    quorl::Style grid;
    grid.width = quorl::fill();
    grid.gap = 4;
    quorl::column(ctx, grid);
    // Two entries to a line: index 0 and 1, then 2 and 3, which makes the selection count across
    // before it counts down.
    for (std::size_t i = 0; i < n; i += 2) {
        quorl::Style line;
        line.width = quorl::fill();
        line.gap = 4;
        quorl::row(ctx, line);
        for (std::size_t j = i; j < std::min(i + 2, n); ++j) {
            quorl::Style cell;
            cell.width = quorl::fill();
            quorl::column(ctx, cell);
            // entry_row comes before the test of picked, so every row is drawn even after a pick.
            // A pick made with Enter stands over a click in the same frame.
            if (entry_row(ctx, entries[j], j == selection) && !picked) picked = entries[j].kind;
            quorl::end_container(ctx);
        }
        // With 7 entries the last line holds only index 6; the empty cell takes the other half, so
        // that entry keeps the width of a column.
        if (i + 1 >= n) {
            quorl::Style empty;
            empty.width = quorl::fill();
            quorl::column(ctx, empty);
            quorl::end_container(ctx);
        }
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
    return picked;
}

// The database and cache kinds only set state here, for a dialog to act on; other kinds queue a
// notice if they have one, and otherwise nothing more happens.
void plus_on_kind(ItemKind kind, AppManagerCard& state, ManagerAsks& asks) {
    if (kind == ItemKind::Database) {
        state.database_asked = true;
        return;
    }
    if (kind == ItemKind::Caching) {
        state.cache_dialog_open = true;
        // Each opening starts at the first card, whatever was chosen the time before.
        state.cache_dialog_selection = 0;
        return;
    }
    // The notice's texts are copied into strings, so the queued request owns what it shows.
    if (std::optional<NotBuiltNotice> notice = not_built_notice(kind))
        asks.emplace_back(std::in_place_type<NotBuilt>, std::string(notice->name), std::string(notice->text));
}

void add_item_menu(quorl::Ctx& ctx, std::span<const MenuEntry> entries, AppManagerCard& state, ManagerAsks& asks) {
    const std::uint32_t popup_id = quorl::id_from_label(ctx, kPopup);
    // Read before the button is drawn: a press then sets the opposite, which lets the same button
    // open and close the popup.
    const bool open = quorl::popup_open(ctx, popup_id);
    quorl::ButtonOptions button;
    button.tooltip = "Add an item: a database, caching, mail and more";
    button.variant = quorl::kButtonGhost;
    button.selected = open;
    const bool pressed = quorl::icon_button(ctx, glyph(kIconPlus), button);
    // Has to be read directly after the button, before another widget becomes the last one; the
    // popup is anchored to it.
    const std::uint32_t button_id = ctx.last_interactive_id;
    if (pressed) {
        quorl::set_popup_open(ctx, popup_id, !open);
        // Only on opening, so that moves made with the keys are not undone while the menu is up.
        if (!open) state.menu_selection = first_free_entry(entries);
    }
    quorl::PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = button_id;
    show.placement = quorl::kBelowRight;
    show.width = kPopupWidth;
    show.padding = kPopupPadding;
    show.gap = 8;
    if (!quorl::begin_popup(ctx, show).visible) return;
    const std::optional<ItemKind> picked = add_item_menu_body(ctx, entries, state.menu_selection);
    quorl::end_popup(ctx);
    if (!picked) return;
    quorl::set_popup_open(ctx, popup_id, false);
    // The popup was already drawn in this frame, so another one is needed to show it gone.
    ctx.repaint_requested = true;
    // AddItem is queued ahead of whatever plus_on_kind appends, so a reader taking the requests in
    // order sees the kind added first.
    asks.emplace_back(std::in_place_type<AddItem>, *picked);
    plus_on_kind(*picked, state, asks);
}

void cache_server_choices(quorl::Ctx& ctx, AppManagerCard& state) {
    static constexpr quorl::ChoiceCard kCards[] = {{"Redis", "The original server", {}, {}},
                                                   {"Valkey", "Its open-source fork", {}, {}}};
    quorl::choice_cards(ctx, "cache-kind", kCards, state.cache_dialog_selection);
    // Read after choice_cards, which may have changed the selection, so the sentence below names
    // the card chosen in this frame. The test keeps the index within the two cards.
    const std::string kind(kCards[state.cache_dialog_selection == 1 ? 1 : 0].title);
    quorl::text(ctx, kind + " has no Windows build, so it runs in the tessaloo Linux pack: the same " + kind +
                         " your servers run.",
                1, 12, quorl::theme_marker(3), false);
}

void add_cache_footer(quorl::Ctx& ctx, const AppManagerCard& state, bool& open, ManagerAsks& asks) {
    quorl::sheet_actions(ctx);
    quorl::ButtonOptions cancel;
    cancel.variant = quorl::kButtonGhost;
    if (quorl::button(ctx, "Cancel", std::nullopt, cancel)) open = false;
    quorl::ButtonOptions add;
    add.variant = quorl::kButtonPrimary;
    if (quorl::button(ctx, "Add", std::nullopt, add)) {
        // Relies on the order of kCards, 0 for Redis and 1 for Valkey; moving the cards means
        // changing this line as well.
        const CacheKind kind = state.cache_dialog_selection == 0 ? CacheKind::Redis : CacheKind::Valkey;
        asks.emplace_back(std::in_place_type<AddCacheServer>, kind);
        ctx.repaint_requested = true;
        open = false;
    }
    // Closes the row of buttons that sheet_actions opened.
    quorl::end_container(ctx);
}

void add_cache_server_dialog(quorl::Ctx& ctx, AppManagerCard& state, ManagerAsks& asks) {
    if (!state.cache_dialog_open) return;
    quorl::SheetOptions options;
    options.description = "tessaloo runs it for this project, on this PC only, on a port nothing else here uses.";
    options.width = 480;
    // The shell, Cancel and Add all work on this local flag, and the state takes its value once at
    // the end. Being closed keeps no choice: only Add queues a request.
    bool open = true;
    views::ShellBody body;
    body.gap = 12;
    views::dialog_shell(ctx, "Add a cache server", open, options, body, [&] { cache_server_choices(ctx, state); },
                        [&] { add_cache_footer(ctx, state, open, asks); });
    state.cache_dialog_open = open;
}

std::optional<PackChoice> pack_offer(quorl::Ctx& ctx, std::string_view names, bool virtualization_off, bool available) {
    std::optional<PackChoice> choice;
    quorl::CardOptions frame;
    frame.id_label = "pack-offer";
    frame.padding = 12;
    frame.gap = 8;
    quorl::card(ctx, frame);
    quorl::text(ctx, std::string(names) + " needs the tessaloo Linux pack on Windows.", 1, 13, quorl::theme_marker(5),
                true);
    if (!available) {
        quorl::text(ctx, "The Linux pack is only available on Windows.", 0, 12, quorl::theme_marker(7), true);
        // The card has to be closed here too, before the early return.
        quorl::end_container(ctx);
        return choice;
    }
    quorl::text(ctx,
                virtualization_off ? "It needs virtualization, which is turned off on this PC."
                                   : "It takes a few minutes, and may need one restart.",
                0, 12, quorl::theme_marker(7), true);
    quorl::Style buttons;
    buttons.gap = 8;
    buttons.align = quorl::Align::Center;
    quorl::row(ctx, buttons);
    quorl::ButtonOptions primary;
    primary.variant = quorl::kButtonPrimary;
    quorl::ButtonOptions later;
    later.variant = quorl::kButtonGhost;
    // With virtualization off, turning it on takes the place of setting up the pack, and doing it
    // by hand is not offered.
    if (virtualization_off) {
        const std::string icon = glyph(kIconVirtualization);
        if (quorl::button(ctx, "Turn on virtualization", std::string_view(icon), primary))
            choice = PackChoice::TurnOnVirtualization;
        later.tooltip = "What needs the pack stays off until virtualization is on";
        if (quorl::button(ctx, "Later", std::nullopt, later)) choice = PackChoice::Later;
    } else {
        if (quorl::button(ctx, "Set up", std::nullopt, primary)) choice = PackChoice::SetUp;
        later.tooltip = "What needs the pack stays off until it's set up";
        if (quorl::button(ctx, "Later", std::nullopt, later)) choice = PackChoice::Later;
        quorl::text(ctx, "·", 0, 12, quorl::theme_marker(7), false);
        quorl::ButtonOptions link;
        link.variant = quorl::kButtonLink;
        if (quorl::button(ctx, "Do it myself", std::nullopt, link)) choice = PackChoice::Myself;
    }
    // Closes the row of buttons, then the card.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    return choice;
}

// The answer has three states, and a caller has to look at the value inside: Skip gives an
// optional that holds false, which still tests as true when only its presence is checked.
std::optional<bool> empty_folder_offer(quorl::Ctx& ctx) {
    std::optional<bool> answer;
    quorl::CardOptions frame;
    frame.id_label = "empty-folder";
    frame.padding = 16;
    frame.gap = 8;
    quorl::card(ctx, frame);
    quorl::Style line;
    line.gap = 8;
    line.align = quorl::Align::Center;
    quorl::row(ctx, line);
    quorl::text(ctx, glyph(kIconPackages), 4, 16, quorl::theme_marker(6), false);
    quorl::text(ctx, "No app yet", 1, 13, quorl::theme_marker(5), false);
    quorl::end_container(ctx);
    quorl::text(ctx,
                "This folder is empty. Answer a few questions and tessaloo makes the app, installs what it needs and "
                "starts it.",
                0, 12, quorl::theme_marker(7), true);
    // The same style serves the heading's row and this row of buttons, so a change to it moves
    // both.
    quorl::row(ctx, line);
    quorl::ButtonOptions primary;
    primary.variant = quorl::kButtonPrimary;
    const std::string icon = glyph(kIconSetUp);
    if (quorl::button(ctx, "Set up a stack", std::string_view(icon), primary)) answer = true;
    quorl::ButtonOptions skip;
    skip.variant = quorl::kButtonGhost;
    skip.tooltip = "Leave the folder empty: this isn't asked again here";
    if (quorl::button(ctx, "Skip", std::nullopt, skip)) answer = false;
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    return answer;
}

}  // namespace services
