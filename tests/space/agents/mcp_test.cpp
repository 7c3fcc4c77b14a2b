#include "space/agents/mcp.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/json.h"

namespace {

struct Calls {
    std::vector<std::string> asked;
    std::expected<std::string, std::string> answer = std::string("[]");
    agents::ManagerToolCall call() {
        return [this](std::string_view tool) -> std::expected<std::string, std::string> {
            asked.emplace_back(tool);
            return answer;
        };
    }
};

}  // namespace

TEST(McpServer, answers_each_method_and_refuses_the_others) {
    struct Case {
        std::string line;
        std::optional<std::string> reply;
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
         R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-03-26","capabilities":{"tools":{}},)"
         R"("serverInfo":{"name":"tessaloo","version":"9.9"}}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":"initialize"})",
         R"({"jsonrpc":"2.0","id":"a","result":{"protocolVersion":"2024-11-05","capabilities":{"tools":{}},)"
         R"("serverInfo":{"name":"tessaloo","version":"9.9"}}})"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
        {R"({"jsonrpc":"2.0","method":"no/such/notification"})", std::nullopt},
        {R"({"jsonrpc":"2.0","id":2,"method":"ping"})", R"({"jsonrpc":"2.0","id":2,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})",
         R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"no such method: resources/list"}})"},
        {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"rm"}})",
         R"x({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"no such tool: rm (list_roles, list_workers)"}})x"},
        {"{not json", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"the message is not JSON"}})"},
        {R"([1])", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"the message is not a request"}})"},
        {R"({"jsonrpc":"2.0","id":5,"result":{}})", std::nullopt},
        {"   ", std::nullopt},
    };
    Calls calls;
    for (const Case& c : cases) EXPECT_EQ(agents::mcp_reply(c.line, "9.9", calls.call()), c.reply) << c.line;
    EXPECT_TRUE(calls.asked.empty()) << "no tool was asked for";
}

TEST(McpServer, lists_two_tools_with_empty_input_schemas) {
    Calls calls;
    auto reply = agents::mcp_reply(R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})", "1", calls.call());
    ASSERT_TRUE(reply);
    auto value = core::json_parse(*reply);
    ASSERT_TRUE(value);
    const core::JsonArray* tools = value->get("result")->get("tools")->as_array();
    ASSERT_TRUE(tools);
    ASSERT_EQ(tools->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(*(*tools)[i].get("name")->as_string(), agents::kManagerTools[i]);
        EXPECT_EQ(core::json_to_compact_text(*(*tools)[i].get("inputSchema")), R"({"type":"object","properties":{}})");
    }
}

TEST(McpServer, a_tool_call_returns_the_answer_or_its_failure_as_text) {
    Calls calls;
    calls.answer = std::string(R"([{"kind":"worker","folder":"/p"}])");
    const std::string ask = R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"list_workers","arguments":{}}})";
    EXPECT_EQ(agents::mcp_reply(ask, "1", calls.call()),
              R"({"jsonrpc":"2.0","id":8,"result":{"content":[{"type":"text","text":"[{\"kind\":\"worker\",\"folder\":\"/p\"}]"}],"isError":false}})");
    calls.answer = std::unexpected(std::string("tessaloo is not answering"));
    EXPECT_EQ(agents::mcp_reply(ask, "1", calls.call()),
              R"({"jsonrpc":"2.0","id":8,"result":{"content":[{"type":"text","text":"tessaloo is not answering"}],"isError":true}})");
    EXPECT_EQ(calls.asked, (std::vector<std::string>{"list_workers", "list_workers"}));
}
