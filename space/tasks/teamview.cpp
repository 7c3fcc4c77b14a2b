/*
 * Draws the agent team in two places: a strip of avatars in the room, and a sheet where agents are
 * added, edited and removed. Both share the TeamState kept between frames: the room's button opens
 * the sheet, and the sheet's Remove button leaves a pending removal that a dialog drawn after it
 * confirms. Fields edit a draft copy, so the crew changes only on Save, Add or a confirmed
 * removal, and SaveAgents actions tell the caller to keep it. Agents go by slot throughout: 0 is
 * the Manager and k is `members[k - 1]`.
 */
#include "space/tasks/teamview.h"

#include <algorithm>
#include <array>

#include "space/agents/avatar.h"
#include "space/tasks/station.h"
#include "space/views/dialogs.h"
#include "ui/colour.h"
#include "ui/scroll.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/select.h"
#include "ui/widgets/sheet.h"

namespace tasks {

namespace {

constexpr std::string_view kIconSettings = "\xEE\x85\x94";  // U+E154
constexpr std::string_view kIconTeam = "\xEE\x86\xA4";      // U+E1A4
constexpr std::string_view kIconAdd = "\xEE\x86\xA2";       // U+E1A2
constexpr std::string_view kIconRemove = "\xEE\x86\x8E";    // U+E18E

// The editor passes four times these limits as each field's `max_length`, 160 for a name, as one
// UTF-8 character can take four bytes.
constexpr std::size_t kNameChars = 40;
constexpr std::size_t kTitleChars = 60;
constexpr std::size_t kFoldersChars = 400;
constexpr std::size_t kPromptChars = 4000;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }
// The crew keeps 0xRRGGBB; the picker gives a colour value.
std::uint32_t rrggbb(quorl::Colour c) {
    // Red and green are widened before they are shifted, so 0x12, 0x34 and 0x56 become 0x123456.
    // Nothing but the three channels is kept.
    return std::uint32_t(quorl::red_of(c)) << 16 | std::uint32_t(quorl::green_of(c)) << 8 | quorl::blue_of(c);
}

// The base of the rows here: full width, children centred across it. Callers override what
// differs, as the room's strip does with its width and the panel's two columns with their
// alignment.
quorl::Style row_style(float gap) {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.align = quorl::Align::Center;
    s.width = quorl::fill();
    s.gap = gap;
    return s;
}

// Slot 0 gives the Manager. The editor reads a null answer as an agent with no saved state:
// everything counts as changed, and nothing is written back.
const agents::CrewMember* member_at(const agents::Crew& crew, std::size_t slot) { return crew.at(slot); }

std::string busy_word(bool busy) { return busy ? "working" : "idle"; }

// The least contrast of the room's names on their ground.
constexpr float kReadableContrast = 4.5f;

// The room sits on the prompt panel, whose ground is the project's colour
// in either theme: the theme's text colour where it reads there, else the
// theme's text for a solid ground, whose lightness is the other way round.
quorl::Colour room_text(const quorl::Ctx& ctx, quorl::Colour ground, bool dim) {
    const quorl::Colour text = ctx.theme.palette[dim ? quorl::kTextDim : quorl::kText];
    // A ground of 0 means there is none to measure against, so the theme's colour is taken
    // unchecked.
    if (ground == 0 || quorl::contrast_ratio(text, ground) >= kReadableContrast) return text;
    const quorl::Colour on_solid = ctx.theme.palette[quorl::kOnSolid];
    const quorl::Colour other =
        quorl::ensure_contrast(dim ? quorl::mix(on_solid, ground, 0.25f) : on_solid, ground, kReadableContrast);
    // On a mid-tone ground neither colour may reach the limit, so the better of the two wins, and
    // a tie keeps the theme's text. With 3.1 for the text and 4.6 for the other, the other is
    // used.
    return quorl::contrast_ratio(other, ground) > quorl::contrast_ratio(text, ground) ? other : text;
}

// Draws one line of the agent list and tells whether it was clicked. Its labels are the same for
// every agent, so the caller must push an id of its own around each row it repeats.
bool agent_row(quorl::Ctx& ctx, const agents::CrewMember& agent, bool selected, bool busy) {
    // The response is needed before the row is opened, because hovering picks its background. The
    // id therefore comes from the label the row is given below, and the two strings must stay
    // equal.
    const std::uint32_t id = quorl::id_from_label(ctx, "agent-row-hit");
    const quorl::Response hit = quorl::interact(ctx, id, 0);
    if (hit.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    quorl::Style row = row_style(8);
    row.label = "agent-row-hit";
    row.height = quorl::fixed(40);
    row.padding_x = 8;
    row.corner_radius = 8;
    row.background = selected ? palette(4) : hit.hovered ? palette(25) : 0;
    quorl::row(ctx, row);
    // The row just opened is on top of the parent stack. This has to run before the dot is opened,
    // or the flag would land on the dot.
    ctx.nodes[ctx.parent_stack.back()].flags |= quorl::kClick;
    quorl::Style dot;
    dot.label = "agent-dot";
    dot.width = quorl::fixed(12);
    dot.height = quorl::fixed(12);
    dot.corner_radius = 6;
    dot.background = quorl::hex(agent.colour);
    quorl::open_node(ctx, dot);
    quorl::end_container(ctx);
    quorl::Style names;
    names.width = quorl::fill();
    quorl::column(ctx, names);
    quorl::label(ctx, agent.name, {.style = quorl::kFontMedium, .size = 13});
    quorl::label(ctx, agent.title.empty() ? std::string_view("No job title") : std::string_view(agent.title),
                 {.size = 11, .colour = palette(7)});
    quorl::end_container(ctx);
    if (busy) {
        // Starts from the dot's style, then gives the mark its own label, so that the tooltip
        // finds it, and a radius of half its size, so that it stays round.
        quorl::Style mark = dot;
        mark.label = "agent-busy";
        mark.width = quorl::fixed(8);
        mark.height = quorl::fixed(8);
        mark.corner_radius = 4;
        mark.background = palette(14);
        quorl::open_node(ctx, mark);
        quorl::end_container(ctx);
        quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "agent-busy"), "Working");
    }
    quorl::end_container(ctx);
    return hit.clicked;
}

