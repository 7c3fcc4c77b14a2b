#include "space/git/setupplan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using git::SetupAnswers;

SetupAnswers with(SetupAnswers answers, const std::string& question, std::vector<std::string> keys) {
    for (auto& answer : answers)
        if (answer.question == question) {
            answer.keys = std::move(keys);
            return answers;
        }
    answers.push_back({question, std::move(keys)});
    return answers;
}

SetupAnswers without(SetupAnswers answers, std::initializer_list<std::string_view> questions) {
    std::erase_if(answers, [&](const git::AnswerEntry& answer) {
        return std::find(questions.begin(), questions.end(), answer.question) != questions.end();
    });
    return answers;
}

std::vector<std::string> paths(const git::SetupPlan& plan) {
    std::vector<std::string> out;
    for (const auto& file : plan.files) out.push_back(file.path);
    return out;
}

std::vector<std::string> commands(const std::vector<git::NamedCommand>& scripts) {
    std::vector<std::string> out;
    for (const auto& script : scripts) out.push_back(script.command);
    return out;
}

std::vector<git::RuntimeKind> kinds(const git::SetupPlan& plan) {
    std::vector<git::RuntimeKind> out;
    for (const auto& pin : plan.pins) out.push_back(pin.kind);
    return out;
}

const std::string& file_text(const git::SetupPlan& plan, const std::string& path) {
    static const std::string none;
    for (const auto& file : plan.files)
        if (file.path == path) return file.content;
    return none;
}

// The answers the catalogue's rules give once the platform is mobile.
SetupAnswers mobile_answers() { return git::set_answer(git::default_setup_answers(), "platform", {"mobile"}); }

}  // namespace

TEST(SetupPlan, the_defaults_make_a_next_app) {
    const auto plan = git::build_setup_plan(git::default_setup_answers(), "shop");
    EXPECT_EQ(plan.scaffold_command,
              "pnpm dlx create-next-app@15.1.6 . --ts --tailwind --eslint --app --src-dir --turbopack "
              "--import-alias @/* --use-pnpm");
    EXPECT_EQ(plan.follow_up, (std::vector<std::string>{"pnpm dlx shadcn@2.1.8 init -d",
                                                        "pnpm add -D vitest@2.1.8 @biomejs/biome@1.9.4"}));
    EXPECT_EQ(kinds(plan), (std::vector{git::RuntimeKind::Node, git::RuntimeKind::Pnpm}));
    EXPECT_EQ(plan.summary, "Next.js \u00B7 TypeScript \u00B7 Tailwind + shadcn/ui \u00B7 Node 22 \u00B7 pnpm");
    EXPECT_EQ(paths(plan), (std::vector<std::string>{"src/app/api/health/route.ts", "src/health.ts",
                                                     "src/health.test.ts", "biome.json", ".nvmrc", ".env",
                                                     ".env.example", "CLAUDE.md", "AGENTS.md"}));
    EXPECT_EQ(commands(plan.scripts), (std::vector<std::string>{"pnpm dev", "pnpm test", "pnpm format", "pnpm lint"}));
    EXPECT_EQ(commands(plan.package_scripts),
              (std::vector<std::string>{"vitest run", "biome format --write .", "biome lint ."}));
    EXPECT_EQ(plan.platform, git::PlatformKind::Web);
    EXPECT_EQ(plan.scaffolder, "create-next-app@15.1.6");

    const std::string& agents = file_text(plan, "CLAUDE.md");
    EXPECT_EQ(agents, file_text(plan, "AGENTS.md"));
    EXPECT_TRUE(agents.starts_with("# shop\n\nNext.js \u00B7 TypeScript"));
    EXPECT_NE(agents.find("\n## Commands\n\n- Dev server: `pnpm dev`\n- Tests: `pnpm test`\n"), std::string::npos);
    EXPECT_TRUE(agents.ends_with("- Format and lint before you finish.\n"
                                 "- The database is SQLite: tessaloo adds it (its connection is in `DATABASE_URL`).\n"))
        << agents;
    EXPECT_EQ(file_text(plan, ".nvmrc"), "22\n");
    EXPECT_TRUE(file_text(plan, "src/health.test.ts").starts_with("import { describe, expect, it } from \"vitest\";\n"));
}

