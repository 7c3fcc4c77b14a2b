/*
 * Turns a tool requirement into a running installer and reports how it went. The command is
 * chosen, wrapped in a job that owns its data and given to the host's thread starter, or run in
 * place when the host has none. The job looks the program up on the search path, runs it with its
 * output captured and closes with one notice. Each stream has its own line buffer, so the log gets
 * whole lines. The host's callbacks may be empty, so each is tested before it is called.
 */
#include "space/scan/install.h"

#include <chrono>

#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/scan/version.h"

namespace scan {

namespace {

// An installer fetches a tool and may build it (pyenv compiles Python):
// minutes, now and then most of an hour. Past this it is ended as hung.
constexpr std::chrono::hours kInstallLimit{1};

// Splits what a stream gives into lines for the log; the rest waits for more.
class LineFeed {
public:
    explicit LineFeed(const InstallHost& host) : host_(host) {}
    void take(std::string_view piece) {
        // Pieces break anywhere: after "ab\ncd" the line "ab" is sent and "cd" stays until its
        // newline or finish() comes.
        pending_.append(piece);
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            send(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
    }
    void finish() {
        if (!pending_.empty()) send(pending_);
        pending_.clear();
    }

private:
    void send(std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (host_.log) host_.log(core::valid_utf8(line));
    }
    const InstallHost& host_;
    std::string pending_;
};

void tell(const InstallHost& host, InstallNotice notice) {
    if (host.notice) host.notice(std::move(notice));
}

}  // namespace

std::string install_title(const ToolRequirement& requirement, const InstallCommand& command) {
    std::string what(tool_word(requirement.tool));
    if (auto wanted = wanted_version(requirement.range)) what += " " + *wanted;
    return "Installing " + what + " with " + command.via;
}

void run_install(const ToolRequirement& requirement, const InstallCommand& command, std::string_view search_path,
                 const InstallHost& host) {
    const std::string title = install_title(requirement, command);
    if (host.log) host.log(title + ": " + command.line());
    auto program = command.args.empty() ? std::nullopt : plat::find_program_on_path(search_path, command.args.front());
    if (!program) {
        const std::string name = command.args.empty() ? std::string("The command") : command.args.front();
        tell(host, {title + " didn't start", name + " was not found on PATH.", true});
        return;
    }
    plat::CapturePlan plan;
    plan.program = *program;
    // The first argument is dropped because `program` already holds its resolved path. An empty
    // argument list has returned above, so begin() + 1 is valid.
    plan.args.assign(command.args.begin() + 1, command.args.end());
    plan.env.emplace_back("PATH", std::string(search_path));
    // The input is empty: an installer that asks a question gets no answer
    // and goes on or stops.
    LineFeed output(host), error(host);
    plat::CaptureWatch watch;
    watch.on_output = [&](plat::CapturedStream which, std::string_view piece) {
        (which == plat::CapturedStream::Output ? output : error).take(piece);
    };
    auto run = plat::run_captured(plan, kInstallLimit, watch);
    // Sends a last line that had no newline. It has to come before the notice, so the log is
    // complete when the end is told.
    output.finish();
    error.finish();
    // The time limit is tested before the exit code, so a run that was ended is not reported by
    // whatever code it left.
    if (!run) {
        tell(host, {title + " didn't start", run.error().message, true});
    } else if (run->timed_out) {
        tell(host, {title + " failed", command.line() + " didn't end within an hour.", true});
    } else if (run->exit_code == 0) {
        tell(host, {title + " finished", command.line(), false});
    } else {
        tell(host, {title + " failed",
                    command.line() + " ended with exit code " + std::to_string(run->exit_code) + ".", true});
    }
}

bool run_install_action(const ToolRequirement& requirement, const std::vector<std::string>& installers,
                        std::string search_path, const InstallHost& host) {
    auto command = install_command(requirement, installers);
    if (!command) return false;
    // Everything is captured by value: the job may still run after this call has returned and its
    // arguments are gone.
    auto job = [requirement, command = *command, search_path = std::move(search_path), host] {
        run_install(requirement, command, search_path, host);
    };
    if (host.start_thread)
        host.start_thread(std::move(job));
    else
        job();
    // True means that a command was chosen and handed on, not that it succeeded; success or
    // failure reaches the caller only through the notice.
    return true;
}

}  // namespace scan