// What the user asked for in one frame. More than one may be set; the panel acts on the first of
// remove, discard and save.
struct EditorAnswer {
    bool save = false, discard = false, remove = false;
};

// A colour of 0 stands for the dimmed text colour, so 0 itself cannot be asked for.
void hint(quorl::Ctx& ctx, std::string_view text, quorl::Colour colour = 0) {
    quorl::label(ctx, text, {.width = 1, .width_kind = 1, .size = 12, .colour = colour ? colour : palette(7)});
}

// The fields write straight into `edit`, the draft, and never into the crew; `saved` only serves
// to tell whether the draft differs. `manager_asks` is the saved approvals setting, needed for the
// other agents' access hint because only the Manager's form has that choice.
EditorAnswer agent_editor(quorl::Ctx& ctx, agents::CrewMember& edit, const agents::CrewMember* saved, bool manager,
                          bool manager_asks, const TeamView& view) {
    EditorAnswer answer;
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 8;
    quorl::column(ctx, column);
    // A role with built-in defaults shows its name and job title as placeholders only: an empty
    // field stays empty in the draft.
    const auto preset = agents::builtin_role_defaults(edit.role);
    const std::string name_placeholder(preset ? preset->first : "Name");
    const std::string title_placeholder(preset ? preset->second : "What it does");

    quorl::TextFieldOptions name;
    name.label = "Name";
    name.placeholder = name_placeholder;
    name.max_length = kNameChars * 4;
    if (quorl::text_input(ctx, "agent-name", edit.name, name) & quorl::kFieldSubmitted) answer.save = true;
    quorl::TextFieldOptions title;
    title.label = "Job title";
    title.placeholder = title_placeholder;
    title.max_length = kTitleChars * 4;
    if (quorl::text_input(ctx, "agent-title", edit.title, title) & quorl::kFieldSubmitted) answer.save = true;

    quorl::row(ctx, row_style(12));
    quorl::Style cell;
    cell.width = quorl::fixed(76);
    quorl::column(ctx, cell);
    quorl::label(ctx, "Color", {.style = quorl::kFontMedium, .size = 13});
    quorl::end_container(ctx);
    quorl::Colour colour = quorl::hex(edit.colour);
    // Written back only when the picker reports a change, so an untouched colour keeps its exact
    // value and does not enable Save.
    if (quorl::colour_field(ctx, "agent-color", colour)) edit.colour = rrggbb(colour);
    quorl::fill_spacer(ctx);
    // Drawn from the draft, so a choice shows before it is saved. The pushed id keeps this avatar
    // apart from others drawn with the same slot number.
    quorl::push_label_id(ctx, "avatar-preview");
    agents::crew_avatar(ctx, edit, false, 0, 28, true, view.default_kind == 1);
    quorl::pop_id(ctx);
    quorl::end_container(ctx);

    const std::array<std::string_view, 3> tools = {"Workspace default", "Claude Code", "Codex"};
    // The index follows the order of `tools`. Any kind but the two named ones shows as "Workspace
    // default", which is stored as None once picked.
    std::int32_t tool = edit.tool == agents::AgentKind::ClaudeCode ? 1 : edit.tool == agents::AgentKind::Codex ? 2 : 0;
    quorl::SelectOptions select;
    select.label = "Coding agent";
    if (quorl::select(ctx, "agent-cli", tools, tool, select))
        edit.tool = tool == 1 ? agents::AgentKind::ClaudeCode : tool == 2 ? agents::AgentKind::Codex : agents::AgentKind::None;
    // Only a tool chosen for this agent is checked; with the workspace default no warning appears
    // here. The warning does not keep the draft from being saved.
    const bool missing = (edit.tool == agents::AgentKind::ClaudeCode && !view.claude_installed) ||
                         (edit.tool == agents::AgentKind::Codex && !view.codex_installed);
    if (missing)
        hint(ctx, std::string(edit.tool == agents::AgentKind::Codex ? "Codex" : "Claude Code") +
                      " is not installed on this PC yet.",
             palette(16));
    else
        hint(ctx, "Sets both the CLI this agent runs and its avatar shape.");

    quorl::label(ctx, "File access", {.style = quorl::kFontMedium, .size = 13});
    const std::array<std::string_view, 2> access = {"Read only", "Edit files"};
    std::int32_t chosen_access = edit.edit_access ? 1 : 0;
    if (quorl::option_strip(ctx, "agent-access", access, chosen_access)) edit.edit_access = chosen_access == 1;
    // Read after the strip, so the text follows a click in the same frame. The Manager's form uses
    // the draft's own approvals, the other forms the saved ones.
    hint(ctx, access_hint(edit.edit_access, manager ? edit.ask : manager_asks));

    if (manager) {
        quorl::label(ctx, "Approvals", {.style = quorl::kFontMedium, .size = 13});
        const std::array<std::string_view, 2> approvals = {"Ask me", "Don't ask"};
        // The index runs against the flag here: "Ask me" comes first, so `ask` true is 0 and false
        // is 1, unlike the access strip above.
        std::int32_t ask = edit.ask ? 0 : 1;
        if (quorl::option_strip(ctx, "agent-approvals", approvals, ask)) edit.ask = ask == 0;
        hint(ctx, edit.ask ? "When an agent needs your yes (a command, a file outside its folders, a web page), its task "
                             "waits in the Workstation until you answer. Claude Code agents only: Codex never asks. "
                             "From each agent's next job."
                           : "Agents never wait for you: what needs a yes is refused, and they carry on without it. "
                             "From each agent's next job.");
    }

    quorl::TextFieldOptions folders;
    folders.label = "Folders";
    folders.placeholder = "The whole project";
    folders.max_length = kFoldersChars * 4;
    // The result is not needed, as the text goes straight into the draft. Only the name and job
    // title fields turn a submit into a save.
    quorl::text_input(ctx, "agent-scope", edit.scope, folders);
    hint(ctx, "Comma separated, like src/ui, docs. Told to the agent with every task.");

    quorl::TextFieldOptions prompt;
    prompt.label = "System prompt";
    prompt.placeholder = "How this agent works: its focus, its rules, what it must not touch";
    prompt.max_length = kPromptChars * 4;
    prompt.area_height = 120;
    quorl::text_area(ctx, "agent-prompt", edit.prompt, prompt);
    hint(ctx, manager ? "Added to what the Manager is told when it reads a task to answer or plan it: how to split the "
                        "work, who should do what."
                      : "Put before every job this agent runs.");

    // Compared after all fields have run, so this frame's typing already counts. Typing the old
    // text back makes the draft unchanged again and disables Save.
    const bool changed = agent_changed(edit, saved);
    quorl::row(ctx, row_style(8));
    // The Manager is a fixed part of the crew, not one of its members, so its form offers no
    // removal; the removal dialog turns slot 0 away as well.
    if (!manager) {
        quorl::ButtonOptions remove;
        remove.variant = quorl::kButtonGhost;
        remove.icon = kIconRemove;
        remove.tooltip = "Remove this agent from the team";
        if (quorl::label_button(ctx, "Remove", remove)) answer.remove = true;
    }
    quorl::fill_spacer(ctx);
    if (changed) {
        quorl::ButtonOptions discard;
        discard.variant = quorl::kButtonGhost;
        if (quorl::label_button(ctx, "Discard", discard)) answer.discard = true;
    }
    quorl::ButtonOptions save;
    save.variant = quorl::kButtonPrimary;
    save.disabled = !changed;
    if (quorl::label_button(ctx, "Save", save)) answer.save = true;
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    return answer;
}

