/*
 * Checks how the task list in .tessaloo/tasks.json is read, repaired, kept aside and written, and
 * how the list in memory is edited. Most cases plant a file in a temporary project, read it with
 * load_tasks, or with open_tasks where the crew has changed or the repaired list is to be written
 * back, and then compare the store or the file's bytes. Two kinds of trouble are kept apart: a
 * damaged file is copied or moved aside under a new name and work goes on, while a file that
 * cannot be read at all marks the store as unreadable and blocks each later write. Single records
 * go through task_from_json, which has the rules for each field.
 */
#include "space/tasks/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "space/tasks/texts.h"
#include "space/tasks/work.h"
#include "core/projectfile.h"
#include "tests/core/outside_fixture.h"
#include "tests/core/project_fixture.h"

namespace {

using tasks::Task;
using tasks::TaskKind;
using tasks::TaskStage;
using tasks::TaskStore;

// Every key of a task and a job, in the order the writer gives them.
constexpr std::string_view kCanonical = R"({
  "prefix": "SH",
  "auto": true,
  "tasks": [
    {
      "num": 7,
      "title": "Add login",
      "kind": "bug",
      "prompt": "Add a login page",
      "ai_fill": true,
      "files": [
        " notes.md"
      ],
      "agent": null,
      "stage": "review",
      "done": false,
      "start": "2025-03-05",
      "end": null,
      "auto": false,
      "subtasks": [
        {
          "title": "Backend",
          "done": true,
          "agent": 1,
          "prompt": "Write the API",
          "done_when": "tests pass",
          "report": "done it",
          "read": [
            "api/"
          ],
          "touch": [
            "api/"
          ]
        },
        {
          "title": "Frontend",
          "done": false,
          "after": [
            1
          ]
        }
      ],
      "planned": true,
      "approach": "API first",
      "branch": "task/add-login-1",
      "base": "main",
      "changes": [
        "M\tapi/x.js"
      ],
      "pr": "",
      "merged": false,
      "summary": "",
      "merge": "",
      "rewound": false,
      "fix_reason": "",
      "created": 1700000000,
      "finished": 0,
      "prompted": "Add a login page",
      "own_branch": false,
      "edited": []
    }
  ]
}
)";

TEST(TaskStore, CanonicalFileReadsAndWritesBackByteForByte) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", std::string(kCanonical));
    auto loaded = tasks::load_tasks(project.dir());
    EXPECT_FALSE(loaded.message);
    ASSERT_EQ(loaded.store.tasks.size(), 1u);
    const Task& task = loaded.store.tasks[0];
    // The id is the task's place in the loaded list and has nothing to do with its number, 7 in
    // the file.
    EXPECT_EQ(task.id, 1u);
    // The file says "own_branch": false, the one value that means the task works in the project
    // folder itself.
    EXPECT_TRUE(task.in_place);
    EXPECT_TRUE(task.planned);
    EXPECT_EQ(task.subtasks[1].after, (std::vector<std::uint64_t>{1}));
    // The second job in the file has no agent, prompt or report keys. Writing them out as empty
    // values would already break this comparison.
    EXPECT_EQ(tasks::tasks_to_text(loaded.store), kCanonical);
    ASSERT_TRUE(tasks::write_tasks(loaded.store, project.dir()));
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), kCanonical);
    // No temporary file may stay beside the list after a write that went well.
    EXPECT_FALSE(project.exists(".tessaloo/tasks.json.tmp"));
}

