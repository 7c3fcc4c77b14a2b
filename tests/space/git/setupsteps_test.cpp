#include "space/git/setupsteps.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> labels(const std::vector<git::SetupStep>& steps) {
    std::vector<std::string> out;
    for (const auto& step : steps) out.push_back(step.label);
    return out;
}

git::SetupPlan plan_for(git::SetupAnswers answers) { return git::build_setup_plan(answers, "shop"); }

git::SetupAnswers rust_cli() {
    return {{"platform", {"desktop"}}, {"interface", {"cli"}}, {"language", {"rust"}},
            {"framework", {"cli"}},    {"runtime", {"rust"}},  {"package_manager", {"cargo"}}};
}

}  // namespace

TEST(SetupSteps, a_bare_computer_installs_node_fnm_and_pnpm) {
    const auto steps = git::build_setup_steps(plan_for(git::default_setup_answers()), {}, true);
    EXPECT_EQ(labels(steps), (std::vector<std::string>{
                                 "Make the folder and its git repository", "Install fnm, Node's version manager",
                                 "Install Node 22 through fnm", "Install pnpm", "Make the app with create-next-app@15.1.6",
                                 "Add the formatter, linter and test runner",
                                 "Add .env, a passing test, CLAUDE.md and AGENTS.md", "Put it in the project's folder",
                                 "Save the answers in .tessaloo/project.json"}));
    EXPECT_EQ(steps[1].command,
              "winget install -e --id Schniz.fnm --accept-source-agreements --accept-package-agreements "
              "--disable-interactivity");
    EXPECT_EQ(steps[3].command, "npm install -g pnpm@9.15.4");
    EXPECT_EQ(steps[5].command, "pnpm dlx shadcn@2.1.8 init -d && pnpm add -D vitest@2.1.8 @biomejs/biome@1.9.4");
    EXPECT_EQ(steps[0].kind, git::StepKind::MakeFolder);
    EXPECT_EQ(steps[8].kind, git::StepKind::SaveAnswers);
    EXPECT_EQ(git::tools_to_install(steps),
              (std::vector<std::pair<std::string, std::uint32_t>>{
                  {"fnm, Node's version manager", 8}, {"Node 22 through fnm", 30}, {"pnpm", 15}}));
}

TEST(SetupSteps, what_the_computer_has_is_not_installed_again) {
    const auto plan = plan_for(git::default_setup_answers());
    git::ComputerCheck old_node{{{0, "18.19.0"}}, {"fnm"}, true};
    auto steps = git::build_setup_steps(plan, old_node, false);
    EXPECT_EQ(steps[0].label, "Make the folder");
    EXPECT_EQ(steps[1].label, "Install Node 22 through fnm");  // fnm is there already
    EXPECT_EQ(steps[2].label, "Install pnpm");

    git::ComputerCheck ready{{{0, "22.3.0"}, {7, "9.15.0"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(git::build_setup_steps(plan, ready, true)).empty());
    git::ComputerCheck unreadable{{{0, "a build of my own"}, {7, "9.1"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(git::build_setup_steps(plan, unreadable, true)).empty());
}

TEST(SetupSteps, rust_costs_rustup_and_its_toolchain_and_has_no_tools_step) {
    const auto plan = plan_for(rust_cli());
    auto steps = git::build_setup_steps(plan, {}, true);
    EXPECT_EQ(git::tools_to_install(steps),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"rustup, Rust's version manager", 15},
                                                                  {"Rust (stable) through rustup", 250}}));
    for (const auto& step : steps) EXPECT_NE(step.kind, git::StepKind::AddTools);
    // The Rust pin has no range: any Rust found will do.
    git::ComputerCheck any_rust{{{5, "1.60.0"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(git::build_setup_steps(plan, any_rust, true)).empty());
}

TEST(SetupSteps, python_needs_uv_only_when_it_is_missing) {
    git::SetupAnswers python{{"platform", {"api"}}, {"language", {"python"}}, {"framework", {"fastapi"}},
                             {"runtime", {"python"}}, {"package_manager", {"uv"}}};
    const auto plan = plan_for(python);
    EXPECT_EQ(git::tools_to_install(git::build_setup_steps(plan, {}, true)).size(), 2u);
    git::ComputerCheck has_uv{{{9, "0.5.1"}}, {}, true};
    auto tools = git::tools_to_install(git::build_setup_steps(plan, has_uv, true));
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].first, "Python 3.12 through uv");
}
