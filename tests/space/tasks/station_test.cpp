/*
 * Checks the rules behind the Workstation card without drawing anything: which list a task falls
 * in, whether the backlog can run, which status text applies, how high things are and where each
 * agent's avatar belongs. The builders below make tasks and a crew by hand; a TaskStore holds
 * them, station_lists sorts the store, and the other functions work on the lists, the crew or a
 * single task. An agent is named throughout by its slot number: 0 is the manager and the team
 * starts at 1. The later cases change the crew and check that the slots kept in the store follow.
 */
#include "space/tasks/station.h"

#include <gtest/gtest.h>

#include "space/tasks/display.h"
#include "space/tasks/texts.h"

using namespace tasks;

namespace {

// The id and the number are the same, so a check may use either. Without an agent the field stays
// empty, which is a different case from 0, the manager's slot.
Task task(std::uint32_t id, TaskStage stage, std::optional<std::uint32_t> agent = std::nullopt) {
    Task t;
    t.id = id;
    t.num = id;
    t.title = "Task " + std::to_string(id);
    t.stage = stage;
    t.agent = agent;
    return t;
}

// Each pair is a job's agent and whether the job is done. The task itself gets no agent, so
// whatever a check finds out about agents comes from the jobs.
Task planned(std::uint32_t id, TaskStage stage, std::vector<std::pair<std::optional<std::uint32_t>, bool>> jobs) {
    Task t = task(id, stage);
    t.planned = true;
    for (auto [agent, done] : jobs) {
        Job job;
        job.agent = agent;
        job.done = done;
        t.subtasks.push_back(job);
    }
    return t;
}

// The team does not count the manager: crew_of(2) has a size() of 3, slots 0 to 2, but two entries
// in members. Slot n is therefore members[n - 1].
agents::Crew crew_of(std::size_t team) {
    agents::Crew crew;
    crew.manager = agents::new_crew_member("manager", "Manager", "", 0x111111);
    for (std::size_t i = 0; i < team; ++i) agents::add_crew_member(crew);
    return crew;
}

}  // namespace

TEST(Station, ListsByStageWithDoneNewestFirst) {
    TaskStore store;
    store.tasks = {task(1, TaskStage::Done), task(2, TaskStage::Backlog), task(3, TaskStage::Done),
                   task(4, TaskStage::Review), task(5, TaskStage::Done), task(6, TaskStage::Working)};
    store.tasks[0].finished = 50;
    store.tasks[2].finished = 50;
    store.tasks[4].finished = 70;
    // The finish time decides first and the number settles a tie: task 5 finished at 70, tasks 3
    // and 1 both at 50, which gives 5, 3, 1.
    StationLists lists = station_lists(store);
    ASSERT_EQ(lists.done.size(), 3u);
    EXPECT_EQ(lists.done[0]->num, 5u);
    EXPECT_EQ(lists.done[1]->num, 3u);  // the same time: the higher number first
    EXPECT_EQ(lists.done[2]->num, 1u);
    // Tab 0 is the backlog, 1 the review list and 2 the done tasks. The working task 6 is in none
    // of them and is counted by in_progress alone.
    EXPECT_EQ(lists.tab(0).size(), 1u);
    EXPECT_EQ(lists.tab(1).size(), 1u);
    EXPECT_EQ(lists.tab(2).size(), 3u);
    EXPECT_EQ(lists.in_progress(), 1u);
}

