/*
 * Checks the round trip that gets setup answers proposed from a description of an app, working on
 * strings alone. The description becomes a prompt listing the questions and their choice keys, and
 * the reply is parsed into lines of question, choices and reason. Those lines are then applied to
 * a SetupAnswers in place, which yields the suggestions that took effect. The last step wraps
 * parsing and applying and records the outcome in a HelpDecide for display.
 */
#include "space/git/helpdecide.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<git::HelpDecideLine>;

// Starts from the defaults and changes one question, so a test depends on the defaults for all the
// others.
git::SetupAnswers with(std::string_view question, std::vector<std::string> keys) {
    return git::set_answer(git::default_setup_answers(), question, keys);
}

}  // namespace

// The description is trimmed at both ends but keeps its inner line break. The prompt is compared
// whole, so adding, renaming or reordering a question or choice has to be matched here.
TEST(HelpDecidePrompt, lists_the_offered_questions_and_the_answer_format) {
    const std::string prompt = git::help_decide_prompt("  A site where my team\nbooks meeting rooms \n");
    EXPECT_EQ(prompt,
              "Propose a stack for a new app, picking ONLY from the choices listed below. Don't read or change any files.\n"
              "\n"
              "The app, in the user's words:\n"
              "A site where my team\nbooks meeting rooms\n"
              "\n"
              "Questions (key: the choices' keys):\n"
              "- platform: web, mobile, desktop, api, not-sure\n"
              "- os: android, ios, windows, macos, linux [several allowed, comma separated]\n"
              "- interface: app, api, gui, cli\n"
              "- language: ts, python, rust\n"
              "- framework: next, vite, hono, fastapi, axum, tauri, expo, cli\n"
              "- runtime: node, bun, deno, python, rust\n"
              "- look: modern, own, any\n"
              "- data: none, sqlite, postgres\n"
              "- hosting: local, internet, not-sure\n"
              "\n"
              "Answer with one line per question that matters for this app and nothing else, in exactly this format:\n"
              "<key>: <choice key> | <one line of why>\n"
              "For example:\n"
              "platform: web | People use it in a browser.\n");
}

// A line is kept or dropped as a whole: "platform: web, api" goes because platform takes one
// choice, and "platform: web," because of the empty second one. Keys match in any case, and a
// leading bullet or star is removed, but a star at the end stays in the reason. When a question is
// answered twice the first line wins, and a missing reason becomes an empty string.
TEST(HelpDecideAnswer, keeps_only_lines_that_name_a_question_and_its_choices) {
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"*platform: Web | People use it in a browser.*", {{"platform", {"web"}, "People use it in a browser.*"}}},
        {"platform: Web | People use it in a browser.", {{"platform", {"web"}, "People use it in a browser."}}},
        {"- **framework**: next", {}},
        {"framework: `next`", {{"framework", {"next"}, ""}}},
        {"\xE2\x80\xA2 - data: sqlite |  small  \r\n", {{"data", {"sqlite"}, "small"}}},
        {"os: android, ios | Both phones", {{"os", {"android", "ios"}, "Both phones"}}},
        {"platform: web, api", {}},
        {"platform: web,", {}},
        {"package_manager: npm", {}},
        {"runtime: java", {}},
        {"no colon here", {}},
        {"data: none | first\ndata: postgres | second", {{"data", {"none"}, "first"}}},
        {"hosting: local\nlook: own", {{"hosting", {"local"}, ""}, {"look", {"own"}, ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(git::parse_help_decide_answer(c.text), c.lines) << c.text;
}

TEST(HelpDecideAnswer, applies_in_catalogue_order_and_only_what_is_shown) {
    // With the platform api, axum is shown only once the language is rust,
    // whichever of the two lines comes first.
    for (const char* text : {"framework: axum | fast\nlanguage: rust | safe", "language: rust | safe\nframework: axum | fast"}) {
        git::SetupAnswers answers = with("platform", {"api"});
        auto suggestions = git::apply_help_decide_answer(answers, git::parse_help_decide_answer(text));
        EXPECT_EQ(suggestions, (std::vector<git::SetupSuggestion>{{"language", "safe"}, {"framework", "fast"}})) << text;
        EXPECT_EQ(git::first_answer(answers, "framework"), "axum");
    }
    // With no language line, axum isn't among the choices shown for these answers, so the line is
    // dropped and nothing changes.
    git::SetupAnswers answers = with("platform", {"api"});
    const git::SetupAnswers before = answers;
    EXPECT_TRUE(git::apply_help_decide_answer(answers, git::parse_help_decide_answer("framework: axum")).empty());
    EXPECT_EQ(answers, before);
}

TEST(HelpDecideResult, replaces_the_suggestions_and_says_how_many) {
    git::HelpDecide help;
    help.state = git::HelpDecide::State::Running;
    git::SetupAnswers answers = git::default_setup_answers();
    git::apply_help_decide_result(help, answers, "platform: web | browser\ndata: postgres | many rows\n");
    EXPECT_EQ(help.state, git::HelpDecide::State::Message);
    EXPECT_EQ(help.message, "2 answers suggested: each one is marked, and you can change it.");
    EXPECT_EQ(git::first_answer(answers, "data"), "postgres");

    // The same HelpDecide takes a second reply, whose single suggestion replaces the two from
    // before. An answer without a reason still counts, with an empty reason.
    git::apply_help_decide_result(help, answers, "look: own");
    EXPECT_EQ(help.message, "1 answers suggested: each one is marked, and you can change it.");
    EXPECT_EQ(help.suggestions, (std::vector<git::SetupSuggestion>{{"look", ""}}));

    // Prose without a usable line also clears the earlier suggestions, so none stays marked from
    // the last reply.
    git::apply_help_decide_result(help, answers, "I'd build it with Rails.");
    EXPECT_EQ(help.message, git::kNothingSuggested);
    EXPECT_TRUE(help.suggestions.empty());
}
