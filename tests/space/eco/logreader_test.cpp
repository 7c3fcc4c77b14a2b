/*
 * Checks how agent logs on disk become session records. The tests on whole logs write Claude or
 * Codex lines under a temporary home and call read_agent_logs with the same reader, which
 * remembers between calls how far it has read. Others skip the files and feed single lines to
 * handle_log_line, then look at the SessionTally or at what record_of makes of it. A few check the
 * pure helpers for names, times and commands.
 */
#include "space/eco/logreader.h"

#include <gtest/gtest.h>

#include <chrono>

#include "eco_fixture.h"

namespace {

using eco_test::TempDir;

// 2026-12-20T12:00:00Z, the tests' "now".
constexpr std::uint64_t kNow = 1'797'768'000;

// Builds one whole Claude log line, newline included, stamped an hour before kNow. The id tells
// messages apart, so tests repeat it for one message spread over lines and change it for a new
// turn. The three closing braces end usage, message and the line itself. The strings go in
// unescaped, so they must hold no quote or backslash.
std::string assistant(std::string_view id, std::uint64_t in, std::uint64_t out, std::string_view stop = "end_turn") {
    return R"({"type":"assistant","sessionId":"s-claude","timestamp":"2026-12-20T11:00:00Z","message":{"id":")" +
           std::string(id) + R"(","model":"claude-opus","stop_reason":")" + std::string(stop) +
           R"(","usage":{"input_tokens":)" + std::to_string(in) + R"(,"output_tokens":)" + std::to_string(out) + "}}}\n";
}

// One project with a Claude and a Codex home. The order of the members matters: reader is
// initialised from dir and project, and claude_log from project, so those two must be declared
// first. The project's name holds a space, which makes its Claude folder name differ from its
// path.
struct Homes {
    TempDir dir;
    std::string project = "/work/my app";
    eco::LogReader reader = eco::new_log_reader(project, "", {dir.at("claude"), dir.at("codex")});
    std::string claude_log = "claude/projects/" + eco::claude_folder_name(project) + "/one.jsonl";
    std::string codex_log = "codex/sessions/2026/12/20/rollout-1.jsonl";
};

}  // namespace

// A folder name keeps letters and digits and turns each other character shown here into one dash:
// the colon and the backslash of "C:\" give two, while the two bytes of the accented letter give
// one. Paths are compared in lower case, with forward slashes and no slash at the end.
TEST(EcoLogReader, folder_names_and_paths) {
    EXPECT_EQ(eco::claude_folder_name("C:\\work\\my app"), "C--work-my-app");
    EXPECT_EQ(eco::claude_folder_name("/home/u/my app"), "-home-u-my-app");
    EXPECT_EQ(eco::claude_folder_name("/a/\xC3\xA9"), "-a--");
    EXPECT_EQ(eco::normalise_path("C:\\Work\\App\\"), "c:/work/app");
    EXPECT_EQ(eco::parse_timestamp("1970-01-02T00:00:01Z"), 86401);
    // The offset is taken off and the fraction dropped: 01:00:01.250 at +01:00 is 00:00:01 UTC, so
    // one day of 86400 seconds plus 1.
    EXPECT_EQ(eco::parse_timestamp("1970-01-02T01:00:01.250+01:00"), 86401);
    EXPECT_EQ(eco::parse_timestamp("1970-13-02T00:00:01Z"), std::nullopt);
}

// The agent may be in the middle of a write when its log is read. The first 40 bytes have no
// newline and must be kept for the next read, where they join the rest to give 1000 + 200 = 1200
// tokens. A third read finds no new bytes and so returns no record, though the session is still
// known.
TEST(EcoLogReader, a_half_line_counts_once_its_newline_arrives) {
    Homes h;
    const std::string line = assistant("m1", 1000, 200);
    h.dir.write(h.claude_log, line.substr(0, 40));
    EXPECT_TRUE(eco::read_agent_logs(h.reader, kNow).empty());
    h.dir.write(h.claude_log, line.substr(40), true);
    const auto records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].session_id, "s-claude");
    EXPECT_EQ(records[0].total_tokens, 1200u);
    EXPECT_TRUE(eco::read_agent_logs(h.reader, kNow).empty()) << "nothing new, nothing reported";
}

// Claude repeats the same usage on each line of a message, so the id decides what is new: adding
// up the lines would give 3600 tokens and three turns. The session is idle because the last line
// stops with "end_turn", where the two before it stop with "tool_use".
TEST(EcoLogReader, a_message_over_three_lines_counts_its_usage_once) {
    Homes h;
    h.dir.write(h.claude_log, assistant("m1", 1000, 200, "tool_use") + assistant("m1", 1000, 200, "tool_use") +
                                  assistant("m1", 1000, 200));
    const auto records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].total_tokens, 1200u);
    EXPECT_EQ(records[0].turns, 1u);
    EXPECT_TRUE(records[0].idle);
}