// The file's writer lays its text out itself; it must give what the JSON
// writer gives for the same records, quoting and empty lists included.
TEST(TaskStore, FileTextIsTheJsonWritersTextOfTheRecords) {
    TaskStore store;
    store.prefix = "Q\"\\";
    store.auto_run = true;
    // One record with nothing but a number and one with awkward values in most fields, so both the
    // empty and the filled form of the fields are written.
    Task bare;
    bare.num = 1;
    Task full;
    // The largest number that fits the field's 32 bits.
    full.num = 4294967295u;
    // A tab, a line break, a quote and a control character have to be escaped, while the accented
    // letter is beyond ASCII.
    full.title = "Tab\there, line\nbreak, quote \" and caf\xc3\xa9 \x01";
    full.kind = TaskKind::Review;
    full.files = {"a.md", ""};
    full.agent = 3;
    full.stage = TaskStage::Review;
    full.start = {2025, 2, 3};
    // A year of five digits has to survive the way out and back as well.
    full.end = {12345, 12, 31};
    full.created = UINT64_MAX;
    full.in_place = true;
    full.edited = {"src/x.cpp"};
    tasks::Job bare_job;
    tasks::Job job;
    job.title = "j";
    job.agent = 0;
    job.prompt = "p";
    job.done_when = "d";
    job.report = "r";
    job.read = {"x"};
    job.touch = {"y", "z"};
    job.after = {1, 2};
    // The second job follows 1 and 2, and 2 is itself. The writer puts both down as they are; it
    // is the reader that drops the 2.
    full.subtasks = {bare_job, job};
    store.tasks = {bare, full};

    // The text reads as JSON, the JSON writer lays the same tree out byte
    // for byte, and the tree holds the records as they were.
    const std::string text = tasks::tasks_to_text(store);
    auto tree = core::json_parse(text);
    ASSERT_TRUE(tree);
    // The file ends in a line break that the JSON writer does not add.
    EXPECT_EQ(core::json_to_text(*tree) + "\n", text);
    ASSERT_NE(tree->get("prefix")->as_string(), nullptr);
    EXPECT_EQ(tree->get("prefix")->as_string()->view(), store.prefix);
    const core::JsonArray& written = *tree->get("tasks")->as_array();
    ASSERT_EQ(written.size(), store.tasks.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::optional<Task> read = tasks::task_from_json(written[i]);
        ASSERT_TRUE(read);
        // A copy of the record, changed by the reader's rules, is what reading back must give;
        // comparing with the record itself would fail for the second job.
        Task expected = store.tasks[i];
        // The reader's own rules: an agent number 0 names no agent, and a
        // job follows only jobs before it.
        for (std::size_t j = 0; j < expected.subtasks.size(); ++j) {
            tasks::Job& job = expected.subtasks[j];
            if (job.agent == 0u) job.agent.reset();
            // The index j counts from 0 and the numbers in after from 1, so the job at j may
            // follow numbers up to j. For the second job j is 1: of {1, 2} the 1 stays and the 2
            // goes.
            std::erase_if(job.after, [&](std::uint64_t n) { return n > j; });
        }
        EXPECT_EQ(*read, expected) << i;
    }

    // An empty list is written on one line, without a break between its brackets.
    EXPECT_EQ(tasks::tasks_to_text(TaskStore{}), "{\n  \"prefix\": \"\",\n  \"auto\": false,\n  \"tasks\": []\n}\n");
}

TEST(TaskStore, TaskObjectHasTwentyNineKeysInOrderWithJobsUnderSubtasks) {
    Task task;
    task.title = "t";
    // A job without an agent, so that the subtasks list has something to show below.
    tasks::add_job(task, std::nullopt);
    TaskStore store;
    store.tasks = {task};
    auto file = core::json_parse(tasks::tasks_to_text(store));
    ASSERT_TRUE(file);
    const core::Json& json = (*file->get("tasks")->as_array())[0];
    // Collected in the order of the file and compared as a list, so a key in the wrong place fails
    // just like a missing one.
    std::vector<std::string> keys;
    for (const core::JsonMember& m : *json.as_object()) keys.push_back(m.key);
    const std::vector<std::string> expected = {
        "num",     "title",   "kind",    "prompt",  "ai_fill", "files",   "agent",      "stage",
        "done",    "start",   "end",     "auto",    "subtasks", "planned", "approach",  "branch",
        "base",    "changes", "pr",      "merged",  "summary", "merge",   "rewound",    "fix_reason",
        "created", "finished", "prompted", "own_branch", "edited"};
    EXPECT_EQ(keys, expected);
    // A new job writes its title and its done flag and nothing else; its other keys appear once
    // they hold something.
    EXPECT_EQ(core::json_to_compact_text(*json.get("subtasks")), R"([{"title":"New job","done":false}])");
}

// A stage and a done flag as they stand in the file, and the stage the task has after loading.
struct StageCase {
    const char* stage;
    bool done;
    TaskStage loaded;
};

TEST(TaskStore, StagesFoldOnLoad) {
    // The done flag outranks the stage: "backlog" with true is Done, and "done" with false is
    // Backlog. Nobody is at work on a list just loaded, so working comes back as Review, queued
    // and planning as Backlog. Text that names no stage counts as Backlog too.
    const StageCase cases[] = {
        {"working", false, TaskStage::Review},  {"review", false, TaskStage::Review},
        {"queued", false, TaskStage::Backlog},  {"planning", false, TaskStage::Backlog},
        {"done", false, TaskStage::Backlog},    {"backlog", true, TaskStage::Done},
        {"working", true, TaskStage::Done},     {"nonsense", false, TaskStage::Backlog},
    };
    for (const StageCase& c : cases) {
        auto json = core::json_parse(std::string(R"({"title":"a","stage":")") + c.stage + R"(","done":)" +
                                     (c.done ? "true" : "false") + "}");
        auto task = tasks::task_from_json(*json);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->stage, c.loaded) << c.stage << " " << c.done;
    }
}

