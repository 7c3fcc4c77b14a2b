/*
 * Sends JSON-RPC lines to the map server and checks its answers and what it records. Served sets
 * up a project in a temporary folder with a fixed clock; write_map gives it source files and a
 * saved code map, and call_text goes through ask to map_server_reply. A call that is answered from
 * the map leaves an entry in the project's ledger file, which the tests read back.
 */
#include "space/eco/mapserver.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "eco_fixture.h"
#include "space/eco/measures.h"
#include "space/tasks/mapfile.h"

namespace {

using eco_test::TempDir;

struct Served {
    TempDir dir;
    eco::MapServer server;

    Served() {
        std::filesystem::create_directories(dir.path / ".tessaloo");
        server.project = dir.text();
        server.version = "1.0";
        // The fixed time appears as "t":777 in the ledger line, so it can be compared as text.
        server.now = [] { return std::uint64_t{777}; };
    }
    // The sizes matter: the two files under src hold 400 + 40 bytes, which at four bytes to a
    // token gives the "full":110 in the ledger. The ten lines per card are made up, so an answer
    // that says 10 took it from the map and not from the file. The third file lies outside src and
    // must not be listed.
    void write_map() {
        dir.write("src/app.ts", std::string(400, 'a'));
        dir.write("src/db.ts", std::string(40, 'b'));
        dir.write("web/page.ts", "x");
        tasks::BoardState map;
        for (const char* path : {"src/app.ts", "src/db.ts", "web/page.ts"}) {
            tasks::BoardCard card;
            card.key = std::string("c:") + path;
            card.title = path;
            card.card = tasks::CardType::Code;
            card.lines = 10;
            card.side = 0;
            card.kind = 0;
            map.cards.push_back(card);
        }
        map.imports.push_back({"c:src/app.ts", "c:src/db.ts"});
        ASSERT_TRUE(tasks::save_code_map(map, dir.text()));
    }
    core::Json ask(std::string_view line) {
        auto answer = eco::map_server_reply(server, line);
        EXPECT_TRUE(answer) << line;
        auto parsed = core::json_parse(answer.value_or("null"));
        EXPECT_TRUE(parsed);
        return parsed ? std::move(*parsed) : core::Json();
    }
    // The path goes into the request unescaped, so it must hold no quote or backslash. is_error
    // reports whether isError is present, whatever its value, and keeps its old value when the
    // reply has no result.
    std::string call_text(std::string_view path, bool* is_error = nullptr) {
        const core::Json reply = ask(std::string(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"code_map","arguments":{"path":")") +
                                     std::string(path) + "\"}}}");
        const core::Json* result = reply.get("result");
        if (!result) return "(no result)";
        if (is_error) *is_error = result->get("isError") != nullptr;
        const core::Json* content = result->get("content");
        if (!content || !content->as_array() || content->as_array()->size() != 1) return "(no content)";
        // The text is copied because the view points into reply, which ends with this call.
        return std::string((*content->as_array())[0].get("text")->as_string()->view());
    }
};

}  // namespace

TEST(EcoMapServer, lists_its_tools_and_leaves_notifications_unanswered) {
    Served s;
    const core::Json list = s.ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    const core::Json* tools = list.get("result") ? list.get("result")->get("tools") : nullptr;
    ASSERT_TRUE(tools && tools->as_array());
    ASSERT_EQ(tools->as_array()->size(), 2u);
    EXPECT_EQ((*tools->as_array())[0].get("name")->as_string()->view(), "code_map");
    EXPECT_EQ((*tools->as_array())[1].get("name")->as_string()->view(), "project_brief");
    // A message without an id is a notification and gets no reply, while a line that cannot be
    // parsed does get an error.
    EXPECT_FALSE(eco::map_server_reply(s.server, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
    EXPECT_TRUE(s.ask("not json").get("error"));
}

TEST(EcoMapServer, code_map_answers_a_folder_and_counts_the_saving) {
    Served s;
    bool error = true;
    EXPECT_EQ(s.call_text("src", &error), std::string(eco::kNoMapYet)) << "no map yet";
    EXPECT_TRUE(error);
    s.write_map();
    const std::string text = s.call_text("src/", &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(text, "src/: 2 files in the code map\nsrc/app.ts (10 lines; imports src/db.ts)\nsrc/db.ts (10 lines)\n");
    const auto sums = eco::read_eco_ledger(s.dir.read(".tessaloo/eco-ledger.jsonl"), 0);
    // One, not two: the call made before there was a map added no entry.
    EXPECT_EQ(sums.map_count, 1u);
    EXPECT_EQ(s.dir.read(".tessaloo/eco-ledger.jsonl").substr(0, 32), R"({"t":777,"kind":"map","full":110)");
}

TEST(EcoMapServer, paths_out_of_the_project_are_refused) {
    Served s;
    s.write_map();
    std::filesystem::create_directories(s.dir.path / "outside");
    // Where the system makes no symbolic links (wine), the link's case is left out.
    std::error_code no_links;
    std::filesystem::create_symlink(std::filesystem::temp_directory_path(), s.dir.path / "away", no_links);
    // These leave the project in different ways: directly upwards, upwards after a step into a
    // real folder, and by an absolute path. The link looks like an inner folder until it is
    // resolved.
    std::vector<const char*> paths = {"../", "src/../..", "/etc"};
    if (!no_links) paths.push_back("away");
    for (const char* path : paths) {
        bool error = false;
        const std::string text = s.call_text(path, &error);
        EXPECT_TRUE(error) << path << ": " << text;
        EXPECT_TRUE(text.starts_with("The path")) << path << ": " << text;
    }
    EXPECT_EQ(eco::read_eco_ledger(s.dir.read(".tessaloo/eco-ledger.jsonl"), 0).map_count, 0u);
}
