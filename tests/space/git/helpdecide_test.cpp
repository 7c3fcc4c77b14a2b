#include "space/git/helpdecide.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<git::HelpDecideLine>;

}  // namespace

TEST(HelpDecideAnswer, keeps_only_lines_that_name_a_question_and_its_choices) {
    struct Case {
        std::string_view text;
        Lines lines;
    };
    const Case cases[] = {
        {"platform: Web | People use it in a browser.", {{"platform", {"web"}, "People use it in a browser."}}},
        {"- **framework**: next", {}},
        {"framework: `next`", {{"framework", {"next"}, ""}}},
        {"\xE2\x80\xA2 os: android, ios | Both phones\r\n", {{"os", {"android", "ios"}, "Both phones"}}},
        {"platform: web, api", {}},
        {"package_manager: npm", {}},
        {"runtime: java", {}},
        {"platform: web,", {}},
        {"no colon here", {}},
        {"data: none | no data\ndata: postgres | later", {{"data", {"none"}, "no data"}}},
        {"  * Look : MODERN|x", {{"look", {"modern"}, "x"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(git::parse_help_decide_answer(c.text), c.lines) << c.text;
}

TEST(HelpDecideAnswer, lines_apply_in_catalogue_order_against_what_is_shown) {
    git::SetupAnswers answers = git::set_answer(git::default_setup_answers(), "platform", {"api"});
    git::SetupAnswers alone = answers;
    EXPECT_TRUE(git::apply_help_decide_answer(alone, git::parse_help_decide_answer("framework: axum")).empty());
    EXPECT_EQ(git::first_answer(alone, "language"), "ts");

    for (std::string_view text : {"framework: axum | fast\nlanguage: rust | safe", "language: rust\nframework: axum"}) {
        git::SetupAnswers both = answers;
        const auto suggestions = git::apply_help_decide_answer(both, git::parse_help_decide_answer(text));
        ASSERT_EQ(suggestions.size(), 2u) << text;
        EXPECT_EQ(suggestions[0].question, "language");
        EXPECT_EQ(suggestions[1].question, "framework");
        EXPECT_EQ(git::first_answer(both, "framework"), "axum");
    }
}

TEST(HelpDecideAnswer, the_result_replaces_the_suggestions_and_says_how_many) {
    git::SetupWizard wizard;
    wizard.answers = git::default_setup_answers();
    git::apply_help_decide_result(wizard, "platform: web | browser\nframework: vite | small");
    EXPECT_EQ(wizard.suggestions, (std::vector<git::Suggestion>{{"platform", "browser"}, {"framework", "small"}}));
    auto* message = std::get_if<git::help_decide_state::Message>(&wizard.help_decide);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "2 answers suggested: each one is marked, and you can change it.");

    git::apply_help_decide_result(wizard, "nothing useful");
    EXPECT_TRUE(wizard.suggestions.empty());
    message = std::get_if<git::help_decide_state::Message>(&wizard.help_decide);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text,
              "Claude's answer named nothing from the table. Pick the answers yourself, or describe it again.");
}

TEST(HelpDecidePrompt, lists_the_questions_put_to_the_user) {
    const std::string prompt = git::help_decide_prompt("  A site where my team books rooms \n");
    EXPECT_TRUE(prompt.starts_with("Propose a stack for a new app, picking ONLY from the choices listed below. "
                                   "Don't read or change any files.\n\nThe app, in the user's words:\n"
                                   "A site where my team books rooms\n\nQuestions (key: the choices' keys):\n"
                                   "- platform: web, mobile, desktop, api, not-sure\n"
                                   "- os: android, ios, windows, macos, linux [several allowed, comma separated]\n"
                                   "- interface: app, api, gui, cli\n"));
    EXPECT_NE(prompt.find("- hosting: local, internet, not-sure\n\nAnswer with one line per question"),
              std::string::npos);
    EXPECT_EQ(prompt.find("package_manager"), std::string::npos);
    EXPECT_TRUE(prompt.ends_with("For example:\nplatform: web | People use it in a browser.\n"));
}
