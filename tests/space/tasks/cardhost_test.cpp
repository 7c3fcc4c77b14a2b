// Carrying out what the station, team, answer and issues cards asked for.
#include "space/tasks/cardhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "space/tasks/station.h"
#include "tests/core/project_fixture.h"

namespace {

using namespace tasks;

// Runs card actions through card_action_handler one at a time and checks what they leave in the
// models, the project folder and the recorded notices. Cards holds the state that the handler
// changes and replaces the host's callbacks with recorders. Thread bodies are stored but not run,
// so a read of the issues stays under way until a test passes a result to issues_read itself. The
// view builders and as_page_action are called directly, without the handler.
struct Cards {
    ProjectFolder folder;
    Work work;
    PageModel page;
    CardModel cards;
    PageHost host;
    CardHost card_host;
    std::vector<agents::JobNotice> notices;
    std::vector<IssuesState> posted;
    std::vector<std::function<void()>> threads;
    bool threads_start = true;  // false: the system has no thread to give

    // The callbacks capture this, so a Cards must stay where it was built: a copy or a move would
    // leave them writing into the old object.
    Cards() {
        work.project = folder.dir();
        work.store.prefix = "TK";
        work.crew.manager = agents::default_manager();
        host.work.notice = [this](agents::JobNotice n) { notices.push_back(std::move(n)); };
        host.work.log = [](std::string) {};
        host.work.start_thread = [this](std::function<void()> body) { threads.push_back(std::move(body)); };
        // Refusing returns false and drops the body, which lets a test tell a read that started
        // from one that never did.
        host.work.try_start_thread = [this](std::function<void()> body) {
            if (!threads_start) return false;
            threads.push_back(std::move(body));
            return true;
        };
        host.work.post = [](WorkReport) {};
        host.work.now = [] { return std::uint64_t{1700000000}; };
        card_host.post_issues = [this](IssuesState s) { posted.push_back(std::move(s)); };
    }
    void handle(CardAction action) { card_action_handler(work, page, cards, host, card_host, std::move(action)); }
};

}  // namespace

TEST(CardHost, SaveAgentsWritesAgentsJsonOrSaysItWasNotSaved) {
    Cards c;
    ASSERT_TRUE(add_custom_agent(c.work.crew));
    c.handle(act::SaveAgents{});
    std::stringstream text;
    {
        // The inner block closes the stream before the file is removed below; Windows does not
        // delete a file that is still open this way.
        std::ifstream in(agents::crew_file_path(c.folder.dir()));
        text << in.rdbuf();
    }
    EXPECT_NE(text.str().find("\"Agent 1\""), std::string::npos);
    EXPECT_TRUE(c.notices.empty());

    // A folder where the file should be: the write fails and the user is told.
    std::filesystem::remove(agents::crew_file_path(c.folder.dir()));
    // The file has to be gone before a directory can take its path. A directory there stops the
    // write whatever rights the user running the tests has.
    std::filesystem::create_directories(agents::crew_file_path(c.folder.dir()));
    c.handle(act::SaveAgents{});
    ASSERT_EQ(c.notices.size(), 1u);
    EXPECT_EQ(c.notices[0].title, "The agents were not saved");
}

TEST(CardHost, OneIssuesReadAtATimeAndItsResultEndsTheRead) {
    Cards c;
    c.handle(act::ReadIssues{});
    // The first read's body is still waiting in threads, so issues_reading is set and this second
    // request must not start another thread.
    c.handle(act::ReadIssues{});
    ASSERT_EQ(c.threads.size(), 1u);
    EXPECT_TRUE(c.cards.issues_reading);
    EXPECT_TRUE(std::holds_alternative<IssuesReading>(c.cards.issues));
    // Stands in for the end of the thread: the result goes straight to issues_read, which must
    // clear the flag or no later read could start.
    issues_read(c.cards, IssuesRead{{Issue{1, "A", "", "", {}, 0}}});
    EXPECT_FALSE(c.cards.issues_reading);
    // A second read keeps the list on screen.
    c.handle(act::ReadIssues{});
    // The first read switched the card to IssuesReading. With a list already there, the card keeps
    // IssuesRead, and only the flag and the second thread show that a read is running.
    EXPECT_TRUE(std::holds_alternative<IssuesRead>(c.cards.issues));
    EXPECT_EQ(c.threads.size(), 2u);
}