TEST(TaskStore, NumbersZeroTasksAfterTheLargestAndSkipsUnusableElements) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json",
                  R"({"tasks":[{"title":"a"},{},"x",{"title":3},{"title":"b","num":5},{"title":"c","num":0}]})");
    TaskStore store = tasks::load_tasks(project.dir()).store;
    // Of six elements three stay: the empty object has no title, "x" is no object and the title 3
    // is no text.
    ASSERT_EQ(store.tasks.size(), 3u);
    // The largest number in the file is 5, so the first task, which has none, gets 6. The last one
    // has 0, which counts as none, and gets 7.
    EXPECT_EQ(store.tasks[0].num, 6u);
    EXPECT_EQ(store.tasks[1].num, 5u);
    EXPECT_EQ(store.tasks[2].num, 7u);
    // Ids count the tasks that were kept, not the elements of the list, so the sixth element has
    // id 3.
    EXPECT_EQ(store.tasks[2].id, 3u);
    EXPECT_EQ(store.next_num, 8u);
    const std::uint32_t id = tasks::add_task(store, TaskKind::Feature, "  next one \n", false, {}, std::nullopt, 9);
    EXPECT_EQ(store.find(id)->num, 8u);
    EXPECT_EQ(store.find(id)->prompt, "next one");
    // Numbers below ten are filled up to two digits in a label.
    EXPECT_EQ(tasks::task_label(store, id), store.prefix + "-08");
}

TEST(TaskStore, DefaultPrefixes) {
    // Two words give their initials, whether a hyphen or a capital parts them: dataViewer is DV.
    // One word gives its first two letters, so docs is DO, and a single letter is filled up with
    // K. In app2Go the capital after the digit starts no new word, and a name that does not begin
    // with a letter falls back to TK.
    const std::pair<const char*, const char*> cases[] = {
        {"docs", "DO"}, {"MyApp", "MA"}, {"my-app", "MA"}, {"x", "XK"},          {"2024", "TK"},
        {"--", "TK"},   {"dataViewer", "DV"}, {"caf\xC3\xA9-app", "CA"}, {"app2Go", "AP"}, {"2048game", "TK"},
    };
    for (auto [name, prefix] : cases) EXPECT_EQ(tasks::derive_prefix(name), prefix) << name;
    // Without a file the prefix comes from the name of the project's folder.
    ProjectFolder project;
    EXPECT_EQ(tasks::load_tasks(project.dir()).store.prefix, tasks::derive_prefix(
                                                                  std::filesystem::path(project.dir()).filename().string()));
}

TEST(TaskStore, FieldReadingRules) {
    // An agent has to be a whole number above 0. A fraction form such as 2.0 and a number in
    // quotes read as no agent, not as an error.
    const std::pair<const char*, std::optional<std::uint32_t>> agents[] = {
        {"0", std::nullopt}, {"-1", std::nullopt}, {"2.0", std::nullopt}, {"\"3\"", std::nullopt}, {"3", 3u}};
    for (auto [text, agent] : agents) {
        auto task = tasks::task_from_json(*core::json_parse(std::string(R"({"title":"a","agent":)") + text + "}"));
        EXPECT_EQ(task->agent, agent) << text;
    }
    auto date = [](const char* text) { return tasks::parse_task_date(core::Json::string(text)); };
    EXPECT_FALSE(date("2025-13-01").present());
    EXPECT_FALSE(date("0-01-01").present());
    // Single digits are accepted and the day is not compared with the month's length, so 31
    // February is kept as written. Month 13 and year 0 above give no date.
    EXPECT_EQ(date("2025-2-31"), (tasks::TaskDate{2025, 2, 31}));

    // Several odd values in one record; each is settled by its own rule and none of them costs the
    // task.
    auto task = tasks::task_from_json(*core::json_parse(
        R"({"title":"a","planned":true,"subtasks":[],"own_branch":"no","edited":["  a/b ","  "],"files":[" f "]})"));
    // A plan without jobs is no plan, whatever the flag in the file says.
    EXPECT_FALSE(task->planned);
    EXPECT_FALSE(task->in_place);
    // Edited paths are trimmed and blank ones dropped, but files below keeps its blanks, since a
    // file's name may begin with one.
    EXPECT_EQ(task->edited, (std::vector<std::string>{"a/b"}));
    EXPECT_EQ(task->files, (std::vector<std::string>{" f "}));
}

TEST(TaskStore, AfterPointsOnlyBackAndFollowsADroppedJob) {
    // The second element has no title: the jobs after it move up, and their
    // numbers for later jobs follow them; no job waits on itself or later.
    auto task = tasks::task_from_json(*core::json_parse(R"({"title":"t","planned":true,"subtasks":[
        {"title":"one"}, {"title":7}, {"title":"three","after":[1,2,3]}, {"title":"four","after":[3,4,9,0]}]})"));
    ASSERT_EQ(task->subtasks.size(), 3u);
    // In the file "three" is job 3 and asks for 1, 2 and 3. Job 2 was dropped and 3 is the job
    // itself, so 1 is left.
    EXPECT_EQ(task->subtasks[1].after, (std::vector<std::uint64_t>{1}));
    // Job 3 of the file has become job 2, so the 3 turns into a 2. The 4 is the job itself, 9 does
    // not exist and 0 numbers no job.
    EXPECT_EQ(task->subtasks[2].after, (std::vector<std::uint64_t>{2}));
}

