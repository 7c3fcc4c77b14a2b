/*
 * Puts the Help decide question to Claude on a detached thread and matches the report to the job
 * that still wants it. The worker never touches HelpDecideJobs: it holds a shared stop flag and
 * its run number, and posts its report, which take_help_decide_report then accepts or drops by
 * that number.
 */
#include "space/git/helprun.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "core/path.h"
#include "plat/detached.h"
#include "plat/paths.h"
#include "plat/threadname.h"
#include "space/git/helpdecide.h"

namespace git {

namespace {

// A null flag counts as not stopped.
bool is_set(const SetupCancel& flag) { return flag && flag->load(); }

}  // namespace

std::expected<std::string, std::string> run_help_decide(const HelpDecideAsk& ask, const SetupCancel& stop,
                                                        const HelpDecideHost& host) {
    auto folder = plat::make_private_temp_folder("tessaloo-help-");
    if (!folder) return std::unexpected("Couldn't make a folder for Claude Code: " + folder.error());
    // Removes the folder on every way out, an exception included; the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    struct RemoveAfter {
        std::string folder;
        ~RemoveAfter() {
            std::error_code ignored;
            std::filesystem::remove_all(core::path_from_utf8(folder), ignored);
        }
    } remove_after{*folder};

    auto answer = host.ask_claude({ask.claude, ask.key, *folder, help_decide_prompt(ask.description)},
                                  [&stop] { return is_set(stop); });
    if (!answer) return std::unexpected(std::string(kCancelled));
    return std::move(*answer);
}

std::expected<void, std::string> start_help_decide(HelpDecideJobs& jobs, HelpDecideAsk ask, HelpDecidePost post,
                                                   HelpDecideHost host) {
    stop_help_decide(jobs);
    // From run 4, the stop above makes 5 and this start 6, so a late report of run 4 no longer
    // matches.
    const std::uint64_t run = ++jobs.run;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
        plat::start_detached([ask = std::move(ask), post = std::move(post), host = std::move(host), stop, run] {
            plat::name_this_thread("tessaloo-setup-help");
            auto answer = run_help_decide(ask, stop, host);
            (void)post(HelpDecideReport{run, std::move(answer)});
        });
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    // Set only once the thread has started, so a failed start leaves no job to wait for.
    jobs.stop = std::move(stop);
    return {};
}

void stop_help_decide(HelpDecideJobs& jobs) {
    if (jobs.stop) jobs.stop->store(true);
    jobs.stop.reset();
    ++jobs.run;  // whatever the stopped run still reports is dropped
}

std::optional<std::expected<std::string, std::string>> take_help_decide_report(HelpDecideJobs& jobs,
                                                                               HelpDecideReport& report) {
    if (report.run != jobs.run || !jobs.stop) return std::nullopt;
    // Makes a report count once: a second one with this number finds no flag and is dropped.
    jobs.stop.reset();
    return std::move(report.answer);
}

}  // namespace git
