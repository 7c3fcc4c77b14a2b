#include "space/git/cloneevent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"

namespace git {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("clone-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
    std::string text() const { return core::path_to_utf8(path); }
};

TEST(CloneChecks, folder_states) {
    TempDir dir;
    fs::create_directories(dir.path / "empty");
    fs::create_directories(dir.path / "full" / "x");
    std::ofstream(dir.path / "file") << "x";
    const std::pair<const char*, FolderState> cases[] = {
        {"empty", FolderState::empty}, {"full", FolderState::full}, {"file", FolderState::unlistable},
        {"none", FolderState::missing}, {"none/deeper", FolderState::missing}};
    for (auto [name, state] : cases) EXPECT_EQ(folder_state(core::path_to_utf8(dir.path / name)), state) << name;
    EXPECT_EQ(clone_target_text(FolderState::full), "That folder isn't empty: pick another name or folder");
    EXPECT_EQ(clone_target_text(FolderState::unlistable), "A file has that name");
}

TEST(CloneChecks, the_check_is_cached_by_the_trimmed_target) {
    TempDir dir;
    CloneDialog dialog;
    dialog.clone_into = dir.text() + "  ";
    dialog.folder_name = "site";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    // Something appears there, but the text did not change: the cached answer stands.
    fs::create_directories(dir.path / "site" / "src");
    dialog.folder_name = "site   ";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    dialog.folder_name = "other";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    dialog.folder_name = " site";
    EXPECT_EQ(clone_target_state(dialog), FolderState::full);
}

TEST(CloneChecks, events_update_or_close_the_dialog) {
    std::optional<CloneDialog> dialog;
    // Late progress after the dialog closed is dropped.
    EXPECT_FALSE(apply_clone_event(dialog, git::CloneProgress{"Receiving objects", 40}));
    EXPECT_FALSE(dialog);

    dialog = git::new_clone_form("/p");
    dialog->address = "https://host/team/app.git";
    dialog->folder_name = "app";
    EXPECT_TRUE(apply_clone_event(dialog, CloneStarted{"/p/app"}));
    const auto* cloning = std::get_if<git::CloneCloning>(&dialog->state);
    ASSERT_TRUE(cloning);
    EXPECT_EQ(cloning->phase, "Starting");
    EXPECT_FALSE(cloning->percent_known);
    EXPECT_EQ(dialog->target, "/p/app");

    EXPECT_TRUE(apply_clone_event(dialog, git::CloneProgress{"Receiving objects", 40}));
    cloning = std::get_if<git::CloneCloning>(&dialog->state);
    ASSERT_TRUE(cloning);
    EXPECT_EQ(cloning->phase, "Receiving objects");
    EXPECT_TRUE(cloning->percent_known);
    EXPECT_EQ(cloning->percent, 40);

    EXPECT_TRUE(apply_clone_event(dialog, git::CloneResult(git::GitMissing{})));
    ASSERT_TRUE(std::holds_alternative<git::CloneFormFailed>(dialog->state));
    EXPECT_EQ(std::get<git::CloneFormFailed>(dialog->state).message,
              "git isn't on PATH. Install Git for Windows, then try again.");
    EXPECT_TRUE(apply_clone_event(dialog, git::CloneResult(git::CloneFailed{"Repository is broken"})));
    EXPECT_EQ(std::get<git::CloneFormFailed>(dialog->state).message, "Repository is broken");

    EXPECT_TRUE(apply_clone_event(dialog, git::CloneResult(git::SignInNeeded{true, true})));
    const auto* ask = std::get_if<git::CloneAskSignIn>(&dialog->state);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(ask->token_mode);
    EXPECT_TRUE(ask->kept_sign_in_failed);
    EXPECT_TRUE(ask->token.empty() && ask->user.empty() && ask->key_path.empty());

    EXPECT_TRUE(apply_clone_event(dialog, git::CloneResult(git::CloneCancelled{})));
    EXPECT_TRUE(std::holds_alternative<git::CloneEditing>(dialog->state));
    EXPECT_EQ(dialog->address, "https://host/team/app.git") << "a cancel keeps what was typed";
    EXPECT_EQ(dialog->folder_name, "app");

    EXPECT_TRUE(apply_clone_event(dialog, git::CloneResult(git::Cloned{"/p/app"})));
    EXPECT_FALSE(dialog);
}

TEST(CloneChecks, dot_names_are_refused) {
    for (const char* name : {".", "..", " .. "}) EXPECT_FALSE(git::check_folder_name(name)) << name;
    for (const char* name : {"site", ".config", "a..b"}) EXPECT_TRUE(git::check_folder_name(name)) << name;
}

// A folder that holds only hidden entries holds entries all the same.
TEST(FolderState, tells_missing_empty_full_and_not_a_folder) {
    TempDir dir;
    fs::create_directories(dir.path / "empty");
    fs::create_directories(dir.path / "hidden");
    std::ofstream(dir.path / "hidden" / ".keep") << "";
    std::ofstream(dir.path / "file.txt") << "x";
    const auto file = [&](const char* name) { return core::path_to_utf8(dir.path / name); };
    EXPECT_EQ(folder_state(file("missing")), FolderState::missing);
    EXPECT_EQ(folder_state(file("empty")), FolderState::empty);
    EXPECT_EQ(folder_state(file("hidden")), FolderState::full);
    EXPECT_EQ(folder_state(file("file.txt")), FolderState::unlistable);
}

}  // namespace
}  // namespace git
