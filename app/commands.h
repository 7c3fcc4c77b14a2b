#pragma once
// Commands the views raise while a frame is built, applied in order once the
// frame's UI is done: projects, layouts, spaces, pane names and saving.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "space/agents/projectroles.h"
#include "app/panes/cards.h"

namespace app {

struct App;
struct Project;
struct Views;

namespace command {
struct ShowProject {
    bool keep_view = false;  // set: nothing switches
};
struct FocusPane {
    std::size_t pane = 0;
};
struct ShowSpace {
    std::uint64_t space = 0;
};
struct CloseSpace {
    std::uint64_t space = 0;
};
struct RenameSpace {
    std::string name;
    std::uint64_t space = 0;
};
struct RenamePane {
    std::size_t pane = 0;
    std::string name;
};
struct OpenSpaceFolder {};
struct OpenFolder {
    std::string folder;
};
struct ForgetRecent {
    std::string folder;
};
struct OpenLayout {};
struct SaveLayoutAs {};
struct CloseProject {};
struct RenameProject {
    std::string name;
};
struct SaveWorkspace {};
struct FoldPulse {};
struct Repaint {};
struct ToggleWorkspaceNote {};
// The Manager chat of the shown session.
struct SendToManager {
    std::string text;
};
struct StopManager {};
struct NewManagerChat {};
struct ChooseManagerAgent {
    std::uint8_t agent = 0;  // 0 Claude Code, 1 Codex
};
struct ToggleManagerChat {};
struct OpenPromptEditor {};
// One of the prompt editor's files, by its name in the project folder.
struct SavePromptFile {
    std::string name;
    std::string text;
};
// Coding agents in panes.
struct StartAgent {
    std::uint64_t flags = 0;  // 0 installs; else opens, in `pane` with start_in_pane set
    std::size_t pane = 0;
    std::uint8_t agent = 0;   // 0 Claude Code, 1 Codex
};
struct OpenWorkerPane {
    std::string kind;  // "shell", "agent" or a role name
};
// The project's roles.
struct ReloadRoles {};
struct DeleteRole {
    std::string name;
};
struct ApproveRole {
    std::string name;
};
// The roles editor's form, written as the role's file.
struct SaveRole {
    agents::RoleForm form;
};
// Opens the saved-spaces popup under the anchor with `query` typed in.
struct OpenSavedSpacesPopup {
    core::Rect anchor;
    std::string query;
};
}  // namespace command

using AppCommand =
    std::variant<command::ShowProject, command::FocusPane, command::ShowSpace, command::CloseSpace,
                 command::RenameSpace, command::RenamePane, command::OpenSpaceFolder, command::OpenFolder,
                 command::ForgetRecent, command::OpenLayout, command::SaveLayoutAs, command::CloseProject,
                 command::RenameProject, command::SaveWorkspace, command::FoldPulse, command::Repaint,
                 command::ToggleWorkspaceNote, command::SendToManager, command::StopManager,
                 command::NewManagerChat, command::ChooseManagerAgent, command::ToggleManagerChat,
                 command::OpenPromptEditor, command::SavePromptFile, command::StartAgent, command::OpenWorkerPane,
                 command::ReloadRoles, command::DeleteRole, command::ApproveRole, command::SaveRole,
                 command::OpenSavedSpacesPopup>;

// Applies one command on the UI thread, then asks for a full repaint. A
// command naming a pane or space that is gone does nothing else.
void dispatch_command(App& app, Project& project, Views& views, const AppCommand& command);

// Takes the whole list out (commands raised meanwhile wait for the next
// frame) and applies it in order.
void dispatch_commands(App& app, Project& project, Views& views, std::vector<AppCommand>& pending);

// The Save workspace command: tries an unreadable file again before
// writing, and never writes over one that still cannot be read.
void save_workspace_command(App& app, Project& project);

}  // namespace app