TEST(TaskStore, RemoveJobRenumbersAfter) {
    Task task;
    task.planned = true;
    for (int i = 0; i < 3; ++i) tasks::add_job(task, 1);
    task.subtasks[1].after = {1};
    task.subtasks[2].after = {1, 2};
    // The argument is an index from 0, but after holds numbers from 1: this takes out job 2. The
    // third job becomes the second, and its {1, 2} shrinks to {1}.
    tasks::remove_job(task, 1);
    ASSERT_EQ(task.subtasks.size(), 2u);
    EXPECT_TRUE(task.subtasks[0].after.empty());
    EXPECT_EQ(task.subtasks[1].after, (std::vector<std::uint64_t>{1}));
    tasks::remove_job(task, 0);
    // The same index twice, as the second job has moved up to 0. With the last job gone the task
    // stops being a planned one.
    tasks::remove_job(task, 0);
    EXPECT_FALSE(task.planned);
}

TEST(TaskStore, SetPlanKeepsEarlierAfterAndRefusesBlankPlans) {
    TaskStore store;
    const std::uint32_t id = tasks::add_task(store, TaskKind::Feature, "do it", false, {}, 2u, 1);
    tasks::Plan blank;
    // Two jobs with neither a title nor a prompt. Such a plan is refused and the task stays as it
    // was.
    blank.jobs.resize(2);
    EXPECT_FALSE(tasks::set_plan(store, id, blank));
    EXPECT_FALSE(store.find(id)->planned);

    tasks::Plan plan;
    plan.title = "  Build it  ";
    plan.kind = TaskKind::Change;
    plan.jobs.resize(3);
    plan.jobs[0].title = "a";
    plan.jobs[1].prompt = "second job's prompt";
    plan.jobs[2].title = "c";
    // For job 3 the own number goes, the double 1 becomes one, and the rest is in order: {1, 2}.
    plan.jobs[2].after = {3, 1, 1, 2};
    // A report tells of work done, so it must not come in with a new plan.
    plan.jobs[2].report = "old";
    ASSERT_TRUE(tasks::set_plan(store, id, plan));
    const Task& task = *store.find(id);
    EXPECT_EQ(task.title, "Build it");
    // A job without a title takes one from its prompt.
    EXPECT_EQ(task.subtasks[1].title, "second job's prompt");
    EXPECT_EQ(task.subtasks[2].after, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(task.subtasks[2].report.empty());
    // The task was given to agent 2 when it was added. Under a plan the jobs name their agents, so
    // the task's own is cleared.
    EXPECT_FALSE(task.agent);
    EXPECT_EQ(task.kind, TaskKind::Change);
}

TEST(TaskStore, DamagedFileIsKeptAsideEachTimeUnderANewName) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", "{not json");
    auto first = tasks::load_tasks(project.dir());
    EXPECT_EQ(first.message, "tasks.json could not be read (it is not JSON); it was kept as tasks.broken-1.json");
    // The damaged file is out of the way under its new name, so the store may be written again.
    // That is the difference from an unreadable file, which is still in its place.
    EXPECT_FALSE(first.store.unreadable);
    // A second damaged file, this time by its bytes. It must get the next free name, or the copy
    // kept first would be lost.
    project.write(".tessaloo/tasks.json", "\xFF\xFE{}");
    auto second = tasks::load_tasks(project.dir());
    EXPECT_EQ(second.message,
              "tasks.json could not be read (it is not UTF-8 text); it was kept as tasks.broken-2.json");
    EXPECT_EQ(project.read(".tessaloo/tasks.broken-1.json"), "{not json");
    EXPECT_EQ(project.read(".tessaloo/tasks.broken-2.json"), "\xFF\xFE{}");
    EXPECT_TRUE(tasks::write_tasks(second.store, project.dir()));
}

// A file that parses but is damaged in part: the tasks that read are kept,
// the file as it was goes aside, and opening writes what was read in its
// place. One that holds nothing usable is moved aside whole.
TEST(TaskStore, DamagedFilesAreReadAsFarAsTheyGoAndKeptAsTheyWere) {
    // The file's text, the titles that can still be read from it, the whole message, and whether
    // the file went aside without a list being written in its place.
    struct Row {
        std::string text;
        std::vector<std::string> titles;
        std::string message;
        bool moved;  // nothing was usable: the file itself went aside
    };
    // Shared by the rows where part of the file could be used; there the file is kept as a copy.
    const std::string kept = ". The file as it was is kept as tasks.broken-1.json";
    const Row rows[] = {
        {"{\"tasks\":[{\"title\":\"caf\xE9\"},{\"title\":\"b\"}]}",
         {"caf\xEF\xBF\xBD", "b"},
         "tasks.json is damaged: it holds text that is not UTF-8, shown with \xEF\xBF\xBD in its place" + kept,
         false},
        {R"({"tasks":[{"title":"a"},7,{"title":3},{"title":"d"}]})",
         {"a", "d"},
         "tasks.json is damaged: 2 entries of its list are not tasks and were left out" + kept,
         false},
        {R"({"tasks":[[],{"title":"a"}]})", {"a"},
         "tasks.json is damaged: 1 entry of its list is not a task and was left out" + kept, false},
        {R"({"prefix":"PR","tasks":{"title":"a"}})", {},
         "tasks.json is damaged: its \"tasks\" is not a list, so no task was read" + kept, false},
        {R"([{"title":"a"}])", {},
         "tasks.json could not be read (it is not a task list: its top level is not an object); it was kept as "
         "tasks.broken-1.json",
         true},
    };
    for (const Row& row : rows) {
        ProjectFolder project;
        project.write(".tessaloo/tasks.json", row.text);
        // No agents were removed, so a write can come only from the repair itself.
        tasks::OpenedTasks opened = tasks::open_tasks(project.dir(), {});
        std::vector<std::string> titles;
        for (const Task& task : opened.store.tasks) titles.push_back(task.title);
        EXPECT_EQ(titles, row.titles) << row.text;
        EXPECT_EQ(opened.message, row.message) << row.text;
        // The damaged flag stands for a list that was read in part. A file moved aside whole is
        // reported by the message alone.
        EXPECT_EQ(opened.damaged, !row.moved) << row.text;
        EXPECT_FALSE(opened.store.unreadable) << row.text;
        // In both outcomes the copy holds the bytes as they were, the parts that were left out
        // included.
        EXPECT_EQ(project.read(".tessaloo/tasks.broken-1.json"), row.text);
        if (row.moved) {
            // With no list read and no agents removed, nothing new is put in the file's place.
            EXPECT_FALSE(project.exists(".tessaloo/tasks.json")) << row.text;
            continue;
        }
        // What was read replaced the file: the next open finds it whole.
        EXPECT_EQ(project.read(".tessaloo/tasks.json"), tasks::tasks_to_text(opened.store)) << row.text;
        tasks::LoadedTasks again = tasks::load_tasks(project.dir());
        // The repaired file reads without a message, so the same damage is reported once and no
        // second copy is made.
        EXPECT_FALSE(again.message) << row.text;
        EXPECT_EQ(again.store.tasks.size(), row.titles.size()) << row.text;
        EXPECT_FALSE(project.exists(".tessaloo/tasks.broken-2.json")) << row.text;
    }
}

TEST(TaskStore, AFileLargerThanTheLimitIsLeftAsItIsAndNeverWrittenOver) {
    ProjectFolder project;
    std::string big = R"({"tasks":[{"title":"a"}]})";
    // Blanks after the closing bracket leave the JSON valid, so the size alone, one byte past the
    // limit, is what stops the reading.
    big.resize(tasks::kMaxTasksFileBytes + 1, ' ');
    project.write(".tessaloo/tasks.json", big);
    tasks::LoadedTasks loaded = tasks::load_tasks(project.dir());
    EXPECT_TRUE(loaded.store.tasks.empty());
    // The mark that blocks writing. Without it the next save would put the almost empty list over
    // a file that still holds all tasks.
    ASSERT_TRUE(loaded.store.unreadable);
    EXPECT_EQ(loaded.message,
              "tasks.json could not be read (it is larger than 16 MiB); the tasks are not saved until it can be read");
    tasks::add_task(loaded.store, TaskKind::Feature, "new", false, {}, std::nullopt, 0);
    EXPECT_FALSE(tasks::write_tasks(loaded.store, project.dir()));
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), big);
    EXPECT_FALSE(project.exists(".tessaloo/tasks.broken-1.json"));

    // Nor is a list written that the next open would not read: the file
    // that reads stays.
    big.resize(tasks::kMaxTasksFileBytes, ' ');
    project.write(".tessaloo/tasks.json", big);
    tasks::LoadedTasks edge = tasks::load_tasks(project.dir());
    ASSERT_FALSE(edge.message);
    ASSERT_EQ(edge.store.tasks.size(), 1u);
    // The summary alone is as long as the limit, so the keys around it push the text over.
    edge.store.tasks[0].summary = std::string(tasks::kMaxTasksFileBytes, 'x');
    auto saved = tasks::write_tasks(edge.store, project.dir());
    // The store itself is fine here and not marked unreadable; the refusal comes from the size of
    // the text that was about to be written.
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "the list would be larger than 16 MiB, more than is read back, so the file was left as it is");
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), big);
}

