/*
 * Runs one dependency command at a time and keeps its log and status in UpdatesState. start_run
 * stops a running predecessor, records the new run and hands a body to a thread, which captures
 * the output, splits it into lines and posts them, then posts one end event. apply_run_event
 * writes those events into the record, matching them by run id. The thread never touches the
 * state; it shares only the atomic stop flag, which stop_run sets and the capture polls.
 */
#include "space/deps/run.h"

#include <chrono>

#include "core/text.h"
#include "plat/captured.h"
#include "plat/cmdline.h"

namespace deps {

namespace {

// An upgrade that downloads and builds may take long; past this it is hung.
constexpr std::chrono::hours kRunLimit{2};
// Once the command has ended, what it started may hold its pipes this long.
constexpr std::chrono::seconds kOutputAfterExit{2};

// Splits output into lines as it arrives, per stream.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(std::string_view)> line) : line_(std::move(line)) {}
    void feed(std::string_view bytes) {
        pending_ += bytes;
        std::size_t start = 0;
        // Chunks may break anywhere: after "ab\ncd" the line "ab" is emitted and "cd" waits for
        // the next feed. The views point into pending_, so it is trimmed only after the loop.
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
            emit(std::string_view(pending_).substr(start, end - start));
        pending_.erase(0, start);
    }
    void finish() {
        // A last line without a newline would otherwise be lost.
        if (!pending_.empty()) emit(pending_);
        pending_.clear();
    }

private:
    void emit(std::string_view line) {
        // Drops the carriage return of a CRLF ending; lines holding only white space are not
        // passed on.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!core::trim_white_space(line).empty()) line_(line);
    }
    std::function<void(std::string_view)> line_;
    std::string pending_;
};

bool is_batch_file(std::string_view program) {
    const std::string lower = core::ascii_lower(program);
    return lower.ends_with(".cmd") || lower.ends_with(".bat");
}

void push(CommandRun& run, quorl::LogLevel level, double time, std::string_view text) { run.log.push_at(level, time, text); }

}  // namespace

quorl::LogLevel line_level(std::string_view line) {
    const std::string lower = core::ascii_lower(line);
    // Error words are looked for first, so "warning: build failed" counts as an error. Matching is
    // by substring, in any ASCII case.
    for (std::string_view word : {"error", "fatal", "panicked", "failed", "exception"})
        if (lower.find(word) != std::string::npos) return quorl::LogLevel::error;
    if (lower.find("warn") != std::string::npos) return quorl::LogLevel::warn;
    return quorl::LogLevel::info;
}

bool run_busy(const UpdatesState& state) { return state.run && state.run->status == RunStatus::Running; }