// Choosing another agent drops the unsaved draft, and the next frame copies the new agent into a
// fresh one. Choosing the agent already shown keeps the draft.
void select_slot(TeamState& state, std::size_t slot) {
    if (state.selected == slot) return;
    state.selected = slot;
    state.edit.reset();
}

// Draws the header with its Add button, then the agents beside the editor, or a picker above it
// when `narrow`. It expects `state.edit` to be filled for the selected slot, which
// `agents_sheet_body` sees to before the call.
void team_panel(quorl::Ctx& ctx, TeamView& view, TeamState& state, bool narrow, CardActions& actions) {
    agents::Crew& crew = *view.crew;
    quorl::Style header = row_style(6);
    header.min_height = 30;
    quorl::row(ctx, header);
    quorl::icon_glyph(ctx, kIconTeam, 14, palette(6));
    quorl::label(ctx, "The team", {.style = quorl::kFontMedium, .size = 13});
    quorl::label(ctx, std::to_string(crew.members.size()) + " of " + std::to_string(agents::kMaxCrewMembers),
                 {.size = 12, .colour = palette(7)});
    quorl::fill_spacer(ctx);
    const bool full = crew.members.size() >= agents::kMaxCrewMembers;
    quorl::ButtonOptions add;
    add.variant = quorl::kButtonGhost;
    add.icon = kIconAdd;
    add.disabled = full;
    add.tooltip = full ? "The team holds ten agents. Remove one to add another." : "Add an agent to the team";
    // No save is asked for here: `agents_sheet_body` notices that `crew.changes` has moved and
    // asks for it. The new agent is selected at once so that its form opens next.
    if (quorl::label_button(ctx, "Add", add))
        if (auto slot = add_custom_agent(crew)) select_slot(state, *slot);
    quorl::end_container(ctx);
    // The reason the last removal was turned down. It stays until another removal is asked for or
    // one succeeds.
    if (state.refusal) quorl::label(ctx, *state.refusal, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(16)});

    // Shared by the narrow and the wide layout, so both treat the editor's answer alike.
    const auto editor = [&] {
        quorl::Style frame;
        frame.width = quorl::fill();
        frame.height = quorl::fill();
        frame.padding = 16;
        frame.background = palette(1);
        frame.border_width = 1;
        frame.border_colour = palette(9);
        frame.corner_radius = 12;
        quorl::column(ctx, frame);
        // Adding an agent or picking another one earlier in this frame has emptied the draft. The
        // frame is then drawn without a form, and the next frame fills it.
        if (state.edit) {
            quorl::ScrollAreaOptions scroll;
            scroll.id_label = "agent-settings";
            scroll.width = 1;
            scroll.width_kind = 1;
            quorl::scroll_area(ctx, scroll);
            // Looked up anew in each frame, after Add has had its chance to grow `members`,
            // because growing the list can move its agents in memory.
            const agents::CrewMember* saved = member_at(crew, state.edit_slot);
            const EditorAnswer answer =
                agent_editor(ctx, *state.edit, saved, state.edit_slot == 0, crew.manager.ask, view);
            quorl::end_container(ctx);
            // Nothing is removed yet, the dialog asks first. The draft is left alone, so
            // cancelling there returns to the edits as they were. An older refusal is cleared, as
            // it belongs to an earlier try.
            if (answer.remove) {
                state.pending_removal = state.edit_slot;
                state.refusal.reset();
            } else if (answer.discard) {
                // An empty draft is enough: the next frame copies the saved agent again.
                state.edit.reset();
            } else if (answer.save && saved) {
                // The draft has to be copied into the crew before it is reset. The next frame then
                // makes a new draft from what the crew holds, and Save is disabled again.
                agents::replace_crew_member(crew, state.edit_slot, *state.edit);
                state.edit.reset();
                actions.push_back(act::SaveAgents{});
            }
        }
        quorl::end_container(ctx);
    };

    if (narrow) {
        // The Manager goes first, so an index in this list is the slot itself.
        std::vector<std::string_view> names = {crew.manager.name};
        for (const agents::CrewMember& m : crew.members) names.push_back(m.name);
        std::int32_t picked = static_cast<std::int32_t>(state.selected);
        // Anything below 1 becomes the Manager's slot, which also keeps a negative index from
        // turning into a huge slot when cast.
        if (quorl::select(ctx, "agent-pick", names, picked, {}))
            select_slot(state, picked < 1 ? 0 : static_cast<std::size_t>(picked));
        editor();
        return;
    }
    quorl::Style both = row_style(12);
    both.height = quorl::fill();
    both.align = quorl::Align::Start;
    quorl::row(ctx, both);
    quorl::ScrollAreaOptions list;
    list.id_label = "agents-list";
    list.width = 180;
    list.width_kind = 2;
    list.gap = 2;
    quorl::scroll_area(ctx, list);
    // The list may be shorter than the crew, for instance just after an agent was added; a slot
    // beyond its end counts as idle.
    const auto busy = [&](std::size_t slot) { return slot < view.busy.size() && view.busy[slot]; };
    if (agent_row(ctx, crew.manager, state.selected == 0, busy(0))) select_slot(state, 0);
    // Runs over slots, not indexes, hence the bound is included: with three members, slots 1 to 3
    // read `members[0]` to `members[2]`. The pushed id tells apart rows that share their labels.
    for (std::size_t k = 1; k <= crew.members.size(); ++k) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(k));
        if (agent_row(ctx, crew.members[k - 1], state.selected == k, busy(k))) select_slot(state, k);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
    editor();
    quorl::end_container(ctx);
}

