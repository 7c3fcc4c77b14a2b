#include "space/git/setupsave.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/json.h"
#include "space/git/stack.h"
#include "tests/app/tempdir.h"

namespace {

std::string setup_member(const TempDir& dir) {
    auto text = core::read_file(dir.file(".tessaloo/project.json"));
    if (!text) return "unreadable";
    auto project = core::json_parse(*text);
    const core::Json* setup = project ? project->get("setup") : nullptr;
    return setup ? core::json_to_compact_text(*setup) : "none";
}

// Records what it is asked to record, or fails as told.
struct Recorder {
    std::vector<std::vector<git::PlatformKind>> seen;
    std::optional<std::string> failure;
    git::PlatformRecorder writer() {
        return [this](std::string_view,
                      const std::vector<git::PlatformKind>& kinds) -> std::expected<void, std::string> {
            seen.push_back(kinds);
            if (failure) return std::unexpected(*failure);
            return {};
        };
    }
};

}  // namespace

TEST(SaveSetupAnswers, records_the_platform_then_the_answers_in_order) {
    TempDir dir;
    Recorder recorder;
    ASSERT_TRUE(git::save_setup_answers(dir.text(), git::default_setup_answers(), recorder.writer()));
    EXPECT_EQ(recorder.seen, (std::vector<std::vector<git::PlatformKind>>{{git::PlatformKind::Web}}));
    EXPECT_EQ(setup_member(dir),
              R"({"platform":"web","interface":"app","language":"ts","framework":"next","runtime":"node",)"
              R"("look":"any","data":"sqlite","hosting":"local","package_manager":"pnpm","orm":"drizzle",)"
              R"("tests":"vitest"})");
}

TEST(SaveSetupAnswers, not_sure_is_recorded_as_the_web_and_saved_as_not_sure) {
    TempDir dir;
    Recorder recorder;
    const auto unsure = git::set_answer(git::default_setup_answers(), "platform", {"not-sure"});
    ASSERT_TRUE(git::save_setup_answers(dir.text(), unsure, recorder.writer()));
    EXPECT_EQ(recorder.seen, (std::vector<std::vector<git::PlatformKind>>{{git::PlatformKind::Web}}));
    EXPECT_TRUE(setup_member(dir).starts_with(R"({"platform":"not-sure","interface":"app",)"));
}

TEST(SaveSetupAnswers, the_computers_are_an_array_and_a_failed_record_writes_nothing) {
    TempDir dir;
    Recorder recorder;
    auto desktop = git::set_answer(git::default_setup_answers(), "platform", {"desktop"});
    desktop = git::toggle_choice(desktop, "os", "linux");
    ASSERT_TRUE(git::save_setup_answers(dir.text(), desktop, recorder.writer()));
    EXPECT_EQ(recorder.seen.back(), (std::vector<git::PlatformKind>{git::PlatformKind::Desktop}));
    EXPECT_TRUE(setup_member(dir).starts_with(R"({"platform":"desktop","os":["windows","linux"],)"));

    TempDir other;
    recorder.failure = "disk full";
    auto saved = git::save_setup_answers(other.text(), desktop, recorder.writer());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "disk full");
    EXPECT_FALSE(std::filesystem::exists(other.path / ".tessaloo" / "project.json"));
}

TEST(SaveSetupAnswers, skipping_marks_the_folder_as_not_sure) {
    TempDir dir;
    ASSERT_TRUE(git::save_setup_skipped(dir.text()));
    EXPECT_EQ(setup_member(dir), R"({"platform":"not-sure","skipped":true})");
}

TEST(SaveSetupAnswers, a_project_file_that_is_not_json_is_kept) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / ".tessaloo");
    ASSERT_TRUE(core::write_file_atomic(dir.file(".tessaloo/project.json"), "{\"name\": \"shop\","));
    auto saved = git::save_setup_skipped(dir.text());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "it isn't valid JSON");
    EXPECT_EQ(*core::read_file(dir.file(".tessaloo/project.json")), "{\"name\": \"shop\",");
}
