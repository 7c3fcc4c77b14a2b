#include "space/tasks/taskpage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts what the page asked of the App.
struct PageCalls {
    int layouts = 0;
    int redraws = 0;
    tasks::TaskPageHost host() {
        tasks::TaskPageHost h;
        h.page.full_page_changed = [this](bool) { ++layouts; };
        h.redraw = [this] { ++redraws; };
        return h;
    }
};

views::KeyEvent key(views::KeyInput input, bool shift, bool ctrl, bool alt) { return {std::move(input), shift, ctrl, alt}; }

}  // namespace

TEST(TaskPageKey, ctrl_shift_k_switches_the_page_while_a_project_is_open) {
    struct Case {
        const char* name;
        views::KeyEvent key;
        bool project_open;
        bool taken;
    };
    const Case cases[] = {
        {"Ctrl+Shift+k", key(std::string("k"), true, true, false), true, true},
        {"Ctrl+Shift+K", key(std::string("K"), true, true, false), true, true},
        {"no project open", key(std::string("k"), true, true, false), false, false},
        {"Alt held too", key(std::string("k"), true, true, true), true, false},
        {"without Shift", key(std::string("k"), false, true, false), true, false},
        {"without Ctrl", key(std::string("K"), true, false, false), true, false},
        {"another letter", key(std::string("j"), true, true, false), true, false},
        {"a named key", key(views::PickerKey::Enter, true, true, false), true, false},
    };
    for (const Case& c : cases) {
        tasks::TaskPageState state;
        PageCalls calls;
        EXPECT_EQ(tasks::task_page_key(state, c.key, c.project_open, calls.host()), c.taken) << c.name;
        EXPECT_EQ(state.page.full_page, c.taken) << c.name;
        EXPECT_EQ(calls.layouts, c.taken ? 1 : 0) << c.name;
        EXPECT_EQ(calls.redraws, c.taken ? 1 : 0) << c.name;
    }
}

TEST(TaskPageKey, switching_back_to_the_tasks_puts_the_keyboard_in_the_task_box) {
    tasks::TaskPageState state;
    PageCalls calls;
    const views::KeyEvent switch_key = key(std::string("k"), true, true, false);
    ASSERT_TRUE(tasks::task_page_key(state, switch_key, true, calls.host()));
    EXPECT_TRUE(state.page.full_page);
    EXPECT_FALSE(state.page.box.focus_request);
    ASSERT_TRUE(tasks::task_page_key(state, switch_key, true, calls.host()));
    EXPECT_FALSE(state.page.full_page);
    EXPECT_TRUE(state.page.box.focus_request);
}

TEST(TaskPageShown, the_page_shows_its_tasks_or_its_terminals_while_the_project_is_in_view) {
    struct Case {
        bool in_view, lifecycle_open, full_page;
        bool tasks, terminals;
    };
    const Case cases[] = {
        {true, true, false, true, false},   {true, true, true, false, true},    {false, true, false, false, false},
        {false, true, true, false, false},  {true, false, false, false, false}, {true, false, true, false, false},
    };
    for (const Case& c : cases) {
        tasks::TaskPageState state;
        state.page.full_page = c.full_page;
        tasks::Work work;
        if (c.lifecycle_open) work.project = "/projects/shop";
        const std::string name = std::to_string(c.in_view) + std::to_string(c.lifecycle_open) + std::to_string(c.full_page);
        EXPECT_EQ(tasks::task_page_shown(state, work, c.in_view), c.tasks) << name;
        EXPECT_EQ(tasks::terminals_page_shown(state, work, c.in_view), c.terminals) << name;
    }
}
