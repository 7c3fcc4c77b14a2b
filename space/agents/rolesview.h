#pragma once
// The Roles dialog's sheet, body and footer: the project's roles in a list
// beside (or above) the form of the selected or new role, and "Delete",
// "Close", "Approve as it is" and "Save". The editor never writes a role: it
// edits the form and reports requests as the views' actions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/projectroles.h"
#include "space/views/actions.h"
#include "ui/ctx.h"

namespace agents {

// A role's file as the list shows it.
enum class RoleFileState : std::uint8_t { readable, waiting, unreadable };

struct RoleRecord {
    std::string name, icon;  // the icon's glyph
    RoleFileState state = RoleFileState::readable;
    std::string error;  // why an unreadable file could not be read
};

struct RoleSelection {
    bool requested = false;
    std::size_t index = 0;  // the number of roles for a new role
};

struct RolesEditorInput {
    bool narrow = false;
    const std::vector<RoleRecord>& roles;
    std::size_t selected = 0;
    RoleSelection& request;
    agents::RoleForm& form;
    float body_height = 0;
    std::optional<RoleRecord> selected_file;  // none for a new role
    const std::vector<std::string>& icon_names;
    const std::vector<std::string>& icon_glyphs;
    const std::vector<std::string>& agent_names;
};

// The Roles dialog while it is open: the roles listed, each one's form as a
// selection copies it, the selected index and the form being edited.
struct RolesDialog {
    std::vector<RoleRecord> roles;
    std::vector<agents::RoleForm> forms;  // one a role
    std::size_t selected = 0;             // roles.size(): a new role
    agents::RoleForm form;
    bool open = true;
};

// The dialog on the role named `select`, else on the first role; with no
// role, on a new one.
RolesDialog roles_dialog_of(std::vector<RoleRecord> roles, std::vector<agents::RoleForm> forms,
                            std::optional<std::string_view> select);
// Makes role `index` the selected one and copies its form; past the last
// role the form is a new role's.
void select_role(RolesDialog& dialog, std::size_t index);

struct RoleRequests {
    bool remove = false, close = false, approve = false, save = false;
};

// The whole dialog as a sheet in a window `width` x `height` units: the
// editor, its footer and their requests as actions. Closing it resets
// `dialog`; says whether it is still open. The window draws it through its
// dialog slot (views::FeatureDialogDraw).
bool roles_dialog_sheet(std::optional<RolesDialog>& dialog, quorl::Ctx& ctx, float width, float height,
                        std::vector<views::OverlayAction>& actions);

void roles_editor(quorl::Ctx& ctx, RolesEditorInput& in);
void roles_list(quorl::Ctx& ctx, const std::vector<RoleRecord>& roles, std::size_t selected, RoleSelection& request);
// Draws the buttons inside the dialog's footer row and closes it.
RoleRequests roles_dialog_footer(quorl::Ctx& ctx, const agents::RoleForm& form, const std::optional<RoleRecord>& file);

// What is wrong with a new role's name as typed, in plain words; none while
// it is empty (Save is off then) or when it can be written.
std::optional<std::string> role_name_problem(std::string_view name);
// Whether Save is on: a name that can be written (an existing role's is)
// and a prompt with something other than white space.
bool role_can_save(const agents::RoleForm& form);
// The form a selection starts: a copy of the role's, or a new role's with
// the shell off and the first icon and agent.
agents::RoleForm new_role_form();

}  // namespace agents
