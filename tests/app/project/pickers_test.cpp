#include "app/project/pickers.h"

#include <gtest/gtest.h>

#include "app/projectopen.h"
#include "app/app.h"
#include "app/project/project.h"

TEST(Pickers, layout_file_names) {
    struct Case {
        std::string_view name, file;
    };
    const Case cases[] = {
        {"a:b?", "a-b-.json"}, {"...", "layout.json"}, {"", "layout.json"}, {"  Shop v2. ", "Shop v2.json"},
        {"x/y\\z", "x-y-z.json"}, {"caf\xC3\xA9", "caf\xC3\xA9.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::layout_file_name(c.name), c.file) << c.name;
}

TEST(Pickers, no_second_picker_and_no_save_without_a_project) {
    app::App app;
    app::Project project;
    EXPECT_FALSE(app::pick_layout_file(app.wake, app.window.handle, project, true));  // nothing to save
    project.picker_open = true;
    EXPECT_FALSE(app::pick_layout_file(app.wake, app.window.handle, project, false));
    EXPECT_FALSE(app::pick_project_folder(app.wake, app.window.handle, project));
    EXPECT_FALSE(app::pick_space_folder(app.wake, app.window.handle, project, 0, std::nullopt));
    // Five spaces open: no sixth is asked for.
    project.picker_open = false;
    EXPECT_FALSE(app::pick_space_folder(app.wake, app.window.handle, project, views::max_open_spaces, std::nullopt));
    EXPECT_FALSE(project.picker_open);
    // A cancelled dialog only frees the picker.
    project.picker_open = true;
    app::apply_layout_choice(app, project, {app::DialogPurpose::OpenLayout, std::nullopt, std::nullopt});
    EXPECT_FALSE(project.picker_open);
    EXPECT_TRUE(project.toasts.empty());
}