TEST(TaskStore, UnreadableFileIsNeverWritten) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", R"({"tasks":[{"title":"keep me"}]})");
    const auto path = std::filesystem::path(project.file(".tessaloo/tasks.json"));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Some users can read the file in spite of its mode, and then the case cannot be produced. The
    // rights are given back before the skip, since the skip leaves the test.
    if (core::read_file(path.string())) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user reads files of mode 000 (root, or a system without such modes)";
    }
    auto loaded = tasks::load_tasks(project.dir());
    ASSERT_TRUE(loaded.store.unreadable);
    EXPECT_TRUE(loaded.message);
    // A change to the list first, so that there is something the refused save would have written.
    tasks::add_task(loaded.store, TaskKind::Feature, "new", false, {}, std::nullopt, 0);
    auto saved = tasks::write_tasks(loaded.store, project.dir());
    EXPECT_FALSE(saved);
    // The test itself needs the rights back to look at the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), R"({"tasks":[{"title":"keep me"}]})");
}

TEST(TaskStore, FileThatIsAFolderIsNeitherReadNorReplaced) {
    ProjectFolder project;
    // A folder stands where the file should be, with another one inside that would be missed if
    // the write removed or replaced it.
    std::filesystem::create_directories(project.file(".tessaloo/tasks.json/inside"));
    auto loaded = tasks::load_tasks(project.dir());
    ASSERT_TRUE(loaded.store.unreadable);
    // Only the beginning is fixed; the reason in the brackets is left open here.
    EXPECT_TRUE(loaded.message->starts_with("tasks.json could not be read ("));
    EXPECT_FALSE(tasks::write_tasks(loaded.store, project.dir()));
    EXPECT_TRUE(project.exists(".tessaloo/tasks.json/inside"));
}

