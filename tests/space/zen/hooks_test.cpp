/*
 * Installs and removes agent hooks in throwaway copies of settings.json and config.toml, then
 * compares what is left on disk with the expected text. The fixture points HOME at a fresh
 * temporary folder before each test, and run(install) hands strip_agent_hooks_at the two file
 * paths inside it. An empty problem list means success; a refused file yields a message naming the
 * file and the reason. The checks then read the files back, as raw text where bytes matter and as
 * compact JSON where spacing does not. A few cases at the end call the quoting and ownership
 * functions directly, without the fixture.
 */
#include "space/zen/hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/paths.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

// Nothing is created at this path: the tests need it only as text that turns up in the written
// commands.
constexpr const char* kShell = "/opt/tessaloo/tessaloo_shell";

// A failed read gives "<missing>" instead of an empty string, so a comparison can tell an absent
// or unreadable file from an empty one and the failure output says which it was.
std::string read_text(const fs::path& path) {
    auto text = core::read_file(core::path_to_utf8(path));
    return text ? *text : std::string("<missing>");
}

// It has to return void because a fatal gtest assertion leaves the function with a bare return.
void write_text(const fs::path& path, std::string_view text) {
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(path), text));
}

// A temporary HOME with a .claude folder and a .codex folder, and nothing
// else of the user's machine in view.
class AgentHooks : public ::testing::Test {
protected:
    // HOME must be set before a test calls hook_places. The overrides are given no value, so a
    // CODEX_HOME from the developer's own session cannot lead the search to real settings.
    void SetUp() override {
        auto folder = plat::make_private_temp_folder("tessaloo-hooks");
        ASSERT_TRUE(folder) << folder.error();
        home_ = core::path_from_utf8(*folder);
        fs::create_directories(home_ / ".claude");
        fs::create_directories(home_ / ".codex");
        env_.set("HOME", core::path_to_utf8(home_));
        env_.set("USERPROFILE", std::nullopt);
        env_.set("CLAUDE_CONFIG_DIR", std::nullopt);
        env_.set("CODEX_HOME", std::nullopt);
    }
    // The permissions are restored first because one test sets the file to mode 000. Both calls
    // take an error_code, so a settings file that was never made does not throw here.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(claude(), fs::perms::owner_all, ignored);
        fs::remove_all(home_, ignored);
    }
    fs::path claude() const { return home_ / ".claude" / "settings.json"; }
    fs::path codex() const { return home_ / ".codex" / "config.toml"; }
    // Built by hand instead of through hook_places, so the command text holds kShell whatever
    // folder the test program runs from.
    zen::HookPlaces places() const {
        return {kShell, {core::path_to_utf8(claude())}, core::path_to_utf8(codex())};
    }
    // True installs and false removes; both directions go through the same function and report in
    // the same list.
    zen::HookProblems run(bool install) { return zen::strip_agent_hooks_at(places(), install); }
    // Text that is missing or does not parse becomes a default Json, which our_hooks then counts
    // as zero hooks.
    core::Json claude_json() const {
        auto value = core::json_parse(read_text(claude()));
        return value ? *value : core::Json();
    }
    // Counts commands with " notify " in them, a space on both sides. That is looser than the
    // ownership rule under test: a user's "echo notify done" is counted too. An absent event gives
    // 0, but a group that is present must have a "hooks" list whose entries have a text "command",
    // since those are dereferenced unchecked.
    std::size_t our_hooks(std::string_view event) const {
        const core::Json value = claude_json();
        const core::Json* groups = value.get("hooks") ? value.get("hooks")->get(event) : nullptr;
        std::size_t count = 0;
        if (groups && groups->as_array())
            for (const core::Json& group : *groups->as_array())
                for (const core::Json& hook : *group.get("hooks")->as_array())
                    if (hook.get("command")->as_string()->find(" notify ") != std::string::npos) ++count;
        return count;
    }

    fs::path home_;
    ScopedEnv env_;
};

}  // namespace