// Asks about the pending removal and carries it out in the frame the button is pressed. Without a
// pending slot it draws nothing.
void removal_dialog(quorl::Ctx& ctx, TeamView& view, TeamState& state, CardActions& actions) {
    if (!state.pending_removal) return;
    const std::size_t k = *state.pending_removal;
    agents::Crew& crew = *view.crew;
    // The slot was stored in an earlier frame and the crew may have shrunk since. A slot that
    // names no member, the Manager's 0 included, drops the request before it is used as an index.
    if (k < 1 || k > crew.members.size()) {
        state.pending_removal.reset();
        return;
    }
    bool open = true;
    quorl::SheetOptions options;
    options.width = 400;
    const std::string message = removal_message(crew.members[k - 1].name, open_jobs_of(*view.store, k));
    // The clicks are only noted while the sheet is drawn and acted on after it has ended, so the
    // crew does not change halfway through the drawing.
    bool cancel = false, remove = false;
    if (quorl::sheet(ctx, "Remove agent", open, options)) {
        quorl::label(ctx, message, {.width = 1, .width_kind = 1, .size = 13});
        quorl::sheet_actions(ctx);
        quorl::ButtonOptions no;
        no.variant = quorl::kButtonGhost;
        cancel = quorl::label_button(ctx, "Cancel", no);
        quorl::ButtonOptions yes;
        yes.variant = quorl::kButtonDanger;
        yes.icon = kIconRemove;
        remove = quorl::label_button(ctx, "Remove", yes);
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    if (remove) {
        // A slot beyond the end of the list counts as having no task at work.
        const std::optional<std::uint32_t> at_work = k < view.at_work.size() ? view.at_work[k] : std::nullopt;
        auto removed = remove_agent(crew, *view.store, k, at_work);
        // Reset before the result is looked at, so the dialog closes either way; a refusal is then
        // shown in the panel under its header.
        state.pending_removal.reset();
        if (!removed) {
            state.refusal = removed.error();
            return;
        }
        state.refusal.reset();
        // Both are reported because the removal was handed the task store as well as the crew.
        actions.push_back(act::TasksChanged{});
        actions.push_back(act::SaveAgents{});
        // The agent after the removed one has moved into slot k, or the last one is taken:
        // removing slot 3 of three selects 2, and removing the only member selects 0, the Manager.
        state.selected = std::min(k, crew.members.size());
        // Needed even when the selected slot keeps its number: the draft would still hold the
        // removed agent, and Save would write it over the one that moved up.
        state.edit.reset();
    } else if (cancel || !open) {
        state.pending_removal.reset();
    }
}

}  // namespace