TEST(TaskStore, LinkOutOfTheProjectIsNeitherReadNorWrittenThrough) {
    ProjectFolder project;
    OutsideFile outside(R"({"tasks":[{"title":"a private note"}]})");
    // The list's name becomes a link to a file outside the project. Where no link can be made
    // there is nothing to check.
    if (!plant_link(outside.path(), std::filesystem::path(project.file(".tessaloo/tasks.json"))))
        GTEST_SKIP() << "this system makes no links here";
    auto loaded = tasks::load_tasks(project.dir());
    // The outside file holds a valid task list, so an empty store shows that the link was not
    // followed when reading.
    EXPECT_TRUE(loaded.store.tasks.empty());
    ASSERT_TRUE(loaded.message);
    EXPECT_EQ(*loaded.message, "tasks.json could not be read (" + std::string(core::kLeadsOutsideProject) +
                                   "); the tasks are not saved until it can be read");
    tasks::add_task(loaded.store, TaskKind::Feature, "new", false, {}, std::nullopt, 0);
    EXPECT_FALSE(tasks::write_tasks(loaded.store, project.dir()));
    // The outside file keeps its text, so the save did not go through the link either.
    EXPECT_EQ(outside.text(), R"({"tasks":[{"title":"a private note"}]})");
}

TEST(TaskTexts, ShortTitleAndPoints) {
    // The first line with text gives the title. It is cut at the end of a word, and the ellipsis
    // stands right behind it.
    EXPECT_EQ(tasks::short_title(" \n  Fix the login page, then the signup page, and check the reset flow too, please.",
                                 TaskKind::Feature),
              "Fix the login page, then the signup page, and check the\xE2\x80\xA6");
    // The cut falls after "menus", and the comma that follows is dropped before the ellipsis.
    EXPECT_EQ(tasks::short_title("Tidy the settings page and the export dialog, then menus, and more after that",
                                 TaskKind::Feature),
              "Tidy the settings page and the export dialog, then menus\xE2\x80\xA6");
    // With no text to take a title from, the kind of task gives one.
    EXPECT_EQ(tasks::short_title("   ", TaskKind::Bug), "New bug fix");
    // Both marks are taken off, the dash and the number behind it. The 1.5 in the next case is not
    // a list number, as no blank follows its point.
    EXPECT_EQ(tasks::text_points("- 1. Open the file"), (std::vector<std::string>{"Open the file"}));
    EXPECT_EQ(tasks::text_points("1.5 ms is the target"), (std::vector<std::string>{"1.5 ms is the target"}));
    // A full stop ends a point when a capital follows: "Make" begins a new one, "then" does not.
    EXPECT_EQ(tasks::text_points("Add a button. Make it blue. then ship it"),
              (std::vector<std::string>{"Add a button.", "Make it blue. then ship it"}));
    // A single letter before the stop does not end a point, although a capital follows. A line
    // break does.
    EXPECT_EQ(tasks::text_points("a. B\nc"), (std::vector<std::string>{"a. B", "c"}));
}

}  // namespace

