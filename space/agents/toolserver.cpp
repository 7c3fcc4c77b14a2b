#include "space/agents/toolserver.h"

namespace agents {

namespace {

// A request is a token and three short lines.
constexpr std::size_t kMaxRequestBytes = 4096;

}  // namespace

std::expected<std::unique_ptr<ToolServer>, std::string> ToolServer::start(std::shared_ptr<const ManagerRuns> runs,
                                                                         Answer answer) {
    auto server = term::RelayServer::start({
        .proves = [runs](std::string_view line) { return runs->knows(line); },
        .answer = [runs, answer = std::move(answer)](std::string request,
                                                     term::RelayStop& stop) -> std::optional<std::string> {
            auto admitted = runs->admit(request);
            if (!admitted) return std::nullopt;  // closed without a word
            return tool_reply_text(answer(*admitted, stop));
        },
        .refusal = {},
        .max_request_bytes = kMaxRequestBytes,
        .request_deadline = kToolRequestDeadline,
    });
    if (!server) return std::unexpected(server.error());
    std::unique_ptr<ToolServer> tools(new ToolServer());
    tools->server_ = std::move(*server);
    return tools;
}

}  // namespace agents
