/*
 * Draws the Roles dialog and turns clicks in it into actions for the window. roles_dialog_of sets
 * up the state; roles_dialog_sheet then draws it on each call, with roles_editor placing the list
 * and the form and roles_dialog_footer the buttons. Widgets edit dialog.form directly, but a click
 * on a list row or a button is only noted while drawing and acted on once the sheet has ended. An
 * index equal to the number of roles stands for a new role throughout.
 */
#include "space/agents/rolesview.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf8.h"
#include "space/agents/roles.h"
#include "space/views/dialogs.h"
#include "space/views/mainbuild.h"
#include "ui/quorl.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/select.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace agents {

using views::scrolling_body_height;

namespace {

constexpr std::string_view new_role_glyph = "\xEE\x84\xBD";  // U+E13D
constexpr std::string_view delete_glyph = "\xEE\x86\x8E";    // U+E18E
constexpr float wide_list_width = 220;

void role_row(quorl::Ctx& ctx, const RoleRecord& role) {
    quorl::icon_glyph(ctx, role.icon, 14, quorl::theme_marker(6));
    quorl::LabelOptions name;
    name.style = quorl::kFontMedium;
    name.size = 13;
    name.width = 1;
    // The name takes the width left over and is cut short if needed, which keeps the badge at the
    // end of the row.
    name.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    name.truncate = true;
    quorl::label(ctx, role.name, name);
    if (role.state == RoleFileState::readable) return;
    quorl::BadgeOptions badge;
    badge.tone = role.state == RoleFileState::waiting ? quorl::kToneWarning : quorl::kToneDanger;
    quorl::badge(ctx, role.state == RoleFileState::waiting ? "Approve" : "Error", badge);
}

// The views point into texts, so that vector must outlive them and stay unchanged while they are
// in use.
std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

void role_form(quorl::Ctx& ctx, RolesEditorInput& in) {
    // A reference, so what the user types or picks below lands in the dialog's own form.
    agents::RoleForm& form = in.form;
    if (in.selected_file && in.selected_file->state == RoleFileState::unreadable) {
        quorl::AlertOptions alert;
        alert.kind = quorl::kToneDanger;
        alert.body = in.selected_file->error;
        quorl::alert(ctx, "This role's file can't be read", alert);
    } else if (in.selected_file && in.selected_file->state == RoleFileState::waiting) {
        quorl::AlertOptions alert;
        alert.kind = quorl::kToneWarning;
        alert.body = "The manager wrote or changed this role. Workers can't use it until you approve it.";
        quorl::alert(ctx, "Waiting for your approval", alert);
    }
    quorl::TextFieldOptions name;
    name.label = "Name";
    name.placeholder = "tester";
    name.max_length = agents::kMaxRoleNameBytes;
    name.disabled = !form.is_new;
    // Only a new role's name is checked: for an existing one the field is disabled, and an error
    // there could not be corrected by typing.
    const std::optional<std::string> problem = form.is_new ? role_name_problem(form.name) : std::nullopt;
    if (form.is_new && !problem) name.hint = "Lowercase letters, digits and '-'";
    if (problem) name.error = *problem;
    quorl::text_input(ctx, "role-name", form.name, name);

    quorl::Style pair;
    pair.direction = quorl::Direction::Row;
    pair.width = quorl::fill();
    pair.gap = 12;
    quorl::open_node(ctx, pair);
    const auto icons = views_of(in.icon_names);
    const auto glyphs = views_of(in.icon_glyphs);
    quorl::SelectOptions icon;
    icon.label = "Icon";
    icon.width = 200;
    icon.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed) + 1;
    icon.item_icons = glyphs;
    // The form keeps the icon as an index into kRoleIcons, so 2 is "shield". The select works on a
    // signed copy, and a negative choice leaves the form as it was.
    auto chosen_icon = static_cast<std::int32_t>(form.icon);
    if (quorl::select(ctx, "role-icon", icons, chosen_icon, icon) && chosen_icon >= 0) form.icon = chosen_icon;
    const auto agents = views_of(in.agent_names);
    quorl::SelectOptions agent;
    agent.label = "Agent";
    agent.width = 220;
    agent.width_kind = icon.width_kind;
    auto chosen_agent = static_cast<std::int32_t>(form.agent);
    if (quorl::select(ctx, "role-agent", agents, chosen_agent, agent) && chosen_agent >= 0) form.agent = chosen_agent;
    quorl::end_container(ctx);