TEST(CardHost, AnIssuesReadWithoutAThreadIsToldAndCanBeAskedAgain) {
    Cards c;
    c.threads_start = false;
    c.handle(act::ReadIssues{});
    EXPECT_TRUE(c.threads.empty());
    // A flag left set here would make the next request look like a second read and be ignored; the
    // retry below depends on it being clear.
    EXPECT_FALSE(c.cards.issues_reading);
    EXPECT_FALSE(std::holds_alternative<IssuesReading>(c.cards.issues));
    ASSERT_EQ(c.notices.size(), 1u);
    EXPECT_EQ(c.notices[0].title, "The issues were not read");
    EXPECT_EQ(c.notices[0].kind, agents::NoticeKind::Error);

    c.threads_start = true;
    c.handle(act::ReadIssues{});
    EXPECT_EQ(c.threads.size(), 1u);
    EXPECT_TRUE(c.cards.issues_reading);
}

TEST(CardHost, RunBacklogAndTheAnswerActions) {
    Cards c;
    c.work.run_all = true;
    c.handle(act::RunBacklog{false});
    EXPECT_FALSE(c.work.run_all);

    c.work.last_answer = "It is fine.";
    c.cards.answered_question = "Is it fine?";
    c.handle(act::CloseAnswer{});
    EXPECT_TRUE(c.work.last_answer.empty());
    EXPECT_TRUE(c.cards.answered_question.empty());

    // as_page_action gives a value for actions that the page carries out and nothing for those the
    // cards handle themselves, such as SaveAgents.
    EXPECT_EQ(as_page_action(act::RunTask{4}).has_value(), true);
    EXPECT_TRUE(std::holds_alternative<page::StopAgent>(*as_page_action(act::StopAgent{2})));
    EXPECT_FALSE(as_page_action(act::SaveAgents{}).has_value());
}

TEST(CardHost, ViewsAreBuiltFromTheWork) {
    Cards c;
    // The crew held only the Manager in slot 0, so the new agent gets slot 1, the one the task
    // below names.
    add_custom_agent(c.work.crew);
    Task working;
    working.id = 9;
    working.num = 1;
    working.stage = TaskStage::Working;
    working.agent = 1;
    c.work.store.tasks = {working};
    TeamView team = team_view(c.work);
    // at_work is indexed by team slot and holds task ids. Slot 1 must give 9, the id, and not 1,
    // the task's num; the two differ so that a mix-up shows.
    ASSERT_EQ(team.at_work.size(), 2u);
    EXPECT_EQ(team.at_work[1], 9u);
    EXPECT_TRUE(team.busy[1]);
    StationView station = station_view(c.work, 100, 0, 0x123456);
    EXPECT_FALSE(station.default_agent);  // no coding agent located
    c.work.tools.located[1] = "/usr/bin/codex";
    EXPECT_EQ(station_view(c.work, 100, 0, 0).default_agent, "Codex");
}

TEST(CardHost, TheAnswersQuestionIsThePromptOfTheTaskItReplaced) {
    Cards c;
    Task read;
    read.id = 5;
    read.stage = TaskStage::Planning;
    read.prompt = "How do I build it?";
    c.work.store.tasks = {read};
    // This call has to come while the task still exists: it remembers the prompt, but there is no
    // answer yet, so the question stays empty. The call after the answer can then use the prompt
    // of a task that is gone.
    note_answered_question(c.cards, c.work);
    EXPECT_TRUE(c.cards.answered_question.empty());
    c.work.store.tasks.clear();  // the Manager answered: its task is gone
    c.work.last_answer = "With make.";
    c.work.answers = 1;
    note_answered_question(c.cards, c.work);
    EXPECT_EQ(c.cards.answered_question, "How do I build it?");

    c.handle(act::ReplyToAnswer{"and on Windows?"});
    EXPECT_TRUE(c.work.last_answer.empty());
    EXPECT_TRUE(c.cards.answered_question.empty());
}

