// Opening a project while its files are read on a thread of their own: the
// window goes on meanwhile, only the newest open is applied, and what the
// user started in the meantime stays.
#include "app/project/opening.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/app.h"
#include "app/panes/pane.h"
#include "app/project/project.h"
#include "app/viewframe.h"
#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/workspace.h"
#include "space/views/recent.h"
#include "tests/app/opened.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Drives an open by hand in place of the window's loop: open starts the read of a folder, the read
// comes back as an event on the channel, and a test decides when that event is applied. Tests that
// need only the finished open leave this to test::finish_opening; those about stale reads take
// each one with next_read and pass it to apply_project_read in the order they choose. The settings
// folder and the project folders share one temporary root, so links, pipes and damaged files can
// be put in place before the open.
struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    fs::path root = make_unique_temp_folder("tessaloo-opening");

    // The channel's wake must be in the app before the first open. A fixed shell keeps the panes
    // independent of the user's own, and a settings folder under the root keeps recent.json out of
    // the real settings.
    Window() {
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
        app.project.settings_dir = core::path_to_utf8(root / "settings");
    }
    // Panes are closed first, as their shells may still be using folders under the root. The
    // error_code form of remove_all is used because an exception leaving a destructor would end
    // the whole test run.
    ~Window() {
        app::close_all_panes(app.terminals);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A project folder whose backlog holds one task of this title.
    std::string project(const std::string& name, const std::string& task) {
        // The title goes into the JSON as it is, so it must hold no quote or backslash: "slow"
        // gives {"tasks":[{"title":"slow"}]}.
        const fs::path folder = root / name;
        EXPECT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / ".tessaloo" / "tasks.json"),
                                            R"({"tasks":[{"title":")" + task + R"("}]})"));
        return core::path_to_utf8(folder);
    }
    void open(const std::string& folder) { app::open_project_folder(app, app.project, folder); }
    // The next read that comes back (other events are dropped: none is
    // under test here).
    std::optional<app::ProjectRead> next_read() {
        // The deadline turns a read that never comes back into an empty result, which the callers
        // assert on, instead of a test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (auto event = channel.events.try_receive()) {
                if (auto* read = std::get_if<app::ProjectRead>(&*event)) return std::move(*read);
                // Looks at the next event without sleeping; the pause below is only for an empty
                // channel.
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
    // The titles in the order of the store, so a comparison with a list checks the order and the
    // number of tasks too. With no project open the result is expected to be empty.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const tasks::Task& task : app.tasks.work.store.tasks) out.push_back(task.title);
        return out;
    }
};

}  // namespace

TEST(OpeningProject, the_window_goes_on_while_the_files_are_read_and_says_so) {
    Window w;
    // What the read finds is applied only once its event is taken, as the
    // loop of the window would take it: until then the window goes on.
    const std::string folder = w.project("shop", "slow");
    w.open(folder);
    // This holds however fast the read is: its event stays on the channel, and nothing here has
    // taken it yet.
    EXPECT_FALSE(w.app.project.open) << "the open waits for its files off the UI thread";
    ASSERT_TRUE(w.app.project.opening);
    const views::FrameInput shown = app::frame_input(w.app);
    ASSERT_TRUE(shown.space && shown.space->start);
    EXPECT_EQ(shown.space->start->opening, "shop") << "the start page says what is opening";

    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    ASSERT_TRUE(w.app.project.open);
    EXPECT_EQ(w.app.project.open->folder, folder);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"slow"}));
    // The start page must be gone once the project is open, whether the frame has no space at all
    // or a space without a start.
    EXPECT_FALSE(app::frame_input(w.app).space && app::frame_input(w.app).space->start);
}

