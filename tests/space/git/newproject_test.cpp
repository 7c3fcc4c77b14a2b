// The New project form's folder check and its buttons, in headless frames:
// a folder that holds files offers to load it, and each new path is checked
// anew.
#include "space/git/newproject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "tests/app/tempdir.h"
#include "tests/space/views/frames.h"

namespace git {
namespace {

struct NewProjectScreen {
    views::test::Frames frames;
    NewProjectForm form;
    std::vector<NewProjectAction> actions;
    NewProjectScreen() {
        frames.view = [this] {
            quorl::Style holder;
            holder.width = quorl::fixed(520);
            quorl::column(frames.ctx, holder);
            draw_new_project_folder(frames.ctx, form, true, true);
            draw_new_project_buttons(frames.ctx, form, true, actions);
            quorl::end_container(frames.ctx);
        };
    }
    void show(const std::string& folder) {
        form.folder = folder;
        frames.frames(2);
    }
};

TEST(NewProjectForm, a_full_folder_is_loaded_and_each_new_path_is_checked_again) {
    TempDir dir;
    const std::filesystem::path full = dir.path / "shop", free = dir.path / "fresh", file = dir.path / "notes.txt";
    std::filesystem::create_directories(full);
    std::ofstream(full / "package.json") << "{}";
    std::ofstream(file) << "x";

    NewProjectScreen s;
    // A free folder, then one that holds files: the second is looked at anew.
    s.show(core::path_to_utf8(free));
    EXPECT_TRUE(s.frames.shows("Next"));
    EXPECT_FALSE(s.frames.shows("Load it instead"));
    s.show(core::path_to_utf8(full));
    EXPECT_TRUE(s.frames.shows("This folder isn't empty"));
    EXPECT_FALSE(s.frames.shows("Next")) << "a full folder is never made anew";
    ASSERT_TRUE(s.frames.click("Load it instead"));
    ASSERT_EQ(s.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<new_project_action::OpenAsItIs>(s.actions[0]));
    EXPECT_EQ(std::get<new_project_action::OpenAsItIs>(s.actions[0]).folder, core::path_to_utf8(full));

    // A file typed after a free folder is not taken for free.
    s.actions.clear();
    s.show(core::path_to_utf8(free));
    s.show(core::path_to_utf8(file));
    EXPECT_TRUE(s.frames.shows("A file has that name"));
    ASSERT_TRUE(s.frames.click("Next"));
    EXPECT_TRUE(s.actions.empty()) << "Next stays off for a file";
}

}  // namespace
}  // namespace git
