/*
 * Checks the rules that turn a few choices into a whole stack, working on lists of answers without
 * any window. Tests start from the default answers, change them with set_answer or toggle_choice
 * and mostly compare the entire list, because one choice can add, drop or replace others. The
 * changed list is returned and the one passed in stays as it was, so it must be assigned to take
 * effect. Normalising is what ties this together: it drops answers that no longer apply, fills in
 * recommended ones and puts the entries in catalogue order.
 */
#include "space/git/stack.h"

#include <gtest/gtest.h>

namespace {

using git::SetupAnswers;

// Dereferences without a check, and stack_question gives nullptr for a key it doesn't know, so
// pass only keys the catalogue holds.
const git::StackQuestion& question(std::string_view key) { return *git::stack_question(key); }

// The keys of the questions put to the user; with `technical`, also those
// asked only under "Customize".
std::vector<std::string> asked(const SetupAnswers& answers, bool technical) {
    std::vector<std::string> keys;
    // Walks the catalogue, so the keys come out in its order and not in that of the answers. A
    // question must pass both tests: its wording level, and whether the other answers let it be
    // asked.
    for (const auto& q : git::stack_catalogue())
        if ((technical || !q.technical_only) && git::question_is_asked(q, answers)) keys.emplace_back(q.key);
    return keys;
}

SetupAnswers answered(std::initializer_list<std::pair<std::string_view, std::string_view>> choices) {
    SetupAnswers answers = git::default_setup_answers();
    // Each choice is judged against the stack the earlier ones led to, so their order matters.
    // Platform api first brings in hono, and only then does runtime deno stand; on the default
    // next it is turned down.
    for (const auto& [q, key] : choices) answers = git::set_answer(answers, q, {std::string(key)});
    return answers;
}

}  // namespace

TEST(StackCatalogue, holds_the_twelve_questions_in_order) {
    // Must hold kStackQuestionCount entries, since the loop below uses that count to index it.
    const char* keys[] = {"platform", "os",   "interface",       "language", "framework", "runtime",
                          "look",     "data", "hosting", "package_manager", "orm",      "tests"};
    // Stops the test on a mismatch, so the loop can't index past the catalogue's end.
    ASSERT_EQ(git::stack_catalogue().size(), git::kStackQuestionCount);
    for (std::size_t i = 0; i < git::kStackQuestionCount; ++i) {
        EXPECT_EQ(git::stack_catalogue()[i].key, keys[i]);
        // A question's number is its place in the catalogue, counted from 0, so moving a question
        // means renumbering those after it.
        EXPECT_EQ(git::stack_catalogue()[i].number, i);
    }
    EXPECT_TRUE(question("os").multiple);
    EXPECT_TRUE(question("tests").technical_only);
    EXPECT_FALSE(question("hosting").technical_only);
    EXPECT_EQ(git::stack_question("colour"), nullptr);
    const git::StackChoice* ios = git::stack_choice(question("os"), "ios");
    ASSERT_NE(ios, nullptr);
    EXPECT_EQ(ios->note, "Builds in the cloud (Expo EAS): it can't be built on Windows");
    // One choice carries two labels, and the wording in use decides which is shown.
    EXPECT_EQ(git::stack_choice(question("orm"), "none")->technical_label, "None (plain SQL)");
    EXPECT_EQ(git::stack_choice(question("orm"), "none")->plain_label, "None");
}

