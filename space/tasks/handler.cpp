/*
 * Carries out what the project page asks for. page_action_handler takes one action at a time,
 * looks the task up again by id, checks that its stage still allows the step, and calls the task
 * functions or the host. Several host callbacks are optional and are tested before use. Changes
 * made directly to the store raise its revision, so that they are noticed, and are then saved or
 * passed to run. The helpers for paths, addresses and questions decide what may be opened or
 * pasted, and the file list functions keep the task box's list for the open project.
 */
#include "space/tasks/handler.h"

#include <filesystem>

#include "core/overloaded.h"
#include "core/path.h"
#include "space/agents/attach.h"
#include "space/tasks/lifecycle.h"
#include "space/tasks/review.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace {

using agents::NoticeKind;

// Without a clock the time is 0.
std::uint64_t now_of(const PageHost& host) { return host.work.now ? host.work.now() : 0; }

void notice(const PageHost& host, NoticeKind kind, std::string title, std::string text) {
    push_notice(host.work, kind, std::move(title), std::move(text));
}

void paste_picture(Work& work, PageModel& page, const PageHost& host, bool for_card) {
    if (!work.project) return;
    const std::vector<std::string> files = host.clipboard_files ? host.clipboard_files() : std::vector<std::string>{};
    // Files win: the picture is only asked for when the clipboard holds no files.
    const std::optional<plat::Picture> picture =
        files.empty() && host.clipboard_picture ? host.clipboard_picture() : std::nullopt;
    agents::Pasted pasted = agents::paste_attachments(files, picture, *work.project, std::int64_t(now_of(host)),
                                                      page.paste_counter);
    std::vector<Attachment>& pending = for_card ? page.map.card_panel.composer.pending : page.box.pending;
    // The kind is cast by number, so both enums must keep their values in step.
    for (const agents::Attachment& a : pasted.attachments) pending.push_back({AttachmentKind(a.kind), a.path});
    if (pasted.notice && host.work.notice) host.work.notice(*pasted.notice);
    if (!pasted.attachments.empty() && host.work.repaint) host.work.repaint();
}

// A task's agent number past the team names nobody.
bool agent_past_team(const Work& work, const Task& task) {
    // Agent numbers count from 1: in a team of two, 2 is the last member and 3 is past the team. A
    // planned task is not held back by this test.
    return !task.planned && task.agent && *task.agent > work.crew.members.size();
}

void run(Work& work, const PageHost& host, std::uint32_t id) {
    Task* task = work.store.find(id);
    if (!task) return;
    // Tested before run_task, so that the user is told to pick an agent and the task stays as it
    // is.
    if (agent_past_team(work, *task)) {
        notice(host, NoticeKind::Warning, "Pick an agent first",
               task_label(work.store.prefix, *task) + " has no agent. Pick one in the task sheet, then run it.");
        return;
    }
    run_task(work, host.work, id);
}

void back_to_backlog(Work& work, const PageHost& host, std::uint32_t id) {
    Task* task = work.store.find(id);
    // Other stages are left alone, so a request that comes after the task has moved on does
    // nothing.
    if (!task || (task->stage != TaskStage::Queued && task->stage != TaskStage::Review)) return;
    remove_run(work, id);
    set_stage(*task, TaskStage::Backlog);
    ++work.store.revision;
    log_task(host.work, *task, "back in the backlog");
    // The task has left the queue or the review by now, so the pump sees its new stage. The save
    // comes last and takes in whatever the pump changed in the store.
    pump_tasks(work, host.work);
    save_tasks(work, host.work);
}