TEST(Station, RunControlAndWhatCanRun) {
    struct Case {
        Task task;
        bool runnable;
    };
    // The second argument of runnable_now is the team's size, here 2, so slots 1 and 2 can take
    // work and the manager's slot 0 cannot. In a plan each open job needs such a slot and at least
    // one job must be open; a finished job without an agent does no harm.
    const Case cases[] = {
        {task(1, TaskStage::Backlog), false},
        {task(1, TaskStage::Backlog, 0), false},
        {task(1, TaskStage::Backlog, 2), true},
        {task(1, TaskStage::Backlog, 3), false},  // past the team of two: no agent
        {planned(1, TaskStage::Backlog, {{1, false}, {2, false}}), true},
        {planned(1, TaskStage::Backlog, {{1, false}, {std::nullopt, false}}), false},
        {planned(1, TaskStage::Backlog, {{std::nullopt, true}, {1, false}}), true},
        {planned(1, TaskStage::Backlog, {{1, true}, {2, true}}), false},
        {planned(1, TaskStage::Backlog, {{5, false}}), false},
    };
    // The difference of the addresses is the row's index, which names the failing case.
    for (const Case& c : cases) EXPECT_EQ(runnable_now(c.task, 2), c.runnable) << &c - cases;

    TaskStore store;
    // The missing coding agent is reported before the empty backlog. The last check of this test
    // shows the same order with a task that could run.
    EXPECT_EQ(run_control(false, station_lists(store), 2).tooltip, "No coding agent is installed: install one first");
    EXPECT_EQ(run_control(true, station_lists(store), 2).tooltip, "The backlog is empty");
    // Two tasks that cannot run for different reasons: one sits in the manager's slot, the other
    // has an open job nobody was given.
    store.tasks = {task(1, TaskStage::Backlog, 0), planned(2, TaskStage::Backlog, {{std::nullopt, false}})};
    RunControl blocked = run_control(true, station_lists(store), 2);
    EXPECT_FALSE(blocked.enabled);
    EXPECT_EQ(blocked.tooltip, "Nothing in the backlog can run yet: plan its tasks first");
    EXPECT_FALSE(run_control(false, station_lists(store), 2).enabled);
    // One task that can run is enough to enable the control, whatever blocks the others. The lists
    // are built again from the store for each check, because they give tasks by pointer and
    // push_back may move the tasks.
    store.tasks.push_back(task(3, TaskStage::Backlog, 1));
    EXPECT_TRUE(run_control(true, station_lists(store), 2).enabled);
    EXPECT_EQ(run_control(false, station_lists(store), 2).tooltip, "No coding agent is installed: install one first");
}

TEST(Station, StatusLinesFirstRuleThatApplies) {
    Task queued = task(1, TaskStage::Queued, 1);
    EXPECT_EQ(row_status(queued, "Theo", std::nullopt, false, std::nullopt), "Queued · waiting for Theo");
    // For a queued task the reason it is held back wins over the question and the activity,
    // although both are given here.
    EXPECT_EQ(row_status(queued, "Theo", "TK-02 works in the project folder", true, "Writing"),
              "Queued · TK-02 works in the project folder");
    Task working = task(2, TaskStage::Working, 1);
    // An open question hides the activity, since nothing goes on until the user answers.
    EXPECT_EQ(row_status(working, "Theo", std::nullopt, true, "Writing"), "Theo · waits for your answer");
    EXPECT_EQ(row_status(working, "Theo", std::nullopt, false, "Bash ls"), "Theo · Bash ls");
    EXPECT_EQ(row_status(working, "Theo", std::nullopt, false, std::nullopt), "Theo is on it");
    Task plan = planned(3, TaskStage::Working, {{1, true}, {2, false}, {1, false}});
    // One job of three is done, so the first open one, job 2, is the one named.
    EXPECT_EQ(row_status(plan, "Juno", std::nullopt, false, std::nullopt), "Juno is on it · job 2 of 3");

    EXPECT_EQ(reading_status("Manager", std::nullopt, 0), "Manager is reading it, to answer or plan it");
    EXPECT_EQ(reading_status("Manager", "Thinking", 1), "Manager · Thinking · 1 attachment");
    EXPECT_EQ(reading_status("Manager", std::nullopt, 2), "Manager is reading it, to answer or plan it · 2 attachments");

    agents::Conversation talk;
    EXPECT_EQ(activity_text(nullptr), std::nullopt);
    // No conversation and an empty one are treated alike: no activity, so the row can fall back to
    // "is on it".
    EXPECT_EQ(activity_text(&talk), std::nullopt);
    talk.messages.push_back(agents::ThinkingMessage{});
    EXPECT_EQ(activity_text(&talk), "Thinking");
    agents::ToolCallMessage call;
    call.name = "Read";
    call.summary = "src/a.cpp";
    talk.messages.push_back(call);
    EXPECT_EQ(activity_text(&talk), "Read src/a.cpp");
    // The last message alone decides: the tool call before the user's message is no longer what
    // happens now.
    talk.messages.push_back(agents::UserMessage{"hi"});
    EXPECT_EQ(activity_text(&talk), std::nullopt);
}

