/*
 * Draws the page of one job and carries its edits back to the task. contract_page_host finds the
 * job anew in each frame, has sync_edit_copy prepare the editor's copy if the task is in the
 * backlog, and draws the fields on that copy, or on the job itself when it is read only. Buttons
 * and keys only set flags while the page is drawn; the flags are acted on at the end, when no
 * widget needs the job or the copy any more. Saving goes through built_job and save_job, and a
 * raised store revision is what tells the page that tasks changed.
 */
#include "space/tasks/contract.h"

#include <algorithm>

#include "space/tasks/display.h"
#include "space/tasks/hitarea.h"
#include "space/tasks/texts.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/mdview.h"
#include "ui/widgets/select.h"

namespace tasks {

namespace {

namespace icon {
constexpr std::string_view file = "\xEE\x83\x8C";      // U+E0CC
constexpr std::string_view close = "\xEE\x86\xB2";     // U+E1B2
constexpr std::string_view trash = "\xEE\x86\x8E";     // U+E18E
constexpr std::string_view check = "\xEE\x81\xAC";     // U+E06C
constexpr std::string_view plus = "\xEE\x84\xBD";      // U+E13D
constexpr std::string_view point = "\xEE\x88\xA6";     // U+E226
constexpr std::string_view folder = "\xEE\x83\x97";    // U+E0D7
constexpr std::string_view document = "\xEE\x83\x80";  // U+E0C0
}  // namespace icon

constexpr std::size_t kPromptLimit = 8000, kTitleLimit = 200, kCriterionLimit = 500;
constexpr std::string_view kAgentIcon = "\xEE\x86\x9F";  // U+E19F

// The fields of the job's form sit on the page's raised colour: while they
// draw, their border and divider colours change places and the strong
// border takes the plain border's colour, so the fields stand out from it.
class FieldColours {
public:
    // Entries 8, 9 and 10 are saved first, then overwritten from the saved values, so the swap
    // never reads an entry that was already changed. Colours A, B, C become B, A, A.
    explicit FieldColours(quorl::Ctx& ctx) : ctx_(ctx) {
        auto& palette = ctx_.theme.palette;
        for (int i = 0; i < 3; ++i) saved_[i] = palette[8 + i];
        palette[8] = saved_[1];
        palette[9] = saved_[0];
        palette[10] = saved_[0];
    }
    // Restoring in the destructor gives the theme back on every way out of the scope. Widgets
    // drawn after it see the usual colours again.
    ~FieldColours() {
        for (int i = 0; i < 3; ++i) ctx_.theme.palette[8 + i] = saved_[i];
    }
    // A copy would write the saved colours back a second time, at a moment of its own, so copying
    // is ruled out.
    FieldColours(const FieldColours&) = delete;
    FieldColours& operator=(const FieldColours&) = delete;

private:
    quorl::Ctx& ctx_;
    quorl::Colour saved_[3]{};
};

// Labels stay on one line, while the notes below wrap; the last argument of the text call decides
// it.
void label(quorl::Ctx& ctx, std::string_view text, float size = 13.5f, std::uint8_t palette = 5) {
    quorl::text(ctx, text, 1, size, quorl::theme_marker(palette), false);
}
void note(quorl::Ctx& ctx, std::string_view text, float size = 13) {
    quorl::text(ctx, text, 0, size, quorl::theme_marker(7), true);
}

void file_chips(quorl::Ctx& ctx, const std::vector<std::string>& paths, std::uint32_t task, PageActions& actions) {
    quorl::Style chips;
    chips.direction = quorl::Direction::Row;
    chips.gap = 6;
    chips.wrap = true;
    chips.width = quorl::fill();
    quorl::open_node(ctx, chips);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The index makes the ids of each chip its own, since the chips share the same labels. The
        // lookup by label below must come after this call, so that it is made in the same scope as
        // the chip's node.
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style chip;
        chip.label = "file-ref";
        chip.corner_radius = 6;
        // Stacked children share the same space, which lets the hit area fill the whole chip with
        // the icon and path laid over it.
        chip.direction = quorl::Direction::Stack;
        // The chip's background has to be known before its node opens, and the hit area inside
        // answers only afterwards. The hover colour therefore compares the pointer with the place
        // the chip had when it was last laid out.
        const quorl::Rect last = quorl::rect_of(ctx, quorl::id_from_label(ctx, "file-ref"));
        const bool over = ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width && ctx.mouse_y >= last.y &&
                          ctx.mouse_y < last.y + last.height;
        chip.background = quorl::theme_marker(over ? 25 : 4);
        quorl::open_node(ctx, chip);
        const quorl::Response hit = hit_area(ctx, "file-ref-hit", quorl::fill(), quorl::fill());
        if (hit.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
        if (hit.clicked) actions.push_back(page::OpenFile{paths[i], task});
        quorl::Style inside;
        inside.direction = quorl::Direction::Row;
        inside.height = quorl::fixed(26);
        inside.padding_left = inside.padding_right = 8;
        inside.gap = 6;
        inside.align = quorl::Align::Center;
        quorl::open_node(ctx, inside);
        quorl::text(ctx, is_folder(paths[i]) ? icon::folder : icon::document, 4, 13, quorl::theme_marker(18), false);
        quorl::text(ctx, paths[i], 3, 12.5f, quorl::theme_marker(18), false);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        quorl::tooltip(ctx, paths[i] + "\nClick to open it");
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

// An empty result covers three cases: no agent, a slot the crew doesn't have, and a member without
// a scope of its own. The edit form shows it as work allowed anywhere in the project.
std::string agent_folders(const agents::Crew& crew, std::optional<std::uint32_t> slot) {
    if (!slot) return {};
    const agents::CrewMember* member = crew.at(*slot);
    return member ? trim_text(member->scope) : std::string();
}

// Slot 0 is the manager and members count from 1, so slot 2 is members[1]. A slot past the end,
// such as 3 in a crew of two members, reads as no agent instead of indexing outside the list.
std::string agent_name(const agents::Crew& crew, std::optional<std::uint32_t> slot) {
    if (!slot) return "No agent";
    if (*slot == 0) return crew.manager.name;
    if (*slot > crew.members.size()) return "No agent";
    return crew.members[*slot - 1].name;
}

// The job's fields: edited through the copy, or shown from the job itself.
// Answers whether Enter in a field asked for Save.
bool meta_column(quorl::Ctx& ctx, const Task& task, const Job& job, JobEditCopy* copy, const agents::Crew& crew,
                 PageActions& actions) {
    // Both text fields of the form, the title and each criterion, can set this. The caller treats
    // it like a press of Save.
    bool save = false;
    if (copy) {
        // The colours are swapped until the end of this block, so the headings and chips below
        // draw with the normal theme.
        const FieldColours colours(ctx);
        quorl::TextFieldOptions title;
        title.label = "Job";
        title.placeholder = "What it is, in a few words";
        title.max_length = kTitleLimit;
        if (quorl::text_input(ctx, "job-title", copy->edited.title, title) & quorl::kFieldSubmitted) save = true;
        std::vector<std::string_view> names;
        for (const agents::CrewMember& m : crew.members) names.push_back(m.name);
        // The list holds only members, so a slot is one more than its index: slot 2 selects entry
        // 1. The manager (0) and a job without an agent give -1, which leaves the placeholder
        // showing.
        std::int32_t chosen = copy->edited.agent && *copy->edited.agent >= 1 ? std::int32_t(*copy->edited.agent) - 1 : -1;
        quorl::SelectOptions select;
        select.label = "Agent";
        select.placeholder = "Pick an agent";
        // Only a pick writes the slot back, here index 1 as slot 2. A job that had no agent or the
        // manager thus keeps that value until the user chooses someone.
        if (quorl::select(ctx, "job-agent", names, chosen, select) && chosen >= 0)
            copy->edited.agent = std::uint32_t(chosen + 1);
    } else {
        quorl::text(ctx, job.title, 1, 20, quorl::theme_marker(5), true);
        quorl::BadgeOptions agent;
        agent.icon = kAgentIcon;
        agent.size = 1;
        quorl::badge(ctx, agent_name(crew, job.agent), agent);
    }
    label(ctx, "Read first");
    // The file lists come from the job and not from the copy, as the form has no field that
    // changes them.
    if (job.read.empty())
        note(ctx, "Nothing named");
    else
        file_chips(ctx, job.read, task.id, actions);
    if (copy) note(ctx, "Click one to open it", 12);
    label(ctx, "May change");
    if (!job.touch.empty()) {
        file_chips(ctx, job.touch, task.id, actions);
    } else if (copy) {
        const std::string folders = agent_folders(crew, job.agent);
        note(ctx, folders.empty() ? std::string("Anywhere in the project") : "Its agent's folders: " + folders);
    } else {
        note(ctx, "Its agent's folders");
    }
    if (copy) note(ctx, "Claude Code is held to these", 12);

    // The split points serve the read only view; while editing, the copy's own criteria are drawn
    // and this list stays empty.
    const std::vector<std::string> points = copy ? std::vector<std::string>() : text_points(job.done_when);
    // While editing, the heading shows even without criteria, since the button to add the first
    // one follows it.
    if (copy || !points.empty()) label(ctx, "Done when");
    if (copy) {
        // An optional lets the swapped colours end at the reset after the loop, before the button
        // and the note are drawn, without a further block.
        std::optional<FieldColours> colours(std::in_place, ctx);
        // Remembers which row to remove until the loop is over. Erasing inside it would move the
        // later criteria down while their rows are still being drawn: with A, B, C and a press on
        // B, all three rows draw and then A, C remain.
        std::optional<std::size_t> remove;
        for (std::size_t i = 0; i < copy->criteria.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            quorl::Style row;
            row.direction = quorl::Direction::Row;
            row.gap = 8;
            row.align = quorl::Align::Center;
            row.width = quorl::fill();
            quorl::open_node(ctx, row);
            quorl::text(ctx, icon::point, 4, 14, quorl::theme_marker(7), false);
            quorl::TextFieldOptions field;
            field.placeholder = "Something that can be checked, like: the tests pass";
            field.max_length = kCriterionLimit;
            if (quorl::text_input(ctx, "criterion", copy->criteria[i], field) & quorl::kFieldSubmitted) save = true;
            quorl::ButtonOptions x;
            x.tooltip = "Remove this criterion";
            x.size = quorl::kSizeSmall;
            if (quorl::icon_button(ctx, icon::close, x)) remove = i;
            quorl::end_container(ctx);
            quorl::pop_id(ctx);
        }
        colours.reset();
        if (remove) {
            copy->criteria.erase(copy->criteria.begin() + std::ptrdiff_t(*remove));
            // This frame has already drawn the old list, so another is needed to show the change.
            ctx.repaint_requested = true;
        }
        quorl::ButtonOptions add;
        add.icon = icon::plus;
        add.size = quorl::kSizeSmall;
        add.variant = quorl::kButtonGhost;
        if (quorl::label_button(ctx, "Add criterion", add)) {
            // The new row starts empty. Until something is written in it, built_job drops it, so
            // pressing this button alone doesn't enable Save.
            copy->criteria.emplace_back();
            ctx.repaint_requested = true;
        }
        note(ctx, "Each one can be checked; the agent is done when all of them hold", 12);
    } else {
        for (std::size_t i = 0; i < points.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            quorl::Style row;
            row.direction = quorl::Direction::Row;
            row.gap = 8;
            row.align = quorl::Align::Start;
            row.width = quorl::fill();
            quorl::open_node(ctx, row);
            quorl::Style mark;
            // The row aligns to its start because a criterion can take several lines. The fixed
            // height centres the point within the top 20 units instead of beside the middle of a
            // long text.
            mark.height = quorl::fixed(20);
            mark.align = quorl::Align::Center;
            mark.justify = quorl::Justify::Center;
            quorl::open_node(ctx, mark);
            quorl::text(ctx, icon::point, 4, 14, quorl::theme_marker(7), false);
            quorl::end_container(ctx);
            const std::vector<quorl::MarkdownBlock> blocks = quorl::parse_markdown(points[i]);
            quorl::MarkdownColours link;
            link.link = quorl::theme_marker(18);
            quorl::markdown_with(ctx, "criterion", blocks, 14, link);  // its links do nothing
            quorl::end_container(ctx);
            quorl::pop_id(ctx);
        }
    }
    return save;
}

void prompt_view(quorl::Ctx& ctx, std::string_view prompt, PageActions& actions) {
    // Text of nothing but blanks counts as unwritten, so the hint shows instead of an empty area.
    if (trim_text(prompt).empty()) {
        note(ctx, "Nothing written yet. Edit says what the agent is to do.", 14);
        return;
    }
    // The cache is kept in the context's state under this id, so it outlasts the call and is found
    // again in the next frame.
    MarkdownCache& cache = quorl::state<MarkdownCache>(ctx, quorl::id_from_label(ctx, "job-prompt-md"));
    quorl::MarkdownColours colours;
    colours.link = quorl::theme_marker(18);
    // A value comes back when a link was used. It is passed on as an action; nothing is opened
    // while the page draws.
    if (std::optional<std::string> link =
            quorl::markdown_with(ctx, "job-prompt-md", markdown_cache(cache, prompt), 15, colours))
        actions.push_back(page::OpenInBrowser{*link});
}

}  // namespace

// The line feed goes in front of each criterion after the first one kept, so none is left at
// either end: " a ", "", "b" gives "a\nb". With nothing but blanks the result is empty.
std::string join_criteria(std::span<const std::string> criteria) {
    std::string text;
    for (const std::string& c : criteria) {
        const std::string trimmed = trim_text(c);
        if (trimmed.empty()) continue;
        if (!text.empty()) text += '\n';
        text += trimmed;
    }
    return text;
}

// Takes the same way as an edit copy does, split by text_points and joined again, so both sides of
// a comparison have the same form.
std::string normalised_done_when(std::string_view done_when) { return join_criteria(text_points(done_when)); }

// The first job stays as it was for later comparison, the second takes the edits, and the split
// criteria stand in for the second's done-when text while the form is open.
JobEditCopy make_edit_copy(const Job& job) { return {job, job, text_points(job.done_when)}; }

Job built_job(const JobEditCopy& copy) {
    Job job = copy.edited;
    // Whatever done-when text the edited job still carries is replaced; the criteria are the only
    // source for it.
    job.done_when = join_criteria(copy.criteria);
    return job;
}

bool has_unsaved_edits(const JobEditCopy& copy) {
    Job start = copy.start;
    // built_job returns the joined form of the criteria. Comparing that with the raw text could
    // report an edit as soon as the page opens, so the start is brought into the same form first.
    start.done_when = normalised_done_when(start.done_when);
    return built_job(copy) != start;
}

void save_job(Task& task, std::size_t index, const JobEditCopy& copy) {
    // An index past the end leaves the task untouched.
    if (index >= task.subtasks.size()) return;
    const Job built = built_job(copy);
    Job& job = task.subtasks[index];
    // The prompt is stored before the title, because a blank title is derived from the prompt that
    // has just been stored.
    job.prompt = trim_text(built.prompt);
    job.title = trim_text(built.title);
    if (job.title.empty()) job.title = short_title(job.prompt, task.kind);
    job.agent = built.agent;
    job.done_when = built.done_when;
}

// The copy is kept only for the same task and the same job index. If the job was changed
// elsewhere, an untouched copy is replaced by the new state, while one with edits stays and its
// fields win when saved. The index must be valid, which contract_page_host checks before it calls
// this.
void sync_edit_copy(ContractEditor& editor, const Task& task, std::size_t index) {
    if (editor.copy && editor.copy_task == task.id && editor.copy_job == index &&
        (has_unsaved_edits(*editor.copy) || editor.copy->start == task.subtasks[index]))
        return;
    editor.copy = make_edit_copy(task.subtasks[index]);
    editor.copy_task = task.id;
    editor.copy_job = index;
    // A new copy begins in the reading view, even if the previous job was left in the editing one.
    editor.prompt_edit = false;
}

// A page of 1000 by 800 gives a width of 952, two columns, a side of about 343 and a prompt height
// of about 386. From a page width of 908 up the columns stand side by side; below that they are
// stacked and the side width goes unused. The prompt field keeps at least 280 on low pages.
ContractSizes contract_sizes(float page_width, float page_height) {
    ContractSizes sizes;
    sizes.width = std::min(page_width - 48, 1440.0f);
    sizes.wide = sizes.width >= 860;
    sizes.side = std::clamp(sizes.width * 0.36f, 340.0f, 460.0f);
    sizes.prompt_height = std::max((page_height - 156) * 0.6f, 280.0f);
    return sizes;
}

void contract_page_host(quorl::Ctx& ctx, PageState& state, ContractEditor& editor, TaskStore& store,
                        const agents::Crew& crew, float page_width, float page_height, PageActions& actions) {
    if (!state.contract) return;
    // Taken on entry, to be compared at the end of the frame.
    const std::uint64_t revision = store.revision;
    // The page state names the job by task id and index, not by pointer, so it is looked up in
    // each frame. A task or job that went away in between is noticed here.
    Task* task = store.find(state.contract->task);
    const std::size_t index = state.contract->job;
    if (!task || index >= task->subtasks.size()) {
        state.contract.reset();
        editor = {};
        return;
    }
    const bool editable = task->stage == TaskStage::Backlog;
    // This must come before the pointer below is taken, as it makes sure that the optional holds a
    // copy.
    if (editable) sync_edit_copy(editor, *task, index);
    // Null means read only, and the rest of the page branches on it. The pointer leads into the
    // editor and is valid until the editor is reset at the end.
    JobEditCopy* copy = editable ? &*editor.copy : nullptr;
    // Refers into the task's job list. Removing the job ends its use, which is one reason why
    // removal waits until everything is drawn.
    const Job& job = task->subtasks[index];
    const ContractSizes sizes = contract_sizes(page_width, page_height);
    bool close = false, save = false, changed = false;

    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fill();
    page.background = quorl::theme_marker(1);
    // Stacking puts the hit area and the column in the same space, with the column on top.
    page.direction = quorl::Direction::Stack;
    quorl::open_node(ctx, page);
    hit_area(ctx, "contract-page", quorl::fill(), quorl::fill());
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    quorl::open_node(ctx, column);

    quorl::Style header;
    header.direction = quorl::Direction::Row;
    header.width = quorl::fill();
    header.min_height = 52;
    header.padding_left = header.padding_right = 20;
    header.gap = 10;
    header.align = quorl::Align::Center;
    quorl::open_node(ctx, header);
    quorl::text(ctx, icon::file, 4, 16, quorl::theme_marker(6), false);
    label(ctx, job_label(store.prefix, *task, index) + " \xC2\xB7 " + (editable ? "Contract" : "Contract and report"),
          15);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions x;
    x.tooltip = "Close (Esc)";
    if (quorl::icon_button(ctx, icon::close, x)) close = true;
    quorl::end_container(ctx);
    quorl::separator(ctx);

    quorl::ScrollOptions scroll;
    scroll.padding = 24;
    scroll.gap = 16;
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "contract-page-body"), scroll);
    quorl::Style body;
    body.width = quorl::fixed(sizes.width);
    body.gap = sizes.wide ? 28 : 16;
    body.direction = sizes.wide ? quorl::Direction::Row : quorl::Direction::Column;
    quorl::open_node(ctx, body);
    quorl::Style meta;
    meta.width = sizes.wide ? quorl::fixed(sizes.side) : quorl::fill();
    meta.gap = 18;
    quorl::open_node(ctx, meta);
    if (meta_column(ctx, *task, job, copy, crew, actions)) save = true;
    quorl::end_container(ctx);
    quorl::Style main;
    main.width = quorl::fill();
    main.gap = 16;
    quorl::open_node(ctx, main);
    if (copy) {
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.width = quorl::fill();
        row.align = quorl::Align::Center;
        quorl::open_node(ctx, row);
        label(ctx, "What to do", 13, 6);
        quorl::fill_spacer(ctx);
        std::int32_t mode = editor.prompt_edit ? 1 : 0;
        constexpr std::string_view kModes[] = {"Read", "Edit"};
        // The strip works on a local number, so the editor's flag changes only when the user picks
        // a mode.
        if (quorl::option_strip(ctx, "job-prompt-mode", kModes, mode)) editor.prompt_edit = mode == 1;
        quorl::end_container(ctx);
        if (editor.prompt_edit) {
            quorl::TextFieldOptions area;
            area.placeholder =
                "The work, in full, in Markdown: the context, the files involved in `backticks`, the steps as a list, "
                "commands in ``` blocks";
            area.max_length = kPromptLimit;
            area.area_height = sizes.prompt_height;
            quorl::text_area(ctx, "job-prompt", copy->edited.prompt, area);
        } else {
            // Reading shows the text of the copy, so edits not yet saved can be looked over as
            // Markdown before Save.
            prompt_view(ctx, copy->edited.prompt, actions);
        }
    } else {
        label(ctx, "What to do", 13, 6);
        prompt_view(ctx, job.prompt, actions);
        // A job that hasn't written a report gets no empty heading.
        if (!trim_text(job.report).empty()) {
            label(ctx, "Report", 13, 6);
            MarkdownCache& cache = quorl::state<MarkdownCache>(ctx, quorl::id_from_label(ctx, "job-report"));
            if (std::optional<std::string> link = quorl::markdown(ctx, "job-report", markdown_cache(cache, job.report), 15))
                actions.push_back(page::OpenInBrowser{*link});
        }
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);  // the scroll area