// A Claude line names no window size, so it is inferred: 150k tokens fit the 200k window, while
// 250k cannot and imply the one of a million. Each pair gets its own Homes, as a shared log would
// add up into one session.
TEST(EcoLogReader, context_windows_follow_the_context_when_unreported) {
    for (const auto& [in, window] : {std::pair<std::uint64_t, std::uint64_t>{150'000, 200'000}, {250'000, 1'000'000}}) {
        Homes h;
        h.dir.write(h.claude_log, assistant("m1", in, 0));
        const auto records = eco::read_agent_logs(h.reader, kNow);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].context_window, window) << in;
    }
}

// The first session_meta settles whose log it is. The second one, appended later, names the right
// folder and still changes nothing, so a foreign log need not be looked at again.
TEST(EcoLogReader, a_codex_log_of_another_folder_is_ignored_for_good) {
    Homes h;
    h.dir.write(h.codex_log, R"({"type":"session_meta","payload":{"id":"c1","cwd":"/elsewhere"}})" "\n");
    EXPECT_TRUE(eco::read_agent_logs(h.reader, kNow).empty());
    h.dir.write(h.codex_log, R"({"type":"session_meta","payload":{"id":"c1","cwd":"/work/my app"}})" "\n", true);
    EXPECT_TRUE(eco::read_agent_logs(h.reader, kNow).empty());
}

// A Codex session is the project's when its folder is the project's
// folder, one inside it, or one of its worktrees: a folder whose name only
// begins with the project's is another project.
TEST(EcoLogReader, a_codex_log_counts_for_the_project_folder_and_what_is_inside_it) {
    const struct {
        const char* cwd;
        bool counted;
    } cases[] = {
        {"/work/my app", true},
        {"/work/my app/", true},
        {"/work/my app/web/src", true},
        {"/WORK/My App", true},
        {"/work/trees/my app/task-1", true},
        {"/work/my app2", false},
        {"/work/my app2/web", false},
        {"/work/my apple", false},
        {"/work/my ap", false},
        {"/work/my app-old", false},
        {"/work/trees/my app2/task-1", false},
        {"/work/trees/my app", false},
        {"/work", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd);
        TempDir dir;
        // The second argument is the folder that holds the project's worktrees. A session in a
        // folder below it counts, but one in that folder itself does not, as the cases
        // "/work/trees/my app/task-1" and "/work/trees/my app" show.
        eco::LogReader reader = eco::new_log_reader("/work/my app", "/work/trees/my app", {dir.at("claude"), dir.at("codex")});
        dir.write("codex/sessions/2026/12/20/rollout-1.jsonl",
                  std::string(R"({"type":"session_meta","timestamp":"2026-12-20T10:00:00Z","payload":{"id":"c1","cwd":")") +
                      c.cwd + R"("}})" "\n" R"({"type":"turn_context","payload":{"model":"gpt-5"}})" "\n");
        const auto records = eco::read_agent_logs(reader, kNow);
        EXPECT_EQ(records.size(), c.counted ? 1u : 0u);
    }
}

// The two figures come from different parts of the token_count event: the total is
// total_token_usage as reported, 9000, and the context is the last call's input and output, 5000 +
// 100 = 5100. The cached tokens are not added to the total. The window is taken from the log here
// rather than inferred, and the last line, which is no JSON, is passed over without harm to the
// record.
TEST(EcoLogReader, a_codex_log_of_the_project_is_read) {
    Homes h;
    h.dir.write(h.codex_log,
                R"({"type":"session_meta","timestamp":"2026-12-20T10:00:00Z","payload":{"id":"c1","cwd":"/WORK/my app/sub"}})" "\n"
                R"({"type":"turn_context","payload":{"model":"gpt-5"}})" "\n"
                R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":9000,"cached_input_tokens":100},"last_token_usage":{"input_tokens":5000,"output_tokens":100},"model_context_window":272000}}})" "\n"
                "not json\n");
    const auto records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].is_codex);
    EXPECT_EQ(records[0].model, "gpt-5");
    EXPECT_EQ(records[0].total_tokens, 9000u);
    EXPECT_EQ(records[0].context_tokens, 5100u);
    EXPECT_EQ(records[0].context_window, 272'000u);
}