// CODEX_HOME replaces the .codex folder itself, so the config is cx/config.toml and not
// cx/.codex/config.toml. It is reported although cx does not exist. The Claude file is listed
// while its folder exists, even with no settings.json in it yet, and drops out once the folder is
// gone.
TEST_F(AgentHooks, the_found_places_are_the_claude_folder_and_codex_home) {
    env_.set("CODEX_HOME", core::path_to_utf8(home_ / "cx"));
    auto found = zen::hook_places();
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->shell.ends_with("/tessaloo_shell") || found->shell.ends_with("/tessaloo_shell.exe"))
        << found->shell;
    // Forward slashes are expected on Windows too, since the path ends up inside a quoted command
    // line where a backslash could act as an escape.
    EXPECT_EQ(found->shell.find('\\'), std::string::npos) << found->shell;
    EXPECT_EQ(found->claude_files, std::vector<std::string>{core::path_to_utf8(claude())});
    EXPECT_EQ(found->codex_config, core::path_to_utf8(home_ / "cx" / "config.toml"));
    fs::remove_all(home_ / ".claude");
    EXPECT_TRUE(zen::hook_places()->claude_files.empty());
}

TEST_F(AgentHooks, installing_creates_a_missing_settings_file_and_twice_adds_nothing) {
    EXPECT_TRUE(run(true).empty());
    const std::string once = read_text(claude());
    EXPECT_EQ(our_hooks("Stop"), 1u);
    EXPECT_EQ(our_hooks("UserPromptSubmit"), 1u);
    EXPECT_EQ(our_hooks("Notification"), 1u);
    EXPECT_NE(once.find("\"command\": \"'/opt/tessaloo/tessaloo_shell' notify --event idle\""), std::string::npos)
        << once;
    EXPECT_TRUE(once.ends_with("}\n"));
    EXPECT_TRUE(run(true).empty());
    // Compared as bytes, so a second install that merely reordered or respaced the JSON would fail
    // as well.
    EXPECT_EQ(read_text(claude()), once);
    EXPECT_FALSE(fs::exists(home_ / ".claude" / "settings.json.tessaloo-bak"));  // nothing was there to copy
}

TEST_F(AgentHooks, a_users_hooks_stay_in_front_and_removal_gives_the_file_back) {
    const std::string user =
        R"({"model": "x", "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "say done"}]}], "Other": []}})";
    write_text(claude(), user);
    EXPECT_TRUE(run(true).empty());
    // The parsed value needs a name of its own: stop below refers into it and would dangle if it
    // were taken from a temporary.
    const core::Json installed = claude_json();
    const core::JsonArray& stop = *installed.get("hooks")->get("Stop")->as_array();
    // Two groups: the user's stays at index 0 and ours is appended as a group of its own, not
    // merged into the user's list.
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_EQ(*stop[0].get("hooks")->as_array()->at(0).get("command")->as_string(), "say done");
    EXPECT_EQ(our_hooks("Stop"), 1u);
    EXPECT_EQ(read_text(home_ / ".claude" / "settings.json.tessaloo-bak"), user);

    EXPECT_TRUE(run(false).empty());
    const core::Json removed = claude_json();
    // The empty "Other" event goes as well; the user's Stop hook stays alone.
    EXPECT_EQ(core::json_to_compact_text(removed),
              R"({"model":"x","hooks":{"Stop":[{"hooks":[{"type":"command","command":"say done"}]}]}})");
}

// Covers a missing file, one with only white space, and an install followed by a removal. Blank
// text is accepted as a file with no settings yet, so the install succeeds there; the removal
// afterwards leaves "hooks" as an empty object instead of dropping the member.
TEST_F(AgentHooks, removal_keeps_an_emptied_hooks_object_and_never_makes_a_file) {
    EXPECT_TRUE(run(false).empty());
    EXPECT_FALSE(fs::exists(claude()));
    write_text(claude(), "  \n");
    EXPECT_TRUE(run(false).empty());
    EXPECT_EQ(read_text(claude()), "  \n");
    EXPECT_TRUE(run(true).empty());
    EXPECT_TRUE(run(false).empty());
    EXPECT_EQ(core::json_to_compact_text(claude_json()), R"({"hooks":{}})");
}

