#pragma once
// What the views ask of the application: each frame pushes these in order,
// and the application applies them once the frame is built. The views never
// change the application's state themselves.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/agentkind.h"
#include "core/rect.h"

namespace views {

namespace act {
// The choices are numbered as the segmented controls and menus list them.
enum class WindowCode : std::uint8_t { Move, Minimise, ToggleMaximise, Close };
enum class ShownView : std::uint8_t { Terminal, Space };
enum class TerminalsPerWindow : std::uint8_t { Two, Four };
enum class Paging : std::uint8_t { Tabs, Slider };
enum class Layout : std::uint8_t { Grid, Canvas };
enum class Environment : std::uint8_t { Local, Staging, Prod };
// A formatting command on the shown note; Highlight's argument is 0 for
// none, 1..7 a colour.
enum class NoteCommand : std::uint8_t { Bold, Italic, Underline, Smaller, Larger, Highlight, LineHeight };

struct WindowRequest { WindowCode code = WindowCode::Move; };
struct SetTheme { std::uint32_t index = 0; };
struct SwitchView { ShownView view = ShownView::Terminal; };
struct SetTerminalsPerWindow { TerminalsPerWindow count = TerminalsPerWindow::Two; };
struct SetPaging { Paging paging = Paging::Tabs; };
struct SetLayout { Layout layout = Layout::Grid; };
struct ShowPage { std::uint64_t id = 0; };
struct ShowSpace { std::uint64_t id = 0; };
struct SaveSpaceTab { std::uint64_t id = 0; };
struct LoadSpace { std::uint64_t id = 0; core::Rect rect; };
struct CloseSpace { std::uint64_t id = 0; };
struct RenameSpace { std::string name; std::uint64_t id = 0; };
struct RenameWorkspace { std::string name; };
struct RenameTerminal { std::string name; std::uint64_t node = 0; };
struct SaveWorkspace {};
struct SetEnvironment { Environment environment = Environment::Local; };
struct SaveApiKey { core::AgentKind agent = core::AgentKind::ClaudeCode; std::string key; };
enum class SetupWording : std::uint8_t { Plain, Tech, NotChosen };
// Whether the set-up questions are asked, and in which wording.
struct SetSetupPreferences { bool ask = false; SetupWording wording = SetupWording::Plain; };
struct SetSettingChoice { std::uint32_t kind = 0, index = 0; };
struct OpenAgent { bool has_target = false; std::uint64_t target = 0; core::AgentKind agent = core::AgentKind::ClaudeCode; };
struct LoadFolder {};   // a folder to open as the project
struct LoadProject {};  // a folder to open as the project
struct OpenLayout {};
struct SaveWorkspaceAs {};
struct CloseWorkspace {};
struct ToggleWorkspaceNote {};
struct ToggleClaudeHooks {};
struct ToggleZenMode {};
struct QuitApp {};
// The whole main window, out of Zen mode's compact panel.
struct ShowMainWindow {};
struct ChooseFolder {};
struct OpenSpaceFolder {};    // a folder to open as a space, asked for in the system's dialog
struct ChooseSpaceFolder {};  // the same, picked in the window's folder search
struct NewTerminal {};
struct ZoomStep { std::int32_t step = 0; };  // -1 out, 0 back to 100 %, +1 in
struct FitAllTerminals {};
struct ToggleManager {};
// A folder taken in the folder search, for what the picker was opened for.
struct OpenFolder { std::string path; std::uint64_t target = 0; };
struct OpenLink { std::string link; };

// The space view's requests. `node` is a terminal's id.
struct NewTerminalOf { std::string kind; };  // "shell", "agent" or a role's name
struct ScrollStrip { std::uint64_t position = 0; };
struct ShowWaiting { std::uint64_t position = 0; };
struct ChangeFolder { std::uint64_t node = 0; };
struct ToggleNotes { std::uint64_t node = 0; };
struct ClearTerminal { std::uint64_t node = 0; };
struct CloseTerminal { std::uint64_t node = 0; };
struct ToggleCollapse { std::uint64_t node = 0; };
struct NoteFormat { NoteCommand command = NoteCommand::Bold; std::uint8_t argument = 0; };
struct SaveSpace { std::uint64_t node = 0; };
struct AskManager { std::string text; };
struct StopManager {};
struct NewManagerChat {};
struct SetManagerAgent { core::AgentKind agent = core::AgentKind::ClaudeCode; };
struct SetManagerModel { std::uint32_t index = 0; };  // in the picker's list
struct InstallAgent { core::AgentKind agent = core::AgentKind::ClaudeCode; };
struct OpenManagerFiles {};
struct SaveProjectFile { std::string path, text; };  // relative to the project folder
struct ToggleLog {};
struct OpenRoles {};
struct WriteIndexTask {};
// The Roles dialog's requests: a role written from the form, or one role
// (by its key name) approved as it is or deleted.
struct SaveRole {
    std::string name, allow, skills, prompt;
    std::uint32_t icon = 0, agent = 0;
    bool shell = false, is_new = false;
};
struct ApproveRole { std::string name; };
struct DeleteRole { std::string name; };
// The start page's requests: open a recent workspace, drop one from the
// list. Git's forms over the page and the clone's Cancel raise Git's own
// requests through the page's slots (space_models.h).
struct OpenRecent { std::string path; };
// The command palette's requests of features the window's views do not
// draw: the code map, the API bench with its checks, the Eco card, a review
// task started in the task box, and the tasks waiting for review with the
// repository's issues.
struct OpenCodeMap {};
struct OpenApiBench {};
struct OpenEcoCard {};
struct StartCodeReview {};
struct OpenReviews {};
struct RemoveRecent { std::string path; };
}  // namespace act

using OverlayAction =
    std::variant<act::WindowRequest, act::SetTheme, act::SwitchView, act::SetTerminalsPerWindow, act::SetPaging,
                 act::SetLayout, act::ShowPage, act::ShowSpace, act::SaveSpaceTab, act::LoadSpace, act::CloseSpace,
                 act::RenameSpace, act::RenameWorkspace, act::RenameTerminal, act::SaveWorkspace,
                 act::SetEnvironment, act::SaveApiKey, act::SetSetupPreferences, act::SetSettingChoice,
                 act::OpenAgent, act::LoadFolder, act::LoadProject, act::OpenLayout, act::SaveWorkspaceAs, act::CloseWorkspace,
                 act::ToggleWorkspaceNote, act::ToggleClaudeHooks, act::ToggleZenMode, act::ChooseFolder, act::OpenSpaceFolder, act::ChooseSpaceFolder,
                 act::NewTerminal, act::ZoomStep, act::FitAllTerminals, act::ToggleManager, act::OpenFolder,
                 act::OpenLink, act::NewTerminalOf, act::ScrollStrip, act::ShowWaiting, act::ChangeFolder,
                 act::ToggleNotes, act::ClearTerminal, act::CloseTerminal, act::ToggleCollapse, act::NoteFormat,
                 act::SaveSpace, act::AskManager, act::StopManager, act::NewManagerChat, act::SetManagerAgent, act::SetManagerModel,
                 act::InstallAgent, act::OpenManagerFiles, act::ToggleLog, act::OpenRoles, act::WriteIndexTask,
                 act::OpenRecent, act::RemoveRecent, act::SaveRole, act::ApproveRole,
                 act::DeleteRole, act::QuitApp, act::SaveProjectFile, act::ShowMainWindow, act::OpenCodeMap,
                 act::OpenApiBench, act::OpenEcoCard, act::StartCodeReview, act::OpenReviews>;

// The folder search's target when the chosen folder opens a new space
// rather than moving a terminal.
inline constexpr std::uint64_t new_space_target = ~std::uint64_t{0};
// ... and when it opens as the project.
inline constexpr std::uint64_t project_folder_target = ~std::uint64_t{0} - 1;

}  // namespace views
