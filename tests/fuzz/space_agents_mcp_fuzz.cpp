// Random message lines into the Manager's tool server. Whatever arrives, the
// answer is nothing or one line of JSON naming protocol version 2.0, and a
// tool is asked for only when the line asked for one of the two tools.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json.h"
#include "space/agents/mcp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    bool asked = false;
    const agents::ManagerToolCall call = [&](std::string_view tool) -> std::expected<std::string, std::string> {
        if (tool != "list_roles" && tool != "list_workers") std::abort();
        asked = true;
        return std::string(tool);
    };
    const auto reply = agents::mcp_reply(line, "1", call);
    if (!reply) return 0;
    if (reply->find('\n') != std::string::npos) std::abort();
    const auto value = core::json_parse(*reply);
    if (!value || !value->get("jsonrpc") || !value->get("id")) std::abort();
    if (asked && !value->get("result")) std::abort();
    return 0;
}