std::optional<std::string> start_run(UpdatesState& state, std::string name, std::string title, UpdateJob kind,
                                     const ToolCommand& command, const std::string& folder, const RunHost& host) {
    const double now = host.local_seconds_of_day ? host.local_seconds_of_day() : 0;
    // Must come before state.run is replaced, because the old run's stop flag is reached through
    // it.
    stop_run(state, now);
    CommandRun run;
    // Ids only rise, so events still arriving from an earlier run don't match the new one.
    run.id = ++state.last_run_id;
    run.name = std::move(name);
    run.title = std::move(title);
    run.kind = kind;
    push(run, quorl::LogLevel::debug, now, "$ " + command_text(command));
    ++state.change_counter;

    // A failed start still leaves a finished run in the state, with the command and the reason in
    // its log. The counter was already raised above.
    auto fail = [&](const std::string& why) {
        const std::string message = command.tool + " could not start: " + why;
        push(run, quorl::LogLevel::error, now, message);
        run.status = RunStatus::Finished;
        run.exit_code = -1;
        state.run = std::move(run);
        return message;
    };
    const auto program = host.find_tool ? host.find_tool(command.tool) : std::nullopt;
    if (!program) return fail("it was not found on PATH");

    plat::CapturePlan plan;
    if (is_batch_file(*program)) {
        // A batch tool (npm.cmd) runs through the command processor, each word quoted by its rules.
        std::string line = plat::quote_command_word(*program);
        for (const std::string& arg : command.args) {
            const auto quoted = plat::quote_batch_word(arg);
            if (!quoted) return fail("its argument " + arg + " cannot be passed through cmd.exe");
            line += " " + *quoted;
        }
        plan.command_line = std::move(line);
    } else {
        plan.program = *program;
        plan.args = command.args;
    }
    plan.folder = folder;
    plan.env = {{"FORCE_COLOR", "0"}, {"NO_COLOR", "1"}};
    plan.output_after_exit = std::chrono::duration_cast<std::chrono::milliseconds>(kOutputAfterExit);
    const std::uint64_t id = run.id;
    // The thread holds its own reference to the flag, so the flag outlives the record if that is
    // cleared or replaced. The body captures copies for the same reason.
    auto stop = run.stop;
    auto post = host.post;
    const std::string project = host.project;
    auto body = [plan, id, stop, post, project] {
        auto send_line = [&](std::string_view line) {
            post({project, id, RunLine{std::string(line), line_level(line)}});
        };
        // One splitter per stream keeps half a line of output from being joined to half a line of
        // errors.
        LineSplitter out(send_line);
        LineSplitter err(send_line);
        plat::CaptureWatch watch;
        watch.on_output = [&](plat::CapturedStream stream, std::string_view bytes) {
            (stream == plat::CapturedStream::Output ? out : err).feed(bytes);
        };
        watch.keep_going = [&] { return !stop->load(); };
        auto ran = plat::run_captured(plan, std::chrono::duration_cast<std::chrono::milliseconds>(kRunLimit), watch);
        // The leftover lines must be posted before RunEnd, since apply_run_event ignores lines
        // once the run is finished.
        out.finish();
        err.finish();
        if (!ran) {
            post({project, id, RunEnd{-1, ran.error().message}});
            return;
        }
        post({project, id, RunEnd{ran->exit_code, {}}});
    };
    if (!host.start_thread || !host.start_thread(std::move(body))) return fail("no thread could be started for it");
    run.status = RunStatus::Running;
    state.run = std::move(run);
    return std::nullopt;
}

RunApplied apply_run_event(UpdatesState& state, const RunEvent& event, double local_seconds_of_day) {
    // A stopped run's thread still posts its end; it is ignored here, so the status stays Stopped.
    if (!state.run || state.run->id != event.run || state.run->status != RunStatus::Running) return {};
    CommandRun& run = *state.run;
    ++state.change_counter;
    if (const auto* line = std::get_if<RunLine>(&event.payload)) {
        push(run, line->level, local_seconds_of_day, line->text);
        return {};
    }
    const auto& end = std::get<RunEnd>(event.payload);
    if (!end.failure.empty())
        push(run, quorl::LogLevel::error, local_seconds_of_day, run.title + " could not start: " + end.failure);
    run.status = RunStatus::Finished;
    run.exit_code = end.exit_code;
    if (end.exit_code == 0)
        push(run, quorl::LogLevel::info, local_seconds_of_day, "Done");
    else
        push(run, quorl::LogLevel::error, local_seconds_of_day, "Exited with code " + std::to_string(end.exit_code));
    return {true, end.exit_code};
}

void stop_run(UpdatesState& state, double local_seconds_of_day) {
    if (!run_busy(state)) return;
    state.run->stop->store(true);  // the run's thread ends the job
    // Set at once, without waiting for the process to end, so start_run can go straight on to the
    // next command.
    state.run->status = RunStatus::Stopped;
    push(*state.run, quorl::LogLevel::warn, local_seconds_of_day, "Stopped");
    ++state.change_counter;
}

void clear_run(UpdatesState& state) {
    // A running record is kept, as it holds the flag needed to stop its thread.
    if (!state.run || state.run->status == RunStatus::Running) return;
    state.run.reset();
    ++state.change_counter;
}

}  // namespace deps
