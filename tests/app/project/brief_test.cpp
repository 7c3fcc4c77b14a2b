/*
 * Opens a small project, waits for its file listing and checks what that does to
 * .tessaloo/brief.md. Each test prepares the folder, calls open(), then lets file_list_applied()
 * hand the finished listing to the feature table. That hand-over runs on the test's own thread, so
 * Eco Mode may be switched on after open(), and the brief can be checked as soon as the call
 * returns. The outcomes covered are a written brief, a failed write told by a toast, and no brief
 * while Eco Mode is off.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/project/project.h"
#include "app/features.h"
#include "core/file.h"
#include "core/path.h"
#include "tests/app/opened.h"
#include "tests/app/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Opened : test::OpenedApp {
    fs::path brief() const { return project / ".tessaloo" / "brief.md"; }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((project / name).parent_path());
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(project / name), text));
    }
    // Applies the events that come until a file list has been applied; the
    // others are dropped. False when none came in time.
    bool file_list_applied() {
        // The listing comes from another thread, so the wait polls against a deadline. A steady
        // clock keeps a change of the system time from shortening it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::optional<app::AppEvent> event = channel.events.try_receive();
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (app::event_if<scan::FileIndexDone>(*event)) return app::feature_event(app::feature_table(), app, *event);
        }
        return false;
    }
    std::string brief_text() const {
        auto text = core::read_file(core::path_to_utf8(brief()));
        return text ? *text : std::string("(no brief.md)");
    }
};

std::string header(const std::string& name) {
    return "# " + name +
           ": project brief\n\nWritten by tessaloo from its scan of the code and kept current as the code changes. "
           "Read it before exploring the repository.\n";
}

TEST(ProjectBrief, an_opened_project_gets_its_brief_from_its_files) {
    Opened o;
    o.write("src/a.cpp", "int a;\n");
    o.write("src/b.cpp", "int b;\n");
    o.write("README.md", "# Shop\n");
    o.open();
    o.app.eco.on = true;  // the brief is kept while Eco Mode is on
    EXPECT_FALSE(fs::exists(o.brief()));  // listed off the UI thread
    ASSERT_TRUE(o.file_list_applied());
    // README.md lies at the root, so it counts among the 3 files but adds no folder. The one
    // folder is src/ with its 2 files.
    EXPECT_EQ(o.brief_text(), header(o.app.project.open->name) +
                                  "\n\n## Code\n\n3 files in 1 folders.\n\nTop folders: `src/` (2).\n");
    EXPECT_TRUE(o.app.project.toasts.empty());
}

TEST(ProjectBrief, a_brief_that_cannot_be_written_says_so_and_stays) {
    Opened o;
    // The inner folder also serves as a witness: if it is still there afterwards, the failed write
    // removed nothing.
    fs::create_directories(o.brief() / "in-the-way");  // a folder in the file's place
    o.open();
    o.app.eco.on = true;
    ASSERT_TRUE(o.file_list_applied());
    EXPECT_TRUE(fs::is_directory(o.brief() / "in-the-way"));
    ASSERT_EQ(o.app.project.toasts.size(), 1u);
    const app::ProjectToast& toast = o.app.project.toasts[0];
    // rfind with position 0 can match at the start alone, which makes this a prefix test. The
    // reason after the last colon is left open and shown if the test fails.
    EXPECT_EQ(toast.title.rfind("The project brief was not written: " + core::path_to_utf8(o.brief()) + ": ", 0), 0u)
        << toast.title;
    EXPECT_EQ(toast.level, 4);
}

TEST(ProjectBrief, no_brief_is_written_while_eco_mode_is_off) {
    Opened o;
    o.write("src/a.cpp", "int a;\n");
    o.open();
    ASSERT_FALSE(o.app.eco.on);
    // Without this wait the missing brief would prove nothing, since the listing might not have
    // arrived yet.
    ASSERT_TRUE(o.file_list_applied());
    EXPECT_FALSE(fs::exists(o.brief()));
    EXPECT_TRUE(o.app.project.toasts.empty());
}

}  // namespace