TEST(Station, TheRowsActivityLineIsWhatTheAgentWritesNowInOneShortLine) {
    struct Case {
        std::string text;  // of the assistant message being written
        std::optional<std::string> line;
    };
    const std::string long_line(100, 'x');
    // The last line with text in it is shown, without its heading, list or quote mark; a bare code
    // fence is passed over. A long line is cut to 80 characters, the ellipsis included: 79 + 1.
    // Characters are counted, not bytes: the accented letter takes two bytes but one place, so 78
    // letters follow it.
    const Case cases[] = {
        {"", "Writing"},
        {"I read the greeter.\n\nNow adding the farewell line.  \n", "Now adding the farewell line."},
        {"## Plan\n- first step\n", "first step"},
        {"Here it is:\n```\n", "Here it is:"},
        {"> quoted\n", "quoted"},
        {long_line, std::string(79, 'x') + "\xE2\x80\xA6"},
        {"\xC3\xA9" + std::string(90, 'y'), "\xC3\xA9" + std::string(78, 'y') + "\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        agents::Conversation talk;
        agents::AssistantMessage message;
        message.text = c.text;
        talk.messages.push_back(message);
        EXPECT_EQ(activity_line(&talk), c.line) << c.text;
    }
    agents::Conversation talk;
    EXPECT_EQ(activity_line(&talk), std::nullopt);
    agents::ToolCallMessage call;
    // The prefix that names the tool's server is dropped and the tool's own name stays.
    call.name = "mcp__tessaloo__edit";
    call.summary = "src/greeter.py";
    talk.messages.push_back(call);
    EXPECT_EQ(activity_line(&talk), "edit src/greeter.py");
    // A long path keeps its file's name.
    const std::string path = "/home/someone/.config/tessaloo/worktrees/greeter-0a1b2c3d/task-add-a-farewell-1/farewell.txt";
    agents::ToolCallMessage write;
    write.name = "Write";
    core::Json input = core::Json::object();
    input.set("file_path", core::Json::string(path));
    write.summary = agents::tool_summary(input);
    write.input_text = "{\"file_path\": \"" + path + "\"}";
    talk.messages.push_back(write);
    EXPECT_EQ(activity_line(&talk), "Write " + path_tail(path));
    // Checked apart from path_tail, because the comparison above would also hold if path_tail
    // itself lost the file's name. The path has 92 characters, more than a line takes, so
    // something has to go.
    EXPECT_TRUE(activity_line(&talk)->ends_with("/farewell.txt"));
    talk.messages.push_back(agents::ThinkingMessage{});
    EXPECT_EQ(activity_line(&talk), "Thinking");
}

TEST(Station, SlotsAndTheAgentShown) {
    agents::Crew crew = crew_of(2);
    TaskStore store;
    store.tasks = {task(1, TaskStage::Planning), task(2, TaskStage::Working, 2),
                   planned(3, TaskStage::Working, {{1, true}, {1, false}, {2, false}}), task(4, TaskStage::Queued, 9)};
    StationLists lists = station_lists(store);
    // The result has one entry per slot with the id of the task its agent is at. The planning task
    // goes to slot 0 though it names no agent, the plan goes to the agent of its first open job,
    // and the queued task takes no slot.
    auto slots = slot_tasks(lists, crew.size());
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0], 1u);
    EXPECT_EQ(slots[1], 3u);
    EXPECT_EQ(slots[2], 2u);
    EXPECT_EQ(wait_slots(store.tasks[1], slots), std::vector<std::size_t>{2});
    // The third job of this plan belongs to agent 2, but slot 2 is placed at task 2, so slot 1
    // alone is found here.
    EXPECT_EQ(wait_slots(store.tasks[2], slots), std::vector<std::size_t>{1});
    EXPECT_EQ(shown_agent(crew, store.tasks[3]).name, "No agent");  // a removed agent's slot
    EXPECT_EQ(shown_agent(crew, task(5, TaskStage::Queued, 0)).name, "Manager");
    EXPECT_EQ(shown_agent(crew, store.tasks[2]).name, "Agent 1");
}

