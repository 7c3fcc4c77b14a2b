#pragma once
// The App Manager's questions: the Add-an-item menu (its button, its popup
// of the kinds that can be added, picked by pointer or keys), the "Add a
// cache server" dialog, the Linux pack offer card and the empty folder's
// offer of a set-up. They answer what the
// user chose; the App Manager turns it into its requests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/services/items.h"
#include "space/services/manager.h"
#include "ui/quorl.h"

namespace services {

// One kind the menu lists (every kind but App, in table order).
struct MenuEntry {
    ItemKind kind = ItemKind::Framework;
    bool there = false;  // detected in the project or already added
    std::string detail;  // empty: the kind's blurb
};

std::vector<MenuEntry> menu_entries(const ItemFlags& present, std::span<const ItemKind> added);
// The first entry that is not there; 0 when all are.
std::size_t first_free_entry(std::span<const MenuEntry> entries);

// The open menu's body. Up, Down, Left and Right move `selection`; Enter
// or a click picks an entry that is not there yet.
std::optional<ItemKind> add_item_menu_body(quorl::Ctx& ctx, std::span<const MenuEntry> entries, std::size_t& selection);

// The header's "+" and its popup "add-item". A pick adds the kind and then
// does what the kind's "+" does.
void add_item_menu(quorl::Ctx& ctx, std::span<const MenuEntry> entries, AppManagerCard& state, ManagerAsks& asks);

// What "+" (or a pick in the menu) does beyond adding the kind.
void plus_on_kind(ItemKind kind, AppManagerCard& state, ManagerAsks& asks);

// The "Add a cache server" dialog, while the state says it is open: a
// dialog shell around the kind to run and its footer's Cancel and Add.
void add_cache_server_dialog(quorl::Ctx& ctx, AppManagerCard& state, ManagerAsks& asks);
void cache_server_choices(quorl::Ctx& ctx, AppManagerCard& state);
void add_cache_footer(quorl::Ctx& ctx, const AppManagerCard& state, bool& open, ManagerAsks& asks);

// The Linux pack offer: what needs the pack, and whether virtualization
// is off on this PC. Windows only; answers the user's choice.
// Where the pack cannot run (`available` false) the card says so and offers
// nothing.
std::optional<PackChoice> pack_offer(quorl::Ctx& ctx, std::string_view names, bool virtualization_off,
                                     bool available = true);

// The card an empty project folder shows in place of the list: "Set up a
// stack" answers true, "Skip" false; nothing until a button is pressed.
std::optional<bool> empty_folder_offer(quorl::Ctx& ctx);

}  // namespace services
