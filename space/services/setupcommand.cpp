#include "space/services/setupcommand.h"

#include <chrono>
#include <optional>

#include "core/names.h"
#include "plat/captured.h"
#include "space/services/launch.h"
#include "space/services/reader.h"

namespace services {

namespace {

// A program the command started may hold its output open after it exited;
// the output is then ended this long after the command's end.
constexpr auto kOutputAfterExit = std::chrono::seconds(2);
// How often a cancel is looked for while the command runs.
constexpr auto kCancelCheck = std::chrono::milliseconds(50);
// A set-up step installs a project's packages or builds it once: minutes,
// now and then most of an hour. Past this it is ended as hung.
constexpr auto kCommandLimit = std::chrono::hours(1);

}  // namespace

std::expected<void, std::string> run_setup_command(std::string_view command, std::string_view folder,
                                                   const git::SetupLogSink& log, const git::SetupCancel& cancel) {
    const std::string_view trimmed = core::trim_white_space(command);
    std::string program(trimmed.substr(0, trimmed.find_first_of(" \t\r\n")));
    if (program.empty()) program = std::string(command);

    const plat::PipedLaunch launch = service_command(command, folder, std::nullopt);
    plat::CapturePlan plan;
    plan.program = launch.program;
    plan.command_line = launch.command_line;
    plan.folder = launch.folder;
    plan.env = launch.env;
    plan.output_after_exit = kOutputAfterExit;

    std::string last_line;
    const LineSink to_log = [&](OutputLine line) {
        const std::string_view text = core::trim_white_space(line.text);
        if (!text.empty()) last_line = std::string(text);
        log(line.level, line.text);
        return true;
    };
    OutputLineSplitter output(to_log), error(to_log);
    plat::CaptureWatch watch;
    watch.on_output = [&](plat::CapturedStream which, std::string_view piece) {
        (which == plat::CapturedStream::Output ? output : error).take(piece);
    };
    watch.keep_going = [&] { return !(cancel && cancel->load()); };
    watch.check_every = kCancelCheck;
    auto run = plat::run_captured(plan, kCommandLimit, watch);
    if (!run) return std::unexpected(program + " didn't start: " + run.error().message);
    output.finish();
    error.finish();
    if (run->stopped) return std::unexpected(std::string(git::kCancelled));
    if (run->timed_out) return std::unexpected(program + " didn't end within an hour.");
    const std::int32_t code = run->exit_code;
    if (code == 0) return {};
    std::string message = program + " failed (exit code " + std::to_string(code);
    return std::unexpected(last_line.empty() ? message + ")." : message + "): " + last_line);
}

}  // namespace services
