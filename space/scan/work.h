#pragma once
// The open project's scan as the window runs it, over a narrow host: the
// scan started when the project opens and whenever the watcher or a job
// asks for it, one at a time (what is asked while one runs waits in the
// scan state and runs next); the file index and the brief built from both;
// the Stack card's platform choices, runtime probe and install command.
// Jobs run on the host's threads and come back as this feature's events.

#include <functional>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/scan/events.h"
#include "space/scan/stackstate.h"

namespace scan {

struct ScanHost {
    std::optional<std::string> project;  // the open project's folder
    std::string project_name;            // its name, as the brief shows it
    // False when no one takes a job's report (a window with no channel, a
    // test's): the scan and the file index then do not start.
    bool can_report = false;
    // Runs a job off the UI thread; a thread that cannot be made stops the
    // program. `try_start_thread` says false instead.
    std::function<void(std::function<void()>)> start_thread;
    std::function<bool(std::function<void()>)> try_start_thread;
    // Hands a job's report to the UI thread, from any thread; false once no
    // one takes it (the job should stop).
    std::function<bool(Event)> send;
    std::function<void(core::Toast)> toast;
    std::function<void(std::string)> log;       // one line of the project's log
    std::function<void(std::string)> work_log;  // one line of the activity log
    std::function<void()> redraw;               // the card shows something new
    std::function<void()> frame;                // asks for a frame
    // Called on the scan's thread once its lists are handed over (the
    // licence scan starts there); may be empty.
    std::function<void(const std::string& folder, std::uint64_t scan_id)> after_lists;
    bool brief_wanted = false;                  // Eco Mode is on: the project brief is kept written
};

// Asks for the lists (`full`) and the API routes (`routes`) of the open
// project. Nothing happens without a project or one to report to.
void start_project_scan(StackState& stack, bool full, bool routes, const ScanHost& host);
// Applies one step of the scan in flight: its lists and routes replace the
// shown ones; its end saves them to the scan cache (when they changed),
// writes the brief and starts the scan asked for meanwhile. A step of any
// other scan is dropped.
void apply_scan_step(StackState& stack, const ProjectScanDone& done, const ScanHost& host);

// A project opened: the scan and file index of the one before are
// forgotten (the last scan read back from its cache), and its files are listed.
void start_project_brief(StackState& stack, const ScanHost& host);
// Lists the open project's files on a job thread. Asked while a list runs,
// it lists them again once that one is back.
void start_file_index(StackState& stack, const ScanHost& host);
// A list came back: it becomes the file index and the brief is written
// again. A list of an earlier read is dropped.
void apply_file_index(StackState& stack, FileIndexDone& done, const ScanHost& host);
// Measures the open project's languages on a job thread; the newest
// measure asked for is the one kept.
void start_language_stats(StackState& stack, const ScanHost& host);
// A measure came back: it becomes the shown languages unless a newer one
// was asked for meanwhile.
void apply_language_stats(StackState& stack, LanguagesDone& done);
// Builds the brief from the open project's name, scan and file index and
// writes it unless it holds that text already; a failed write is shown.
void write_project_brief(const StackState& stack, const ScanHost& host);

// The Stack card's choice of a platform, saved in project.json.
void save_platform_choice(StackState& stack, const PlatformChoice& choice, const ScanHost& host);
// Probes the tools the open project's apps ask for, off the UI thread.
void probe_project_runtimes(StackState& stack, const ScanHost& host);
// Runs the install command of a tool the card shows missing; one at a time.
void run_tool_command(StackState& stack, const ToolRequirement& need, const ScanHost& host);
// The Stack card opened: the user's choices are read from project.json,
// and the project is scanned when no scan has been read yet.
void stack_card_opened(StackState& stack, const ScanHost& host);
// The probe follows the scan it needs, once that has come, and runs again
// when a new scan asks for other tools; called while the card is drawn.
void probe_when_due(StackState& stack, const ScanHost& host);

// Applies one of the feature's reports; a report of a project that is no
// longer open is dropped.
void apply_event(StackState& stack, Event& event, const ScanHost& host);

}  // namespace scan