// Compares field by field, so a field added to the editor must be added here too; otherwise
// changing it alone leaves Save disabled. No saved agent counts as changed.
bool agent_changed(const agents::CrewMember& edit, const agents::CrewMember* saved) {
    if (!saved) return true;
    return edit.colour != saved->colour || edit.ask != saved->ask || edit.role != saved->role ||
           edit.name != saved->name || edit.title != saved->title || edit.tool != saved->tool ||
           edit.prompt != saved->prompt || edit.edit_access != saved->edit_access || edit.scope != saved->scope;
}

// `approvals` matters only for an agent that may edit. The texts are literals, so the returned
// view stays valid for good.
std::string_view access_hint(bool edit_access, bool approvals) {
    if (!edit_access) return "It reads the code and reports; it changes no file. Reviews always run read only.";
    if (approvals)
        return "It may change files; a command that needs a yes waits for yours (Approvals, on the Manager). Reviews "
               "always run read only.";
    return "It may change files; a command that needs a yes is refused (Approvals, on the Manager). Reviews always run "
           "read only.";
}

// Draws the agents at rest in the room and the button that opens the sheet; true when that was
// pressed. `flights` may be null, and then nobody is away and no resting places are recorded.
// `busy` and `slot_tasks` go by slot and may be shorter than the crew.
bool team_room(quorl::Ctx& ctx, const agents::Crew& crew, const std::vector<bool>& busy,
               std::span<const std::optional<std::uint32_t>> slot_tasks, std::uint8_t default_kind, TeamState& state,
               quorl::Colour ground, agents::AvatarMotion* flights) {
    const auto is_busy = [&](std::size_t slot) { return slot < busy.size() && busy[slot]; };
    const auto placed_in_room = [&](std::size_t slot) { return !flights || in_room(*flights, slot); };
    std::vector<std::size_t> shown;
    for (std::size_t slot = 0; slot < crew.size(); ++slot) {
        const bool free = slot >= slot_tasks.size() || !slot_tasks[slot];
        // An agent with a task stays in the room until its flight has left.
        const bool staying = flights && slot < flights->places.size() && in_room(*flights, slot);
        if (free || staying) shown.push_back(slot);
    }
    // One width for each entry of `shown`, in the same order, measured in the font and size the
    // names are drawn with below. The two must change together or the fit will be wrong.
    std::vector<float> widths;
    for (std::size_t slot : shown)
        widths.push_back(quorl::text_width(ctx, quorl::kFontMedium, 12.5f, crew.at(slot)->name, false));
    // The row's width is only known once it is laid out, so the fit uses the width kept from the
    // last frame. After a resize it catches up one frame later.
    const RoomFit fit = team_room_fit(state.last_room_width, widths);

    quorl::Style room = row_style(0);
    room.label = "station-team-room";
    quorl::row(ctx, room);
    quorl::Style strip = row_style(fit.gap);
    strip.label = "station-team";
    strip.width = quorl::fit();
    strip.height = quorl::fixed(26);
    quorl::row(ctx, strip);
    for (std::size_t i = 0; i < fit.drawn; ++i) {
        const std::size_t slot = shown[i];
        const agents::CrewMember& agent = *crew.at(slot);
        // The id is the slot, not the position in the strip, so an agent keeps its id while those
        // before it come and go.
        quorl::push_id(ctx, static_cast<std::uint32_t>(slot));
        // Empty, keeping its place, while the agent is away or flying back.
        const std::uint32_t avatar =
            agents::crew_avatar(ctx, agent, is_busy(slot), slot, 26, placed_in_room(slot), default_kind == 1);
        quorl::tooltip_for(ctx, avatar, agents::avatar_tooltip(agent, is_busy(slot)));
        // Recorded even while the avatar is drawn empty, so an agent that is away still has a
        // place in the room.
        if (flights) flights->resting_rects[slot] = quorl::rect_of(ctx, avatar);
        if (fit.names)
            quorl::label(ctx, agent.name, {.style = quorl::kFontMedium, .size = 12.5f,
                                           .colour = room_text(ctx, ground, !is_busy(slot))});
        quorl::pop_id(ctx);
    }
    // The badge stands for those who did not fit: with seven shown and five drawn it reads "+2",
    // and its tooltip names the other two, one on each line.
    if (fit.drawn < shown.size()) {
        quorl::Style more = row_style(0);
        more.label = "station-team-more";
        more.width = quorl::fixed(26);
        more.height = quorl::fixed(26);
        more.background = palette(4);
        more.corner_radius = 13;
        more.justify = quorl::Justify::Center;
        quorl::row(ctx, more);
        quorl::label(ctx, "+" + std::to_string(shown.size() - fit.drawn),
                     {.style = quorl::kFontMedium, .size = 11.5f, .colour = palette(6)});
        quorl::end_container(ctx);
        std::string lines;
        for (std::size_t i = fit.drawn; i < shown.size(); ++i) {
            if (!lines.empty()) lines += '\n';
            lines += crew.at(shown[i])->name + " · " + busy_word(is_busy(shown[i]));
        }
        quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "station-team-more"), lines);
    }
    quorl::end_container(ctx);
    if (flights) {
        // A shown slot in the overflow rests on the "+N" badge; one not
        // shown has no place in the room until it is drawn again.
        const quorl::Rect badge = quorl::rect_of(ctx, quorl::id_from_label(ctx, "station-team-more"));
        // When everyone fits, this loop does not run, so the rectangle of a badge that was not
        // drawn is never stored.
        for (std::size_t i = fit.drawn; i < shown.size(); ++i) flights->resting_rects[shown[i]] = badge;
        for (std::size_t slot = 0; slot < crew.size(); ++slot)
            if (std::ranges::find(shown, slot) == shown.end()) flights->resting_rects.erase(slot);
    }
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions open;
    open.variant = quorl::kButtonGhost;
    open.text_colour = room_text(ctx, ground, true);
    open.tooltip = "Agents: names, colors, coding agents, access and system prompts";
    const bool pressed = quorl::icon_button(ctx, kIconSettings, open);
    quorl::end_container(ctx);
    state.last_room_width = quorl::rect_of(ctx, quorl::id_from_label(ctx, "station-team-room")).width;
    if (pressed) state.sheet_open = true;
    return pressed;
}