TEST(SetupPlan, choices_change_the_stack) {
    auto own = git::build_setup_plan(with(git::default_setup_answers(), "look", {"own"}), "shop");
    EXPECT_EQ(own.summary, "Next.js \u00B7 TypeScript \u00B7 Tailwind \u00B7 Node 22 \u00B7 pnpm");
    EXPECT_EQ(own.follow_up, (std::vector<std::string>{"pnpm add -D vitest@2.1.8 @biomejs/biome@1.9.4"}));

    auto mobile = git::build_setup_plan(mobile_answers(), "shop");
    EXPECT_EQ(mobile.scaffold_command, "npx -y create-expo-app@3.1.1 . --template blank-typescript");
    EXPECT_EQ(paths(mobile)[0], "health.ts");
    EXPECT_EQ(paths(mobile)[1], "health.test.ts");
    EXPECT_EQ(mobile.scripts[0].command, "npm run start");
    EXPECT_EQ(file_text(mobile, "CLAUDE.md").find("The database is"), std::string::npos);
    EXPECT_EQ(mobile.platform, git::PlatformKind::Mobile);

    auto vite = git::default_setup_answers();
    vite = with(with(without(vite, {"look"}), "framework", {"vite"}), "package_manager", {"npm"});
    EXPECT_EQ(git::build_setup_plan(vite, "shop").follow_up,
              (std::vector<std::string>{"npm install", "npm install -D vitest@2.1.8 @biomejs/biome@1.9.4"}));

    auto deno = with(with(with(git::default_setup_answers(), "framework", {"hono"}), "runtime", {"deno"}), "tests",
                     {"deno"});
    deno = with(with(without(deno, {"look"}), "package_manager", {"deno"}), "platform", {"api"});
    auto hono = git::build_setup_plan(deno, "shop");
    EXPECT_EQ(hono.scaffold_command, "deno run -A npm:create-hono@0.15.3 . --template deno");
    EXPECT_EQ(kinds(hono), (std::vector{git::RuntimeKind::Deno}));
    EXPECT_TRUE(hono.package_scripts.empty());
    const auto hono_files = paths(hono);
    EXPECT_EQ(std::count(hono_files.begin(), hono_files.end(), "biome.json"), 0);
    EXPECT_EQ(hono.summary, "Hono \u00B7 TypeScript \u00B7 Deno");
    EXPECT_EQ(commands(hono.scripts)[1], "deno test");
    EXPECT_EQ(hono.platform, git::PlatformKind::Api);

    auto tauri = git::build_setup_plan(with(git::default_setup_answers(), "framework", {"tauri"}), "shop");
    EXPECT_EQ(kinds(tauri), (std::vector{git::RuntimeKind::Node, git::RuntimeKind::Rust, git::RuntimeKind::Pnpm}));
    EXPECT_EQ(file_text(tauri, "rust-toolchain.toml"),
              "[toolchain]\nchannel = \"stable\"\ncomponents = [\"rustfmt\", \"clippy\"]\n");
    EXPECT_EQ(tauri.follow_up.front(), "pnpm install");
}

TEST(SetupPlan, python_and_rust_projects) {
    SetupAnswers python{{"platform", {"desktop"}}, {"interface", {"cli"}}, {"language", {"python"}},
                        {"framework", {"cli"}},    {"runtime", {"python"}}, {"package_manager", {"uv"}},
                        {"tests", {"pytest"}}};
    auto tool = git::build_setup_plan(python, "My Tool");
    EXPECT_EQ(tool.scaffold_command, "uv init --package --name my-tool --python 3.12");
    EXPECT_EQ(file_text(tool, "src/my_tool/health.py"), "def health() -> dict:\n    return {\"ok\": True}\n");
    EXPECT_TRUE(file_text(tool, "tests/test_health.py").starts_with("from my_tool.health import health\n"));
    EXPECT_EQ(tool.scripts.front().command, "uv run my-tool");
    EXPECT_EQ(tool.summary, "Plain CLI \u00B7 Python 3.12 \u00B7 uv");
    EXPECT_EQ(kinds(tool), (std::vector{git::RuntimeKind::Python}));

    auto api = git::build_setup_plan(SetupAnswers{{"platform", {"web"}}, {"interface", {"api"}},
                                                  {"language", {"python"}}, {"framework", {"fastapi"}},
                                                  {"runtime", {"python"}}, {"data", {"none"}}},
                                     "shop");
    EXPECT_EQ(api.scaffold_command, "uv init --app --name shop --python 3.12");
    EXPECT_EQ(api.follow_up, (std::vector<std::string>{"uv add fastapi uvicorn && uv add --dev pytest ruff"}));
    EXPECT_EQ(api.platform, git::PlatformKind::Api);
    EXPECT_EQ(file_text(api, "CLAUDE.md").find("The database is"), std::string::npos);

    SetupAnswers rust{{"platform", {"desktop"}}, {"interface", {"cli"}}, {"language", {"rust"}},
                      {"framework", {"cli"}},    {"runtime", {"rust"}},  {"package_manager", {"cargo"}}};
    auto cli = git::build_setup_plan(rust, "hello");
    EXPECT_EQ(cli.scaffold_command, "cargo init --name hello --vcs none");
    EXPECT_TRUE(cli.follow_up.empty());
    EXPECT_EQ(cli.summary, "CLI \u00B7 Rust stable \u00B7 cargo");
    EXPECT_EQ(commands(cli.scripts), (std::vector<std::string>{"cargo run", "cargo test", "cargo fmt", "cargo clippy"}));
    EXPECT_NE(file_text(cli, "src/main.rs").find("fn greets()"), std::string::npos);
}

TEST(SetupPlan, package_names_and_script_commands) {
    const std::pair<std::string_view, std::string_view> names[] = {
        {"My App!", "my-app"}, {"___", "my-app"},      {"  shop  ", "shop"},   {"caf\u00E9", "caf"},
        {"a.b_c-d", "a.b_c-d"}, {"\u212Aelvin", "kelvin"}, {"", "my-app"},    {"-.x.-", "x"},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(git::package_name(name), expected) << name;
    EXPECT_EQ(git::package_script_command("bun", "dev"), "bun run dev");
    EXPECT_EQ(git::package_script_command("pnpm", "dev"), "pnpm dev");
    EXPECT_EQ(git::package_script_command("deno", "dev"), "deno task dev");
    EXPECT_EQ(git::package_script_command("yarn", "dev"), "npm run dev");
}
