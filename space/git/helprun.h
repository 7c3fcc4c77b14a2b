#pragma once
// Help decide's run: Claude Code, read only (the Manager's arguments: no
// edits, no commands), answers the Help decide prompt once, in a new empty
// private temporary folder that is removed when the run ends. The run goes
// on the thread "tessaloo-setup-help"; its answer comes back as a report.
// Asking again stops the run before and drops whatever it still reports.
// The agents' session that asks Claude comes through a HelpDecideHost.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/git/setup.h"

namespace git {

struct HelpDecideAsk {
    std::string claude;              // the located Claude Code program
    std::optional<std::string> key;  // the saved API key, when there is one
    std::string description;         // the user's words
};

// The question Help decide puts to Claude Code.
struct ClaudeQuestion {
    std::string claude;              // the located Claude Code program
    std::optional<std::string> key;  // the saved API key, when there is one
    std::string folder;              // the working folder
    std::string prompt;
};

// What Help decide needs of the agents: Claude Code asked once, read only,
// blocking the calling thread; none when `stopped` said true first.
struct HelpDecideHost {
    std::function<std::optional<std::expected<std::string, std::string>>(const ClaudeQuestion& question,
                                                                         const std::function<bool()>& stopped)>
        ask_claude;
};

// Claude's whole answer text, or why the run did not give one.
struct HelpDecideReport {
    std::uint64_t run = 0;
    std::expected<std::string, std::string> answer;
};
// Hands the report to the UI thread; true when the App is gone.
using HelpDecidePost = std::function<bool(HelpDecideReport)>;

// The run the App keeps: its stop flag and its number.
struct HelpDecideJobs {
    SetupCancel stop;  // none while no run goes
    std::uint64_t run = 0;
};

// Runs Claude once and blocks until it answered, ended or `stop` was set
// (then the answer is "Cancelled."). The temporary folder is gone afterwards.
std::expected<std::string, std::string> run_help_decide(const HelpDecideAsk& ask, const SetupCancel& stop,
                                                        const HelpDecideHost& host);

// Stops a run still going, then starts this one on its own thread; the
// error says why the thread could not start (nothing runs then).
std::expected<void, std::string> start_help_decide(HelpDecideJobs& jobs, HelpDecideAsk ask, HelpDecidePost post,
                                                   HelpDecideHost host);
// Stops the run; what it still reports is dropped.
void stop_help_decide(HelpDecideJobs& jobs);
// The answer of the current run; none for one that was stopped or replaced.
std::optional<std::expected<std::string, std::string>> take_help_decide_report(HelpDecideJobs& jobs,
                                                                               HelpDecideReport& report);

}  // namespace git
