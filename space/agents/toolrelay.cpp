#include "space/agents/toolrelay.h"

#include <algorithm>

#include "plat/loopback.h"
#include "space/agents/mcp.h"
#include "term/relay.h"

namespace agents {

namespace {

// Lists of roles and panes are small; a larger answer is not one of ours.
constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;
constexpr std::string_view kNotAnswering = "tessaloo is not answering";

std::optional<std::string_view> take_line(std::string_view& bytes) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    return line;
}

bool one_line(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

std::string tool_request_text(std::string_view token, const ToolRequest& request) {
    return std::string(token) + "\n" + request.session + "\n" + request.manager + "\n" + request.tool + "\n";
}

std::optional<ToolRequest> parse_tool_request(std::string_view bytes, std::string_view token) {
    auto sent_token = take_line(bytes);
    if (!sent_token || token.empty() || !term::tokens_equal(*sent_token, token)) return std::nullopt;
    auto session = take_line(bytes);
    auto manager = take_line(bytes);
    auto tool = take_line(bytes);
    if (!session || !manager || !tool || !bytes.empty()) return std::nullopt;
    if (std::ranges::find(kManagerTools, *tool) == kManagerTools.end()) return std::nullopt;
    return ToolRequest{std::string(*session), std::string(*manager), std::string(*tool)};
}

std::string tool_reply_text(const std::expected<std::string, std::string>& answer) {
    return answer ? "ok\n" + *answer : "err\n" + answer.error();
}

std::expected<std::string, std::string> ask_tool_relay(std::uint16_t port, std::string_view token,
                                                       const ToolRequest& request, std::chrono::milliseconds wait) {
    if (!one_line(token) || !one_line(request.session) || !one_line(request.manager) || !one_line(request.tool))
        return std::unexpected("the tool call names more than one line");
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto stream = plat::connect_loopback(port, wait);
    if (!stream) return std::unexpected(std::string(kNotAnswering));
    if (!stream->write_all(tool_request_text(token, request)) || !stream->shutdown_send())
        return std::unexpected(std::string(kNotAnswering));
    std::string reply;
    for (;;) {
        const auto got = stream->receive_until(reply, deadline);
        if (got == plat::TcpStream::Received::End) break;
        if (got == plat::TcpStream::Received::Failed || reply.size() > kMaxAnswerBytes)
            return std::unexpected(std::string(kNotAnswering));
    }
    std::string_view rest = reply;
    auto status = take_line(rest);
    if (status == "ok") return std::string(rest);
    if (status == "err") return std::unexpected(std::string(rest));
    return std::unexpected("tessaloo refused the call");
}

}  // namespace agents
