#include "space/git/clone.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "plat/seal.h"
#include "tests/plat/env_fixture.h"

namespace {

std::string outcome(std::string_view address) {
    auto checked = git::check_clone_address(address);
    if (!checked) return checked.error();
    if (checked->local) return "local " + checked->folder_name;
    return checked->host + " " + checked->folder_name + (checked->https ? " https" : " ssh");
}

// A settings folder of the test's own, so that sealing keeps its key there.
class OwnSettings {
public:
    explicit OwnSettings(const char* name) : dir_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(dir_);
        env_.set("TESSALOO_DIR", core::path_to_utf8(dir_));
    }
    ~OwnSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir() const { return core::path_to_utf8(dir_); }

private:
    std::filesystem::path dir_;
    ScopedEnv env_;
};

}  // namespace

TEST(CloneAddress, accepts_the_three_forms_and_names_each_fault) {
    const std::pair<std::string, std::string> cases[] = {
        {"  git@host:team/app.git  ", "host app ssh"},
        {"ssh://git@MyHost:2222/team/app.git/", "myhost:2222 app ssh"},
        {"https://user:secret@host/team/app.git",
         "Leave the password out of the address: you're asked for it when it's needed"},
        {"ssh://user:secret@host/team/app.git", "host app ssh"},
        {"https://host", "The address needs the repository's path after the host"},
        {"https://host/", "The address doesn't name a repository"},
        {"HTTP://host/x", "Use the https address: http isn't safe for signing in"},
        {"ftp://host/x", "Use an https, ssh:// or git@host:path address"},
        {"host:team/app", "Use an https, ssh:// or git@host:path address"},
        {"/srv/repos/app.git", "local app"},
        {"/srv/repos/app/", "local app"},
        {"file:///srv/repos/app.git", "local app"},
        {"FILE://localhost/srv/repos/app.git", "local app"},
        {"file://host/srv/app.git", "A file:// address names a folder's whole path: file:///srv/app.git"},
        {"C:\\repos\\shop", "local shop"},
        {"d:/repos/shop.git", "local shop"},
        {"\\\\server\\repos\\shop", "local shop"},
        {"/", "The address doesn't name a repository"},
        {"repos/app.git", "Use an https, ssh:// or git@host:path address"},
        {"ext::sh -c touch% /tmp/x", "An address has no spaces"},
        {"ext::touch", "Use an https, ssh:// or git@host:path address"},
        {"C://user@host/x", "Use an https, ssh:// or git@host:path address"},
        {"/srv/x://y", "Use an https, ssh:// or git@host:path address"},
        {"https://-host/x", "The address's host isn't right"},
        {"https://host:abc/x", "The address's host isn't right"},
        {"@host:team/app", "The address's host isn't right"},
        {"https://host:/x", "host: x https"},
        {"https://host/team/my:app?.git", "host my-app- https"},
        {"https://host/team/app.GIT", "host app.GIT https"},
        {"a b", "An address has no spaces"},
        {"https://host/a\xC2\xA0" "b", "An address has no spaces"},
        {"   ", "Paste the repository's address"},
        {"-oProxyCommand=/x@host:repo", "An address can't start with \"-\""},
        {"  --upload-pack=/x", "An address can't start with \"-\""},
        {"-host/team/app", "An address can't start with \"-\""},
        {"ssh://-oProxyCommand=x@host/team/app", "The user name before \"@\" can't start with \"-\""},
        {"ssh://git-user@host/team/app", "host app ssh"},
        {"git-user@host:team/app", "host app ssh"},
        {"https://-user@host/team/app", "host app https"},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(outcome(address), expected) << address;
}

TEST(CloneProgress, reads_only_a_percentage_right_after_the_first_colon) {
    using git::CloneProgress;
    const std::pair<std::string, std::optional<CloneProgress>> cases[] = {
        {"Receiving objects:  45% (450/1000), 1.20 MiB | 2.00 MiB/s", CloneProgress{"Receiving objects", 45}},
        {"remote: Counting objects: 100% (7/7), done.", CloneProgress{"Counting objects", 100}},
        {"remote: remote: Compressing objects:  50% (1/2)", CloneProgress{"Compressing objects", 50}},
        {"remote: Enumerating objects: 7, done.", std::nullopt},
        {"Resolving deltas: 101% (9/9)", std::nullopt},
        {"Receiving objects: 5 %", std::nullopt},
        {"Note: step 2: 40%", std::nullopt},
        {"Receiving objects: 99999999999%", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(git::parse_clone_progress(line), expected) << line;
}

TEST(CloneFailure, maps_git_output_to_what_the_form_shows) {
    auto message = [](std::string_view lines, bool https) -> std::string {
        auto result = git::clone_failure(lines, https);
        if (std::holds_alternative<git::SignInNeeded>(result)) return "sign in";
        return std::get<git::CloneFailed>(result).message;
    };
    EXPECT_EQ(message("remote: Repository not found.\nfatal: repository 'https://h/x/' not found", true), "sign in");
    EXPECT_EQ(message("ERROR: Repository not found.\nfatal: could not read from remote repository.", false),
              "Could not read from remote repository.");
    EXPECT_EQ(message("git@h: PERMISSION DENIED (PUBLICKEY).", false), "sign in");
    EXPECT_EQ(message("", false), "Git stopped without saying why.");
    EXPECT_EQ(message("ERROR: unexpected\nfatal:", false), "Git stopped without saying why.");
    EXPECT_EQ(message("warning: one\n \t ", true), "Git stopped without saying why.");
    EXPECT_EQ(message("Host key verification failed.\nfatal: Could not read", false).substr(0, 26),
              "ssh doesn't know this host");
    EXPECT_EQ(message("warning: one\nsomething odd happened", false), "Something odd happened");
}

TEST(CloneSignIn, is_kept_in_one_file_per_host) {
    std::string path = git::sign_in_path("/settings", "myhost:8443");
    EXPECT_EQ(core::path_from_utf8(path).filename().string(), "myhost_8443.sealed");
    EXPECT_EQ(core::path_from_utf8(path).parent_path().filename().string(), "git-sign-in");
    EXPECT_EQ(core::path_from_utf8(git::sign_in_path("/s", "h\xC3\xA9st")).filename().string(), "h_st.sealed");
}

TEST(CloneSignIn, a_key_path_is_one_single_quoted_word_for_sh) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/me/.ssh/id", "'/home/me/.ssh/id'"},
        {"C:\\Users\\me\\.ssh\\id", "'C:/Users/me/.ssh/id'"},
        {"/k/it's", "'/k/it'\\''s'"},
        {"/k/\"$(touch x)\"", "'/k/\"$(touch x)\"'"},
        {"/k/`touch x`", "'/k/`touch x`'"},
    };
    for (const auto& [path, word] : cases)
        EXPECT_EQ(git::ssh_key_command(path), "ssh -i " + word + " -o IdentitiesOnly=yes -o BatchMode=yes") << path;
}

TEST(CloneSignIn, a_kept_file_holding_token_with_one_line_feed_loads_nothing) {
    OwnSettings settings("tessaloo-clone-one-lf");
    const std::string file = git::sign_in_path(settings.dir(), "myhost:8443");
    ASSERT_TRUE(git::save_sign_in(settings.dir(), "myhost:8443", git::TokenSignIn{"me", "t"}));
    auto sealed = plat::seal_data("token\nme", true);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(core::write_file_atomic(file, *sealed));
    EXPECT_EQ(git::load_sign_in(settings.dir(), "myhost:8443"), std::nullopt);
}

TEST(CloneSignIn, askpass_answers_only_git_prompts_for_the_clones_own_host) {
    OwnSettings settings("tessaloo-clone-askpass");
    auto sealed = plat::seal_data("token\n\nsecret-token", true);
    ASSERT_TRUE(sealed);
    std::string hex;
    for (unsigned char b : *sealed) {
        hex.push_back("0123456789abcdef"[b >> 4]);
        hex.push_back("0123456789abcdef"[b & 15]);
    }
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Username for 'https://myhost:8443': ", "git"},
        {"Password for 'https://git@myhost:8443': ", "secret-token"},
        {"Password for 'https://MyHost:8443': ", "secret-token"},
        {"Password for 'https://other:8443': ", std::nullopt},
        {"Password for 'https://myhost': ", std::nullopt},
        {"Password for 'http://myhost:8443': ", std::nullopt},
        {"Enter passphrase for key '/k': ", std::nullopt},
        {"Are you sure you want to continue connecting (yes/no)? ", std::nullopt},
    };
    for (const auto& [prompt, answer] : cases)
        EXPECT_EQ(git::askpass_answer(prompt, hex, "myhost:8443"), answer) << prompt;
    EXPECT_EQ(git::askpass_answer("Password for 'https://myhost:8443': ", "zz", "myhost:8443"), std::nullopt);
}