void open_file(Work& work, const PageHost& host, const page::OpenFile& action) {
    if (!work.project) return;
    // Tested before the path is joined to any folder.
    if (!is_project_relative(action.path)) {
        notice(host, NoticeKind::Information, "Not opened", "That file is outside the project");
        return;
    }
    std::optional<std::string> worktree;
    // Only a task with its own branch that did not run in the project folder can have a worktree
    // to search.
    if (const Task* task = work.store.find(action.task); task && !task->branch.empty() && !task->in_place) {
        const std::string folder = worktree_path(work.settings_dir, *work.project, task->branch);
        std::error_code error;
        // The overload with an error code returns false instead of throwing when the folder is
        // gone; worktree then stays empty.
        if (std::filesystem::is_directory(core::path_from_utf8(folder), error)) worktree = folder;
    }
    agents::TaskFile file = agents::find_task_file(*work.project, worktree, action.path);
    if (!file.path) {
        if (file.notice && host.work.notice) host.work.notice(*file.notice);
        return;
    }
    if (host.open_path)
        if (std::optional<agents::JobNotice> problem = host.open_path(*file.path); problem && host.work.notice)
            host.work.notice(*problem);
}

void ask_about_card(const PageHost& host, const page::AskAboutCard& ask) {
    const std::vector<AgentPane> panes = host.agent_panes ? host.agent_panes() : std::vector<AgentPane>{};
    // The number is a position in the list of panes as it is now. When panes have closed since the
    // page showed them it may lie past the end, which gives the notice below. Negative numbers are
    // refused before the cast to an unsigned type.
    if (ask.agent < 0 || std::size_t(ask.agent) >= panes.size() || !host.paste_to_agent) {
        notice(host, NoticeKind::Information, "No coding agent to ask",
               "Start Claude Code or Codex in a terminal, then ask again.");
        return;
    }
    const AgentPane& pane = panes[std::size_t(ask.agent)];
    const std::string question =
        card_question(host.code_map ? host.code_map() : nullptr, ask.card, ask.text, ask.attachments);
    // The pane may refuse the paste, for the user the same as having no agent. Only after a paste
    // that worked does the notice say the question is ready.
    if (!host.paste_to_agent(pane.terminal, question)) {
        notice(host, NoticeKind::Information, "No coding agent to ask",
               "Start Claude Code or Codex in a terminal, then ask again.");
        return;
    }
    notice(host, NoticeKind::Information, "Question ready",
           "The question is in " + pane.choice.name + "'s prompt: press Enter there to send it");
}

// A build step that could not be done says why.
void build_step(const PageHost& host, std::string_view title, std::optional<std::string> problem) {
    // None means that the step was done, and nothing is shown.
    if (problem) notice(host, NoticeKind::Warning, std::string(title), std::move(*problem));
}

}  // namespace

