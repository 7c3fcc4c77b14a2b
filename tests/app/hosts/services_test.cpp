// The App's side of the services list: a command the user typed is kept as
// theirs, so it runs without the question a command of processes.json gets.
#include "app/hosts/services.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "space/services/approval.h"
#include "tests/app/opened.h"

namespace {

// Approval goes by the command's text within a project folder: the file's command raises a
// question, while saving a typed command approves that text, so its start raises none.
TEST(ServicesHost, a_typed_command_runs_without_the_question_a_file_command_gets) {
    test::OpenedApp o;
    std::filesystem::create_directories(o.project / ".tessaloo");
    std::ofstream(o.project / ".tessaloo" / "processes.json")
        << R"({"processes": [{"name": "web", "dir": "", "cmd": "echo from the file"}]})";
    // Opening reads processes.json into the store, so the file has to be written first.
    o.open();
    services::ServicesWork& work = o.app.services.work;
    ASSERT_EQ(work.store.entries.size(), 1u);
    services::ServiceEntry& entry = work.store.entries[0];
    ASSERT_TRUE(entry.from_file);
    // Kept by value, so the row can be looked up again by id after the actions have run.
    const std::uint64_t id = entry.id;

    services::apply_action(o.app.services, services::StartServiceRow{id, false}, app::services_host(o.app));
    ASSERT_TRUE(work.question) << "the file's command is asked about";
    // The answer is no: the question is closed, and the file's command must still be unapproved
    // further down.
    services::apply_action(o.app.services, services::AnswerFileCommand{false}, app::services_host(o.app));

    // Stands in for the user's edit of the row; SaveRows then names the typed command to approve.
    entry.record.cmd = "echo typed";
    services::apply_action(o.app.services, services::SaveRows{{"echo typed"}}, app::services_host(o.app));
    EXPECT_TRUE(services::command_approved(o.app.project.settings_dir, o.folder(), "echo typed"));
    EXPECT_FALSE(services::command_approved(o.app.project.settings_dir, o.folder(), "echo from the file"));
    services::apply_action(o.app.services, services::StartServiceRow{id, false}, app::services_host(o.app));
    EXPECT_FALSE(work.question) << "what the user typed runs at once";
    EXPECT_EQ(work.store.find(id)->state, services::RunState::Running);
    std::ifstream saved(o.project / ".tessaloo" / "processes.json");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"cmd\": \"echo typed\""), std::string::npos);
    // The start above ran a real command, so its process is stopped before the fixture goes.
    services::stop_all_services(work.store);
}

}  // namespace
