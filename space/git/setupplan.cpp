/*
 * Turns the wizard's answers into a SetupPlan made of runtime pins, a scaffold command, follow-up
 * commands, files, scripts and a summary. build_setup_plan fills the pins and the placeholder
 * values, lets add_scaffold pick the command, then hands over to the Rust, Python or JavaScript
 * branch. The agent text comes after that because it quotes the finished scripts and summary.
 * Commands and file contents are only strings here: no command is run and no file is written.
 */
#include "space/git/setupplan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/names.h"
#include "core/utf8.h"

namespace git {

namespace {

// Lines joined with a line feed after each one.
std::string lines(std::initializer_list<std::string_view> text) {
    std::string out;
    for (std::string_view line : text) {
        out += line;
        out += '\n';
    }
    return out;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop. The searched text must not be empty, since an empty string is found at
    // every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string answer_or(const SetupAnswers& answers, std::string_view question, std::string_view fallback) {
    // An empty key counts as unanswered and gives the fallback.
    std::string_view key = first_answer(answers, question);
    return std::string(key.empty() ? fallback : key);
}

// The framework's technical label in the stack catalogue; empty for a key
// that is none of its choices.
std::string_view framework_label(std::string_view framework) {
    // Relies on the catalogue holding a question keyed "framework"; only the choice may be absent.
    const StackChoice* choice = stack_choice(*stack_question("framework"), framework);
    return choice ? choice->technical_label : std::string_view();
}

std::optional<PlatformKind> platform_of(const SetupAnswers& answers) {
    // Tested first, so "not-sure" wins over a platform named beside it.
    if (answer_holds(answers, "platform", "not-sure")) return PlatformKind::Web;
    std::string_view platform = first_answer(answers, "platform");
    if (platform == "desktop") return PlatformKind::Desktop;
    if (platform == "mobile") return PlatformKind::Mobile;
    if (platform == "api") return PlatformKind::Api;
    // A web project whose interface is "api" is planned as an API.
    if (platform == "web") return answer_holds(answers, "interface", "api") ? PlatformKind::Api : PlatformKind::Web;
    return std::nullopt;
}

// Values for the placeholders in the command templates. The module has no placeholder: it only
// serves python_branch, for its paths and imports.
struct Inserts {
    std::string runner, pm, name, module, flag, template_name;
};

// The replacements run one after another, so a value holding a later placeholder would itself be
// filled in. The project name cannot do this, because package_name leaves no braces in it. A
// placeholder the template lacks is simply not found.
std::string filled(std::string text, const Inserts& in, std::string_view scaffolder) {
    text = replaced(std::move(text), "{runner}", in.runner);
    text = replaced(std::move(text), "{scaffolder}", scaffolder);
    text = replaced(std::move(text), "{pm}", in.pm);
    text = replaced(std::move(text), "{name}", in.name);
    text = replaced(std::move(text), "{flag}", in.flag);
    return replaced(std::move(text), "{template}", in.template_name);
}

// Picks one scaffolder per framework and fills its command for the current folder. The framework
// "cli" exists for two languages, so the runtime decides between uv and cargo, and whatever
// matches no earlier case ends at cargo init.
void add_scaffold(SetupPlan& plan, std::string_view framework, std::string_view runtime, const Inserts& in) {
    std::string command;
    if (framework == "next") {
        plan.scaffolder = "create-next-app@15.1.6";
        command = "{runner} {scaffolder} . --ts --tailwind --eslint --app --src-dir --turbopack --import-alias @/* {flag}";
    } else if (framework == "vite") {
        plan.scaffolder = "create-vite@6.1.1";
        command = "{runner} {scaffolder} . --template react-ts";
    } else if (framework == "hono") {
        plan.scaffolder = "create-hono@0.15.3";
        // Deno gets a command of its own, since the runner is only ever bunx, pnpm dlx or npx.
        command = runtime == "deno" ? "deno run -A npm:{scaffolder} . --template deno"
                                    : "{runner} {scaffolder} . --template {template} --pm {pm} --install";
    } else if (framework == "expo") {
        plan.scaffolder = "create-expo-app@3.1.1";
        // Runs through npx whatever the chosen package manager; the follow-up commands still use
        // the chosen one.
        command = "npx -y {scaffolder} . --template blank-typescript";
    } else if (framework == "tauri") {
        plan.scaffolder = "create-tauri-app@4.5.9";
        command = "{runner} {scaffolder} . --manager {pm} --template react-ts --yes";
    } else if (framework == "fastapi") {
        plan.scaffolder = "uv init";
        command = "uv init --app --name {name} --python 3.12";
    } else if (framework == "cli" && runtime == "python") {
        plan.scaffolder = "uv init";
        command = "uv init --package --name {name} --python 3.12";
    } else {
        plan.scaffolder = "cargo init";
        // cargo init makes a git repository by default; "--vcs none" leaves that to the wizard's
        // own git switch.
        command = "cargo init --name {name} --vcs none";
    }
    // The scaffolder must be set by now, as it fills its own placeholder. The uv and cargo
    // commands have no such placeholder and spell the tool out.
    plan.scaffold_command = filled(std::move(command), in, plan.scaffolder);
}

// Adds the files, follow-up commands, scripts and labels of a TypeScript project. The labels are
// appended in the order the summary shows them: framework, language, styling for Next.js, runtime,
// package manager.
void javascript_branch(SetupPlan& plan, std::vector<std::string>& labels, const SetupAnswers& answers,
                       std::string_view framework, std::string_view runtime, const Inserts& in) {
    std::string_view label = framework_label(framework);
    labels.emplace_back(label.empty() ? "TypeScript" : label);
    labels.emplace_back("TypeScript");
    const std::string look = answer_or(answers, "look", "");
    if (framework == "next") {
        // Only "own" leaves shadcn/ui out; no answer counts as wanting it.
        labels.emplace_back(look == "own" ? "Tailwind" : "Tailwind + shadcn/ui");
        if (look != "own") plan.follow_up.push_back(in.runner + " shadcn@2.1.8 init -d");
        plan.files.push_back({"src/app/api/health/route.ts",
                              lines({"import { health } from \"@/health\";", "", "export function GET() {",
                                     "  return Response.json(health());", "}"})});
    }
    // These two scaffold commands leave the packages uninstalled, so the install goes ahead of the
    // development packages added below.
    if (framework == "vite" || framework == "tauri") plan.follow_up.insert(plan.follow_up.begin(), in.pm + " install");
    // Expo files go in the project root: "health.ts" there, "src/health.ts" elsewhere.
    const std::string dir = framework == "expo" ? "" : "src/";
    plan.files.push_back({dir + "health.ts", lines({"export function health() {", "  return { ok: true };", "}"})});

    const std::string tests = answer_or(answers, "tests", "vitest");
    // The tests answer, not the runtime, selects this path. Deno brings its own test runner,
    // formatter and linter, so no packages, Biome settings or package scripts are added. Its
    // imports need the ".ts" ending that the other test file leaves out.
    if (tests == "deno") {
        plan.files.push_back({dir + "health_test.ts",
                              lines({"import { health } from \"./health.ts\";", "",
                                     "Deno.test(\"health is ok\", () => {",
                                     "  if (health().ok !== true) throw new Error(\"not ok\");", "});"})});
        plan.scripts = {{"Dev server", "deno task start"}, {"Tests", "deno test"}, {"Format", "deno fmt"},
                        {"Lint", "deno lint"}};
    } else {
        // The schema address in biome.json below names the same version, so change the two
        // together.
        const std::string biome = "@biomejs/biome@1.9.4";
        std::string packages, import_line, test_script;
        // Jest supplies describe, it and expect as globals, so its test file gets no import line;
        // Bun and Vitest have theirs imported. Bun's runner is built in, which leaves Biome as the
        // only package to add.
        if (tests == "jest") {
            packages = "jest@29.7.0 ts-jest@29.2.5 @types/jest@29.5.14 " + biome;
            test_script = "jest";
        } else if (tests == "bun") {
            packages = biome;
            import_line = "import { describe, expect, it } from \"bun:test\";";
            test_script = "bun test";
        } else {
            packages = "vitest@2.1.8 " + biome;
            import_line = "import { describe, expect, it } from \"vitest\";";
            test_script = "vitest run";
        }
        std::string test_file = import_line.empty() ? "" : import_line + "\n";
        test_file += lines({"import { health } from \"./health\";", "", "describe(\"health\", () => {",
                            "  it(\"is ok\", () => {", "    expect(health()).toEqual({ ok: true });", "  });", "});"});
        plan.files.push_back({dir + "health.test.ts", std::move(test_file)});
        // All three forms add development dependencies; any manager other than Bun and pnpm falls
        // back to npm.
        if (in.pm == "bun")
            plan.follow_up.push_back("bun add -d " + packages);
        else if (in.pm == "pnpm")
            plan.follow_up.push_back("pnpm add -D " + packages);
        else
            plan.follow_up.push_back("npm install -D " + packages);
        // Jest needs the ts-jest preset to read TypeScript. The ".cjs" ending keeps module.exports
        // valid in a package whose type is "module".
        if (tests == "jest")
            plan.files.push_back(
                {"jest.config.cjs", lines({"module.exports = { preset: \"ts-jest\", testEnvironment: \"node\" };"})});
        plan.files.push_back(
            {"biome.json",
             lines({"{", "  \"$schema\": \"https://biomejs.dev/schemas/1.9.4/schema.json\",",
                    "  \"files\": { \"ignore\": [\"node_modules\", \".next\", \"dist\", \"src-tauri/target\"] },",
                    "  \"formatter\": { \"indentStyle\": \"space\" },",
                    "  \"linter\": { \"enabled\": true, \"rules\": { \"recommended\": true } }", "}"})});
        // The scripts shown to the user call these by name, so a rename here must be made in
        // plan.scripts too. "dev" and "start" are not listed because they come from the scaffolded
        // project; Expo's is called "start".
        plan.package_scripts = {{"test", test_script}, {"format", "biome format --write ."}, {"lint", "biome lint ."}};
        auto run = [&](std::string_view script) { return package_script_command(in.pm, script); };
        plan.scripts = {{"Dev server", run(framework == "expo" ? "start" : "dev")},
                        {"Tests", run("test")},
                        {"Format", run("format")},
                        {"Lint", run("lint")}};
    }
    labels.emplace_back(runtime == "bun" ? "Bun" : runtime == "deno" ? "Deno" : "Node 22");
    // Deno manages packages itself, so its summary ends with the runtime.
    if (runtime != "deno") labels.push_back(in.pm);
}

// Adds a FastAPI server or, for every other framework, a package with a command. Tests, formatting
// and linting are the same for both and run through uv.
void python_branch(SetupPlan& plan, std::vector<std::string>& labels, std::string_view framework,
                   const Inserts& in) {
    if (framework == "fastapi") {
        plan.follow_up.emplace_back("uv add fastapi uvicorn && uv add --dev pytest ruff");
        // "main:app" names this file and its app variable, and uvicorn needs that string form to
        // reload on changes. The test imports from main as well, so renaming the file touches all
        // three places.
        plan.files.push_back(
            {"main.py", lines({"from fastapi import FastAPI", "", "app = FastAPI()", "", "", "def health() -> dict:",
                               "    return {\"ok\": True}", "", "", "@app.get(\"/health\")",
                               "def get_health() -> dict:", "    return health()", "", "",
                               "if __name__ == \"__main__\":", "    import uvicorn", "",
                               "    uvicorn.run(\"main:app\", port=8000, reload=True)"})});
        plan.files.push_back({"tests/test_health.py", lines({"from main import health", "", "",
                                                             "def test_health():",
                                                             "    assert health() == {\"ok\": True}"})});
        plan.scripts.push_back({"Dev server", "uv run main.py"});
    } else {
        plan.follow_up.emplace_back("uv add --dev pytest ruff");
        // Follows the layout "uv init --package" makes: the project "my-app" keeps its code in
        // src/my_app, so the path and the test's import both use the module form of the name.
        plan.files.push_back(
            {"src/" + in.module + "/health.py", lines({"def health() -> dict:", "    return {\"ok\": True}"})});
        plan.files.push_back({"tests/test_health.py",
                              "from " + in.module + ".health import health\n" +
                                  lines({"", "", "def test_health():", "    assert health() == {\"ok\": True}"})});
        // Runs the command that "uv init --package" defines under the project's name, hence the
        // name with its dashes and not the module.
        plan.scripts.push_back({"Run", "uv run " + in.name});
    }
    plan.scripts.push_back({"Tests", "uv run pytest"});
    plan.scripts.push_back({"Format", "uv run ruff format"});
    plan.scripts.push_back({"Lint", "uv run ruff check"});
    std::string_view label = framework_label(framework);
    labels.emplace_back(framework == "fastapi" ? "FastAPI"
                        : framework == "cli"   ? "Plain CLI"
                        : label.empty()        ? "Python"
                                               : label);
    labels.emplace_back("Python 3.12");
    labels.emplace_back("uv");
}

void rust_branch(SetupPlan& plan, std::vector<std::string>& labels, std::string_view framework) {
    if (framework == "axum") {
        plan.follow_up.emplace_back("cargo add axum@0.7 tokio@1 -F tokio/full");
        plan.files.push_back(
            {"src/main.rs",
             lines({"use axum::{routing::get, Json, Router};", "", "fn health() -> serde_json::Value {",
                    "    serde_json::json!({ \"ok\": true })", "}", "", "#[tokio::main]", "async fn main() {",
                    "    let app = Router::new().route(\"/health\", get(|| async { Json(health()) }));",
                    "    let listener = tokio::net::TcpListener::bind(\"127.0.0.1:3000\").await.unwrap();",
                    "    println!(\"Listening on http://127.0.0.1:3000\");",
                    "    axum::serve(listener, app).await.unwrap();", "}", "", "#[cfg(test)]", "mod tests {",
                    "    #[test]", "    fn health_is_ok() {", "        assert_eq!(super::health()[\"ok\"], true);",
                    "    }", "}"})});
        plan.scripts.push_back({"Dev server", "cargo run"});
    } else {
        // greeting is separate from main so the test can call it without arguments. nth(1) skips
        // the program's own name: "cargo run -- Ann" prints "Hello, Ann!", and without an argument
        // it greets "world".
        plan.files.push_back(
            {"src/main.rs",
             lines({"fn greeting(name: &str) -> String {", "    format!(\"Hello, {name}!\")", "}", "",
                    "fn main() {", "    let name = std::env::args().nth(1).unwrap_or_else(|| \"world\".to_string());",
                    "    println!(\"{}\", greeting(&name));", "}", "", "#[cfg(test)]", "mod tests {", "    #[test]",
                    "    fn greets() {", "        assert_eq!(super::greeting(\"you\"), \"Hello, you!\");", "    }",
                    "}"})});
        plan.scripts.push_back({"Run", "cargo run"});
    }
    plan.scripts.push_back({"Tests", "cargo test"});
    plan.scripts.push_back({"Format", "cargo fmt"});
    plan.scripts.push_back({"Lint", "cargo clippy"});
    labels.emplace_back(framework == "axum" ? "Axum" : "CLI");
    labels.emplace_back("Rust stable");
    labels.emplace_back("cargo");
}

// Writes the instructions for coding agents. Call it only once plan.summary and plan.scripts are
// complete, since both are copied into the text; a script becomes a line such as "- Tests: `cargo
// test`".
std::string agent_text(const SetupPlan& plan, const SetupAnswers& answers, std::string_view project_name) {
    std::string text = "# " + std::string(project_name) + "\n\n" + plan.summary + "\n\n## Commands\n\n";
    for (const NamedCommand& script : plan.scripts) text += "- " + script.name + ": `" + script.command + "`\n";
    text += lines({"", "## Rules", "",
                   "- Secrets go in `.env`, which git ignores. Add each new key to `.env.example` without its value.",
                   "- Don't install or start databases, caches or other services: tessaloo runs them. Ask the user "
                   "to add one from the App Manager.",
                   "- Keep the tests passing, and add a test with each change.", "- Format and lint before you finish."});
    // A stack that keeps no data (a phone app) has no data answer at all.
    std::string_view data = first_answer(answers, "data");
    if (!data.empty() && data != "none") {
        // Every answer other than "postgres" that gets this far is described as SQLite.
        const char* database = data == "postgres" ? "Postgres" : "SQLite";
        text += "- The database is " + std::string(database) +
                ": tessaloo adds it (its connection is in `DATABASE_URL`).\n";
    }
    return text;
}

}  // namespace

std::string package_script_command(std::string_view package_manager, std::string_view script) {
    // "bun run test" starts the package's own script, while plain "bun test" would start Bun's
    // test runner even in a project that uses Vitest or Jest.
    if (package_manager == "bun") return "bun run " + std::string(script);
    if (package_manager == "pnpm") return "pnpm " + std::string(script);
    if (package_manager == "deno") return "deno task " + std::string(script);
    // Any other manager, an empty one included, is treated as npm.
    return "npm run " + std::string(script);
}

// Reduces a project name to lower-case ASCII letters, digits, dots, dashes and underscores. " My
// Shop! " is trimmed, becomes "my-shop-" and ends as "my-shop". The result goes unquoted into
// commands and into file paths, so the kept characters must not grow to include spaces, quotes or
// braces.
std::string package_name(std::string_view name) {
    std::string_view trimmed = core::trim_white_space(name);
    std::string out;
    for (std::size_t at = 0; at < trimmed.size();) {
        // Reads whole characters, not bytes, so an accented letter turns into one dash: "Café"
        // gives "caf-", then "caf".
        core::DecodedChar ch = core::decode_utf8(trimmed, at);
        at += ch.length;
        // Lower-casing leaves every other character outside ASCII except the
        // Kelvin sign (k) and the dotted capital I (i and a combining dot).
        std::uint32_t code = ch.code;
        if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
        if (code == 0x212A) code = 'k';
        if (code == 0x130) {
            // The dash stands for the combining dot, which is outside ASCII.
            out += "i-";
            continue;
        }
        // Each character that is not kept becomes its own dash, and runs are not merged: "a & b"
        // gives "a---b".
        const bool kept = (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == '.' ||
                          code == '-' || code == '_';
        out += kept ? static_cast<char>(code) : '-';
    }
    auto edge = [](char c) { return c == '-' || c == '.' || c == '_'; };
    std::size_t first = 0, last = out.size();
    while (first < last && edge(out[first])) ++first;
    while (last > first && edge(out[last - 1])) --last;
    // A name with nothing but edge characters left, such as one written wholly in Chinese, comes
    // out empty here and falls back to "my-app".
    out = out.substr(first, last - first);
    return out.empty() ? "my-app" : out;
}

SetupPlan build_setup_plan(const SetupAnswers& answers, std::string_view project_name) {
    SetupPlan plan;
    plan.platform = platform_of(answers);
    // With no answers at all the plan is Next.js on Node with pnpm.
    const std::string framework = answer_or(answers, "framework", "next");
    const std::string runtime = answer_or(answers, "runtime", "node");
    plan.package_manager = answer_or(answers, "package_manager", "pnpm");

    // An unknown runtime is pinned as Node. Rust is left out of this chain because its pin is
    // shared with Tauri below.
    if (runtime == "bun")
        plan.pins.push_back({RuntimeKind::Bun, "latest", ">=1.1", std::nullopt, ""});
    else if (runtime == "deno")
        plan.pins.push_back({RuntimeKind::Deno, "latest", ">=2", std::nullopt, ""});
    else if (runtime == "python")
        plan.pins.push_back({RuntimeKind::Python, "3.12", "~3.12", ".python-version", "3.12\n"});
    else if (runtime != "rust")
        plan.pins.push_back({RuntimeKind::Node, "22", ">=20", ".nvmrc", "22\n"});
    // Tauri needs Rust beside its JavaScript runtime: on Node it gets the Node pin first and then
    // this one.
    const RuntimePin rust{RuntimeKind::Rust, "stable", "", "rust-toolchain.toml",
                          lines({"[toolchain]", "channel = \"stable\"", "components = [\"rustfmt\", \"clippy\"]"})};
    if (runtime == "rust") plan.pins.push_back(rust);
    if (framework == "tauri") plan.pins.push_back(rust);
    if (plan.package_manager == "pnpm") plan.pins.push_back({RuntimeKind::Pnpm, "9", ">=9", std::nullopt, ""});

    Inserts in;
    in.pm = plan.package_manager;
    in.runner = in.pm == "bun" ? "bunx" : in.pm == "pnpm" ? "pnpm dlx" : "npx -y";
    in.name = package_name(project_name);
    // Python module names allow neither dashes nor dots, so "my-app.v2" becomes "my_app_v2".
    in.module = replaced(replaced(in.name, "-", "_"), ".", "_");
    in.flag = in.pm == "npm" ? "--use-npm" : in.pm == "bun" ? "--use-bun" : "--use-pnpm";
    in.template_name = runtime == "bun" ? "bun" : "nodejs";
    // Needs every field of the inserts above, so it follows them.
    add_scaffold(plan, framework, runtime, in);

    std::vector<std::string> labels;
    if (runtime == "rust")
        rust_branch(plan, labels, framework);
    else if (runtime == "python")
        python_branch(plan, labels, framework, in);
    else
        javascript_branch(plan, labels, answers, framework, runtime, in);

    // Only pins that name a file add one; Bun, Deno and pnpm have none.
    for (const RuntimePin& pin : plan.pins)
        if (pin.file) plan.files.push_back({*pin.file, pin.content});
    // The separator goes before each label but the first, as in "Axum · Rust stable · cargo". It
    // must run before agent_text, which copies the summary.
    for (std::size_t i = 0; i < labels.size(); ++i) plan.summary += (i ? " \u00B7 " : "") + labels[i];
    plan.files.push_back({".env", lines({"# Secrets for this computer. Never committed: .gitignore has it."})});
    plan.files.push_back({".env.example", lines({"# Every key .env needs, without its value. Committed."})});
    // The heading uses the project name as given, not the reduced package name. Both files get the
    // same text.
    const std::string agents = agent_text(plan, answers, project_name);
    plan.files.push_back({"CLAUDE.md", agents});
    plan.files.push_back({"AGENTS.md", agents});
    return plan;
}

}  // namespace git
