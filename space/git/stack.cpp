/*
 * Holds the set-up questions as constant data and evaluates them against a list of answers.
 * Conditions are small trees that condition_holds walks recursively. normalise_answers is the
 * centre: it goes through the catalogue front to back and rebuilds the answers, so a question's
 * conditions see only the settled answers of the questions before it. set_answer and toggle_choice
 * edit a copy and pass it through that same step, so the caller's own list stays unchanged. The
 * catalogue is the one piece of shared state, built on first use.
 */
#include "space/git/stack.h"

#include <algorithm>
#include <utility>

namespace git {

namespace {

using Kind = ChoiceCondition::Kind;

// The builders down to all_of fill ChoiceCondition by position: kind, question, choice, members.
// The views are stored without copying the text, so it must outlive the catalogue; string literals
// do.
ChoiceCondition always() { return {Kind::Always, {}, {}, {}}; }
ChoiceCondition never() { return {Kind::Never, {}, {}, {}}; }
ChoiceCondition is(std::string_view question, std::string_view choice) { return {Kind::Is, question, choice, {}}; }
ChoiceCondition is_not(std::string_view question, std::string_view choice) {
    return {Kind::IsNot, question, choice, {}};
}
ChoiceCondition any_of(std::vector<ChoiceCondition> members) { return {Kind::AnyOf, {}, {}, std::move(members)}; }
ChoiceCondition all_of(std::vector<ChoiceCondition> members) { return {Kind::AllOf, {}, {}, std::move(members)}; }

ChoiceCondition web_app() { return all_of({is("platform", "web"), is("interface", "app")}); }
// The interface question offers nothing for platform "api", so testing the interface alone would
// miss a project whose platform is itself the API.
ChoiceCondition api() {
    return any_of({is("platform", "api"), all_of({is("platform", "web"), is("interface", "api")})});
}
ChoiceCondition desktop_gui() { return all_of({is("platform", "desktop"), is("interface", "gui")}); }
ChoiceCondition desktop_cli() { return all_of({is("platform", "desktop"), is("interface", "cli")}); }
// Also false when the data question has no entry, as for desktop and mobile projects; that is what
// removes the orm question there.
ChoiceCondition stored_data() { return any_of({is("data", "sqlite"), is("data", "postgres")}); }

// A choice whose technical and plain labels are the same.
StackChoice same_label(std::string_view key, std::string_view label, ChoiceCondition shown,
                       ChoiceCondition recommended) {
    return {key, label, label, {}, {}, std::move(shown), std::move(recommended)};
}

std::vector<StackQuestion> make_catalogue() {
    std::vector<StackQuestion> questions;
    // The order of the add calls carries meaning: a condition may name only questions added
    // earlier, because normalise_answers has not settled the later ones yet.
    auto add = [&](std::string_view key, std::string_view technical, std::string_view plain,
                   std::vector<StackChoice> choices, bool multiple = false, bool technical_only = false) {
        // size() is read before the element goes in, so numbers start at 0: platform is 0, tests
        // is 11.
        questions.push_back({questions.size(), key, technical, plain, std::move(choices), multiple, technical_only});
    };
    add("platform", "Platform", "Where will people use it?",
        {{"web", "Web app", "In a browser", "Web", {}, always(), always()},
         {"mobile", "Mobile app", "On their phone", "Mobile", {}, always(), never()},
         {"desktop", "Desktop app", "On their computer", "Desktop", {}, always(), never()},
         {"api", "API only", "Other apps talk to it", "API", {}, always(), never()},
         {"not-sure", "Not sure", "Not sure", {}, "Makes the default: a web app", always(), never()}});
    // Mobile recommends both systems, so its default is android and ios together; desktop defaults
    // to windows alone. For the web or an API nothing is shown and the answers get no os entry.
    add("os", "Target OS", "Which computers?",
        {{"android", "Android", "Android phones", "Android", {}, is("platform", "mobile"), always()},
         {"ios", "iOS", "iPhone", "iOS", "Builds in the cloud (Expo EAS): it can't be built on Windows",
          is("platform", "mobile"), always()},
         {"windows", "Windows", "Windows", {}, {}, is("platform", "desktop"), always()},
         {"macos", "macOS", "Mac", {}, "Builds on a Mac (or in CI)", is("platform", "desktop"), never()},
         {"linux", "Linux", "Linux", {}, {}, is("platform", "desktop"), never()}},
        true);
    add("interface", "Interface", "Will people click around in it, or is it only for other programs?",
        {{"app", "Full app", "People click around in it", "Pages and an API", {}, is("platform", "web"), always()},
         {"api", "API only", "Only other programs use it", "API", {}, is("platform", "web"), never()},
         {"gui", "GUI", "Windows and buttons", "GUI", {}, is("platform", "desktop"), always()},
         {"cli", "Command line", "Typed commands in a terminal", "CLI", {}, is("platform", "desktop"), never()}});
    // A web app, a desktop GUI and mobile leave TypeScript as the one choice. An API offers all
    // three with ts as the default; a desktop command line offers python and rust, with rust
    // recommended.
    add("language", "Language", "Which language should the code be in?",
        {{"ts", "TypeScript", "TypeScript, the web's language", "TypeScript", {},
          any_of({web_app(), api(), desktop_gui(), is("platform", "mobile")}), always()},
         {"python", "Python", "Python, easy to read", "Python", {}, any_of({api(), desktop_cli()}), never()},
         {"rust", "Rust", "Rust, fast and strict", "Rust", {}, any_of({api(), desktop_cli()}), desktop_cli()}});
    // Only a web app in TypeScript has two choices here. The other stacks each get one, which is
    // still recorded because the runtime and package manager conditions read it.
    add("framework", "Framework", "What should it be built with?",
        {{"next", "Next.js", "Pages and a server together", "Next.js", {}, all_of({web_app(), is("language", "ts")}),
          always()},
         {"vite", "Vite + React", "Pages only, no server", "Vite + React", {}, all_of({web_app(), is("language", "ts")}),
          never()},
         {"hono", "Hono", "A small, fast API", "Hono", {}, all_of({api(), is("language", "ts")}), always()},
         {"fastapi", "FastAPI", "A Python API", "FastAPI", {}, all_of({api(), is("language", "python")}), always()},
         {"axum", "Axum", "A Rust API", "Axum", {}, all_of({api(), is("language", "rust")}), always()},
         {"tauri", "Tauri", "A desktop app with a web page inside", "Tauri", {},
          all_of({desktop_gui(), is("language", "ts")}), always()},
         {"expo", "Expo (React Native)", "One app for both phones", "Expo", {},
          all_of({is("platform", "mobile"), is("language", "ts")}), always()},
         {"cli", "Plain CLI", "A command-line program", "CLI", {}, desktop_cli(), always()}});
    // For TypeScript, bun joins Node under next, vite and hono, and deno under hono alone; with
    // tauri or expo Node is the single choice.
    add("runtime", "Runtime", "What should run the code?",
        {{"node", "Node 22", "Node, the usual one", "Node 22", {}, is("language", "ts"), always()},
         {"bun", "Bun", "Bun, faster to start", "Bun", {},
          all_of({is("language", "ts"),
                  any_of({is("framework", "next"), is("framework", "vite"), is("framework", "hono")})}),
          never()},
         {"deno", "Deno", "Deno, safe by default", "Deno", {}, all_of({is("language", "ts"), is("framework", "hono")}),
          never()},
         {"python", "Python 3.12", "Python 3.12", "Python 3.12", {}, is("language", "python"), always()},
         {"rust", "Rust (stable)", "Rust", "Rust stable", {}, is("language", "rust"), always()}});
    // The recommended choice is the last one listed, so the default is "any" and not the first
    // shown.
    add("look", "Styling and components", "How should it look?",
        {{"modern", "Tailwind + shadcn/ui", "Clean and modern", "Tailwind + shadcn/ui", {}, is("framework", "next"),
          never()},
         {"own", "Tailwind only", "I have my own design", "Tailwind", {}, is("framework", "next"), never()},
         {"any", "Default (Tailwind + shadcn/ui)", "Doesn't matter", "Tailwind + shadcn/ui", {}, is("framework", "next"),
          always()}});
    add("data", "Database", "Does it need to remember things?",
        {{"none", "None", "No", {}, {}, any_of({web_app(), api()}), never()},
         {"sqlite", "SQLite", "Yes, small", "SQLite", {}, any_of({web_app(), api()}), always()},
         {"postgres", "Postgres", "Yes, many people at once", "Postgres", {}, any_of({web_app(), api()}), never()}});
    add("hosting", "Deploy target", "Where will it live when it's done?",
        {{"local", "Local only", "Only on my computer for now", {}, {}, any_of({web_app(), api()}), always()},
         {"internet", "Internet, decide later", "On the internet, decide later", {}, {}, any_of({web_app(), api()}),
          never()},
         {"not-sure", "Not sure", "Not sure", {}, "Means the default: only on this computer for now",
          any_of({web_app(), api()}), never()}});
    // Expo hides pnpm, which leaves npm alone and recommended. Other TypeScript projects on Node
    // see both, with pnpm as the default. is_not also holds for other frameworks such as fastapi,
    // so the language and runtime tests are what keep pnpm out of Python and Rust projects.
    add("package_manager", "Package manager", "Package manager",
        {same_label("pnpm", "pnpm",
                    all_of({all_of({is("language", "ts"), is("runtime", "node")}), is_not("framework", "expo")}),
                    always()),
         same_label("npm", "npm", all_of({is("language", "ts"), is("runtime", "node")}), is("framework", "expo")),
         same_label("bun", "bun", is("runtime", "bun"), always()),
         same_label("deno", "deno", is("runtime", "deno"), always()),
         same_label("uv", "uv", is("language", "python"), always()),
         same_label("cargo", "cargo", is("language", "rust"), always())},
        false, true);
    add("orm", "ORM", "ORM",
        {same_label("drizzle", "Drizzle", all_of({is("language", "ts"), stored_data()}), always()),
         same_label("prisma", "Prisma", all_of({is("language", "ts"), stored_data()}), never()),
         same_label("sqlalchemy", "SQLAlchemy", all_of({is("language", "python"), stored_data()}), always()),
         same_label("sqlx", "SQLx", all_of({is("language", "rust"), stored_data()}), always()),
         {"none", "None (plain SQL)", "None", {}, {}, stored_data(), never()}},
        false, true);
    // Only TypeScript on Node has a real choice; bun, deno, Python and Rust each bring one runner,
    // recorded without asking.
    add("tests", "Test runner", "Test runner",
        {same_label("vitest", "Vitest", all_of({is("language", "ts"), is("runtime", "node")}), always()),
         same_label("jest", "Jest", all_of({is("language", "ts"), is("runtime", "node")}), never()),
         same_label("bun", "bun test", is("runtime", "bun"), always()),
         same_label("deno", "deno test", is("runtime", "deno"), always()),
         same_label("pytest", "pytest", is("language", "python"), always()),
         same_label("cargo", "cargo test", is("language", "rust"), always())},
        false, true);
    return questions;
}

// Returns the first match. The pointer looks into `answers`, so it must not be used after that
// vector changes.
const AnswerEntry* entry_for(const SetupAnswers& answers, std::string_view question) {
    for (const AnswerEntry& entry : answers)
        if (entry.question == question) return &entry;
    return nullptr;
}

bool platform_not_sure(const SetupAnswers& answers) { return answer_holds(answers, "platform", "not-sure"); }

// "Not sure" as the platform stands for the web in every condition.
bool reads_as_web(const ChoiceCondition& condition, const SetupAnswers& answers) {
    return condition.question == "platform" && condition.choice == "web" && platform_not_sure(answers);
}

}  // namespace

const std::vector<StackQuestion>& stack_catalogue() {
    // Initialised once, on the first call, even if several threads arrive together. Being constant
    // afterwards, it keeps pointers to its questions and choices valid while the program runs.
    static const std::vector<StackQuestion> catalogue = make_catalogue();
    return catalogue;
}

const StackQuestion* stack_question(std::string_view key) {
    for (const StackQuestion& question : stack_catalogue())
        if (question.key == key) return &question;
    return nullptr;
}

const StackChoice* stack_choice(const StackQuestion& question, std::string_view key) {
    for (const StackChoice& choice : question.choices)
        if (choice.key == key) return &choice;
    return nullptr;
}

std::string_view question_title(const StackQuestion& question, bool plain, const SetupAnswers& answers) {
    if (!plain) return question.technical_title;
    if (question.key == "os" && answer_holds(answers, "platform", "mobile")) return "Which phones?";
    return question.plain_title;
}

// An unanswered question makes Is false and IsNot true; an empty AnyOf is false and an empty AllOf
// true. With platform "not-sure" and interface "api", api() holds: its first member fails, but in
// the second is("platform", "web") counts as true.
bool condition_holds(const ChoiceCondition& condition, const SetupAnswers& answers) {
    switch (condition.kind) {
        case Kind::Always:
            return true;
        case Kind::Never:
            return false;
        case Kind::Is:
            return reads_as_web(condition, answers) || answer_holds(answers, condition.question, condition.choice);
        case Kind::IsNot:
            // The exact opposite of Is: is_not("platform", "web") is false while the platform is
            // "not-sure", although the stored key is not "web".
            return !reads_as_web(condition, answers) && !answer_holds(answers, condition.question, condition.choice);
        case Kind::AnyOf:
            return std::any_of(condition.members.begin(), condition.members.end(),
                               [&](const ChoiceCondition& member) { return condition_holds(member, answers); });
        case Kind::AllOf:
            return std::all_of(condition.members.begin(), condition.members.end(),
                               [&](const ChoiceCondition& member) { return condition_holds(member, answers); });
    }
    return false;
}

// The pointers look into `question.choices`, so the question must outlive the result.
std::vector<const StackChoice*> shown_choices(const StackQuestion& question, const SetupAnswers& answers) {
    std::vector<const StackChoice*> shown;
    for (const StackChoice& choice : question.choices)
        if (condition_holds(choice.shown_when, answers)) shown.push_back(&choice);
    return shown;
}

std::vector<std::string> recommended_choices(const StackQuestion& question, const SetupAnswers& answers) {
    const std::vector<const StackChoice*> shown = shown_choices(question, answers);
    std::vector<std::string> keys;
    for (const StackChoice* choice : shown)
        if (condition_holds(choice->recommended_when, answers)) keys.emplace_back(choice->key);
    // With this fallback the result is empty only when nothing is shown; normalise_answers relies
    // on that to give each entry at least one key.
    if (keys.empty() && !shown.empty()) keys.emplace_back(shown.front()->key);
    if (!question.multiple && keys.size() > 1) keys.resize(1);
    return keys;
}

bool question_is_asked(const StackQuestion& question, const SetupAnswers& answers) {
    // The platform stays open so that the user can still leave "not-sure"; the rest get their
    // entries from normalise_answers without being asked.
    if (question.key != "platform" && platform_not_sure(answers)) return false;
    // A single shown choice is no decision: mobile with TypeScript has just expo.
    return shown_choices(question, answers).size() >= 2;
}

// Changing the platform of a default web project to mobile shows the effect: os gains android and
// ios, interface, look, data, hosting and orm lose their entries, framework goes from next to
// expo, and package_manager from pnpm to npm, while ts, node and vitest stay.
SetupAnswers normalise_answers(const SetupAnswers& answers) {
    SetupAnswers rebuilt;
    for (const StackQuestion& question : stack_catalogue()) {
        // Tested against `rebuilt`, not `answers`: an outdated framework "next" in the old list
        // would otherwise keep the look question alive on a mobile project.
        const std::vector<const StackChoice*> shown = shown_choices(question, rebuilt);
        if (shown.empty()) continue;
        auto is_shown = [&](std::string_view key) {
            return std::any_of(shown.begin(), shown.end(),
                               [&](const StackChoice* choice) { return choice->key == key; });
        };
        AnswerEntry entry{std::string(question.key), {}};
        // Kept keys stay in the order they were given; repeats and keys that are no longer shown
        // drop out.
        if (const AnswerEntry* before = entry_for(answers, question.key))
            for (const std::string& key : before->keys)
                if (is_shown(key) && std::find(entry.keys.begin(), entry.keys.end(), key) == entry.keys.end())
                    entry.keys.push_back(key);
        if (!question.multiple && entry.keys.size() > 1) entry.keys.resize(1);
        // Runs after the filtering, so it also replaces an answer whose keys have all become
        // hidden.
        if (entry.keys.empty()) entry.keys = recommended_choices(question, rebuilt);
        rebuilt.push_back(std::move(entry));
    }
    return rebuilt;
}

// An unknown question makes an entry that normalise_answers drops. An empty key list ends in the
// recommended choices, so an answer can't be cleared this way.
SetupAnswers set_answer(const SetupAnswers& answers, std::string_view question, const std::vector<std::string>& keys) {
    AnswerEntry entry{std::string(question), {}};
    if (const StackQuestion* asked = stack_question(question)) {
        for (const StackChoice& choice : asked->choices) {
            if (std::find(keys.begin(), keys.end(), choice.key) == keys.end()) continue;
            entry.keys.emplace_back(choice.key);
            if (!asked->multiple) break;
        }
    }
    SetupAnswers changed;
    for (const AnswerEntry& other : answers)
        if (other.question != question) changed.push_back(other);
    // The place at the end doesn't matter, since normalise_answers looks entries up by key and
    // restores catalogue order.
    changed.push_back(std::move(entry));
    return normalise_answers(changed);
}

// With os at windows and linux, toggling macos gives windows, macos, linux, because set_answer
// sorts by the catalogue. Toggling windows off when it is the only key on a desktop project brings
// it straight back as the default.
SetupAnswers toggle_choice(const SetupAnswers& answers, std::string_view question, std::string_view key) {
    std::vector<std::string> keys;
    if (const AnswerEntry* entry = entry_for(answers, question)) keys = entry->keys;
    // std::remove only shifts the other keys forward and returns their new end; an unchanged end
    // means the key was not there.
    const auto kept = std::remove(keys.begin(), keys.end(), key);
    if (kept == keys.end())
        keys.emplace_back(key);
    else
        keys.erase(kept, keys.end());
    return set_answer(answers, question, keys);
}

// Gives eleven entries: platform web, interface app, language ts, framework next, runtime node,
// look any, data sqlite, hosting local, package_manager pnpm, orm drizzle, tests vitest. os is
// absent because the web shows none of its choices.
SetupAnswers default_setup_answers() { return normalise_answers({}); }

// The view points into `answers`, so it must not outlive that list or be taken from a temporary
// one.
std::string_view first_answer(const SetupAnswers& answers, std::string_view question) {
    const AnswerEntry* entry = entry_for(answers, question);
    return entry && !entry->keys.empty() ? std::string_view(entry->keys.front()) : std::string_view();
}

// Compares the stored keys literally: a "not-sure" platform does not hold "web" here, only in
// condition_holds.
bool answer_holds(const SetupAnswers& answers, std::string_view question, std::string_view key) {
    const AnswerEntry* entry = entry_for(answers, question);
    return entry && std::find(entry->keys.begin(), entry->keys.end(), key) != entry->keys.end();
}

}  // namespace git