TEST(EcoLogReader, day_folders_and_files_older_than_fourteen_days_are_not_read) {
    Homes h;
    const std::string line = R"({"type":"session_meta","payload":{"id":"old","cwd":"/work/my app"}})" "\n";
    // The cut-off is 2026-12-06 12:00; a day folder counts from its last second.
    h.dir.write("codex/sessions/2026/12/06/rollout-a.jsonl", line);
    h.dir.write("codex/sessions/2026/12/05/rollout-b.jsonl", line);
    EXPECT_EQ(eco::read_agent_logs(h.reader, kNow).size(), 1u);

}

// The age is that of the file's last write, not of the timestamps in its lines. The file is
// stamped by the real clock and then moved back 15 days, so "now" must come from the real clock
// too instead of kNow.
TEST(EcoLogReader, a_log_not_written_for_fifteen_days_is_skipped) {
    Homes h;
    h.dir.write(h.claude_log, assistant("m1", 10, 10));
    const auto stamp = std::filesystem::last_write_time(h.dir.path / h.claude_log);
    std::filesystem::last_write_time(h.dir.path / h.claude_log, stamp - std::chrono::hours(24 * 15));
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    EXPECT_TRUE(eco::read_agent_logs(h.reader, now).empty());
}

// The program and its options decide, not the tool's name alone: sed -i changes a file and is no
// read, sed -n prints and is one. Builds count as test runs, and a chain is searched past its
// first command, as in "cd x; cargo test -q". Program names are matched by case, so CAT is not
// cat.
TEST(EcoLogReader, commands_are_told_apart) {
    struct Case {
        const char* name;
        const char* command;
        bool read, test;
    };
    const Case cases[] = {
        {"Bash", "sed -i s/a/b/ x", false, false}, {"Bash", "cat a.txt | head", true, false},
        {"Bash", "sed -n 1,5p x", true, false},    {"Read", "{}", true, false},
        {"Bash", "npm run build && echo ok", false, true}, {"Bash", "cd x; cargo test -q", false, true},
        {"Bash", "CAT a", false, false},
    };
    for (const Case& c : cases) {
        const auto flags = eco::classify_call(c.name, c.command);
        EXPECT_EQ(flags.is_file_read, c.read) << c.command;
        EXPECT_EQ(flags.is_test_run, c.test) << c.command;
    }
}

// A tool result names its call by id alone, so the call must have been handled first: t1 is
// remembered as a test run, and its 16 characters of output, at four to a token, add 4 to both
// counters. The name mcp__db__query yields the server "db", and the command of t3 marks the quiet
// runner as used.
TEST(EcoLogReader, tool_output_and_quiet_runs_are_counted) {
    eco::SessionTally tally;
    eco::handle_log_line(tally, eco::Agent::claude,
                         R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"cargo test"}},{"type":"tool_use","id":"t2","name":"mcp__db__query","input":{}},{"type":"tool_use","id":"t3","name":"Bash","input":{"command":"/opt/Tessaloo run cargo build"}}]}})");
    eco::handle_log_line(tally, eco::Agent::claude,
                         R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"0123456789abcdef"}]}})");
    eco::handle_log_line(tally, eco::Agent::claude, R"({"type":"user","message":{"content":"<command>x</command>"}})");
    EXPECT_EQ(tally.record.test_output_tokens, 4u);
    EXPECT_EQ(tally.tool_output, 4u);
    EXPECT_TRUE(tally.record.used_quiet_runner);
    EXPECT_EQ(tally.record.mcp_servers, std::vector<std::string>{"db"});
    EXPECT_TRUE(tally.record.first_prompt.empty()) << "a text beginning with < is no prompt";
}

// The estimates serve as weights, not as token counts. Of 1000 context tokens 400 were there at
// the start, which leaves 600 to share out; weights of 1, 1 and 1 give 200 each. With all weights
// at zero there is no ratio to divide by, and the whole 600 goes to the conversation.
TEST(EcoLogReader, shares_split_the_context_above_the_startup_load) {
    eco::SessionTally tally;
    tally.record.context_tokens = 1000;
    tally.record.startup_tokens = 400;
    const auto bare = eco::record_of(tally);
    EXPECT_EQ(bare.conversation_share, 600u) << "nothing estimated: all of it is conversation";
    tally.tool_output = 1;
    tally.file_reads = 1;
    tally.conversation = 1;
    const auto split = eco::record_of(tally);
    EXPECT_EQ(split.tool_output_share, 200u);
    EXPECT_EQ(split.file_read_share, 200u);
    EXPECT_EQ(split.conversation_share, 200u);
}

TEST(EcoLogReader, another_projects_sessions_are_not_counted) {
    Homes h;
    // "/work/my app2" and "/work/my-app" are other folders, though their log
    // folders' names start alike or read the same but for the case.
    for (const char* other : {"/work/my app2", "/work/other", "/work/my"})
        h.dir.write("claude/projects/" + eco::claude_folder_name(other) + "/s.jsonl", assistant("m9", 500, 5));
    EXPECT_TRUE(eco::read_agent_logs(h.reader, kNow).empty());
    // The foreign logs carry the same session id as this one, so a mix-up would show in the total:
    // 100 + 10 = 110 leaves no room for their 505-token turns.
    h.dir.write(h.claude_log, assistant("m1", 100, 10));
    const auto records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].total_tokens, 110u);
}

