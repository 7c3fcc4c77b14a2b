#include "space/services/setupcommand.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/names.h"
#include "space/services/launch.h"

namespace services {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(50);
constexpr auto kOutputAfterExit = std::chrono::seconds(2);

// What the readers hand the polling thread.
struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<RunMessage> messages;
    std::optional<std::int32_t> ended_with;  // the end of the output, with the exit code
};

bool is_set(const git::SetupCancel& cancel) { return cancel && cancel->load(); }

}  // namespace

std::expected<void, std::string> run_setup_command(std::string_view command, std::string_view folder,
                                                   const git::SetupLogSink& log, const git::SetupCancel& cancel) {
    const std::string_view trimmed = core::trim_white_space(command);
    std::string program(trimmed.substr(0, trimmed.find_first_of(" \t\r\n")));
    if (program.empty()) program = std::string(command);

    auto arrivals = std::make_shared<Arrivals>();
    RunChannel channel = [arrivals](RunMessage message) {
        std::lock_guard hold(arrivals->lock);
        if (message.text)
            arrivals->messages.push_back(std::move(message));
        else
            arrivals->ended_with = message.exit_code;
        arrivals->arrived.notify_one();
        return true;
    };
    auto process = run_in_job_with_readers(service_command(command, folder, std::nullopt), channel);
    if (!process) return std::unexpected(program + " didn't start: " + process.error());

    std::string last_line;
    std::optional<std::chrono::steady_clock::time_point> exit_seen;
    std::optional<std::int32_t> ended_with;
    auto take_lines = [&] {
        std::deque<RunMessage> messages;
        {
            std::unique_lock hold(arrivals->lock);
            arrivals->arrived.wait_for(hold, kPollEvery,
                                       [&] { return !arrivals->messages.empty() || arrivals->ended_with; });
            messages.swap(arrivals->messages);
            ended_with = arrivals->ended_with;
        }
        for (const RunMessage& message : messages) {
            const std::string_view text = core::trim_white_space(*message.text);
            if (!text.empty()) last_line = std::string(text);
            log(message.level, *message.text);
        }
    };
    // Ends every process the command started, which closes the pipes, so
    // the readers always end and the last one reports the exit code.
    auto end_and_wait = [&] {
        (*process)->stop();
        std::unique_lock hold(arrivals->lock);
        arrivals->arrived.wait(hold, [&] { return arrivals->ended_with.has_value(); });
        return *arrivals->ended_with;
    };
    while (!ended_with) {
        if (is_set(cancel)) {
            (void)end_and_wait();
            return std::unexpected(std::string(git::kCancelled));
        }
        take_lines();
        if (!exit_seen && (*process)->has_ended()) exit_seen = std::chrono::steady_clock::now();
        // A program it started may hold the output open after it exited.
        if (!ended_with && exit_seen && std::chrono::steady_clock::now() - *exit_seen >= kOutputAfterExit) {
            ended_with = end_and_wait();
            take_lines();
        }
    }
    (*process)->stop();  // nothing it started outlives it
    const std::int32_t code = *ended_with;
    if (code == 0) return {};
    std::string message = program + " failed (exit code " + std::to_string(code);
    return std::unexpected(last_line.empty() ? message + ")." : message + "): " + last_line);
}

}  // namespace services
