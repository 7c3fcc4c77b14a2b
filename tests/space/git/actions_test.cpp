/*
 * Checks the Git panel's helpers, which turn folder names, file paths, panel actions and host
 * names into safe names and command lines. They return values that are compared here; no git, gh
 * or PowerShell process is started. The set-up command is either a program with its arguments or a
 * refusal with a title and a detail. For Windows the script travels encoded in an argument, so a
 * small decoder turns it back into text.
 */
#include "space/git/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(PublishName, keeps_safe_characters_and_trims_hyphens_and_dots) {
    // Other characters become a hyphen each, then hyphens and dots are trimmed from the ends: "My
    // App (2)" becomes "My-App--2-" and then "My-App--2". The two bytes of \xc3\xa9 count as one
    // character, so with the space they give two hyphens. A name with nothing left falls back to
    // "project".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/me/My App (2)", "My-App--2"}, {"/home/me/...-..", "project"}, {"/home/me/shop/", "shop"},
        {"/home/me/.hidden_v1.2", "hidden_v1.2"}, {"/home/me/caf\xc3\xa9 bar", "caf--bar"},
    };
    for (const auto& [folder, name] : cases) EXPECT_EQ(git::publish_repository_name(folder), name) << folder;
}

TEST(PublishName, secret_env_files_are_told_from_their_examples) {
    for (const char* path : {".env", "app/.env", ".env.local", "api/.env.production"})
        EXPECT_TRUE(git::is_secret_env_file(path)) << path;
    // Only .env itself or a name starting with ".env." can match, which leaves out .envrc and
    // x.env; the example and sample endings are then exempt.
    for (const char* path : {".env.example", "web/.env.sample", "env", ".environment", "app/x.env", ".envrc"})
        EXPECT_FALSE(git::is_secret_env_file(path)) << path;
}

TEST(GitPanelAction, actions_map_to_git_commands_and_push_sets_a_missing_upstream) {
    git::GitStatus tracked, untracked;
    tracked.upstream = "origin/main";
    using A = git::GitPanelAction;
    EXPECT_EQ(git::git_action_arguments(A::CreateRepository, std::nullopt), (Args{"init", "-q"}));
    EXPECT_EQ(git::git_action_arguments(A::Pull, std::nullopt), (Args{"pull", "--ff-only"}));
    EXPECT_EQ(git::git_action_arguments(A::Fetch, std::nullopt), (Args{"fetch", "--prune"}));
    EXPECT_EQ(git::git_action_arguments(A::Push, untracked), (Args{"push", "-u", "origin", "HEAD"}));
    EXPECT_EQ(git::git_action_arguments(A::Push, tracked), (Args{"push"}));
    // With no status at all it is unknown whether an upstream is missing, so the plain push is
    // used and no upstream is set.
    EXPECT_EQ(git::git_action_arguments(A::Push, std::nullopt), (Args{"push"}));
}

TEST(GhSetup, takes_only_a_host_name_with_an_optional_port) {
    for (const char* host : {"github.com", "git.example.org:8443", "localhost", "a-b.c1"})
        EXPECT_TRUE(git::usable_host(host)) << host;
    // Besides shell characters, this covers a leading hyphen, which a program could take for an
    // option, an empty part between dots, and a port that is empty or not all digits.
    for (const char* host : {"", "github.com; rm -rf ~", "-github.com", "git..hub", "github.com:", "github.com:80x",
                             "x.com/'", "gi\"t", "$(x)", "host.-a", "a b"}) {
        EXPECT_FALSE(git::usable_host(host)) << host;
        auto command = git::gh_setup_command(host, true, std::nullopt);
        ASSERT_FALSE(command) << host;
        EXPECT_EQ(command.error().title, "The GitHub set-up did not start");
    }
}

TEST(GhSetup, linux_signs_in_with_an_argument_list_or_says_how_to_get_gh) {
    auto command = git::gh_setup_command("github.com", false, "/usr/bin/gh");
    ASSERT_TRUE(command);
    // Each argument is a separate item, so no shell splits or expands the host.
    EXPECT_EQ(*command, (git::CommandLine{"/usr/bin/gh",
                                          {"auth", "login", "--hostname", "github.com", "--git-protocol", "https", "--web"}}));
    auto missing = git::gh_setup_command("github.com", false, std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (git::SetupRefusal{"The GitHub CLI (gh) is not installed.",
                                                  "Install it with your system's package manager (Debian: gh), then "
                                                  "try again."}));
}

// Base64 back to bytes, then UTF-16 little-endian back to ASCII text.
std::string decode_command(const std::string& encoded) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : encoded) {
        if (c == '=') break;
        // Each digit adds six bits, and a byte is taken once eight are waiting. For "aA", 26 and 0
        // make 1664 in twelve bits; shifting out the spare four leaves 104, the letter "h". Older
        // bits stay in place, which is why the byte is masked.
        bits = (bits << 6) | static_cast<std::uint32_t>(digits.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    std::string text;
    // The low byte comes first in each pair, and the high byte is 0 for ASCII.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i + 1], 0) << "not ASCII at " << i;
        text.push_back(bytes[i]);
    }
    return text;
}

TEST(GhSetup, windows_runs_the_script_from_its_command_line_with_no_file) {
    // The bytes are 68 00 69 00: two for each letter, low byte first, with no byte order mark.
    EXPECT_EQ(git::encode_powershell_command("hi"), "aABpAA==");
    EXPECT_EQ(git::encode_powershell_command("\xf0\x9f\x98\x80"), "PdgA3g==");  // a surrogate pair
    auto command = git::gh_setup_command("github.com", true, "C:/gh.exe");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, "powershell.exe");
    ASSERT_EQ(command->args.size(), 3u);
    EXPECT_EQ(command->args[0], "-NoProfile");
    EXPECT_EQ(command->args[1], "-EncodedCommand");
    const std::string script = decode_command(command->args[2]);
    // The decoded argument must equal the script text exactly, so the checks below on its parts
    // hold for what PowerShell is given.
    EXPECT_EQ(script, git::gh_setup_script_text("github.com"));
    for (const char* part : {"$ErrorActionPreference = 'Stop'", "winget install -e --id GitHub.cli",
                             "gh.exe auth status --hostname github.com",
                             "gh.exe auth login --hostname github.com --git-protocol https --web",
                             "The sign-in did not finish. Run it again from the Git panel.",
                             "GitHub is ready. Back in tessaloo, Publish to GitHub is on in the Git panel."})
        EXPECT_NE(script.find(part), std::string::npos) << part;
    EXPECT_EQ(script.find("ExecutionPolicy"), std::string::npos);
}

}  // namespace