// The folder, the dash, the .exe ending and the double quotes all differ from what an install with
// kShell writes. Ownership therefore cannot rest on comparing with the current command, or hooks
// from an earlier location would stay behind.
TEST_F(AgentHooks, an_old_spelling_of_the_shell_is_ours_too) {
    write_text(claude(), R"({"hooks": {"Stop": [{"hooks": [{"type": "command",)"
                         R"( "command": "\"C:/x/tessaloo-shell.exe\" notify --event idle"}]}]}})");
    EXPECT_TRUE(run(false).empty());
    EXPECT_EQ(core::json_to_compact_text(claude_json()), R"({"hooks":{}})");
}

TEST_F(AgentHooks, a_file_that_cannot_be_used_is_left_as_it_is_and_named) {
    struct Damage {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Damage cases[] = {
        {"bad JSON", "{\"hooks\": [", "it is not valid JSON"},
        {"not UTF-8", "{\"a\": \"\xff\"}", "it is not UTF-8 text"},
        {"top level a list", "[1]", "its top level is not an object"},
        {"hooks a list", "{\"hooks\": []}", "its \"hooks\" member is not an object"},
        {"Stop a text", "{\"hooks\": {\"Stop\": \"x\"}}", "its \"Stop\" member is not a list"},
    };
    // Each case overwrites the same file. Besides the message, the unchanged text and the absent
    // backup show that a file is judged before anything is written next to it.
    for (const Damage& damage : cases) {
        write_text(claude(), damage.text);
        const zen::HookProblems problems = run(true);
        ASSERT_EQ(problems.size(), 1u) << damage.name;
        EXPECT_EQ(problems[0], "The hooks were not installed in " + core::path_to_utf8(claude()) + ": " + damage.reason);
        EXPECT_EQ(read_text(claude()), damage.text) << damage.name;
        EXPECT_FALSE(fs::exists(home_ / ".claude" / "settings.json.tessaloo-bak")) << damage.name;
    }
}

TEST_F(AgentHooks, a_folder_in_the_files_place_is_never_written) {
    // A folder where the file should be cannot be read by anyone, root included.
    fs::create_directories(claude());
    const zen::HookProblems problems = run(true);
    ASSERT_EQ(problems.size(), 1u);
    // Only the start is compared; the rest of the message is left open.
    EXPECT_TRUE(problems[0].starts_with("The hooks were not installed in " + core::path_to_utf8(claude()) +
                                        ": it cannot be read"))
        << problems[0];
    EXPECT_TRUE(fs::is_directory(claude()));
}

TEST_F(AgentHooks, a_file_without_read_permission_is_never_written) {
    write_text(claude(), "{\"keep\": 1}");
    fs::permissions(claude(), fs::perms::none);
    // Tries the read instead of asking for the user id, which also covers file systems that ignore
    // modes.
    if (core::read_file(core::path_to_utf8(claude()))) {
        fs::permissions(claude(), fs::perms::owner_all);
        GTEST_SKIP() << "a mode 000 file stays readable here (run as root, or modes not enforced); the folder in its place covers the rule";
    }
    const zen::HookProblems problems = run(true);
    // Must come before read_text below, which would otherwise return "<missing>" even for an
    // untouched file.
    fs::permissions(claude(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(read_text(claude()), "{\"keep\": 1}");
}

// "{}" is a usable file, so the backup is the one thing that can stop this install. Without a copy
// of the user's settings the file must not be changed.
TEST_F(AgentHooks, a_failed_backup_leaves_the_file_alone) {
    write_text(claude(), "{}");
    fs::create_directories(home_ / ".claude" / "settings.json.tessaloo-bak" / "x");  // a full folder in the way
    const zen::HookProblems problems = run(true);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("its backup copy could not be made"), std::string::npos) << problems[0];
    EXPECT_EQ(read_text(claude()), "{}");
}

TEST_F(AgentHooks, codex_notify_of_the_user_is_chained_and_given_back) {
    // The list spans two lines, the line ends are CRLF, and [tui] has a notify key of its own that
    // must not be taken for the top-level one.
    const std::string user = "model = \"o3\"\r\nnotify = [\"say\",\r\n  \"done\"]\r\n\r\n[tui]\r\nnotify = true\r\n";
    write_text(codex(), user);
    EXPECT_TRUE(run(true).empty());
    // The user's command follows "--then", so ["say", "done"] ends up as the last two items of our
    // list. The rewrite also joins the list onto one line and turns CRLF into LF.
    EXPECT_EQ(read_text(codex()),
              "model = \"o3\"\n"
              "notify = [\"/opt/tessaloo/tessaloo_shell\", \"notify\", \"--event\", \"idle\", \"--then\", \"say\", "
              "\"done\"]\n\n[tui]\nnotify = true\n");
    EXPECT_EQ(read_text(home_ / ".codex" / "config.toml.tessaloo-bak"), user);
    const std::string installed = read_text(codex());
    // If our own line were taken for a user's, this run would chain the shell behind itself and
    // the list would grow with each install.
    EXPECT_TRUE(run(true).empty());
    EXPECT_EQ(read_text(codex()), installed);
    EXPECT_TRUE(run(false).empty());
    // The command comes back, but not its old layout: the list stays on one line with LF ends. The
    // original bytes are in the backup.
    EXPECT_EQ(read_text(codex()), "model = \"o3\"\nnotify = [\"say\", \"done\"]\n\n[tui]\nnotify = true\n");
}

// In TOML a top-level key must stand before the first table header. The lines [x] and [y] are
// string content and "[z" is an array item, so the first real header is [profile], and our line
// goes right above it. The notify under [profile] belongs to that table and is not chained.
TEST_F(AgentHooks, codex_install_goes_before_the_first_table_outside_multiline_strings) {
    const std::string user =
        "prompt = \"\"\"\n[x]\nnotify = 1\n\"\"\"\nother = '''\n[y]\n'''\nlist = [\n  \"[z\",\n]\n[profile]\nnotify = [\"a\"]\n";
    write_text(codex(), user);
    EXPECT_TRUE(run(true).empty());
    const std::string line = "notify = [\"/opt/tessaloo/tessaloo_shell\", \"notify\", \"--event\", \"idle\"]\n";
    EXPECT_EQ(read_text(codex()),
              "prompt = \"\"\"\n[x]\nnotify = 1\n\"\"\"\nother = '''\n[y]\n'''\nlist = [\n  \"[z\",\n]\n" + line +
                  "[profile]\nnotify = [\"a\"]\n");
    EXPECT_TRUE(run(false).empty());
    EXPECT_EQ(read_text(codex()), user);
}

TEST_F(AgentHooks, codex_without_its_folder_or_our_line_writes_nothing) {
    fs::remove_all(home_ / ".codex");
    EXPECT_TRUE(run(true).empty());
    EXPECT_FALSE(fs::exists(home_ / ".codex"));
    fs::create_directories(home_ / ".codex");
    write_text(codex(), "notify = [\"mine\"]\r\n");
    // The CRLF is the evidence: a rewrite would have turned it into LF, so with nothing of ours to
    // remove the file was not written.
    EXPECT_TRUE(run(false).empty());
    EXPECT_EQ(read_text(codex()), "notify = [\"mine\"]\r\n");
    write_text(codex(), "a = \"\xff\"\n");
    const zen::HookProblems problems = run(true);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "The hooks were not installed in " + core::path_to_utf8(codex()) + ": it is not UTF-8 text");
}

// A second install finds its own hooks in place and writes nothing: the
// backups stay the user's settings from before the first.
TEST_F(AgentHooks, installing_twice_keeps_the_first_backup_of_both_files) {
    const std::string claude_before = R"({"model": "x", "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "say done"}]}]}})";
    const std::string codex_before = "model = \"o3\"\nnotify = [\"say\", \"done\"]\n";
    write_text(claude(), claude_before);
    write_text(codex(), codex_before);
    EXPECT_TRUE(run(true).empty());
    const std::string claude_hooked = read_text(claude());
    const std::string codex_hooked = read_text(codex());
    // Makes sure the first install changed both files. A second backup would then hold hooked text
    // and show up as a difference below.
    ASSERT_NE(claude_hooked, claude_before);
    ASSERT_NE(codex_hooked, codex_before);
    EXPECT_TRUE(run(true).empty());
    EXPECT_EQ(read_text(claude()), claude_hooked);
    EXPECT_EQ(read_text(codex()), codex_hooked);
    EXPECT_EQ(read_text(home_ / ".claude" / "settings.json.tessaloo-bak"), claude_before);
    EXPECT_EQ(read_text(home_ / ".codex" / "config.toml.tessaloo-bak"), codex_before);
}

