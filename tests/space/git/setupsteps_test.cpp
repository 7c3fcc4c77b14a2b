#include "space/git/setupsteps.h"

#include <gtest/gtest.h>

#include "space/scan/version.h"

namespace {

// Versions judged as the App judges them: by the project scan's requirements.
git::VersionFit scan_judge(std::string_view range, std::string_view version) {
    switch (scan::satisfies(range, version)) {
        case scan::Satisfaction::Yes: return git::VersionFit::Yes;
        case scan::Satisfaction::No: return git::VersionFit::No;
        case scan::Satisfaction::CannotTell: break;
    }
    return git::VersionFit::Unreadable;
}

const git::InstallRules windows{git::SetupSystem::Windows, scan_judge};
const git::InstallRules linux_rules{git::SetupSystem::Linux, scan_judge};

std::vector<git::SetupStep> steps_on(const git::InstallRules& rules, const git::SetupPlan& plan,
                                     const git::ComputerCheck& check, bool with_git) {
    return git::build_setup_steps(plan, check, with_git, rules);
}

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
    const auto steps = steps_on(windows, plan_for(git::default_setup_answers()), {}, true);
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
    auto steps = steps_on(windows, plan, old_node, false);
    EXPECT_EQ(steps[0].label, "Make the folder");
    EXPECT_EQ(steps[1].label, "Install Node 22 through fnm");  // fnm is there already
    EXPECT_EQ(steps[2].label, "Install pnpm");

    git::ComputerCheck ready{{{0, "22.3.0"}, {7, "9.15.0"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(steps_on(windows, plan, ready, true)).empty());
    git::ComputerCheck unreadable{{{0, "a build of my own"}, {7, "9.1"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(steps_on(windows, plan, unreadable, true)).empty());
}

TEST(SetupSteps, rust_costs_rustup_and_its_toolchain_and_has_no_tools_step) {
    const auto plan = plan_for(rust_cli());
    auto steps = steps_on(windows, plan, {}, true);
    EXPECT_EQ(git::tools_to_install(steps),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"rustup, Rust's version manager", 15},
                                                                  {"Rust (stable) through rustup", 250}}));
    for (const auto& step : steps) EXPECT_NE(step.kind, git::StepKind::AddTools);
    // The Rust pin has no range: any Rust found will do.
    git::ComputerCheck any_rust{{{5, "1.60.0"}}, {}, true};
    EXPECT_TRUE(git::tools_to_install(steps_on(windows, plan, any_rust, true)).empty());
}

TEST(SetupSteps, python_needs_uv_only_when_it_is_missing) {
    git::SetupAnswers python{{"platform", {"api"}}, {"language", {"python"}}, {"framework", {"fastapi"}},
                             {"runtime", {"python"}}, {"package_manager", {"uv"}}};
    const auto plan = plan_for(python);
    EXPECT_EQ(git::tools_to_install(steps_on(windows, plan, {}, true)).size(), 2u);
    git::ComputerCheck has_uv{{{9, "0.5.1"}}, {}, true};
    auto tools = git::tools_to_install(steps_on(windows, plan, has_uv, true));
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].first, "Python 3.12 through uv");
}

TEST(SetupSteps, node_18_needs_an_install_and_22_3_does_not) {
    const auto plan = plan_for(git::default_setup_answers());
    struct Case {
        std::optional<std::string> node;
        bool installs_node;
    };
    const Case cases[] = {{"18.19.1", true}, {"v18.0.0", true}, {"22.3.0", false}, {"v22.3.1", false},
                          {"20.0.0", false}, {std::nullopt, true}};
    for (const Case& c : cases) {
        git::ComputerCheck check{{{0, c.node}, {7, "9.15.4"}}, {"fnm"}, true};
        const auto tools = git::tools_to_install(steps_on(windows, plan, check, true));
        const bool installs = !tools.empty() && tools.front().first == "Node 22 through fnm";
        EXPECT_EQ(installs, c.installs_node) << c.node.value_or("none");
    }
}

