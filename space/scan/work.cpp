/*
 * Runs the open project's slow work (scan, file list, language measure, tool probe, install) on
 * host threads and folds the reports into StackState. The start functions mark the work as running
 * and give the job its own copies of the folder and of host.send. Reports come back through
 * apply_event, which drops those of another project and passes the rest to the matching apply
 * function. Scan ids and serials then weed out late answers within the same project. A finished
 * scan or file list also rewrites the brief.
 */
#include "space/scan/work.h"

#include <utility>

#include "core/workspace.h"
#include "plat/search_path.h"
#include "space/scan/brief.h"
#include "space/scan/cache.h"
#include "space/scan/fileindex.h"
#include "space/scan/files.h"
#include "space/scan/platforms.h"
#include "space/scan/scanjob.h"

namespace scan {

namespace {

// One list per app, in app order. The lists are later compared whole, so apps that merely change
// places count as a change too.
std::vector<std::vector<ToolRequirement>> wants_of(const ScanResult& result) {
    std::vector<std::vector<ToolRequirement>> wants;
    for (const App& a : result.apps) wants.push_back(a.wants);
    return wants;
}

// Expects a request the scan state has already accepted. If no thread can be made, the state is
// told, since no event will ever come to end that scan.
void run_scan(StackState& stack, const std::string& folder, const ScanRequest& request, const ScanHost& host) {
    ScanSteps steps = project_scan_steps();
    steps.after_lists = host.after_lists;
    const bool started = host.try_start_thread([send = host.send, folder, request, steps = std::move(steps)] {
        // The answer of send goes back to the scan with each event, which is how it learns that no
        // one listens any more.
        run_project_scan(folder, request, steps,
                         [&](ScanEvent event) { return send(ProjectScanDone{folder, request.id, std::move(event)}); });
    });
    if (started) return;
    scan_did_not_start(stack.scan);
    host.toast({"The project scan did not start", "The system could not start a thread for it.", core::ToastLevel::Error});
}

// Works for every report that has a project field; one without it does not compile. The
// spelled-out return type matters: without it the lambda would return a copy and the reference
// handed back would dangle.
const std::string& project_of(const Event& event) {
    return std::visit([](const auto& report) -> const std::string& { return report.project; }, event);
}

void apply_stack_report(StackState& stack, StackJobReport& report, const ScanHost& host) {
    if (auto* probe = std::get_if<ProjectProbeReport>(&report.report)) {
        stack.runtime_probe.results = std::move(probe->results);
        stack.runtime_probe.installers = std::move(probe->installers);
        stack.runtime_probe.probing = false;
    } else if (auto* line = std::get_if<std::string>(&report.report)) {
        host.work_log(std::move(*line));
    } else if (auto* notice = std::get_if<InstallNotice>(&report.report)) {
        // Cleared for a failed install as well, so that another command can be run.
        stack.tool_command_running = false;
        host.toast({notice->title, notice->detail, notice->failed ? core::ToastLevel::Error : core::ToastLevel::Success});
        probe_project_runtimes(stack, host);  // what the PATH runs now
    }
    host.redraw();
}

}  // namespace

void start_project_scan(StackState& stack, bool full, bool routes, const ScanHost& host) {
    // Without a listener the scan's end would never be applied, so it is not started at all.
    if (!host.project || !host.can_report) return;
    // A set-up skipped since the open is written in project.json: the
    // App Manager stops offering one from the next look at the project.
    if (full) stack.scan.setup_skipped = read_project_settings(*host.project).setup_skipped;
    // An empty answer means nothing is to start now; a scan asked for while one runs is picked up
    // at the end of apply_scan_step.
    if (auto request = request_scan(stack.scan, full, routes)) run_scan(stack, *host.project, *request, host);
}

void apply_scan_step(StackState& stack, const ProjectScanDone& done, const ScanHost& host) {
    // Copied before the event is applied, because applying it may replace the result this has to
    // be compared with.
    const std::optional<ScanResult> before = stack.scan.result;
    if (!apply_scan_event(stack.scan, done.scan_id, done.event, core::unix_now())) return;
    if (!std::holds_alternative<ScanFinished>(done.event)) {
        // A scan that finds what was shown (read back from the cache, or
        // found before) leaves scan.json as it is.
        if (!before || !stack.scan.result || !same_findings(*before, *stack.scan.result)) stack.scan_changed = true;
        return;
    }
    // The flag gathers over a whole scan: if the lists differ and the routes after them do not, it
    // is still set here, and the cache is written once. The exchange clears it for the next scan.
    if (std::exchange(stack.scan_changed, false) && stack.scan.result) {
        // A failed save is only logged; the brief is still written from the result in memory.
        if (auto saved = save_scan_cache(done.project, *stack.scan.result, stack.scan.scanned_at); !saved)
            host.log("The project scan was not saved: " + saved.error());
        write_project_brief(stack, host);
    }
    if (auto next = start_requested_scan(stack.scan)) run_scan(stack, done.project, *next, host);
}

// The serials are not reset here. They keep counting up, so a list or measure still under way from
// before cannot pass for a new one.
void start_project_brief(StackState& stack, const ScanHost& host) {
    // The last scan's findings stand until the next scan replaces them.
    stack.scan = host.project ? load_scan_state(*host.project) : ScanState{};
    stack.scan_changed = false;
    stack.file_index = {};
    // Has to be false before start_file_index runs, which would otherwise only note a repeat and
    // wait for a list of the former project that apply_event drops.
    stack.file_index_reading = false;
    stack.file_index_again = false;
    stack.languages.reset();
    stack.languages_reading = false;
    start_file_index(stack, host);
    start_language_stats(stack, host);
}

void start_file_index(StackState& stack, const ScanHost& host) {
    if (!host.project || !host.can_report) return;
    if (stack.file_index_reading) {
        // A flag and not a count: three asks during one read lead to a single further read.
        stack.file_index_again = true;
        return;
    }
    stack.file_index_reading = true;
    const std::uint64_t serial = ++stack.file_index_serial;
    // The job holds copies and no reference to host or stack, as it runs on after this call
    // returns.
    host.start_thread([send = host.send, serial, folder = *host.project] {
        send(FileIndexDone{folder, serial, file_index_of(project_files(folder))});
    });
}

void apply_file_index(StackState& stack, FileIndexDone& done, const ScanHost& host) {
    // A late list leaves file_index_reading alone, since that flag belongs to the newer read.
    if (done.serial != stack.file_index_serial) return;
    stack.file_index_reading = false;
    stack.file_index = std::move(done.index);
    write_project_brief(stack, host);
    // Cleared before the restart, so the new read begins with no repeat pending.
    if (std::exchange(stack.file_index_again, false)) start_file_index(stack, host);
}

void start_language_stats(StackState& stack, const ScanHost& host) {
    if (!host.project || !host.can_report) return;
    // Unlike the file list, a second ask does not wait. With measures 4 and 5 both running, 4 is
    // dropped when it returns and languages_reading stays true until 5 is back.
    const std::uint64_t serial = ++stack.languages_serial;
    stack.languages_reading = true;
    host.start_thread([send = host.send, serial, folder = *host.project] {
        send(LanguagesDone{folder, serial, language_stats(folder)});
    });
}

void apply_language_stats(StackState& stack, LanguagesDone& done) {
    if (done.serial != stack.languages_serial) return;
    stack.languages_reading = false;
    stack.languages = std::move(done.stats);
}

void write_project_brief(const StackState& stack, const ScanHost& host) {
    if (!host.project || !host.brief_wanted) return;
    // The scan result may still be empty here: a file list that arrives before the first scan
    // already leads to a brief.
    const std::string text = build_brief(host.project_name, stack.scan.result, stack.file_index);
    if (auto written = write_brief(*host.project, text); !written)
        host.toast({brief_problem(written.error()), "", core::ToastLevel::Error});
}

void save_platform_choice(StackState& stack, const PlatformChoice& choice, const ScanHost& host) {
    if (!host.project) return;
    std::vector<PlatformChoice> choices = with_platform_choice(stack.scan.platforms, choice);
    // Saved before it is shown: when the write fails, the card keeps the choices that are on disk.
    if (auto saved = save_platforms(*host.project, choices); !saved) {
        host.toast({"The platform was not saved", saved.error(), core::ToastLevel::Error});
        return;
    }
    stack.scan.platforms = std::move(choices);
    host.redraw();
}

void probe_project_runtimes(StackState& stack, const ScanHost& host) {
    if (!host.project || !stack.scan.result || stack.runtime_probe.probing) return;
    // Remembered as what this probe was asked for; probe_when_due compares later scans with it.
    stack.probed_wants = wants_of(*stack.scan.result);
    std::vector<Tool> tools = project_probe_tools(stack.probed_wants);
    // Blocks further probes until the ProjectProbeReport comes back and clears it.
    stack.runtime_probe.probing = true;
    host.start_thread([send = host.send, tools = std::move(tools), project = *host.project] {
        run_project_probe(tools, project, 0, [&](ProjectProbeReport report) {
            send(StackJobReport{project, std::move(report)});
        });
    });
    host.redraw();
}

// Being called on each draw, it has to settle: the probe it starts sets probing and stores the
// wants, so the next draws find nothing due.
void probe_when_due(StackState& stack, const ScanHost& host) {
    if (stack.scan.result && !stack.runtime_probe.probing &&
        (!stack.runtime_probe.results || wants_of(*stack.scan.result) != stack.probed_wants))
        probe_project_runtimes(stack, host);
}

void stack_card_opened(StackState& stack, const ScanHost& host) {
    if (!host.project) return;
    const std::string& folder = *host.project;
    // What the card learnt of another project is not this one's.
    const bool fresh = stack.stack_project != folder;
    if (fresh) {
        stack.stack_project = folder;
        stack.runtime_probe = {};
        stack.probed_wants.clear();
        stack.tool_command_running = false;
        stack.stack_scan_started = false;
    }
    stack.scan.platforms = read_project_settings(folder).platforms;
    // For a project already seen, opening the card probes again. A fresh one with a result falls
    // through, and probe_when_due starts the probe because the old results were just dropped.
    if (stack.scan.result && !fresh) {
        probe_project_runtimes(stack, host);
        return;
    }
    // The card asks for a scan once per project, even if that scan brought no result.
    if (stack.stack_scan_started) return;
    stack.stack_scan_started = true;
    // The scan of the open project runs (or waits) in one place; the card
    // only asks for it when none has come yet.
    if (!stack.scan.result) start_project_scan(stack, true, false, host);
}

void run_tool_command(StackState& stack, const ToolRequirement& need, const ScanHost& host) {
    if (!host.project || stack.tool_command_running) return;
    InstallHost install;
    install.log = [send = host.send, project = *host.project](std::string line) {
        send(StackJobReport{project, std::move(line)});
    };
    install.notice = [send = host.send, project = *host.project](InstallNotice notice) {
        send(StackJobReport{project, std::move(notice)});
    };
    install.start_thread = [start = host.start_thread](std::function<void()> job) { start(std::move(job)); };
    // False means no command was started, so the running flag stays down and the user may try
    // another tool.
    if (!run_install_action(need, stack.runtime_probe.installers, plat::refreshed_path(), install)) {
        host.toast({"Nothing to run", "No command installs " + std::string(tool_word(need.tool)) + " here.",
                    core::ToastLevel::Warning});
        return;
    }
    // Stays set until the InstallNotice reaches apply_stack_report.
    stack.tool_command_running = true;
    host.redraw();
}

void apply_event(StackState& stack, Event& event, const ScanHost& host) {
    // With no project open the optional is empty and equals no folder, so every report is dropped.
    if (host.project != project_of(event)) return;
    if (auto* report = std::get_if<StackJobReport>(&event)) {
        apply_stack_report(stack, *report, host);
        return;
    }
    if (auto* step = std::get_if<ProjectScanDone>(&event)) apply_scan_step(stack, *step, host);
    if (auto* index = std::get_if<FileIndexDone>(&event)) apply_file_index(stack, *index, host);
    if (auto* languages = std::get_if<LanguagesDone>(&event)) apply_language_stats(stack, *languages);
    host.frame();
}

}  // namespace scan
