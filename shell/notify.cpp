/*
 * Turns an argument list into at most one line sent over the Zen pipe, with an optional program
 * started first. notify drives it: read_notify_arguments sorts the arguments, the program after
 * --then is launched, and notify_message then yields either a suffix and line or nothing, which
 * ends the work silently. Nothing is kept between calls.
 */
#include "shell/notify.h"

#include <chrono>
#include <thread>

#include "plat/launch.h"
#include "plat/paths.h"
#include "plat/zenpipe.h"
#include "shell/text.h"

namespace shell {
namespace {

// With the 25 ms pause, a pipe that stays busy is given up after 40 x 25 ms, about one second of
// sleeping.
constexpr int max_open_attempts = 40;
constexpr auto busy_pause = std::chrono::milliseconds(25);

bool begins_with_brace(std::string_view text) {
    std::string_view trimmed = trim_white_space(text);
    return !trimmed.empty() && trimmed[0] == '{';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

NotifyRequest read_notify_arguments(const std::vector<std::string>& args) {
    NotifyRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--term") {
            // A flag in last place has no value and resets the field, even if an earlier one had
            // set it.
            request.term = i + 1 < args.size() ? std::optional(args[++i]) : std::nullopt;
        } else if (arg == "--event") {
            request.event = i + 1 < args.size() ? std::optional(args[++i]) : std::nullopt;
        } else if (arg == "--then") {
            // Whatever follows --then belongs to the other program, so an --event placed there is
            // not read as ours.
            request.then.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (!request.then.empty() && begins_with_brace(request.then.back())) {
                request.payload = request.then.back();
                request.then.pop_back();
            }
            break;
        } else if (begins_with_brace(arg)) {
            request.payload = arg;
        }
    }
    return request;
}

std::optional<NotifyMessage> notify_message(const NotifyRequest& request, const std::optional<std::string>& env_term) {
    std::string id;
    // An id still starting with $ or %, as an unexpanded variable would, gives way to the
    // environment's value.
    if (request.term && !request.term->empty() && (*request.term)[0] != '$' && (*request.term)[0] != '%')
        id = *request.term;
    else if (env_term)
        id = *env_term;
    if (id.empty()) return std::nullopt;
    if (!request.event || (*request.event != "idle" && *request.event != "busy" && *request.event != "needs"))
        return std::nullopt;
    if (request.payload) {
        // White space goes so that `"type": "x"` and `"type":"x"` match alike. A payload without a
        // type key passes.
        std::string compact;
        const std::string& payload = *request.payload;
        for (std::size_t i = 0; i < payload.size();) {
            Decoded d = decode_at(payload, i);
            if (!is_white_space(d.ch)) compact.append(payload, i, d.length);
            i += d.length;
        }
        if (compact.find("\"type\":") != std::string::npos &&
            compact.find("\"type\":\"agent-turn-complete\"") == std::string::npos)
            return std::nullopt;
    }
    // Id `3fa-12` gives suffix `3fa`, while the line carries the whole id. Without a dash the
    // suffix is the whole id.
    std::string suffix = id.substr(0, id.find('-'));
    if (suffix.empty()) return std::nullopt;
    for (char c : suffix)
        if (!is_hex(c)) return std::nullopt;
    return NotifyMessage{suffix, id + " " + *request.event + "\n"};
}

void notify(const std::vector<std::string>& args) {
    NotifyRequest request = read_notify_arguments(args);
    if (!request.then.empty()) {
        plat::LaunchPlan plan;
        plan.program = request.then[0];
        plan.args.assign(request.then.begin() + 1, request.then.end());
        // The payload always goes last, even if it stood before --then. The program starts whether
        // or not a message follows.
        if (request.payload) plan.args.push_back(*request.payload);
        plan.search_path = true;
        (void)plat::start_process(plan, {});
    }
    auto message = notify_message(request, plat::env("TESSALOO_TERM_ID"));
    if (!message) return;
    for (int attempt = 0; attempt < max_open_attempts; ++attempt) {
        plat::ZenSend sent = plat::zen_pipe_send(message->suffix, message->line);
        if (sent != plat::ZenSend::Busy) return;
        std::this_thread::sleep_for(busy_pause);
    }
}

}  // namespace shell