TEST(Station, SizesAndTexts) {
    // First frame: 64 a task and 28, within a cap never below 88.
    EXPECT_EQ(live_height(3, 0, 0, false), 88);
    // One task wants 64 + 28 = 92, which is under the cap for a height of 1000. Ten tasks want 668
    // and are held at 620 below.
    EXPECT_EQ(live_height(1, 0, 1000, false), 92);
    EXPECT_EQ(live_height(10, 0, 1000, true), 620);
    // The last flag raises the cap: for the same 400 it is 200 with the flag and 112 without.
    EXPECT_EQ(live_height(10, 0, 400, true), 200);
    EXPECT_EQ(live_height(10, 0, 400, false), 112);
    // A height that is already known replaces the estimate of 64 a task: 50 + 28 = 78. The result
    // may be under 88, as that floor belongs to the cap.
    EXPECT_EQ(live_height(10, 50, 1000, false), 78);
    // The input is red, green, blue and the result has red in its lowest byte: 20, 40, 60 halve to
    // 10, 20, 30 and come out as 30, 20, 10 behind a full alpha.
    EXPECT_EQ(station_tint(0x204060), quorl::Colour(0xFF302010));  // dark: halved
    EXPECT_EQ(station_tint(0xFFFFFF), quorl::Colour(0xFFFFFFFF));
    EXPECT_EQ(station_tint(0xC0C0C0), quorl::Colour(0xFFE6E6E6));  // light: toward white
    EXPECT_EQ(default_agent_kind("Codex"), 1);
    // The name is compared with its case, so this spelling gives the same default as no name at
    // all.
    EXPECT_EQ(default_agent_kind("codex"), 2);
    EXPECT_EQ(default_agent_kind(std::nullopt), 2);
    EXPECT_EQ(waiting_note(true, true, false), "Auto waits: approve the task in review, or send it back, first.");
    // With both automatic running and a run on, the text names the run. Without a task in review
    // there is no note, whatever the other flags say.
    EXPECT_EQ(waiting_note(true, true, true), "The run waits: approve the task in review, or send it back, first.");
    EXPECT_EQ(waiting_note(true, false, false), std::nullopt);
    EXPECT_EQ(waiting_note(false, true, true), std::nullopt);
}

TEST(Station, TeamRoomFitsNamesThenAvatarsThenAnOverflow) {
    // Each call below adds 42 to the width the people themselves need, the part of the room that
    // is not theirs.
    const std::vector<float> widths(5, 40.0f);
    RoomFit first = team_room_fit(0, widths);  // width unknown
    EXPECT_TRUE(first.names);
    EXPECT_EQ(first.drawn, 5u);
    // 5 × 76 + 4 × 24 = 476 with names.
    EXPECT_TRUE(team_room_fit(476 + 42, widths).names);
    // One less than the names need. The names go first and the wide gap stays, as 5 × 26 + 4 × 24
    // = 226 still fits.
    RoomFit plain = team_room_fit(475 + 42, widths);
    EXPECT_FALSE(plain.names);
    EXPECT_EQ(plain.gap, 24);
    EXPECT_EQ(plain.drawn, 5u);
    RoomFit tight = team_room_fit(170 + 42, widths);  // 5 × 26 + 4 × 10
    EXPECT_EQ(tight.gap, 10);
    EXPECT_EQ(tight.drawn, 5u);
    // The 6 added to 100 stands for the gap the last avatar does not need, 32 is an avatar with
    // its gap, and one place is given up for the overflow mark.
    RoomFit narrow = team_room_fit(100 + 42, widths);  // floor(106 / 32) − 1 = 2
    EXPECT_EQ(narrow.gap, 6);
    EXPECT_EQ(narrow.drawn, 2u);
    // Here floor(16 / 32) − 1 is negative and must end as 0, not as a wrapped count.
    EXPECT_EQ(team_room_fit(10 + 42, widths).drawn, 0u);
}