    quorl::separator(ctx);
    quorl::Style bar;
    bar.direction = quorl::Direction::Row;
    bar.width = quorl::fill();
    bar.gap = 8;
    bar.padding = 12;
    bar.align = quorl::Align::Center;
    quorl::open_node(ctx, bar);
    // Worked out after the fields have drawn, so that it counts what was typed in this very frame.
    // The note, the Save button and Escape all depend on it.
    const bool unsaved = copy && has_unsaved_edits(*copy);
    bool remove = false;
    if (copy) {
        quorl::ConfirmOptions confirm;
        confirm.icon = icon::trash;
        confirm.message = "Remove it";
        confirm.variant = quorl::kButtonGhost;
        remove = quorl::confirm_button(ctx, "Remove job", confirm);
        quorl::fill_spacer(ctx);
        if (unsaved) quorl::text(ctx, "Not saved yet", 0, 13, quorl::theme_marker(7), false);
        quorl::ButtonOptions cancel;
        cancel.variant = quorl::kButtonGhost;
        cancel.size = quorl::kSizeSmall;
        if (quorl::label_button(ctx, "Cancel", cancel)) close = true;
        quorl::ButtonOptions ok;
        ok.variant = quorl::kButtonPrimary;
        ok.size = quorl::kSizeSmall;
        ok.icon = icon::check;
        ok.disabled = !unsaved;
        if (quorl::label_button(ctx, "Save", ok)) save = true;
    } else {
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions done;
        done.variant = quorl::kButtonOutline;
        done.size = quorl::kSizeSmall;
        if (quorl::label_button(ctx, "Close", done)) close = true;
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    // Escape does nothing while there are unsaved edits, so one key press can't drop them. Cancel
    // and the close button in the header do drop them.
    if (ctx.key_presses[quorl::kKeyEscape] && !unsaved) close = true;
    // Enter in a field without any edits changes nothing and leaves the page open. If saving and
    // removing were both asked for in one frame, saving wins.
    if (save && unsaved) {
        save_job(*task, index, *copy);
        changed = close = true;
    } else if (remove) {
        remove_job(*task, index);
        changed = close = true;
    }
    // Comes after saving, because clearing the editor destroys the copy that save_job reads. From
    // here on neither the copy nor the job reference may be used.
    if (close) {
        state.contract.reset();
        editor = {};
        ctx.repaint_requested = true;
    }
    if (changed) ++store.revision;
    // Closing without a change leaves the revision as it was, so only a save or a removal raises
    // the action, and just once in the frame.
    if (store.revision != revision) {
        actions.push_back(page::TasksChanged{});
        ctx.repaint_requested = true;
    }
}

}  // namespace tasks
