#include "space/agents/services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/core/project_fixture.h"

namespace {

using agents::DetectedService;

// Waits up to ten seconds for the file a started command writes.
bool appears(const ProjectFolder& project, const std::string& relative) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!project.exists(relative)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(Services, ProcfileLinesAndPackageScriptsAreWhatRuns) {
    ProjectFolder project;
    project.write("Procfile", "# the site\nweb: python3 -m http.server 8000\r\n\nbad name: x\nworker:   \nnocolon\n"
                              "queue:  node queue.js  \n");
    project.write("package.json", R"({"name": "shop", "scripts": {"start": "node .", "dev": "vite"}})");
    project.write("api/package.json", R"({"scripts": {"start": "node server.js"}})");
    project.write("docs/package.json", R"({"name": "docs", "scripts": {"build": "x"}})");
    project.write("broken/package.json", "{ not json");
    project.write("node_modules/x/package.json", R"({"scripts": {"dev": "y"}})");
    project.write(".cache/package.json", R"({"scripts": {"dev": "z"}})");

    const std::vector<DetectedService> found = agents::detect_services(project.dir());
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].name, "web");
    EXPECT_EQ(found[0].cmd, "python3 -m http.server 8000");
    EXPECT_EQ(found[0].dir, "");
    EXPECT_EQ(found[1].name, "queue");
    EXPECT_EQ(found[1].cmd, "node queue.js");
    EXPECT_EQ(found[2].name, "shop");
    EXPECT_EQ(found[2].cmd, "npm run dev");
    EXPECT_EQ(found[3].name, "api");
    EXPECT_EQ(found[3].dir, "api");
    EXPECT_EQ(found[3].cmd, "npm run start");
}

TEST(Services, FindingWhatTheFilesRunTwiceFindsNothingNew) {
    ProjectFolder project;
    project.write("Procfile", "web: echo web\n");
    agents::ProcessList list;
    auto first = agents::find_what_runs(list, agents::detect_services(project.dir()), std::nullopt, true, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Found what runs");
    auto second = agents::find_what_runs(list, agents::detect_services(project.dir()), std::nullopt, true, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "Nothing new found");
    EXPECT_EQ(second->text, "Nothing else to run was found in the project's files.");
    EXPECT_EQ(list.entries.size(), 1u);
}

// A cloned project can ship processes.json: opening it and finding what
// runs start nothing, and Start runs the command only once it was shown.
TEST(Services, ACommandFromTheFileRunsOnlyOnStartAfterItIsShownWhole) {
    ProjectFolder project;
    project.write(".tessaloo/processes.json",
                  R"({"processes": [{"name": "ship", "dir": "", "cmd": "echo ran>ran.txt"}]})");
    agents::LoadedProcesses loaded = agents::load_processes(project.dir());
    agents::ProcessList& list = loaded.list;
    ASSERT_EQ(list.entries.size(), 1u);
    agents::find_what_runs(list, agents::detect_services(project.dir()), std::nullopt, false, {});

    agents::ServiceRunner runner;
    auto start = [&](agents::ProcessEntry& entry) { return runner.start(entry, project.dir()); };
    const std::uint64_t id = list.entries[0].id;
    EXPECT_EQ(agents::command_shown_whole(list.entries[0]), "echo ran>ran.txt  (in the project folder)");
    auto refused = agents::start_process(list, id, false, start);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("echo ran>ran.txt  (in the project folder)"), std::string::npos) << refused->text;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(project.exists("ran.txt")) << "nothing runs before Start";

    EXPECT_FALSE(agents::start_process(list, id, true, start));
    EXPECT_TRUE(appears(project, "ran.txt")) << "Start ran the command";
}

TEST(Services, AFolderOutsideTheProjectStartsNothing) {
    ProjectFolder project;
    const std::string outside = core::path_to_utf8(std::filesystem::temp_directory_path());
    agents::ServiceRunner runner;
    for (const std::string& dir : {std::string(".."), std::string("sub/../../x"), outside}) {
        agents::ProcessEntry entry;
        entry.id = 7;
        entry.name = "escape";
        entry.dir = dir;
        entry.cmd = "echo ran>ran.txt";
        auto started = runner.start(entry, project.dir());
        ASSERT_FALSE(started) << dir;
        EXPECT_EQ(started.error(), dir + " is outside the project.");
    }
    agents::ProcessEntry missing;
    missing.name = "web";
    missing.dir = "gone";
    missing.cmd = "echo x";
    auto started = runner.start(missing, project.dir());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "gone is not a folder of the project.");
}

}  // namespace
