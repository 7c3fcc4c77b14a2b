#include "space/tasks/prompts.h"

#include <gtest/gtest.h>

#include "space/tasks/manager.h"

namespace {

using tasks::Job;
using tasks::Task;
using tasks::TaskKind;

agents::Crew small_crew() {
    agents::Crew crew;
    crew.manager = agents::new_crew_member("manager", "Manager", "", 0);
    crew.members = {agents::new_crew_member("backend", "Theo", "Backend engineer", 0),
                    agents::new_crew_member("frontend", "Juno", "", 0)};
    crew.members[1].edit_access = false;
    crew.members[1].scope = "web";
    return crew;
}

Task three_job_task() {
    Task task;
    task.num = 7;
    task.title = "Add login";
    task.prompt = "  Add a login page  ";
    task.approach = "API first";
    task.planned = true;
    task.files = {"notes.md"};
    task.subtasks.resize(3);
    task.subtasks[0] = Job{1, "Write the API", "", {}, {"api/"}, {}, "", "  Wrote api/login.js ", true};
    task.subtasks[1] = Job{std::nullopt, "Style it", "", {}, {}, {}, "", "", true};
    task.subtasks[2] = Job{2, "Build the page", "Build the page", {"api/login.js"}, {"web/"}, {1}, "- page shows\n- tests pass", "", false};
    return task;
}

TEST(JobPrompt, GoldenTextOfTheThirdJob) {
    const agents::Crew crew = small_crew();
    const Task task = three_job_task();
    const std::string prompt = tasks::job_prompt(task, "SH", 2, crew.members[0], {"web/"}, false, crew);
    EXPECT_EQ(prompt,
              "You are Theo, doing job SH-07.3 of task SH-07 (\"Add login\") in tessaloo. The Manager planned the task; "
              "you do your job and report back.\n"
              "Change files only in: web/. Edits anywhere else are refused.\n"
              "\nThe task, as the user asked it:\nAdd a login page\n"
              "\nThe plan: API first\n"
              "\nYour job: Build the page\n"
              "\nRead these first:\n- api/login.js\n"
              "\nDone when (all of these):\n- page shows\n- tests pass\n"
              "\nThe jobs before yours (their work is in this folder already):\n"
              "- SH-07.1 Write the API by Theo (you build on it): Wrote api/login.js\n"
              "- SH-07.2 Style it by an agent: no report\n"
              "\nAttached to the task (read each one):\n- notes.md\n"
              "\nYou run headless: nobody can answer a question or a permission prompt. A command that needs one is "
              "refused; carry on without it. Work in the current folder; do not switch branches.\n"
              "\nWhen you are done, stop and report to the Manager in a few lines: what you changed (the files), what "
              "is left or did not work, and any question for the user.");
    EXPECT_EQ(tasks::kHeadlessParagraph.size(), 182u);
    EXPECT_EQ(tasks::kAskParagraph.size(), 261u);
    EXPECT_TRUE(tasks::job_prompt(task, "SH", 3, crew.members[0], {}, false, crew).empty());

    // A review task never gets the folder line, whatever the member may do.
    Task review = task;
    review.kind = TaskKind::Review;
    const std::string read_only = tasks::job_prompt(review, "SH", 2, crew.members[0], {"web/"}, false, crew);
    EXPECT_NE(read_only.find("You may read the project but must not change any file.\n"), std::string::npos);
    EXPECT_EQ(read_only.find("Change files only in"), std::string::npos);
}

TEST(TaskPrompt, GoldenTextWithAskVariantAndRewindNote) {
    const agents::Crew crew = small_crew();
    Task task;
    task.title = "Fix the crash";
    task.kind = TaskKind::Bug;
    task.prompt = "It crashes on save";
    const std::string prompt = tasks::task_prompt(task, crew.members[1], true);
    const std::string expected =
        "You are Juno, working a task from this project's backlog in tessaloo.\n"
        "Keep your changes to these folders: web.\n"
        "You may read the project but must not change any file.\n"
        "\nTask (a bug fix): find the cause, fix it, and add a test that fails without the fix where the project has "
        "tests.\nTitle: Fix the crash\n"
        "\nIt crashes on save\n"
        "\nYou run headless: nobody can answer a question or a permission prompt. A command that needs one is refused; "
        "carry on without it. Work in the current folder; do not switch branches.\n"
        "\nWhen you are done, say what you changed (or found) in a few lines, and stop.";
    EXPECT_EQ(prompt, expected);
    const std::string rewound = tasks::ask_variant(tasks::with_fix_reason(prompt, "  the button is grey "));
    EXPECT_TRUE(rewound.ends_with("in a few lines, and stop.\n\nThis was approved, then rewound. Fix this: the button is grey"));
    EXPECT_NE(rewound.find(tasks::kAskParagraph), std::string::npos);
    EXPECT_EQ(rewound.find(tasks::kHeadlessParagraph), std::string::npos);
    EXPECT_EQ(tasks::with_fix_reason(prompt, "  "), prompt);
}

TEST(ReviewJob, OnlyWhenEveryJobIsDoneAndItBuildsOnTheLast) {
    Task task = three_job_task();
    EXPECT_FALSE(tasks::add_review_job(task, "more"));
    task.subtasks[2].done = true;
    auto index = tasks::add_review_job(task, "  make it blue ");
    ASSERT_EQ(index, 3u);
    const Job& job = task.subtasks[3];
    EXPECT_EQ(job.title, "Changes asked in review");
    EXPECT_EQ(job.prompt, "make it blue");
    EXPECT_EQ(job.agent, 2u);
    EXPECT_EQ(job.touch, (std::vector<std::string>{"web/"}));
    EXPECT_EQ(job.after, (std::vector<std::uint64_t>{3}));
}

TEST(FeaturePrompt, ThreePartsWithoutDescriptionOrLinks) {
    EXPECT_EQ(tasks::feature_prompt({"Search", "", {}}),
              "Build this feature in this project.\n\nFeature: Search\n\nRead the code it touches first and follow the "
              "project's conventions. When it is done, say in a few lines what you changed, so it can be reviewed.");
    EXPECT_NE(tasks::feature_prompt({"Search", "finds", {"api", "db"}}).find("\nWhat it does: finds\nIt connects to: api, db"),
              std::string::npos);
}

TEST(ManagerPrompt, PlanOnlyLeavesOutTheQuestionRuleAndTheAnswerShape) {
    const agents::Crew crew = small_crew();
    const std::string both = tasks::manager_prompt("Shop", "How does login work?", {}, crew, false);
    const std::string plan = tasks::manager_prompt("Shop", "Build login", {"a.md"}, crew, true);
    EXPECT_NE(both.find("First decide what the request below is"), std::string::npos);
    EXPECT_NE(both.find("nothing else, either\n{\"answer\""), std::string::npos);
    EXPECT_EQ(plan.find("First decide"), std::string::npos);
    EXPECT_NE(plan.find("and nothing else\n{\"plan\""), std::string::npos);
    EXPECT_NE(plan.find("- Theo (Backend engineer; may change files)\n- Juno (no job title; reads only, keeps to web)\n"),
              std::string::npos);
    EXPECT_NE(plan.find("\nAttached to it (read each one; every job gets them too):\n- a.md\n"), std::string::npos);
}

TEST(PlanReader, ReadsAnswersPlansAndJobs) {
    const agents::Crew crew = small_crew();
    auto blank_answer = tasks::read_manager_answer(
        "Sure:\n```json\n{\"answer\": \"  \", \"plan\": {\"title\": \" Login \", \"kind\": \"Bug Fix\", \"jobs\": ["
        "{\"title\": \"API\", \"agent\": \"@theo\", \"after\": [0, 2, \"x\", 3]},"
        "{\"title\": \"Page\", \"agent\": \"Manager\", \"read\": [\"web/a.js\", \"../etc\", \"/root\", \"C:\\\\x\", 4],"
        " \"done_when\": [\"a\", \"b\"]},"
        "{\"title\": \"\", \"prompt\": \"\"},"
        "{\"prompt\": \"third\", \"after\": [1, 2]}]}}\n```",
        crew);
    auto* plan = std::get_if<tasks::Plan>(&blank_answer);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->title, "Login");
    EXPECT_EQ(plan->kind, TaskKind::Bug);
    ASSERT_EQ(plan->jobs.size(), 3u);
    EXPECT_EQ(plan->jobs[0].agent, 1u);
    EXPECT_EQ(plan->jobs[0].after, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_FALSE(plan->jobs[1].agent);
    EXPECT_EQ(plan->jobs[1].read, (std::vector<std::string>{"web/a.js"}));
    EXPECT_EQ(plan->jobs[1].done_when, "a\nb");
    EXPECT_EQ(plan->jobs[2].after, (std::vector<std::uint64_t>{1, 2}));

    // Through the store, the three-job plan keeps only earlier jobs in "after".
    tasks::TaskStore store;
    const std::uint32_t id = tasks::add_task(store, TaskKind::Feature, "login", false, {}, std::nullopt, 0);
    ASSERT_TRUE(tasks::set_plan(store, id, *plan));
    EXPECT_TRUE(store.find(id)->subtasks[0].after.empty());
    EXPECT_EQ(store.find(id)->subtasks[2].after, (std::vector<std::uint64_t>{1, 2}));

    auto answer = tasks::read_manager_answer("{\"answer\": \" It is in auth.js \"}", crew);
    ASSERT_TRUE(std::holds_alternative<tasks::ManagerAnswer>(answer));
    EXPECT_EQ(std::get<tasks::ManagerAnswer>(answer).text, "It is in auth.js");
    for (const char* none : {"no json here", "} {", "{\"plan\": {\"jobs\": []}}", "{\"plan\": {}}",
                             "{\"answer\": \"x\"} and {braces}"})
        EXPECT_TRUE(std::holds_alternative<tasks::NoAnswer>(tasks::read_manager_answer(none, crew))) << none;
    EXPECT_EQ(tasks::plan_kind("refactor"), TaskKind::Change);
    EXPECT_EQ(tasks::plan_kind("docs"), TaskKind::Feature);
}

}  // namespace
