#include "space/views/clone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"

namespace views {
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
    dialog.parent = dir.text() + "  ";
    dialog.name = "site";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    // Something appears there, but the text did not change: the cached answer stands.
    fs::create_directories(dir.path / "site" / "src");
    dialog.name = "site   ";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    dialog.name = "other";
    EXPECT_EQ(clone_target_state(dialog), FolderState::missing);
    dialog.name = " site";
    EXPECT_EQ(clone_target_state(dialog), FolderState::full);
}

TEST(CloneChecks, events_update_or_close_the_dialog) {
    std::optional<CloneDialog> dialog;
    // Late progress after the dialog closed is dropped.
    EXPECT_FALSE(apply_clone_event(dialog, CloneEvent{false, std::nullopt, "Receiving objects: 40%", std::nullopt}, "x"));
    EXPECT_FALSE(dialog);

    dialog.emplace();
    dialog->busy = true;
    EXPECT_TRUE(apply_clone_event(dialog, CloneEvent{false, std::nullopt, "Receiving objects: 40%", std::nullopt}, "x"));
    EXPECT_EQ(dialog->status->text, "Receiving objects: 40%");
    EXPECT_FALSE(dialog->busy);

    const std::pair<CloneFailure, std::string> failures[] = {
        {NoMessage{}, std::string(no_message_text)},
        {GitMissing{}, "git is missing here"},
        {std::string("fatal: repository not found"), "fatal: repository not found"}};
    for (const auto& [failure, text] : failures) {
        EXPECT_TRUE(apply_clone_event(dialog, CloneEvent{true, std::nullopt, "", failure}, "git is missing here"));
        EXPECT_EQ(dialog->status->text, text);
        EXPECT_TRUE(dialog->status->error);
    }
    EXPECT_TRUE(apply_clone_event(dialog, CloneEvent{true, std::nullopt, "", ErrorCodes{128, 2}}, ""));
    ASSERT_TRUE(dialog->status->codes);
    EXPECT_EQ(dialog->status->codes->first, 128);

    EXPECT_TRUE(apply_clone_event(dialog, CloneEvent{true, std::string("/tmp/site"), "", std::nullopt}, ""));
    EXPECT_FALSE(dialog);
}

TEST(CloneChecks, dot_names_are_refused) {
    for (const char* name : {".", "..", " .. "}) EXPECT_TRUE(clone_name_problem(name)) << name;
    for (const char* name : {"site", ".config", "a..b"}) EXPECT_FALSE(clone_name_problem(name)) << name;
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
}  // namespace views