TEST(Station, AddingAgents) {
    agents::Crew crew = crew_of(9);
    EXPECT_EQ(add_custom_agent(crew), 10u);
    EXPECT_EQ(crew.members.back().name, "Agent 10");
    // The tenth agent fills the team; the next one is refused.
    EXPECT_EQ(add_custom_agent(crew), std::nullopt);

    agents::Crew three = crew_of(3);
    TaskStore store;
    ASSERT_TRUE(remove_agent(three, store, 2, std::nullopt));
    // The new agent's slot is the new size of the team, and its name is made from that slot. Agent
    // 3 moved up to slot 2 and kept its name, so a name cannot tell agents apart.
    EXPECT_EQ(add_custom_agent(three), 3u);
    EXPECT_EQ(three.members[1].name, "Agent 3");
    EXPECT_EQ(three.members[2].name, "Agent 3");  // names may repeat
    EXPECT_EQ(three.members[2].colour, agents::kCrewPalette[1]);  // the colour the removed one freed
}

TEST(Station, RemovingAnAgentRenumbersTheTasks) {
    agents::Crew crew = crew_of(3);
    TaskStore store;
    store.tasks = {task(1, TaskStage::Backlog, 2), task(2, TaskStage::Backlog, 3),
                   planned(3, TaskStage::Backlog, {{2, false}, {3, false}, {1, true}}), task(4, TaskStage::Done, 2)};
    // Counted are the backlog task 1 and the open job in the plan; the finished task 4 of the same
    // agent is not.
    EXPECT_EQ(open_jobs_of(store, 2), 2u);
    EXPECT_EQ(removal_message("Juno", 0), "Juno leaves the team.");
    EXPECT_EQ(removal_message("Juno", 1), "Juno leaves the team. Its open job waits for you to give it to another agent.");
    EXPECT_EQ(removal_message("Juno", 2), "Juno leaves the team. Its 2 open jobs wait for you to give them to other agents.");

    // The last argument is the task the agent is working on now. The refusal comes before any
    // change, so the crew still has its three members.
    auto refused = remove_agent(crew, store, 2, 2);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Agent 2 is working on TK-02: stop it first");
    EXPECT_EQ(crew.members.size(), 3u);

    const std::uint64_t revision = store.revision;
    // Slot 2 closes up: its work is left without an agent, 3 becomes 2 and 1 stays. Without this
    // the work of agent 3 would point past the team.
    ASSERT_TRUE(remove_agent(crew, store, 2, std::nullopt));
    EXPECT_EQ(crew.members.size(), 2u);
    EXPECT_EQ(store.tasks[0].agent, std::nullopt);
    EXPECT_EQ(store.tasks[1].agent, 2u);
    EXPECT_EQ(store.tasks[2].subtasks[0].agent, std::nullopt);
    EXPECT_EQ(store.tasks[2].subtasks[1].agent, 2u);
    EXPECT_EQ(store.tasks[2].subtasks[2].agent, 1u);
    EXPECT_GT(store.revision, revision);
}