namespace {

TEST(TaskStore, OpeningRenumbersAgentsAndWritesOnlyAFileReadWhole) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json",
                  R"({"prefix":"PR","tasks":[{"title":"a","agent":2},{"title":"b","agent":6,"subtasks":[{"title":"j","agent":1}]}]})");
    // The slots removed from the crew, in no sorted order. The task of agent 2 moves to 1, while
    // the task of 6 and the job of 1 are left without an agent.
    const std::size_t removed[] = {6, 1};
    auto opened = tasks::open_tasks(project.dir(), removed);
    EXPECT_FALSE(opened.message);
    EXPECT_EQ(opened.store.tasks[0].agent, 1u);
    EXPECT_FALSE(opened.store.tasks[1].agent);
    EXPECT_FALSE(opened.store.tasks[1].subtasks[0].agent);
    // The new numbers are on disk straight away, so the file and the smaller crew agree from the
    // start.
    EXPECT_EQ(project.read(".tessaloo/tasks.json"), tasks::tasks_to_text(opened.store));

    ProjectFolder empty;
    tasks::open_tasks(empty.dir(), removed);
    // A project without a list gets none just because agents were removed.
    EXPECT_FALSE(empty.exists(".tessaloo/tasks.json"));
    empty.write(".tessaloo/tasks.json", "{broken");
    // The file is moved aside whole as in the table of damaged files, but there no agents were
    // removed and no new list was written. Here the removals bring one about.
    auto damaged = tasks::open_tasks(empty.dir(), removed);
    EXPECT_TRUE(damaged.message);
    EXPECT_EQ(empty.read(".tessaloo/tasks.broken-1.json"), "{broken");
    // The damaged file is kept aside and a fresh list started beside the renumbered crew.
    ASSERT_TRUE(empty.exists(".tessaloo/tasks.json"));
    EXPECT_EQ(empty.read(".tessaloo/tasks.json"), tasks::tasks_to_text(damaged.store));
}

}  // namespace

namespace {

// A number wider than its field reads as nothing, never as what is left of
// it after wrapping: 2^64 + 5 is no 5, and neither is 2^32 + 5 as a num.
TEST(TaskStore, NumbersPastTheirFieldsWidthReadAsNothing) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", R"({"tasks":[
        {"title":"a","num":3},
        {"title":"b","num":18446744073709551621,"agent":18446744073709551617,
         "created":18446744073709551621,"finished":18446744073709551616,
         "subtasks":[{"title":"j","agent":18446744073709551617},{"title":"k","after":[18446744073709551617]}]},
        {"title":"c","num":4294967301,"agent":4294967297,"created":18446744073709551615}]})");
    const TaskStore store = tasks::load_tasks(project.dir()).store;
    ASSERT_EQ(store.tasks.size(), 3u);
    const Task& b = store.tasks[1];
    const Task& c = store.tasks[2];
    // The unreadable nums are numbered after the largest readable one.
    EXPECT_EQ(store.tasks[0].num, 3u);
    // Wrapped to its low bits, this num would be 5, so the 4 shows that it read as nothing. The 5
    // of c proves less, as 2^32 + 5 would wrap to the same value.
    EXPECT_EQ(b.num, 4u);
    EXPECT_EQ(c.num, 5u);
    EXPECT_EQ(store.next_num, 6u);
    // The agent in the file is 2^64 + 1. Wrapped, it would quietly give the task to agent 1.
    EXPECT_FALSE(b.agent);
    EXPECT_EQ(b.created, 0u);
    // The file has exactly 2^64 here, which comes to 0 either way; created above, with 2^64 + 5,
    // is the check that can tell.
    EXPECT_EQ(b.finished, 0u);
    ASSERT_EQ(b.subtasks.size(), 2u);
    EXPECT_FALSE(b.subtasks[0].agent);
    // Here 2^64 + 1 would wrap to 1, a number this second job could really follow.
    EXPECT_TRUE(b.subtasks[1].after.empty());
    // An agent past 32 bits stays past every crew; the largest 64-bit
    // number is still a number.
    EXPECT_EQ(c.agent, std::optional<std::uint32_t>(UINT32_MAX));
    // UINT64_MAX is 2^64 − 1, the last value that still fits, so it must not be treated like the
    // ones above.
    EXPECT_EQ(c.created, UINT64_MAX);
}

