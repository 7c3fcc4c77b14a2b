#pragma once
// Pane and window actions the views ask for: focusing, opening, clearing
// and closing terminals, pages of the project's panes, switching between
// the project and its spaces, the layout, theme and settings picks, and
// minimising, maximising and closing the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace app {

struct App;
struct Project;
struct Views;

namespace action {
struct NewTerminal {};
struct ShowPage {
    std::size_t page = 0;
};
struct SetPerWindow {
    bool four = false;
};
struct SetPaging {
    bool slider = false;
};
struct SetTheme {
    int theme = 0;
};
struct SetSetting {
    std::size_t slot = 0;  // a settings row, 0..11
    std::uint64_t value = 0;
};
struct FocusPane {
    std::size_t pane = 0;
};
struct ClosePane {
    std::size_t pane = 0;
};
struct ClearPane {
    std::size_t pane = 0;
};
struct ShowSpace {
    std::uint64_t space = 0;
};
struct CloseSpace {
    std::uint64_t space = 0;
};
// Saves an open space with its terminals to the saved spaces.
struct SaveSpace {
    std::uint64_t space = 0;
};
struct ShowProject {
    bool keep_view = false;  // set: nothing switches
};
struct LeaveMaximized {
    bool keep = false;  // set: nothing changes
};
// Opens the folder search over the pane's folder, for that pane.
struct BrowsePaneFolder {
    std::size_t pane = 0;
};
struct StepAside {};
struct Minimize {};
struct ToggleMaximize {};
struct CloseWindow {};
// Opens or closes the notes panel on a pane's note, or on the workspace
// note with no pane.
struct ToggleNote {
    std::optional<std::size_t> pane;
};
// A formatting command on the note the panel shows (0 toggle, 1 colour,
// 2 smaller, 3 larger, 4 next line spacing) with its value.
struct NoteCommand {
    std::uint8_t command = 0;
    std::uint8_t value = 0;
};
// Saves the shown note's owner now; the panel gives up the keyboard.
struct SaveNote {};
// A row of the saved-spaces popup, by its index in the filtered list.
struct ApplyPopupChoice {
    std::size_t row = 0;
};
// A click in the saved-spaces popup's search field.
struct ClickPopupSearch {
    std::int32_t pointer_x = 0;
    std::int32_t field_x = 0, field_y = 0, field_w = 0, field_h = 0;
};
}  // namespace action

using PaneAction =
    std::variant<action::NewTerminal, action::ShowPage, action::SetPerWindow, action::SetPaging, action::SetTheme,
                 action::SetSetting, action::FocusPane, action::ClosePane, action::ClearPane, action::ShowSpace,
                 action::CloseSpace, action::SaveSpace, action::ShowProject, action::LeaveMaximized,
                 action::BrowsePaneFolder, action::StepAside, action::Minimize, action::ToggleMaximize,
                 action::CloseWindow, action::ToggleNote, action::NoteCommand, action::SaveNote,
                 action::ApplyPopupChoice, action::ClickPopupSearch>;

// Rows 9 to 11 of the settings page are saved by the Zen settings, not here.
inline constexpr std::size_t first_zen_setting_row = 9;

// Panes per page of the project view.
std::size_t panes_per_page(bool four_per_window);

// The error, when there is one, is a message for the user.
std::optional<std::string> apply_action(App& app, Project& project, Views& views, const PaneAction& action);

}  // namespace app
