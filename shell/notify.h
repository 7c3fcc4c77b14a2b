#pragma once
// The hook relay: `tessaloo_shell notify --event idle|busy [--term ID]
// [--then PROGRAM ARGS...] [JSON]` tells the GUI's Zen pipe that the agent
// in a pane is busy or idle. It prints nothing and never fails.

#include <optional>
#include <string>
#include <vector>

namespace shell {

struct NotifyRequest {
    std::optional<std::string> term;
    std::optional<std::string> event;
    std::optional<std::string> payload;
    std::vector<std::string> then;
};

NotifyRequest read_notify_arguments(const std::vector<std::string>& args);

// The pipe suffix and line to send for a request, or nothing when the
// request must not send (no id, wrong event, another payload type...).
// `env_term` is the value of TESSALOO_TERM_ID.
struct NotifyMessage {
    std::string suffix;
    std::string line;
};
std::optional<NotifyMessage> notify_message(const NotifyRequest& request, const std::optional<std::string>& env_term);

void notify(const std::vector<std::string>& args);

}  // namespace shell