// Only "own_branch": false makes a task work in place; a file of an older
// version, or written by hand, without the key gives every task its branch.
TEST(TaskStore, OnlyOwnBranchFalseMeansInPlace) {
    // The text is put into the record behind the title; the empty one stands for a missing key.
    // Neither null, 0 nor the word "false" in quotes counts as false.
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {R"(,"own_branch":true)", false},
        {R"(,"own_branch":false)", true},
        {R"(,"own_branch":null)", false},
        {R"(,"own_branch":0)", false},
        {R"(,"own_branch":"false")", false},
    };
    for (auto [member, in_place] : cases) {
        // The member brings its own comma, so the record stays valid JSON with and without it.
        auto task = tasks::task_from_json(*core::json_parse(std::string(R"({"title":"a")") + member + "}"));
        ASSERT_TRUE(task) << member;
        EXPECT_EQ(task->in_place, in_place) << member;
    }
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", R"({"tasks":[{"title":"a","num":1},{"title":"b","num":2}]})");
    tasks::OpenedTasks opened = tasks::open_tasks(project.dir(), {});
    ASSERT_EQ(opened.store.tasks.size(), 2u);
    EXPECT_FALSE(opened.store.tasks[0].in_place);
    EXPECT_FALSE(opened.store.tasks[1].in_place);
    // Opening and writing must not turn the missing key into false, or both tasks would work in
    // the project folder from the next load on.
    ASSERT_TRUE(tasks::write_tasks(opened.store, project.dir()));
    const std::string text = project.read(".tessaloo/tasks.json");
    EXPECT_EQ(text.find("\"own_branch\": false"), std::string::npos) << text;
}

// Through the lifecycle's save: a tasks.json that is there but could not be
// read keeps its bytes, and the user is told the tasks were not saved.
TEST(TaskStore, TheNextSaveNeverWritesOverAFileThatCouldNotBeRead) {
    std::string big = R"({"tasks":[{"title":"a"}]})";
    big.resize(tasks::kMaxTasksFileBytes + 1, ' ');
    // How the bad file is put in place, and how to tell afterwards that it was left alone.
    struct Row {
        const char* what;
        std::function<void(const ProjectFolder&)> plant;
        std::function<bool(const ProjectFolder&)> intact;
    };
    // The lambdas hold big by reference, which works because it is declared before the table and
    // outlives it.
    const Row rows[] = {
        {"larger than is read", [&](const ProjectFolder& p) { p.write(".tessaloo/tasks.json", big); },
         [&](const ProjectFolder& p) { return p.read(".tessaloo/tasks.json") == big; }},
        {"a folder",
         [](const ProjectFolder& p) { std::filesystem::create_directories(p.file(".tessaloo/tasks.json/inside")); },
         [](const ProjectFolder& p) { return p.exists(".tessaloo/tasks.json/inside"); }},
    };
    for (const Row& row : rows) {
        ProjectFolder project;
        row.plant(project);
        tasks::Work work;
        work.project = project.dir();
        work.store = tasks::load_tasks(project.dir()).store;
        ASSERT_TRUE(work.store.unreadable) << row.what;
        std::vector<agents::JobNotice> notices;
        tasks::WorkHost host;
        // Notices are collected here, as save_tasks tells the user about a failed write through
        // the host and returns nothing this test looks at.
        host.notice = [&](agents::JobNotice n) { notices.push_back(std::move(n)); };
        tasks::add_task(work.store, TaskKind::Feature, "new work", false, {}, std::nullopt, 0);
        tasks::save_tasks(work, host);
        // The first refusal must not clear the mark: a second save has to be refused and reported
        // as well, which is why two notices are expected.
        tasks::save_tasks(work, host);  // and the one after it
        EXPECT_TRUE(row.intact(project)) << row.what;
        ASSERT_EQ(notices.size(), 2u) << row.what;
        EXPECT_EQ(notices[0].title, "The tasks were not saved") << row.what;
        // The notice begins with the file's path and then gives the reason found on loading, so
        // the user learns which file to look at.
        EXPECT_TRUE(notices[0].text.starts_with(tasks::tasks_file_path(project.dir()) + ": tasks.json could not be read ("))
            << notices[0].text;
    }
}

// The next task's number is one above every number given, also one whose
// task was deleted since: a label never names two tasks.
TEST(TaskStore, ANewTaskNeverTakesTheNumberOfADeletedNewestOne) {
    ProjectFolder project;
    project.write(".tessaloo/tasks.json", R"({"tasks":[{"title":"a","num":1},{"title":"b","num":2},{"title":"c","num":3}]})");
    TaskStore store = tasks::load_tasks(project.dir()).store;
    // The task with the highest number goes. Counting from the tasks that are left would give 3
    // again, so the count in next_num has to stand on its own.
    tasks::remove_task(store, store.tasks.back().id);
    const std::uint32_t d = tasks::add_task(store, TaskKind::Feature, "d", false, {}, std::nullopt, 0);
    EXPECT_EQ(store.find(d)->num, 4u);
    tasks::remove_task(store, d);
    // With d gone the last task is b, number 2, and removing it leaves a alone. The next number is
    // still 5, since 4 was given to d.
    tasks::remove_task(store, store.tasks.back().id);
    const std::uint32_t e = tasks::add_task(store, TaskKind::Feature, "e", false, {}, std::nullopt, 0);
    EXPECT_EQ(store.find(e)->num, 5u);
    EXPECT_EQ(tasks::task_label(store, e), store.prefix + "-05");
}

}  // namespace