TEST(CardHost, PlanRequestsOpenTheJobPageAndAppendAJob) {
    Cards c;
    Task plan;
    plan.id = 3;
    plan.num = 3;
    plan.planned = true;
    plan.subtasks.resize(2);
    c.work.store.tasks = {plan};
    // The pair is a task id and a job index counted from zero. With two jobs, 0 and 1 are valid
    // and 7 is refused.
    c.handle(act::OpenJob{3, 1});
    EXPECT_EQ(c.page.state.contract, (ContractRef{3, 1}));
    c.handle(act::OpenJob{3, 7});  // no such job: nothing changes
    EXPECT_EQ(c.page.state.contract, (ContractRef{3, 1}));
    // The new job goes to the end and is opened at once: two jobs become three, and the page moves
    // to index 2.
    c.handle(act::AddJob{3});
    EXPECT_EQ(c.work.store.tasks[0].subtasks.size(), 3u);
    EXPECT_EQ(c.page.state.contract, (ContractRef{3, 2}));
    std::optional<std::uint32_t> opened;
    c.card_host.open_task = [&](std::uint32_t id) { opened = id; };
    c.handle(act::TaskDetails{3});
    EXPECT_EQ(opened, 3u);
}

TEST(CardHost, GivingAJobToAnotherAgentSavesThePlan) {
    Cards c;
    c.work.crew = agents::default_crew();  // Theo 1, Juno 2, Otto 3
    Task plan;
    plan.id = 4;
    plan.num = 4;
    plan.planned = true;
    plan.subtasks.resize(2);
    plan.subtasks[0].agent = 1;
    plan.subtasks[1].agent = 1;
    plan.subtasks[1].done = true;
    c.work.store.tasks = {plan};
    const std::uint64_t revision = c.work.store.revision;
    c.handle(act::SetJobAgent{4, 0, 2});
    EXPECT_EQ(c.work.store.tasks[0].subtasks[0].agent, 2u);
    EXPECT_GT(c.work.store.revision, revision);
    std::stringstream text;
    {
        std::ifstream in(tasks_file_path(c.folder.dir()));
        text << in.rdbuf();
    }
    // Both jobs began with agent 1, so a 2 in the file points to the new choice having reached the
    // disk, not just memory.
    EXPECT_NE(text.str().find("\"agent\": 2"), std::string::npos) << text.str();

    // What cannot be given: a done job, a slot past the team, the Manager, a
    // job that is not there, a plan that has left the backlog.
    struct Refused {
        act::SetJobAgent action;
        TaskStage stage;
    };
    // Slots count from zero, so the size of the crew is the first number that names nobody.
    const auto past_team = static_cast<std::uint32_t>(c.work.crew.size());
    // Each action lists task id, job index and agent slot. Apart from the slot cases, agent 3 is
    // asked for because neither job has it, so a change wrongly let through would be seen.
    for (const Refused& r : {Refused{{4, 1, 3}, TaskStage::Backlog}, Refused{{4, 0, past_team}, TaskStage::Backlog},
                             Refused{{4, 0, 0}, TaskStage::Backlog}, Refused{{4, 5, 3}, TaskStage::Backlog},
                             Refused{{4, 0, 3}, TaskStage::Working}}) {
        c.work.store.tasks[0].stage = r.stage;
        const Task before = c.work.store.tasks[0];
        c.handle(r.action);
        // Both jobs are compared, so a refused request that landed on the wrong job would fail
        // too.
        EXPECT_EQ(c.work.store.tasks[0].subtasks[0].agent, before.subtasks[0].agent);
        EXPECT_EQ(c.work.store.tasks[0].subtasks[1].agent, before.subtasks[1].agent);
    }
}

TEST(CardHost, StoppingTheManagersReadPutsTheTaskBackAndSaysSo) {
    Cards c;
    std::vector<std::string> logged;
    c.host.work.log = [&](std::string line) { logged.push_back(std::move(line)); };
    const std::uint32_t id = add_task(c.work.store, TaskKind::Feature, "edit docs", false, {}, 1u, 0);
    c.work.store.find(id)->stage = TaskStage::Planning;
    ManagerRun run;
    run.task_id = id;
    run.session = std::make_unique<agents::AgentSession>();
    run.session->key = 77;
    c.work.managers.push_back(std::move(run));

    // A run is found by its session's key. The key 78 matches none, so the run stays and nothing
    // is logged.
    c.handle(act::StopReading{78});  // another session: nothing
    EXPECT_EQ(c.work.managers.size(), 1u);
    EXPECT_TRUE(logged.empty());

    c.handle(act::StopReading{77});
    EXPECT_TRUE(c.work.managers.empty());
    // Dropping the run is not enough: a task left in Planning would have no Manager reading it.
    EXPECT_EQ(c.work.store.find(id)->stage, TaskStage::Backlog);
    EXPECT_EQ(logged, (std::vector<std::string>{"Task edit docs: the Manager stopped reading it"}));
}
