#pragma once
// The choice settings, drawn from the rows the application builds each
// frame: the settings sheet (the whole window in settings window mode:
// title bar, named sections of rows with a title, a hint and a control that
// suits the options, and "Done"), the compact list of the "Settings" dialog,
// and the set-up questions block at its end. A change is a SetSettingChoice
// action; nothing here changes a setting itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "ui/ctx.h"
#include "ui/widgets/chrome.h"

namespace views {

struct SettingsRow {
    std::string title;
    std::vector<std::string> options;
    std::uint64_t kind = 0;
    std::int32_t selected = 0;
    std::string hint;  // empty: no hint line
};

struct SettingsSection {
    std::string name;
    std::vector<const SettingsRow*> rows;
};

// The rows the view flags carry.
std::vector<SettingsRow> rows_of(const ViewFlags& flags);
// "Notch", "Text", "Startup", then "More" for every other kind in row
// order; the first row of a kind only; a section without rows is left out.
std::vector<SettingsSection> settings_sections_of(const std::vector<SettingsRow>& rows);
// The hint under a kind's title; empty for none.
std::string_view setting_hint(std::uint64_t kind);

void settings_sheet(quorl::Ctx& ctx, quorl::TitleBarDrag& drag, const ViewFlags& flags,
                    std::vector<OverlayAction>& actions, bool& done);
void settings_sections(quorl::Ctx& ctx, const std::vector<SettingsRow>& rows, std::vector<OverlayAction>& actions);
void settings_row(quorl::Ctx& ctx, const SettingsRow& row, std::vector<OverlayAction>& actions);
void settings_choice_list(quorl::Ctx& ctx, const std::vector<SettingsRow>& rows, std::vector<OverlayAction>& actions);
// `wording` 0 plain, 1 tech, 2 never chosen; `choice` is written when the
// user picks one.
void setup_questions_block(quorl::Ctx& ctx, bool& ask, std::uint8_t wording, std::uint8_t& choice);

}  // namespace views