namespace {

// A file's name may hold control characters: they never reach the agent's input.
std::string plain_name(std::string_view name) {
    // Drops bytes below 0x20 and the byte 0x7F, so a name of "a", a line break and "b" becomes
    // "ab". The unsigned cast matters: where char is signed, the bytes of é are negative and would
    // be dropped as well.
    std::string out;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

}  // namespace

std::string card_question(const BoardState* map, std::string_view key, std::string_view text,
                          const std::vector<Attachment>& attachments) {
    // With no map, or a key the map does not hold, the key itself stands in for the title.
    const BoardCard* card = map ? find_card(*map, key) : nullptr;
    std::string question = "About " + plain_name(card ? std::string_view(card->title) : key);
    // Leaves off the key's first two characters. A card titled main.cpp whose key goes on with
    // src/main.cpp gives "About main.cpp (src/main.cpp) on the code map:". A key of two characters
    // or fewer adds no brackets.
    if (card && card->card == CardType::Code && key.size() > 2) question += " (" + plain_name(key.substr(2)) + ")";
    question += " on the code map:";
    if (!text.empty()) question += "\n" + std::string(text);
    for (const Attachment& a : attachments) question += "\n" + a.text;
    return question;
}

bool is_web_address(std::string_view address) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

// Leading slashes are skipped for the test, so "/src/a.cpp" is judged as "src/a.cpp". The view is
// this function's own copy, so the caller's path keeps its slashes.
bool is_project_relative(std::string_view path) {
    while (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
    if (path.empty()) return false;
    // Since the slashes are off by now, "/C:/x" is refused just like "C:/x".
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive, or a scheme's colon
    if (path.find("://") != std::string_view::npos) return false;
    std::size_t start = 0;
    // Looks at each part between slashes of either kind: "a/../b" is refused at its second part,
    // while "a..b" passes because no whole part is "..". For "a/" the last start equals the size
    // and gives an empty part, which is allowed.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool file_list_due(const ProjectFiles& files, std::string_view project, std::string_view box_text, std::int64_t now) {
    if (files.listing || project.empty()) return false;
    // A list made for another project is due at once, whatever the box holds.
    if (files.project != project) return true;
    // For the same project the list is renewed only while the text holds an @ and at least
    // kFileListSeconds have passed.
    return box_text.find('@') != std::string_view::npos && now - files.listed_at >= kFileListSeconds;
}

void files_listed(ProjectFiles& files, std::string_view open_project, std::string project,
                  std::vector<std::string> paths, std::int64_t now) {
    // Cleared even when the answer is dropped below; otherwise file_list_due would stay false and
    // no list would be asked for again.
    files.listing = false;
    // The project was switched while its files were listed. The old entry stays, and its project
    // name makes file_list_due ask for the new one.
    if (project != open_project) return;
    files.project = std::move(project);
    files.paths = std::move(paths);
    files.listed_at = now;
}

void files_picked(PageModel& page, const std::vector<std::string>& paths) {
    // The picker's answer does not say who asked, so the flag set by AttachFiles chooses the list.
    std::vector<Attachment>& pending = page.files_for_card ? page.map.card_panel.composer.pending : page.box.pending;
    for (const std::string& path : paths)
        pending.push_back({AttachmentKind(agents::attachment_kind_of_path(path)), path});
}

void page_action_handler(Work& work, PageModel& page, const PageHost& host, PageAction action) {
    // The action is this function's own copy, so the cases may move texts out of it. The visit
    // needs a case for every kind of action, or it does not compile.
    std::visit(
        core::Overloaded{
            [&](page::TasksChanged&) { save_tasks(work, host.work); },
            [&](page::AddFromTaskBox& a) {
                // Only the texts of the attachments go to the manager, not their kinds.
                std::vector<std::string> files;
                for (Attachment& attachment : a.attachments) files.push_back(std::move(attachment.text));
                ask_manager(work, host.work, a.text, std::move(files), 0);
            },
            [&](page::PastePicture& a) { paste_picture(work, page, host, a.card.has_value()); },
            [&](page::AttachFiles& a) {
                // Noted before the picker opens, because files_picked reads it when the answer
                // comes.
                page.files_for_card = a.card;
                if (work.project && host.pick_files) host.pick_files();
            },
            [&](page::PlanAgain& a) {
                const Task* task = work.store.find(a.task);
                if (!task || task->stage != TaskStage::Backlog) return;
                // The old plan is cleared and saved before the manager starts on a new one.
                clear_plan(work.store, a.task);
                save_tasks(work, host.work);
                run_manager(work, host.work, a.task, 1);
            },
            [&](page::SetAuto& a) {
                work.store.auto_run = a.on;
                ++work.store.revision;
                // Pumped right after the switch, so that turning it on can take effect without
                // waiting for another event.
                pump_tasks(work, host.work);
                save_tasks(work, host.work);
            },
            [&](page::RunTask& a) { run(work, host, a.task); },
            [&](page::AskChanges& a) { ask_change(work, host.work, a.task, a.text); },
            [&](page::StopAgent& a) { stop_task(work, host.work, a.task); },
            [&](page::ApproveTask& a) {
                const Task* task = work.store.find(a.task);
                // A task with a job in flight is skipped, so a second press of Approve does not
                // start a second approval.
                if (!task || task->stage != TaskStage::Review || work.in_flight.contains(a.task)) return;
                approve_task(work, host.work, a.task);
            },
            [&](page::ApproveWithIdentity& a) {
                const Task* task = work.store.find(a.task);
                if (!task || task->stage != TaskStage::Review || work.in_flight.contains(a.task)) return;
                approve_with_identity(work, host.work, a.task, {a.name, a.email},
                                      a.for_all ? git::IdentityScope::User : git::IdentityScope::Project);
            },
            [&](page::BackToBacklog& a) { back_to_backlog(work, host, a.task); },
            [&](page::RewindTask& a) {
                const Task* task = work.store.find(a.task);
                // Rewinding needs a finished task with a branch and recorded changes; without them
                // the request is dropped.
                if (!task || !task->done || task->branch.empty() || task->changes.empty()) return;
                if (work.in_flight.contains(a.task)) return;
                rewind_task(work, host.work, a.task);
            },
            [&](page::FixTask& a) {
                // The rewound task runs again; its next prompt carries the reason.
                Task* task = work.store.find(a.task);
                if (!task || !task->rewound) return;
                // Stored before the run starts. If run stops because the task has no agent, the
                // reason stays on the task for the next try.
                task->fix_reason = trim_text(a.text);
                ++work.store.revision;
                run(work, host, a.task);
            },
            [&](page::DeleteTask& a) { delete_task(work, host.work, a.task); },
            [&](page::CreatePr& a) { create_pull_request(work, host.work, a.task); },
            [&](page::AddToProject& a) { add_to_project(work, host.work, a.task); },
            [&](page::OpenInBrowser& a) {
                // Tested before the host sees the address, so file paths and other schemes get a
                // notice instead.
                if (!is_web_address(a.address)) {
                    notice(host, NoticeKind::Information, "Not opened", "Only web links (http or https) open in the browser.");
                    return;
                }
                if (host.open_address)
                    if (std::optional<std::string> problem = host.open_address(a.address))
                        notice(host, NoticeKind::Error, "The link did not open", a.address + ": " + *problem);
            },
            [&](page::OpenFile& a) { open_file(work, host, a); },
            [&](page::SwapColumns& a) {
                page.columns = a.order;
                if (host.columns_changed) host.columns_changed(a.order);
            },
            [&](page::SetFullPage& a) {
                page.full_page = a.on;
                // Leaving the full page also closes the full view and the code map, so coming back
                // does not reopen them.
                if (!a.on) {
                    page.state.full_view_open = false;
                    page.code_map = false;
                }
                if (host.full_page_changed) host.full_page_changed(a.on);
            },
            [&](page::ReadChanges& a) { refresh_review_changes(work, host.work, a.task, false); },
            [&](page::NotBuiltYet& a) {
                notice(host, NoticeKind::Information, a.name + ": not built yet", std::move(a.text));
            },
            [&](page::OpenCodeMap&) { page.code_map = true; },
            [&](page::ScanCodebase&) {
                if (host.scan_codebase) host.scan_codebase();
            },
            [&](page::CodeMapChanged&) {
                if (host.code_map_changed) host.code_map_changed();
            },
            [&](page::DeleteFeature& a) {
                if (host.delete_feature) host.delete_feature(a.id);
            },
            [&](page::AddFeature& a) {
                if (!host.add_feature) return;
                auto added = host.add_feature(a.name, a.desc);
                // On failure the page stays as it is and shows the reason from add_feature's side.
                if (!added) {
                    notice(host, NoticeKind::Error, "The feature was not added", added.error());
                    return;
                }
                // The map shows the new card, its panel open on it.
                page.code_map = true;
                // Must match the key add_feature gives the card: id 8 asks for "f:8".
                page.map.focus_request = "f:" + std::to_string(*added);
            },
            [&](page::OpenCard& a) {
                // The page's state is set first, so the card opens even when the host has no
                // callback for it.
                page.state.open_card = a.card;
                if (host.card_opened) host.card_opened(a.card);
            },
            [&](page::AskAboutCard& a) { ask_about_card(host, a); },
            [&](page::BuildCard& a) {
                // The host returns a problem or none, and build_step turns a problem into a
                // warning; changes and approvals below work the same way.
                if (host.build_feature) build_step(host, "The build did not start", host.build_feature(a.feature));
            },
            [&](page::ReviseCard& a) {
                if (host.revise_feature)
                    build_step(host, "The change was not sent", host.revise_feature(a.feature, a.text));
            },
            [&](page::ApproveCard& a) {
                if (host.approve_feature) build_step(host, "Not approved", host.approve_feature(a.feature));
            },
            [&](page::EmptyFolderChoice& a) {
                if (host.empty_folder_choice) host.empty_folder_choice(a.set_up);
            },
        },
        action);
}

}  // namespace tasks