TEST(SetupSteps, linux_installs_nothing_and_names_what_is_missing) {
    const auto plan = plan_for(git::default_setup_answers());
    const auto steps = steps_on(linux_rules, plan, {}, true);
    EXPECT_EQ(labels(steps), (std::vector<std::string>{
                                 "Make the folder and its git repository", "Make the app with create-next-app@15.1.6",
                                 "Add the formatter, linter and test runner",
                                 "Add .env, a passing test, CLAUDE.md and AGENTS.md", "Put it in the project's folder",
                                 "Save the answers in .tessaloo/project.json"}));
    EXPECT_EQ(git::missing_tool_messages(plan, {}, linux_rules),
              (std::vector<std::string>{"Node 22 is missing: install it, then Check again",
                                        "pnpm is missing: install it, then Check again"}));
    // An old Node counts as missing; a good one and pnpm leave nothing to install.
    git::ComputerCheck old_node{{{0, "18.19.1"}, {7, "9.15.4"}}, {}, true};
    EXPECT_EQ(git::missing_tool_messages(plan, old_node, linux_rules),
              (std::vector<std::string>{"Node 22 is missing: install it, then Check again"}));
    git::ComputerCheck ready{{{0, "22.3.0"}, {7, "9.15.4"}}, {}, true};
    EXPECT_TRUE(git::missing_tool_messages(plan, ready, linux_rules).empty());
    // Windows installs what is missing instead of naming it.
    EXPECT_TRUE(git::missing_tool_messages(plan, {}, windows).empty());
}

TEST(SetupSteps, linux_python_needs_python_and_uv) {
    git::SetupAnswers python{{"platform", {"api"}}, {"language", {"python"}}, {"framework", {"fastapi"}},
                             {"runtime", {"python"}}, {"package_manager", {"uv"}}};
    const auto plan = plan_for(python);
    EXPECT_EQ(git::missing_tool_messages(plan, {}, linux_rules),
              (std::vector<std::string>{"Python 3.12 is missing: install it, then Check again",
                                        "uv is missing: install it, then Check again"}));
    git::ComputerCheck ready{{{3, "3.12.4"}}, {"uv"}, true};
    EXPECT_TRUE(git::missing_tool_messages(plan, ready, linux_rules).empty());
    git::ComputerCheck wrong_python{{{3, "3.11.9"}, {9, "0.5.1"}}, {}, true};
    EXPECT_EQ(git::missing_tool_messages(plan, wrong_python, linux_rules),
              (std::vector<std::string>{"Python 3.12 is missing: install it with uv python install 3.12, then Check again"}));
}

