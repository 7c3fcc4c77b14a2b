#pragma once
// The two menus of the title bar's left group: the main menu (theme,
// settings, Zen mode and the agents' hooks) and the workspace menu, whose
// button carries the open workspace's name.

#include <string_view>
#include <vector>

#include "space/views/titlebar.h"

namespace views {

// True while its menu is open.
bool main_menu(quorl::Ctx& ctx, const ViewFlags& flags, std::vector<OverlayAction>& actions, TitleBarOutput& out);
void workspace_menu(quorl::Ctx& ctx, std::string_view name, std::uint8_t note_state, bool note_empty, float width,
                    TitleBarOutput& out);

}  // namespace views