// Keeps the selection and the draft valid, draws the panel, then makes sure a change to the crew
// is followed by a request to save it.
void agents_sheet_body(quorl::Ctx& ctx, TeamView& view, TeamState& state, float width, CardActions& actions) {
    agents::Crew& crew = *view.crew;
    const float body_width = width - 48;
    const bool narrow = body_width < kNarrowTeamPanel;
    // Must come before the slot is looked up, because the crew may have shrunk: a selection of 4
    // with two members left becomes 2. A selection equal to the count is valid, as slot 0 is the
    // Manager.
    state.selected = std::min(state.selected, crew.members.size());
    // Copies the agent only when there is no draft for this slot. Copying in every frame would
    // wipe out what the user is typing.
    if (!state.edit || state.edit_slot != state.selected) {
        state.edit = *crew.at(state.selected);
        state.edit_slot = state.selected;
    }
    const std::uint64_t before = crew.changes;
    // The caller's list may already hold actions, a save among them. Only those added from this
    // index on tell whether the panel asked for one.
    const std::size_t saves = actions.size();
    team_panel(ctx, view, state, narrow, actions);
    const bool asked = std::any_of(actions.begin() + static_cast<std::ptrdiff_t>(saves), actions.end(),
                                   [](const CardAction& a) { return std::holds_alternative<act::SaveAgents>(a); });
    // Covers changes that raise the counter without a request of their own, and avoids a second
    // request when the Save button has already made one.
    if (crew.changes != before && !asked) actions.push_back(act::SaveAgents{});
}