TEST(SetupSteps, linux_names_the_install_command_of_what_the_computer_has) {
    const auto node = plan_for(git::default_setup_answers());
    git::SetupAnswers python_answers{{"platform", {"api"}},   {"language", {"python"}},       {"framework", {"fastapi"}},
                                     {"runtime", {"python"}}, {"package_manager", {"uv"}}};
    const auto python = plan_for(python_answers);
    const git::ComputerCheck::Runtimes good_node{{0, "22.3.0"}};
    struct Case {
        const git::SetupPlan* plan;
        git::ComputerCheck::Runtimes runtimes;
        std::vector<std::string> tools;
        std::vector<std::string> messages;
        std::optional<std::string> button;
    };
    const Case cases[] = {
        {&node, good_node, {"npm", "corepack", "apt-get"},
         {"pnpm is missing: run corepack enable pnpm, then Check again"}, "corepack enable pnpm"},
        {&node, good_node, {"npm", "apt-get"},
         {"pnpm is missing: install it with npm install -g pnpm, then Check again"}, std::nullopt},
        {&node, good_node, {"brew"}, {"pnpm is missing: install it with brew install pnpm, then Check again"},
         std::nullopt},
        {&node, {{7, "9.15.4"}}, {"apt-get"},
         {"Node 22 is missing: install it with sudo apt-get install nodejs npm, then Check again"}, std::nullopt},
        {&node, {{7, "9.15.4"}}, {"dnf"},
         {"Node 22 is missing: install it with sudo dnf install nodejs npm, then Check again"}, std::nullopt},
        // A version manager goes before the system's packages.
        {&node, {{7, "9.15.4"}}, {"apt-get", "fnm"},
         {"Node 22 is missing: install it with fnm install 22, then Check again"}, std::nullopt},
        {&node, {{0, "18.19.1"}}, {"pacman", "corepack"},
         {"Node 22 is missing: install it with sudo pacman -S nodejs npm, then Check again",
          "pnpm is missing: run corepack enable pnpm, then Check again"},
         "corepack enable pnpm"},
        {&python, {}, {"apt-get", "pipx"},
         {"Python 3.12 is missing: install it with sudo apt-get install python3, then Check again",
          "uv is missing: install it with pipx install uv, then Check again"},
         std::nullopt},
        {&python, {{3, "3.12.4"}}, {"apt-get"}, {"uv is missing: install it, then Check again"}, std::nullopt},
    };
    for (const Case& c : cases) {
        git::ComputerCheck check{c.runtimes, c.tools, true};
        EXPECT_EQ(git::missing_tool_messages(*c.plan, check, linux_rules), c.messages) << c.tools.front();
        EXPECT_EQ(git::offered_install_command(*c.plan, check, linux_rules), c.button) << c.tools.front();
        // Windows installs with its own steps and offers no command.
        EXPECT_EQ(git::offered_install_command(*c.plan, check, windows), std::nullopt);
    }
}

TEST(SetupSteps, npm_stands_in_only_where_pnpm_is_missing_and_npm_is_there) {
    struct Case {
        git::ComputerCheck::Runtimes runtimes;
        std::vector<std::string> tools;
        bool stands_in;
    };
    const Case cases[] = {
        {{{0, "22.3.0"}}, {"npm"}, true},
        {{{0, "22.3.0"}, {7, std::nullopt}}, {"npm", "corepack"}, true},
        {{{0, "22.3.0"}, {7, "9.15.4"}}, {"npm"}, false},
        {{{0, "22.3.0"}}, {"corepack"}, false},
        {{}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(git::npm_stands_in_for_pnpm({c.runtimes, c.tools, true}), c.stands_in)
            << c.runtimes.size() << " runtimes, " << c.tools.size() << " tools";
}

TEST(SetupSteps, the_online_probe_tries_the_registry_npm_is_set_to) {
    using git::ProbeTarget;
    const ProbeTarget public_registry{"registry.npmjs.org", 443};
    const std::pair<std::optional<std::string_view>, ProbeTarget> rows[] = {
        {std::nullopt, public_registry},
        {"http://127.0.0.1:4873/", {"127.0.0.1", 4873}},
        {"https://npm.example.com", {"npm.example.com", 443}},
        {"http://mirror.example.com/npm/", {"mirror.example.com", 80}},
        {"https://npm.example.com:8443/path?x=1", {"npm.example.com", 8443}},
        {"http://[::1]:4873/", {"::1", 4873}},
        // What does not read as an http(s) address with a host keeps the public registry.
        {"", public_registry},
        {"ftp://mirror.example.com", public_registry},
        {"mirror.example.com", public_registry},
        {"http://", public_registry},
        {"http://host:0/", public_registry},
        {"http://host:70000/", public_registry},
        {"http://host:12a/", public_registry},
        {"https://user:secret@npm.example.com/", public_registry},
        {"http://-oProxy=x/", public_registry},
        {"http://a b/", public_registry},
    };
    for (const auto& [registry, target] : rows)
        EXPECT_EQ(git::registry_probe_target(registry), target) << registry.value_or("(none)");
}