TEST(StackAnswers, a_fresh_list_holds_the_web_defaults) {
    // Eleven entries for twelve questions: a web stack has no os answer, and a question that
    // doesn't apply gets no entry at all.
    const SetupAnswers expected{{"platform", {"web"}},   {"interface", {"app"}},     {"language", {"ts"}},
                                {"framework", {"next"}}, {"runtime", {"node"}},      {"look", {"any"}},
                                {"data", {"sqlite"}},    {"hosting", {"local"}},     {"package_manager", {"pnpm"}},
                                {"orm", {"drizzle"}},    {"tests", {"vitest"}}};
    EXPECT_EQ(git::default_setup_answers(), expected);
    // An empty list is valid input and is filled up to the full default.
    EXPECT_EQ(git::normalise_answers({}), expected);
    const SetupAnswers fresh = git::default_setup_answers();
    // The language is answered with ts but is in neither list: a question can have an answer
    // without being put to the user.
    EXPECT_EQ(asked(fresh, false),
              (std::vector<std::string>{"platform", "interface", "framework", "runtime", "look", "data", "hosting"}));
    EXPECT_EQ(asked(fresh, true),
              (std::vector<std::string>{"platform", "interface", "framework", "runtime", "look", "data", "hosting",
                                        "package_manager", "orm", "tests"}));
}