// Only a command that runs the shell's notify is the program's: a user's
// hook or notify command that runs the shell for something else, and one
// that says "notify" without the shell, stay through install and removal.
TEST_F(AgentHooks, a_users_own_use_of_the_shell_survives_installing_and_removing_ours) {
    const std::string claude_user =
        R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "'/opt/tessaloo/tessaloo_shell' run lint"},)"
        R"( {"type": "command", "command": "echo notify done"}]}],)"
        R"( "UserPromptSubmit": [{"hooks": [{"type": "command", "command": "tessaloo-shell cd /work"}]}]}})";
    // The shell is the program here but "run" is its argument, so this list is the user's.
    // Installing chains it like any other command, which puts the shell's path in the line twice.
    const std::string codex_user = "notify = [\"/opt/tessaloo/tessaloo_shell\", \"run\", \"chime\"]\n";
    write_text(claude(), claude_user);
    write_text(codex(), codex_user);
    EXPECT_TRUE(run(true).empty());
    const core::Json installed = claude_json();
    const core::JsonArray& stop = *installed.get("hooks")->get("Stop")->as_array();
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_EQ(core::json_to_compact_text(stop[0]),
              R"({"hooks":[{"type":"command","command":"'/opt/tessaloo/tessaloo_shell' run lint"},)"
              R"({"type":"command","command":"echo notify done"}]})");
    EXPECT_EQ(our_hooks("Stop"), 2u);  // "echo notify done" counts here, and ours
    EXPECT_EQ(read_text(codex()),
              "notify = [\"/opt/tessaloo/tessaloo_shell\", \"notify\", \"--event\", \"idle\", \"--then\", "
              "\"/opt/tessaloo/tessaloo_shell\", \"run\", \"chime\"]\n");
    EXPECT_TRUE(run(false).empty());
    // The user's text goes through the same parser and writer, so differences in spacing drop out
    // and just the content and its order are compared.
    EXPECT_EQ(core::json_to_compact_text(claude_json()), core::json_to_compact_text(*core::json_parse(claude_user)));
    EXPECT_EQ(read_text(codex()), codex_user);
}

