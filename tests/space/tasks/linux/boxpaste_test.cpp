// Ctrl+V in the task box with a picture on the real X11 clipboard: the
// handler saves it as a PNG in the attachments folder and the box shows it
// as a chip on the next frame.
#include <gtest/gtest.h>

#include "space/tasks/handler.h"
#include "space/tasks/taskbox.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/linux/xclip_fixture.h"
#include "tests/ui/widget_screen.h"

namespace {

class TaskBoxPaste : public xclip_fixture::XClipboard {};

TEST_F(TaskBoxPaste, APictureOnTheClipboardBecomesAChip) {
    ProjectFolder project;
    const std::string png = xclip_fixture::rgba_png(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    ASSERT_FALSE(png.empty());
    offer("image/png", png);

    tasks::Work work;
    work.project = project.dir();
    tasks::PageModel page;
    tasks::PageActions actions;
    agents::Crew crew;
    quorl::testing::WidgetScreen screen([&](quorl::Ctx& ctx) {
        tasks::TaskBoxInputs in;
        in.crew = &crew;
        in.width = 380;
        tasks::task_box(ctx, in, page.box, actions);
    });
    page.box.focus_request = true;
    screen.frames(2);
    quorl::key_press(screen.ctx, quorl::kKeyV, quorl::kCtrl);
    screen.frame();
    ASSERT_EQ(actions.size(), 1u);

    tasks::PageHost host;
    host.work.now = [] { return std::uint64_t{1700000000}; };
    host.clipboard_files = [] { return plat::clipboard_files({}); };
    host.clipboard_picture = [] { return plat::clipboard_picture({}); };
    ASSERT_TRUE(std::holds_alternative<tasks::page::PastePicture>(actions[0]));
    tasks::page_action_handler(work, page, host, std::get<tasks::page::PastePicture>(std::move(actions[0])));
    screen.frame();
    ASSERT_EQ(page.box.attachments.size(), 1u);
    const std::string& path = page.box.attachments[0].text;
    EXPECT_EQ(core::path_from_utf8(path).parent_path(), core::path_from_utf8(project.file(".tessaloo/attachments")));
    auto bytes = core::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
}

}  // namespace