TEST(StackAnswers, choices_lead_to_their_stacks) {
    // The expected list is complete and in catalogue order, so an entry too many fails a case just
    // as a wrong one does.
    struct Case {
        const char* name;
        SetupAnswers answers;
        SetupAnswers expected;
    };
    // The desktop command-line cases show how one answer pulls others along. Choosing cli turns ts
    // into rust, with cargo for packages and tests; choosing python after that swaps these for uv
    // and pytest. In the last case deno is refused on next, node comes back, and the list equals
    // the default.
    const Case cases[] = {
        {"mobile gives expo and npm", answered({{"platform", "mobile"}}),
         {{"platform", {"mobile"}}, {"os", {"android", "ios"}}, {"language", {"ts"}}, {"framework", {"expo"}},
          {"runtime", {"node"}}, {"package_manager", {"npm"}}, {"tests", {"vitest"}}}},
        {"desktop gives tauri", answered({{"platform", "desktop"}}),
         {{"platform", {"desktop"}}, {"os", {"windows"}}, {"interface", {"gui"}}, {"language", {"ts"}},
          {"framework", {"tauri"}}, {"runtime", {"node"}}, {"package_manager", {"pnpm"}}, {"tests", {"vitest"}}}},
        {"a desktop CLI is rust", answered({{"platform", "desktop"}, {"interface", "cli"}}),
         {{"platform", {"desktop"}}, {"os", {"windows"}}, {"interface", {"cli"}}, {"language", {"rust"}},
          {"framework", {"cli"}}, {"runtime", {"rust"}}, {"package_manager", {"cargo"}}, {"tests", {"cargo"}}}},
        {"a python desktop CLI", answered({{"platform", "desktop"}, {"interface", "cli"}, {"language", "python"}}),
         {{"platform", {"desktop"}}, {"os", {"windows"}}, {"interface", {"cli"}}, {"language", {"python"}},
          {"framework", {"cli"}}, {"runtime", {"python"}}, {"package_manager", {"uv"}}, {"tests", {"pytest"}}}},
        {"an API only", answered({{"platform", "api"}}),
         {{"platform", {"api"}}, {"language", {"ts"}}, {"framework", {"hono"}}, {"runtime", {"node"}},
          {"data", {"sqlite"}}, {"hosting", {"local"}}, {"package_manager", {"pnpm"}}, {"orm", {"drizzle"}},
          {"tests", {"vitest"}}}},
        {"a python web API", answered({{"interface", "api"}, {"language", "python"}}),
         {{"platform", {"web"}}, {"interface", {"api"}}, {"language", {"python"}}, {"framework", {"fastapi"}},
          {"runtime", {"python"}}, {"data", {"sqlite"}}, {"hosting", {"local"}}, {"package_manager", {"uv"}},
          {"orm", {"sqlalchemy"}}, {"tests", {"pytest"}}}},
        {"bun leads its tools", answered({{"runtime", "bun"}}),
         {{"platform", {"web"}}, {"interface", {"app"}}, {"language", {"ts"}}, {"framework", {"next"}},
          {"runtime", {"bun"}}, {"look", {"any"}}, {"data", {"sqlite"}}, {"hosting", {"local"}},
          {"package_manager", {"bun"}}, {"orm", {"drizzle"}}, {"tests", {"bun"}}}},
        {"deno only with hono", answered({{"platform", "api"}, {"runtime", "deno"}}),
         {{"platform", {"api"}}, {"language", {"ts"}}, {"framework", {"hono"}}, {"runtime", {"deno"}},
          {"data", {"sqlite"}}, {"hosting", {"local"}}, {"package_manager", {"deno"}}, {"orm", {"drizzle"}},
          {"tests", {"deno"}}}},
        {"no data, no orm", answered({{"data", "none"}}),
         {{"platform", {"web"}}, {"interface", {"app"}}, {"language", {"ts"}}, {"framework", {"next"}},
          {"runtime", {"node"}}, {"look", {"any"}}, {"data", {"none"}}, {"hosting", {"local"}},
          {"package_manager", {"pnpm"}}, {"tests", {"vitest"}}}},
        {"deno on next is not offered", answered({{"runtime", "deno"}}), git::default_setup_answers()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answers, c.expected) << c.name;
}

TEST(StackAnswers, mobile_asks_the_platform_and_the_phones) {
    const SetupAnswers mobile = answered({{"platform", "mobile"}});
    // Framework, runtime and package manager are all answered for mobile yet not asked, even with
    // the technical questions included.
    EXPECT_EQ(asked(mobile, false), (std::vector<std::string>{"platform", "os"}));
    EXPECT_EQ(asked(mobile, true), (std::vector<std::string>{"platform", "os", "tests"}));
    // The flag picks the plain title when true and the technical one when false. The plain title
    // also follows the platform answer, hence phones here and computers for desktop.
    EXPECT_EQ(git::question_title(question("os"), true, mobile), "Which phones?");
    EXPECT_EQ(git::question_title(question("os"), false, mobile), "Target OS");
    EXPECT_EQ(git::question_title(question("os"), true, answered({{"platform", "desktop"}})), "Which computers?");
    // pnpm is not offered for Expo, so npm is the only package manager.
    EXPECT_EQ(git::shown_choices(question("package_manager"), mobile).size(), 1u);
}

TEST(StackAnswers, not_sure_answers_as_the_web_and_asks_nothing_else) {
    const SetupAnswers unsure = answered({{"platform", "not-sure"}});
    SetupAnswers expected = git::default_setup_answers();
    // The list opens with the platform, so index 0 is that entry. Its key stays not-sure and is
    // not rewritten to web, although the rest matches the web stack.
    expected[0].keys = {"not-sure"};
    EXPECT_EQ(unsure, expected);
    EXPECT_EQ(asked(unsure, true), (std::vector<std::string>{"platform"}));
    // Not sure reads as the web in every condition, also where one asks for another platform.
    EXPECT_TRUE(git::condition_holds({git::ChoiceCondition::Kind::Is, "platform", "web", {}}, unsure));
    EXPECT_FALSE(git::condition_holds({git::ChoiceCondition::Kind::IsNot, "platform", "web", {}}, unsure));
    EXPECT_TRUE(git::condition_holds({git::ChoiceCondition::Kind::IsNot, "platform", "mobile", {}}, unsure));
}

TEST(StackAnswers, conditions_read_missing_answers_and_empty_lists) {
    using Kind = git::ChoiceCondition::Kind;
    // With no answers at all, Is fails and IsNot holds, as an absent answer equals nothing. An
    // AnyOf without parts is false and an AllOf without parts is true, so an empty AllOf sets no
    // condition.
    const SetupAnswers none;
    EXPECT_FALSE(git::condition_holds({Kind::Is, "framework", "expo", {}}, none));
    EXPECT_TRUE(git::condition_holds({Kind::IsNot, "framework", "expo", {}}, none));
    EXPECT_FALSE(git::condition_holds({Kind::AnyOf, {}, {}, {}}, none));
    EXPECT_TRUE(git::condition_holds({Kind::AllOf, {}, {}, {}}, none));
    EXPECT_FALSE(git::condition_holds({Kind::Never, {}, {}, {}}, none));
}

TEST(StackAnswers, set_answer_keeps_the_first_catalogue_choice_of_a_single_question) {
    const SetupAnswers fresh = git::default_setup_answers();
    // The order passed in doesn't count: sqlite comes before postgres in the catalogue and wins.
    // Unknown keys are dropped before that choice, which is why postgres is kept when paired with
    // oracle.
    EXPECT_EQ(git::first_answer(git::set_answer(fresh, "data", {"postgres", "sqlite"}), "data"), "sqlite");
    EXPECT_EQ(git::first_answer(git::set_answer(fresh, "data", {"postgres", "oracle"}), "data"), "postgres");
    // Unknown keys leave nothing, and normalisation puts the default back.
    EXPECT_EQ(git::first_answer(git::set_answer(fresh, "data", {"oracle"}), "data"), "sqlite");
    // A question the catalogue lacks gets no entry.
    EXPECT_EQ(git::set_answer(fresh, "colour", {"blue"}), fresh);
}

TEST(StackAnswers, toggling_the_computers) {
    // Desktop starts with windows chosen, so the two toggles add to it. Index 1 is os, right after
    // platform.
    SetupAnswers desktop = answered({{"platform", "desktop"}});
    desktop = git::toggle_choice(desktop, "os", "linux");
    desktop = git::toggle_choice(desktop, "os", "macos");
    // Kept in catalogue order, whatever the order of the clicks.
    EXPECT_EQ(desktop[1], (git::AnswerEntry{"os", {"windows", "macos", "linux"}}));
    desktop = git::toggle_choice(desktop, "os", "windows");
    EXPECT_EQ(desktop[1], (git::AnswerEntry{"os", {"macos", "linux"}}));
    // The inner call leaves only linux and the outer one removes that too, which would leave the
    // question without an answer.
    desktop = git::toggle_choice(git::toggle_choice(desktop, "os", "macos"), "os", "linux");
    // With the last one removed, the recommended choice comes back.
    EXPECT_EQ(desktop[1], (git::AnswerEntry{"os", {"windows"}}));
    // Both phones are recommended.
    EXPECT_EQ(git::recommended_choices(question("os"), {{"platform", {"mobile"}}}),
              (std::vector<std::string>{"android", "ios"}));
}

TEST(StackAnswers, normalising_drops_what_is_no_longer_shown) {
    // A web stack's answers after the platform became desktop.
    SetupAnswers stale = git::default_setup_answers();
    // Written straight into the entry, because set_answer would normalise the list and there would
    // be nothing stale left to test.
    stale[0].keys = {"desktop"};
    const SetupAnswers rebuilt = git::normalise_answers(stale);
    EXPECT_EQ(git::first_answer(rebuilt, "framework"), "tauri");
    // An empty string means the question has no entry: the desktop stack asks for neither data nor
    // orm.
    EXPECT_EQ(git::first_answer(rebuilt, "data"), "");
    EXPECT_EQ(git::first_answer(rebuilt, "orm"), "");
    // Answers come back in catalogue order, one key for a single question.
    const SetupAnswers shuffled{{"tests", {"jest"}}, {"platform", {"web", "api"}}, {"runtime", {"node"}}};
    const SetupAnswers ordered = git::normalise_answers(shuffled);
    EXPECT_EQ(ordered.front(), (git::AnswerEntry{"platform", {"web"}}));
    EXPECT_EQ(ordered.back(), (git::AnswerEntry{"tests", {"jest"}}));
    // Normalising a normalised list changes nothing, so it can be run after every change without
    // answers drifting.
    EXPECT_EQ(git::normalise_answers(ordered), ordered);
}