TEST(EcoLogReader, a_sub_agents_context_is_not_the_sessions) {
    eco::SessionTally tally;
    eco::handle_log_line(tally, eco::Agent::claude, assistant("m1", 1000, 100));
    std::string side = assistant("m2", 60'000, 500);
    // Position 1 is just after the opening brace, so the flag becomes the first field of the line.
    side.insert(1, R"("isSidechain":true,)");
    eco::handle_log_line(tally, eco::Agent::claude, side);
    EXPECT_EQ(tally.record.context_tokens, 1100u) << "the sub-agent's context was taken as the session's";
    EXPECT_EQ(tally.record.total_tokens, 61'600u) << "its tokens are still spent";
}

// Codex reports a total that already includes the earlier turns. The last one, 15500, stands;
// adding the three would give 36500. Each event still counts as one turn.
TEST(EcoLogReader, a_running_total_is_taken_as_it_stands_each_turn) {
    eco::SessionTally tally;
    for (std::uint64_t total : {9000u, 12'000u, 15'500u})
        eco::handle_log_line(
            tally, eco::Agent::codex,
            R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"total_tokens":)" +
                std::to_string(total) +
                R"(},"last_token_usage":{"input_tokens":3000,"output_tokens":100},"model_context_window":272000}}})");
    EXPECT_EQ(tally.record.total_tokens, 15'500u);
    EXPECT_EQ(tally.record.turns, 3u);
}

// The fall from 20100 to 3100 context tokens, below half, is read as a compaction. The
// 4000-character result must be tallied before the first usage line, so that there is an estimate
// for the fall to clear; the ASSERT_GT makes sure the zero at the end is not one that was there
// from the start.
TEST(EcoLogReader, a_compaction_starts_the_shares_anew) {
    eco::SessionTally tally;
    eco::handle_log_line(tally, eco::Agent::claude,
                         R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"ls"}}]}})");
    eco::handle_log_line(tally, eco::Agent::claude,
                         R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":")" +
                             std::string(4000, 'x') + R"("}]}})");
    eco::handle_log_line(tally, eco::Agent::claude, assistant("m1", 20'000, 100));
    ASSERT_GT(tally.tool_output, 0u);
    // The context falls to well under half: what it held before is gone.
    eco::handle_log_line(tally, eco::Agent::claude, assistant("m2", 3000, 100));
    EXPECT_EQ(tally.record.context_tokens, 3100u);
    EXPECT_EQ(tally.tool_output, 0u) << "the shares of before the compaction were kept";
    EXPECT_EQ(eco::record_of(tally).tool_output_share, 0u);
}

// Two pieces together already exceed the limit, and no newline has come. From there the reader
// must hold back no more than the limit allows, yet remember that it is inside a dropped line.
// "tail" is therefore dropped as well, and counting resumes after its newline: 1200 + 15 = 1215,
// then 1217 after the second long line.
TEST(EcoLogReader, a_line_past_the_limit_is_dropped_up_to_its_newline_and_noted_once) {
    Homes h;
    const std::string piece((eco::kMaxLogLine / 2) + 1, 'x');
    h.dir.write(h.claude_log, assistant("m1", 1000, 200));
    ASSERT_EQ(eco::read_agent_logs(h.reader, kNow).size(), 1u);
    for (int i = 0; i < 4; ++i) {
        h.dir.write(h.claude_log, piece, true);
        eco::read_agent_logs(h.reader, kNow);
        ASSERT_EQ(h.reader.cursors.size(), 1u);
        EXPECT_LE(h.reader.cursors.begin()->second.pending.size(), eco::kMaxLogLine) << "after piece " << i;
    }
    // The end of the long line, then a whole line that counts.
    h.dir.write(h.claude_log, "tail\n" + assistant("m2", 10, 5), true);
    auto records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].total_tokens, 1215u);

    // A second long line, this time whole in one read, is dropped without a second note.
    h.dir.write(h.claude_log, std::string(eco::kMaxLogLine + 1, 'y') + "\n" + assistant("m3", 1, 1), true);
    records = eco::read_agent_logs(h.reader, kNow);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].total_tokens, 1217u);
    ASSERT_EQ(h.reader.notes.size(), 1u);
    EXPECT_NE(h.reader.notes[0].find("one.jsonl"), std::string::npos) << h.reader.notes[0];
}