TEST(Station, AnswerAndQuestionTexts) {
    EXPECT_EQ(reply_prompt(" Why? ", "Because.", " ok "), "Why?\n\nYou answered:\nBecause.\n\nMy reply to your answer:\nok");
    const std::string question(3000, 'q');
    const std::string reply(1000, 'r');
    const std::string answer = "START" + std::string(5000, 'a') + "END";
    const std::string sent = reply_prompt(question, answer, reply);
    // The answer gives way to the limit of 8000 and keeps its end: 3000 for the question, 16 and
    // 27 for the two headings with their breaks, 1000 for the reply, and 3957 left for an
    // ellipsis, 3953 letters and END.
    EXPECT_EQ(char_count(sent), 8000u);
    EXPECT_NE(sent.find("…" + std::string(3953, 'a') + "END"), std::string::npos);
    EXPECT_EQ(sent.find("START"), std::string::npos);
    // Question, reply and headings come to 7000 + 980 + 43 = 8023, so nothing is left for the
    // answer but the ellipsis.
    const std::string too_long = reply_prompt(std::string(7000, 'q'), "answer", std::string(980, 'r'));
    EXPECT_NE(too_long.find("You answered:\n…\n"), std::string::npos);

    EXPECT_EQ(answer_question_line("\n  \r\n  How do I run it?\r\nmore"), "How do I run it?");
    EXPECT_EQ(answer_question_line(" \n\t"), "");

    EXPECT_EQ(input_preview("1\n2\n3\n4\n5\n6").text, "1\n2\n3\n4\n5\n6");
    // A line break at the end starts no seventh line, so six lines are shown whole.
    EXPECT_FALSE(input_preview("1\n2\n3\n4\n5\n6\n").cut);
    InputPreview seven = input_preview("1\n2\n3\n4\n5\n6\n7");
    EXPECT_TRUE(seven.cut);
    EXPECT_EQ(seven.text, "1\n2\n3\n4\n5\n6\n… 1 more lines");
}

TEST(Station, DoneBannerFirstMatch) {
    Task done = task(1, TaskStage::Done);
    done.pr = "https://github.com/o/r/pull/1";
    done.merged = true;
    EXPECT_EQ(done_banner(done)->title, "Done, and in your project");
    done.merged = false;
    EXPECT_EQ(done_banner(done)->title, "Done, in a pull request");
    done.pr.clear();
    done.branch = "task/x-1";
    // A branch alone gives no banner; it needs recorded changes, which the next step adds.
    EXPECT_EQ(done_banner(done), std::nullopt);  // no recorded changes
    done.changes = {"M\ta.txt"};
    EXPECT_EQ(done_banner(done)->title, "Done, not in your project yet");
    // The branch is emptied so that in_place alone can bring up the next banner.
    done.branch.clear();
    done.in_place = true;
    EXPECT_EQ(done_banner(done)->title, "Done, in your project folder");
    done.in_place = false;
    EXPECT_EQ(done_banner(done), std::nullopt);
    EXPECT_EQ(done_banner(task(2, TaskStage::Review)), std::nullopt);
}

TEST(Station, FlightsPlaceEachSlotAtItsTaskOrInTheRoom) {
    const std::vector<std::optional<std::uint32_t>> slots = {7, std::nullopt, 9};
    agents::AvatarMotion flights;
    EXPECT_TRUE(in_room(flights, 1));  // nothing placed yet: all in the room
    EXPECT_FALSE(landed_at(flights, 0, 7));
    // The first update puts the agents in place without a flight: slot 0 counts as landed at time
    // 0.
    agents::update_avatar_motion(flights, flight_places(slots), 0, true);
    EXPECT_FALSE(in_room(flights, 0));
    EXPECT_TRUE(landed_at(flights, 0, 7));
    EXPECT_TRUE(in_room(flights, 1));
    EXPECT_FALSE(landed_at(flights, 2, 7));
    EXPECT_EQ(agents_on_task(flights, 9), std::vector<std::size_t>{2});

    // Slot 1 takes task 9: on the task at once, landed only once it has flown.
    flights.resting_rects[1] = {10, 500, 26, 26};
    // The key is the task and then the slot, so this is where agent 1 will stand at task 9. With
    // its resting place above, the flight has both ends.
    flights.place_rects[{9, 1}] = {40, 100, 36, 36};
    agents::update_avatar_motion(flights, flight_places({{7, 9, 9}}), 1, true);
    EXPECT_EQ(agents_on_task(flights, 9), (std::vector<std::size_t>{1, 2}));
    EXPECT_FALSE(in_room(flights, 1));
    EXPECT_FALSE(landed_at(flights, 1, 9));
    // The flight began at 1, so it is over kWalkSeconds later; the extra 0.01 keeps the check off
    // the exact end.
    agents::update_avatar_motion(flights, flight_places({{7, 9, 9}}), 1.01 + agents::kWalkSeconds, true);
    EXPECT_TRUE(landed_at(flights, 1, 9));
}