    quorl::TextFieldOptions allow;
    allow.label = "May change";
    allow.placeholder = "src/, tests/ (empty: the whole project)";
    allow.hint = "A guard rail, not a sandbox: enforced for Claude's own edit tools. A worker with a shell can still "
                 "write anywhere through it; turn the shell off to make the list strict.";
    quorl::text_input(ctx, "role-allow", form.allow, allow);
    quorl::TextFieldOptions skills;
    skills.label = "Skills";
    skills.placeholder = "debug, review (empty: none)";
    quorl::text_input(ctx, "role-skills", form.skills, skills);
    quorl::toggle_switch(ctx, "Shell access (the worker may run commands)", form.shell);
    quorl::TextFieldOptions prompt;
    prompt.label = "Prompt";
    prompt.placeholder = "You fix failing tests. Change only what the failing test needs.";
    prompt.area_height = 120;
    quorl::text_area(ctx, "role-prompt", form.prompt, prompt);
}

// The icon list of the role form: its names, and each one's glyph.
const std::vector<std::string>& role_icon_names() {
    // Built on the first call and kept for the whole run, so views into these strings stay valid
    // from one drawing to the next.
    static const std::vector<std::string> names(agents::kRoleIcons.begin(), agents::kRoleIcons.end());
    return names;
}

const std::vector<std::string>& role_icon_glyphs() {
    static const std::vector<std::string> glyphs = [] {
        std::vector<std::string> out;
        for (std::string_view name : agents::kRoleIcons) {
            std::string glyph;
            // An icon without a glyph still gets an entry, "?", so that the glyphs keep the same
            // indexes as the names.
            core::append_utf8(glyph, agents::role_icon_glyph(name).value_or(U'?'));
            out.push_back(std::move(glyph));
        }
        return out;
    }();
    return glyphs;
}

}  // namespace

// Draws the dialog once and appends what the user asked for to actions. Returns whether the dialog
// is still there; once closed, shown is empty and later calls return false at the top.
bool roles_dialog_sheet(std::optional<RolesDialog>& shown, quorl::Ctx& ctx, float width, float height,
                        std::vector<views::OverlayAction>& actions) {
    if (!shown) return false;
    // The position is what the form and SaveRole carry as the agent, so 0 is any installed agent
    // and 2 is Codex. A change of order would change the meaning of those numbers.
    static const std::vector<std::string> agent_names{"Any installed agent", "Claude Code", "Codex"};
    RolesDialog& dialog = *shown;
    quorl::SheetOptions options;
    options.description = "A role is a kind of worker: its prompt, its agent and what it may change. The manager "
                          "can propose roles; you approve them.";
    options.width = views::dialog_width(width, 820);
    options.backdrop_opacity = 0.7f;
    if (quorl::sheet(ctx, "Roles", dialog.open, options)) {
        // False for a new role, whose index is one past the last record; the accesses to
        // dialog.roles below depend on it.
        const bool existing = dialog.selected < dialog.roles.size();
        const std::optional<RoleRecord> file = existing ? std::optional(dialog.roles[dialog.selected]) : std::nullopt;
        RoleSelection request;
        // The body gets the height less 240, kept within 220 to 500: a height of 600 gives 360,
        // 400 gives 220 and 900 gives 500. Below a width of 700 the list goes above the form.
        RolesEditorInput in{width < 700,
                            dialog.roles,
                            dialog.selected,
                            request,
                            dialog.form,
                            std::clamp(height - 240, 220.0f, 500.0f),
                            file,
                            role_icon_names(),
                            role_icon_glyphs(),
                            agent_names};
        roles_editor(ctx, in);
        // Drawn after the editor, so the buttons are enabled or disabled by the form as it is
        // after this turn's typing.
        const RoleRequests asked = roles_dialog_footer(ctx, dialog.form, file);
        quorl::end_sheet(ctx);
        // Repeats the test that disables the button, so no action is queued for a blank prompt or
        // a new name that breaks the naming rule.
        if (asked.save && role_can_save(dialog.form)) {
            const agents::RoleForm& f = dialog.form;
            actions.push_back(views::act::SaveRole{f.name, f.allow, f.skills, f.prompt,
                                                   static_cast<std::uint32_t>(f.icon),
                                                   static_cast<std::uint32_t>(f.agent), f.shell, f.is_new});
        }
        if (existing && asked.approve)
            actions.push_back(views::act::ApproveRole{dialog.roles[dialog.selected].name});
        if (existing && asked.remove) actions.push_back(views::act::DeleteRole{dialog.roles[dialog.selected].name});
        if (asked.close) dialog.open = false;
        // Comes last because select_role replaces the form and the selection, which the actions
        // above still read. It is skipped when the dialog is closing.
        if (request.requested && dialog.open) select_role(dialog, request.index);
    }
    // This destroys what dialog refers to, so dialog must not be used after it.
    if (!dialog.open) shown.reset();
    return shown.has_value();
}


