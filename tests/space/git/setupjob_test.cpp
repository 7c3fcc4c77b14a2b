#include "space/git/setupjob.h"

#include <gtest/gtest.h>

#include "tests/app/tempdir.h"

TEST(ProjectName, is_the_folder_name_or_app) {
    EXPECT_EQ(git::project_name_from_path(TempDir().file("shop")), "shop");
    EXPECT_EQ(git::project_name_from_path("work/shop/"), "shop");
    EXPECT_EQ(git::project_name_from_path("/"), "app");
    EXPECT_EQ(git::project_name_from_path(""), "app");
}

namespace {

// Every found version does: the request's switches are under test here.
const git::InstallRules windows{git::SetupSystem::Windows,
                                [](std::string_view, std::string_view) { return git::VersionFit::Yes; }};

std::vector<git::StepKind> kinds(const std::vector<git::SetupStep>& steps) {
    std::vector<git::StepKind> out;
    for (const auto& step : steps) out.push_back(step.kind);
    return out;
}

}  // namespace

TEST(SetupPlanRequest, needs_a_stack_and_a_checked_computer_and_names_the_plan_after_the_folder) {
    const git::ComputerCheck bare;
    EXPECT_FALSE(git::setup_plan({"/work/shop", std::nullopt}, bare, windows));
    EXPECT_FALSE(git::setup_plan({"/work/shop", git::default_setup_answers()}, std::nullopt, windows));
    auto setup = git::setup_plan({"/work/shop", git::default_setup_answers()}, bare, windows);
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->plan.files.back().content.starts_with("# shop\n"));
    EXPECT_EQ(setup->steps.front().label, "Make the folder and its git repository");
    EXPECT_EQ(setup->steps.size(), 9u);
    EXPECT_TRUE(setup->missing.empty());
}

TEST(SetupPlanRequest, the_switches_name_the_folder_step_or_drop_it) {
    using K = git::StepKind;
    const git::ComputerCheck ready{{{0, "22.3.0"}, {7, "9.15.4"}}, {}, true};
    const auto answers = git::default_setup_answers();
    auto without_git = git::setup_plan({"/work/shop", answers, false, false}, ready, windows);
    ASSERT_TRUE(without_git);
    EXPECT_EQ(without_git->steps.front().label, "Make the folder");
    auto existing = git::setup_plan({"/work/shop", answers, true, true}, ready, windows);
    ASSERT_TRUE(existing);
    EXPECT_EQ(kinds(existing->steps),
              (std::vector<K>{K::MakeApp, K::AddTools, K::WriteFiles, K::MoveIn, K::SaveAnswers}));
    // Only the folder's step stays out of a folder that exists.
    for (K kind : {K::MakeFolder, K::InstallTool, K::MakeApp, K::AddTools, K::WriteFiles, K::MoveIn, K::SaveAnswers})
        EXPECT_EQ(git::step_fits_existing_folder({"", "", 0, kind}), kind != K::MakeFolder);
}