// Meant to be called in every frame, open or not. `view.crew` must be set, and `view.store` too
// once a removal is pending, as both are used without a check.
void agents_sheet(quorl::Ctx& ctx, TeamView& view, TeamState& state, CardActions& actions) {
    if (state.sheet_open) {
        // Bounds what the caller offers: 900 becomes 760 and 200 becomes 320.
        const float width = std::clamp(view.sheet_width, 320.0f, 760.0f);
        quorl::SheetOptions options;
        options.width = width;
        options.description =
            "The Manager reads each task and answers it or plans it: it gives each job to the agent it fits, and never "
            "changes a file itself. Each agent works its jobs one at a time, on the task's own branch (or in the "
            "project folder, when it has none).";
        views::ShellBody body;
        body.gap = 10;
        body.height = view.body_height;
        views::dialog_shell(ctx, "Agents", state.sheet_open, options, body,
                            [&] { agents_sheet_body(ctx, view, state, width, actions); });
        // The shell can close the sheet during the call above. The draft and the pending removal
        // go with it, so reopening starts from the saved agent; the selected slot is kept.
        if (!state.sheet_open) {
            state.edit.reset();
            state.pending_removal.reset();
        }
    }
    removal_dialog(ctx, view, state, actions);
}

}  // namespace tasks