// An empty name gives no message, so a form just opened shows its hint and not an error;
// role_can_save still refuses it. "shell" and "agent" are tested by themselves because their
// letters and length are fine, and the general message would not explain the refusal.
std::optional<std::string> role_name_problem(std::string_view name) {
    if (name.empty() || agents::role_name_valid(name)) return std::nullopt;
    if (name == "shell" || name == "agent") return "\"shell\" and \"agent\" are taken";
    if (name.size() > agents::kMaxRoleNameBytes) return "At most 40 characters";
    return "Use lowercase letters, digits and '-'";
}

bool role_can_save(const agents::RoleForm& form) {
    if (core::is_blank(form.prompt, core::line_blanks)) return false;
    // An existing role's name can't be edited here, so it need only be non-blank; the full naming
    // rule applies to new roles.
    return form.is_new ? agents::role_name_valid(form.name) : !core::is_blank(form.name, core::line_blanks);
}

agents::RoleForm new_role_form() {
    agents::RoleForm form;
    form.is_new = true;
    form.shell = false;  // a new worker runs no commands until the user allows it
    return form;
}

void roles_list(quorl::Ctx& ctx, const std::vector<RoleRecord>& roles, std::size_t selected, RoleSelection& request) {
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // The rows share the label "role-row", so the index is pushed to give each its own id. It
        // must be popped at the end of every pass.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        const std::uint32_t id = quorl::id_from_label(ctx, "role-row");
        // Read before the row is opened, so hovering is judged by where the row was laid out
        // earlier, not by this pass.
        const quorl::Rect r = quorl::rect_of(ctx, id);
        // The right and bottom edges are left out, so a point on the border between two touching
        // rows belongs to one of them only.
        const bool hovered = ctx.mouse_x >= r.x && ctx.mouse_y >= r.y && ctx.mouse_x < r.x + r.width &&
                             ctx.mouse_y < r.y + r.height;
        quorl::Style row;
        row.label = "role-row";
        row.direction = quorl::Direction::Row;
        row.width = quorl::fill();
        row.min_height = 36;
        row.padding_x = 10;
        row.gap = 8;
        row.corner_radius = 8;
        row.align = quorl::Align::Center;
        if (i == selected) row.background = quorl::theme_marker(4);
        else if (hovered) row.background = quorl::theme_marker(25);
        quorl::open_node(ctx, row);
        role_row(ctx, roles[i]);
        quorl::end_container(ctx);
        // A press on the selected row is ignored; otherwise select_role would load its form again
        // and drop what was typed.
        if (ctx.buttons_pressed[0] && hovered && i != selected) request = {true, i};
        quorl::pop_id(ctx);
    }
    if (roles.empty()) {
        quorl::LabelOptions none;
        none.size = 12;
        none.colour = quorl::theme_marker(7);
        quorl::label(ctx, "No roles yet.", none);
    }
    quorl::spacer(ctx, 8);
    quorl::ButtonOptions add;
    add.icon = new_role_glyph;
    add.variant = quorl::kButtonOutline;
    // One past the last index asks for a new role: with three roles the request is 3.
    if (quorl::label_button(ctx, "New role", add)) request = {true, roles.size()};
}

