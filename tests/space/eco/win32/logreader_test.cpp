// Windows: the agent's log folder and the project's path may differ in
// letter case only, and still name the same project.
#include "space/eco/logreader.h"

#include <gtest/gtest.h>

#include "tests/space/eco/eco_fixture.h"

namespace {

// 2026-12-20T12:00:00Z, the tests' "now".
constexpr std::uint64_t kNow = 1'797'768'000;

TEST(EcoLogReaderWindows, a_log_folder_that_differs_in_letter_case_only_is_the_project_s) {
    const std::string line =
        R"({"type":"assistant","sessionId":"s-case","timestamp":"2026-12-20T11:00:00Z","message":{"id":"m1",)"
        R"("model":"claude-opus","stop_reason":"end_turn","usage":{"input_tokens":1000,"output_tokens":200}}})"
        "\n";
    struct Case {
        const char* project;
        const char* folder;  // as the agent named it
        bool read;
    };
    const Case cases[] = {
        {"C:\\users\\ada\\shop", "C--Users-Ada-shop", true},
        {"c:\\Users\\Ada\\Shop", "C--Users-Ada-shop", true},
        {"C:\\users\\ada\\shop", "C--Users-Ada-shop2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        eco_test::TempDir dir;
        dir.write(std::string("claude/projects/") + c.folder + "/one.jsonl", line);
        eco::LogReader reader = eco::new_log_reader(c.project, "", {dir.at("claude"), dir.at("codex")});
        const auto records = eco::read_agent_logs(reader, kNow);
        ASSERT_EQ(records.size(), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_EQ(records[0].session_id, "s-case");
        }
    }
}

}  // namespace