TEST(OpeningProject, pipes_and_devices_among_the_files_neither_hold_the_open_nor_pass_unsaid) {
    Window w;
    const std::string folder = w.project("shop", "kept");
    const fs::path root = core::path_from_utf8(folder);
    // No writer ever comes: a read that waited on these would never end.
    ASSERT_EQ(::mkfifo((root / ".tessaloo" / "map.json").c_str(), 0600), 0);
    // Each pipe stands for a file that a different part of the open reads, so one reader that
    // skips the check for a regular file is enough to hang the open.
    ASSERT_EQ(::mkfifo((root / ".tessaloo" / "agents.json").c_str(), 0600), 0);
    std::error_code ec;
    // The link is refused for where it leads, not for being a device: the reason expected below is
    // kLeadsOutsideProject, while the pipes give kNotRegularFile.
    fs::create_symlink("/dev/zero", root / "package.json", ec);
    if (ec) GTEST_SKIP() << "no link to /dev/zero here: " << ec.message();
    ASSERT_EQ(::mkfifo((root / "requirements.txt").c_str(), 0600), 0);
    w.open(folder);
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events)) << "the open never came back";
    ASSERT_TRUE(w.app.project.open);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"kept"}));
    std::vector<std::string> said;
    for (const app::ProjectToast& toast : w.app.project.toasts) said.push_back(toast.title + ": " + toast.detail);
    // File and reason must stand in the same notice; a name in one and the reason in another does
    // not count.
    auto told = [&](std::string_view file, std::string_view why) {
        return std::ranges::any_of(said, [&](const std::string& line) {
            return line.find(file) != std::string::npos && line.find(why) != std::string::npos;
        });
    };
    EXPECT_TRUE(told("agents.json", core::kNotRegularFile)) << testing::PrintToString(said);
    EXPECT_TRUE(told("map.json", core::kNotRegularFile)) << testing::PrintToString(said);
    EXPECT_TRUE(told("package.json", core::kLeadsOutsideProject)) << testing::PrintToString(said);
    EXPECT_TRUE(told("requirements.txt", core::kNotRegularFile)) << testing::PrintToString(said);
    // Counts the notices that name package.json whatever reason they give, so a second reader that
    // reports the same file with other words fails here as well.
    EXPECT_EQ(std::ranges::count_if(said, [](const std::string& line) { return line.find("package.json") != std::string::npos; }),
              1) << "each file is named once";
}

TEST(OpeningProject, only_the_newest_open_is_applied_in_whichever_order_the_reads_come_back) {
    // Both orders are forced by hand, since the order in which two reading threads end cannot be
    // relied on.
    for (bool newest_first : {false, true}) {
        Window w;
        const std::string a = w.project("a", "from a");
        const std::string b = w.project("b", "from b");
        // Two opens with no event taken in between, so both reads are under way and b is the
        // newest.
        w.open(a);
        w.open(b);
        std::optional<app::ProjectRead> first = w.next_read();
        std::optional<app::ProjectRead> second = w.next_read();
        ASSERT_TRUE(first && second);
        // The reads are told apart by their folder, not by their arrival. If the first is b's,
        // read_a refers to the second and read_b to the first; the two asserts below fail if both
        // came from one folder.
        app::ProjectRead& read_a = first->folder == a ? *first : *second;
        app::ProjectRead& read_b = first->folder == a ? *second : *first;
        ASSERT_EQ(read_a.folder, a);
        ASSERT_EQ(read_b.folder, b);
        if (newest_first) {
            app::apply_project_read(w.app, w.app.project, read_b);
            // The stale read comes after the project is already open, and must not replace b by a.
            app::apply_project_read(w.app, w.app.project, read_a);
        } else {
            app::apply_project_read(w.app, w.app.project, read_a);
            EXPECT_FALSE(w.app.project.open) << "a stale read opens nothing";
            app::apply_project_read(w.app, w.app.project, read_b);
        }
        ASSERT_TRUE(w.app.project.open) << newest_first;
        EXPECT_EQ(w.app.project.open->folder, b) << newest_first;
        EXPECT_EQ(w.titles(), (std::vector<std::string>{"from b"})) << newest_first;
        EXPECT_FALSE(w.app.project.opening);
        // Both folders were asked for, yet one entry is expected: a project enters the recent list
        // when its read is applied, not when it is asked for.
        ASSERT_EQ(w.app.project.recent.size(), 1u) << "the stale open is not even listed";
        EXPECT_EQ(w.app.project.recent[0].path, b);
    }
}