// The program name matches without regard to case, with a dash or an underscore, with or without
// .exe, and after either kind of slash. The second item must be exactly "notify": a capital N, a
// missing item or a .sh ending makes the list someone else's.
TEST(AgentHookParts, notify_lists_of_the_program_and_others) {
    EXPECT_TRUE(zen::notify_is_ours({"C:\\Program Files\\Tessaloo\\TESSALOO-SHELL.EXE", "notify"}));
    EXPECT_TRUE(zen::notify_is_ours({"/opt/t/tessaloo_shell", "notify", "--event", "idle"}));
    EXPECT_FALSE(zen::notify_is_ours({"/opt/t/tessaloo_shell"}));
    EXPECT_FALSE(zen::notify_is_ours({"/opt/t/tessaloo_shell", "Notify"}));
    EXPECT_FALSE(zen::notify_is_ours({"/opt/t/tessaloo_shell.sh", "notify"}));
    // Without the doubled backslash, TOML would read the \t in C:\t\x.exe as a tab.
    EXPECT_EQ(zen::format_notify_line({"C:\\t\\x.exe", "say \"hi\""}), R"(notify = ["C:\\t\\x.exe", "say \"hi\""])");
    EXPECT_EQ(zen::claude_hook_command("C:/T/tessaloo_shell.exe", "busy"), "\"C:/T/tessaloo_shell.exe\" notify --event busy");
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    EXPECT_EQ(zen::shell_quote("it's"), "'it'\\''s'");
}
