// The window's commands reach the Manager chat of the shown session: this
// runs them through the App's command dispatch, so it needs the App and its
// project (the Manager's own behaviour is tested in
// tests/space/agents/linux/manager_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/frame.h"
#include "app/project/project.h"
#include "core/file.h"
#include "core/path.h"
#include "tests/app/linux/agent_window.h"

TEST(ManagerChat, the_windows_commands_reach_the_shown_sessions_chat) {
    AgentWindow w("commands", {});
    auto run = [&](const app::Action& action) { app::dispatch(w.app(), action); };
    run(views::act::ToggleManager{});
    EXPECT_TRUE(w.chat().shown);
    run(views::act::SetManagerAgent{agents::AgentKind::Codex});
    EXPECT_EQ(w.app().project.open->sessions[0].manager.agent, "codex");
    EXPECT_TRUE(w.app().project.toasts.empty()) << "no Manager runs yet: nothing changed for it";
    run(views::act::AskManager{"hi"});
    ASSERT_EQ(w.app().project.toasts.size(), 1u);
    EXPECT_EQ(w.app().project.toasts[0].detail, "Install Codex first: pick it in the prompt box.");
    run(views::act::StopManager{});
    EXPECT_EQ(w.chat().activity.back(), "Manager stopped");
    run(views::act::SaveProjectFile{"index.md", "# Map\n"});
    EXPECT_EQ(core::read_file(core::path_to_utf8(w.project() / "index.md")).value_or(""), "# Map\n");
    run(views::act::ToggleManager{});
    EXPECT_FALSE(w.chat().shown);
}