TEST(OpeningProject, a_close_or_an_open_of_the_shown_project_drops_the_open_under_way) {
    Window w;
    const std::string a = w.project("a", "from a");
    const std::string b = w.project("b", "from b");
    w.open(a);
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));

    // Asked for b, then back to a, which is shown: a stays.
    w.open(b);
    // Project a is already shown, so this starts no new read; its effect is to drop the open of b.
    w.open(a);
    EXPECT_FALSE(w.app.project.opening);
    // Dropping an open does not stop its read. The event for b still arrives, and
    // apply_project_read has to recognise it as stale.
    std::optional<app::ProjectRead> late = w.next_read();
    ASSERT_TRUE(late);
    app::apply_project_read(w.app, w.app.project, *late);
    EXPECT_EQ(w.app.project.open->folder, a);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"from a"}));

    // Asked for b, then closed: the start page stays.
    w.open(b);
    // The close comes while b is being read and a is still shown, so it must both empty the window
    // and make the coming read stale.
    app::close_project(w.app, w.app.project);
    late = w.next_read();
    ASSERT_TRUE(late);
    app::apply_project_read(w.app, w.app.project, *late);
    EXPECT_FALSE(w.app.project.open);
    EXPECT_TRUE(w.titles().empty());
}

TEST(OpeningProject, a_terminal_started_while_the_files_are_read_stays) {
    Window w;
    const std::string a = w.project("a", "from a");
    const std::string b = w.project("b", "from b");
    w.open(a);
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    // An empty result means the pane was started; a value would be the error.
    ASSERT_EQ(app::spawn_terminal_pane(w.app, {}, {}, false), std::nullopt);
    // The id is copied, because the pane it belongs to is closed when b opens.
    const std::uint64_t before = w.app.terminals.panes.back().id;

    w.open(b);
    // Started after b was asked for but before its read is applied, so a is still the open project
    // at this moment.
    ASSERT_EQ(app::spawn_terminal_pane(w.app, {}, {}, false), std::nullopt);
    const std::uint64_t meanwhile = w.app.terminals.panes.back().id;
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    ASSERT_EQ(w.app.project.open->folder, b);
    std::vector<std::uint64_t> ids;
    for (const app::Pane& pane : w.app.terminals.panes) ids.push_back(pane.id);
    // Compares the whole list: it fails if the new terminal was closed, and also if the old one
    // was left behind.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{meanwhile})) << "the old project's terminal closes; the new one stays";
    EXPECT_NE(before, meanwhile);
}

// recent.json that is a link out of the settings folder is never written
// through; the window says so once, and again only after a save that went
// through.
TEST(OpeningProject, a_refused_save_of_the_recent_list_is_shown_once) {
    // The file outside holds "theirs", which is no recent list, so any write through the link
    // would show up when it is read back.
    Window w;
    const fs::path settings = w.root / "settings";
    const fs::path outside = w.root / "elsewhere.json";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(outside), "theirs"));
    fs::create_directories(settings);
    fs::create_symlink(outside, settings / "recent.json");
    const std::string a = w.project("a", "from a");
    const std::string b = w.project("b", "from b");
    const std::string refused = core::path_to_utf8(settings / "recent.json") +
                                " is a link to a file outside the settings folder; it was left as it is";
    // Counts the notices equal in title, text and level, so a changed wording gives 0 and not a
    // false match.
    auto told = [&] {
        std::size_t n = 0;
        for (const app::ProjectToast& toast : w.app.project.toasts)
            if (toast == app::ProjectToast{"The recent projects are not saved", refused, 3}) ++n;
        return n;
    };
    ::testing::internal::CaptureStderr();
    w.open(a);
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    EXPECT_EQ(told(), 1u);
    w.open(b);
    ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
    // Renaming saves the recent list too. With the two opens this makes several refused saves in a
    // row, and still one notice.
    app::rename_project(w.app.project, "B");
    EXPECT_EQ(told(), 1u) << "said once, not at every save";
    ::testing::internal::GetCapturedStderr();
    auto text = core::read_file(core::path_to_utf8(outside));
    EXPECT_EQ(text ? *text : "", "theirs");

    // With the link gone the next save can write a regular file. That success is what allows a
    // later refusal to be told again, so the link is put back only after it.
    fs::remove(settings / "recent.json");
    app::rename_project(w.app.project, "B again");
    EXPECT_TRUE(fs::is_regular_file(settings / "recent.json"));
    fs::remove(settings / "recent.json");
    fs::create_symlink(outside, settings / "recent.json");
    ::testing::internal::CaptureStderr();
    app::rename_project(w.app.project, "B once more");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told(), 2u) << "a new refusal after a save that went through is said again";
}