// Lays out the list, a dividing line and the form, side by side or stacked when narrow, inside one
// scrolling body. Each open_node needs its own end_container, and the two at the end close the
// holder and then the body.
void roles_editor(quorl::Ctx& ctx, RolesEditorInput& in) {
    quorl::Style body;
    body.label = "roles-body";
    body.width = quorl::fill();
    body.scroll_y = true;
    body.max_height = scrolling_body_height(in.body_height + 200);
    quorl::open_node(ctx, body);
    quorl::Style holder;
    holder.direction = in.narrow ? quorl::Direction::Column : quorl::Direction::Row;
    holder.width = quorl::fill();
    holder.gap = 16;
    quorl::open_node(ctx, holder);

    quorl::Style list;
    list.gap = 2;
    list.width = in.narrow ? quorl::fill() : quorl::fixed(wide_list_width);
    quorl::open_node(ctx, list);
    roles_list(ctx, in.roles, in.selected, in.request);
    quorl::end_container(ctx);

    quorl::Style line;
    line.background = quorl::theme_marker(8);
    line.width = in.narrow ? quorl::fill() : quorl::fixed(1);
    // The line is one unit thick: across the body when stacked, otherwise upright and at least 420
    // high, so a body_height of 360 still gives 420.
    line.height = in.narrow ? quorl::fixed(1) : quorl::fixed(std::max(in.body_height, 420.0f));
    quorl::open_node(ctx, line);
    quorl::end_container(ctx);

    quorl::Style form;
    form.width = quorl::fill();
    form.gap = 10;
    quorl::open_node(ctx, form);
    role_form(ctx, in);
    quorl::end_container(ctx);

    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// Makes the role at index the one being edited, or starts a new one when index is past the end.
// The form is a copy, so typing leaves forms untouched, and choosing another role drops edits that
// were not saved.
void select_role(RolesDialog& dialog, std::size_t index) {
    dialog.selected = std::min(index, dialog.roles.size());
    if (dialog.selected < dialog.forms.size()) {
        dialog.form = dialog.forms[dialog.selected];
        dialog.form.is_new = false;
    } else {
        dialog.selected = dialog.roles.size();
        dialog.form = new_role_form();
    }
}

RolesDialog roles_dialog_of(std::vector<RoleRecord> roles, std::vector<agents::RoleForm> forms,
                            std::optional<std::string_view> select) {
    RolesDialog dialog;
    dialog.roles = std::move(roles);
    dialog.forms = std::move(forms);
    // Extra forms are cut and missing ones filled with defaults, so every record has a form at its
    // own index.
    dialog.forms.resize(dialog.roles.size());
    // Stays 0 when select is absent or matches nothing. With no roles, 0 equals the size of the
    // list, and select_role then starts a new role.
    std::size_t index = 0;  // the first role; with none, a new one
    if (select)
        for (std::size_t i = 0; i < dialog.roles.size(); ++i)
            if (dialog.roles[i].name == *select) {
                index = i;
                break;
            }
    select_role(dialog, index);
    return dialog;
}

// Draws the buttons and only reports which were pressed; the caller acts on them. Delete appears
// for a role that is not new, and Approve only while its file is waiting.
RoleRequests roles_dialog_footer(quorl::Ctx& ctx, const agents::RoleForm& form, const std::optional<RoleRecord>& file) {
    RoleRequests out;
    quorl::sheet_actions(ctx);
    if (!form.is_new) {
        quorl::ButtonOptions remove;
        remove.icon = delete_glyph;
        remove.variant = quorl::kButtonGhost;
        remove.text_colour = quorl::theme_marker(17);
        out.remove = quorl::label_button(ctx, "Delete", remove);
    }
    // Takes up the free width, which puts Delete at one end and the other buttons at the other.
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions close;
    close.variant = quorl::kButtonGhost;
    out.close = quorl::label_button(ctx, "Close", close);
    if (file && file->state == RoleFileState::waiting) {
        quorl::ButtonOptions approve;
        approve.variant = quorl::kButtonOutline;
        out.approve = quorl::label_button(ctx, "Approve as it is", approve);
    }
    quorl::ButtonOptions save;
    save.variant = quorl::kButtonPrimary;
    // Save is also off for an unreadable file, even if the form itself could be saved.
    save.disabled = !role_can_save(form) || (file && file->state == RoleFileState::unreadable);
    out.save = quorl::label_button(ctx, "Save", save);
    // Closes the row that sheet_actions opened, so it has to run whichever buttons were drawn.
    quorl::end_container(ctx);
    return out;
}

}  // namespace agents