TEST(OpeningProject, a_damaged_file_is_named_in_a_notice_and_kept_as_it_was) {
    // One byte past the limit is the smallest size that must be refused.
    const std::size_t past_limit = core::kMaxWorkspaceFileBytes + 1;
    struct Case {
        const char* file;          // under .tessaloo
        std::string text;          // what it holds; padded with zeros to `size` when that is larger
        std::size_t size;
        const char* said;          // part of the notice, which also names the file
        const char* aside;         // the copy made of it, or nothing when it stays as it is
    };
    // The rows cover a file too large to read, text in a wrong encoding, and values of a wrong
    // type. In the second row the byte E9 opens a three-byte UTF-8 sequence, but a quote follows
    // it. The large file has no copy made and stays unsaved; the others are copied aside under a
    // name that depends on the file.
    const Case cases[] = {
        {"workspace.json", R"({"name": "big"})", past_limit, "it is larger than 64 MiB). Changes are not saved.", nullptr},
        {"workspace.json", "{\"name\": \"caf\xE9\"}", 0, "(it holds text that is not UTF-8)", "workspace.broken.json"},
        {"workspace.json", R"({"name": 3, "sessions": 5})", 0, R"(its "name", "sessions" are of the wrong type)",
         "workspace.broken.json"},
        {"workspace.json", R"({"sessions": [{"nodes": [1, "x", {"n": "one", "dir": "/src", "x": 0, "y": 0, "w": 9, "h": 9}]}]})",
         0, R"(its "nodes" is of the wrong type)", "workspace.broken.json"},
        {"map.json", R"({"version": 2, "nodes": {"key": "f:1"}})", 0, R"(its "nodes" is of the wrong type)",
         "map.broken-1.json"},
        {"agents.json", R"({"crew": []})", 0, R"(it has neither "manager" nor "agents")", "agents.broken-1.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.said);
        // A new window and root for each row, so notices and copies of an earlier row cannot
        // satisfy this one.
        Window w;
        const std::string folder = w.project("shop", "kept");
        const fs::path file = core::path_from_utf8(folder) / ".tessaloo" / c.file;
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(file), c.text));
        // Only the first row grows: its text has 15 bytes and its size is past the limit. The
        // others have size 0, which is never larger than their text.
        if (c.size > c.text.size()) fs::resize_file(file, c.size);  // sparse: nothing is written to the disk
        w.open(folder);
        ASSERT_TRUE(test::finish_opening(w.app, w.app.project, w.channel.events));
        std::vector<std::string> said;
        for (const app::ProjectToast& toast : w.app.project.toasts) said.push_back(toast.title + ": " + toast.detail);
        // One notice must hold both the file's name and the reason, since a reason alone would not
        // tell the user which file it is about.
        EXPECT_TRUE(std::ranges::any_of(said, [&](const std::string& line) {
            return line.find(c.file) != std::string::npos && line.find(c.said) != std::string::npos;
        })) << testing::PrintToString(said);
        std::error_code ec;
        if (c.aside) {
            EXPECT_EQ(core::read_file(core::path_to_utf8(file.parent_path() / c.aside)).value_or("<none>"), c.text);
        } else {
            EXPECT_EQ(fs::file_size(file, ec), c.size) << "the file stays as it is";
        }
    }
}
