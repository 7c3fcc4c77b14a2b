// The project page's actions carried out after the frame: what each does to
// the backlog, tasks.json, the task box and the page, and what it refuses.
#include "space/tasks/handler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "tests/core/project_fixture.h"

namespace {

using tasks::TaskStage;

// Carries out page actions on a real project folder, while the host's callbacks only record what
// they were asked. The store, the notices, the opened addresses and the saved file can then be
// read straight after act returns.
struct Handler {
    ProjectFolder folder;
    tasks::Work work;
    tasks::PageModel page;
    tasks::PageHost host;
    std::vector<agents::JobNotice> notices;
    std::vector<std::string> opened;
    std::optional<plat::Picture> picture;
    bool picked = false;

    Handler() {
        work.project = folder.dir();
        work.store.prefix = "HT";
        host.work.notice = [this](agents::JobNotice n) { notices.push_back(std::move(n)); };
        host.work.log = [](std::string) {};
        // Runs the work at once on the calling thread, so it is over before act returns and no
        // test has to wait.
        host.work.start_thread = [](std::function<void()> body) { body(); };
        // Reports are dropped, so whatever would be done on receiving one does not happen in these
        // tests.
        host.work.post = [](tasks::WorkReport) {};
        host.work.now = [] { return std::uint64_t{1700000000}; };
        host.clipboard_files = [] { return std::vector<std::string>{}; };
        // Empty until a test sets picture, which stands for a clipboard without one.
        host.clipboard_picture = [this] { return picture; };
        host.pick_files = [this] { picked = true; };
        host.open_address = [this](std::string_view a) {
            opened.emplace_back(a);
            return std::optional<std::string>{};
        };
        host.open_path = [this](std::string_view p) {
            opened.emplace_back(p);
            return std::optional<agents::JobNotice>{};
        };
    }
    void act(tasks::PageAction action) { tasks::page_action_handler(work, page, host, std::move(action)); }
    // Puts the task straight into the store and writes no file, so a tasks.json found later comes
    // from the action under test. The stage is set afterwards, whatever add_task chose.
    std::uint32_t add(TaskStage stage, std::optional<std::uint32_t> agent = std::nullopt) {
        const std::uint32_t id = tasks::add_task(work.store, tasks::TaskKind::Feature, "a task", false, {}, agent, 1);
        work.store.find(id)->stage = stage;
        return id;
    }
    // Reads the file back from the disk instead of trusting the store. Text that does not parse
    // gives an empty Json.
    core::Json saved() const {
        auto json = core::json_parse(folder.read(".tessaloo/tasks.json"));
        return json ? *json : core::Json{};
    }
};

TEST(PageActions, TaskBoxTextBecomesASavedBacklogTaskForTheManager) {
    Handler h;
    h.work.store.auto_run = true;
    // Both attachments end up in the task's files as plain text, in the order given. No agent is
    // named, so the task is left to the Manager.
    h.act(tasks::page::AddFromTaskBox{"Add a login page", {{tasks::AttachmentKind::Link, "https://example.com/design"}, {tasks::AttachmentKind::Picture, "shot.png"}}});
    ASSERT_EQ(h.work.store.tasks.size(), 1u);
    const tasks::Task& task = h.work.store.tasks[0];
    EXPECT_EQ(task.prompt, "Add a login page");
    EXPECT_EQ(task.prompted, "Add a login page");
    EXPECT_EQ(task.files, (std::vector<std::string>{"https://example.com/design", "shot.png"}));
    EXPECT_FALSE(task.agent);
    // Taken over from the store's switch, set above before the task was added.
    EXPECT_TRUE(task.auto_run);
    EXPECT_EQ(task.stage, TaskStage::Backlog);  // no coding agent here: it waits
    const core::Json file = h.saved();
    ASSERT_TRUE(file.get("tasks"));
    EXPECT_EQ(file.get("tasks")->as_array()->size(), 1u);
    ASSERT_FALSE(h.notices.empty());
    EXPECT_EQ(h.notices.back().title, "The Manager can't read it");
}

TEST(PageActions, AutoSwitchIsSavedAndTasksChangedWrites) {
    Handler h;
    // Switching has to write the file by itself, with no task in the store yet.
    h.act(tasks::page::SetAuto{true});
    EXPECT_TRUE(h.work.store.auto_run);
    EXPECT_TRUE(h.folder.exists(".tessaloo/tasks.json"));
    h.add(TaskStage::Backlog);
    // The task added above is only in memory; this action is what brings it into the file.
    h.act(tasks::page::TasksChanged{});
    EXPECT_EQ(h.saved().get("tasks")->as_array()->size(), 1u);
}

TEST(PageActions, RunRefusesAnAgentPastTheTeam) {
    Handler h;
    h.work.crew.members.resize(2);
    // With two members, agent 3 is past the team. The task has to stay in the backlog, and the
    // notice names it HT-01, from the prefix set in Handler and the number in two digits.
    const std::uint32_t id = h.add(TaskStage::Backlog, 3);
    h.act(tasks::page::RunTask{id});
    EXPECT_EQ(h.work.store.find(id)->stage, TaskStage::Backlog);
    ASSERT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.notices[0].title, "Pick an agent first");
    EXPECT_EQ(h.notices[0].text, "HT-01 has no agent. Pick one in the task sheet, then run it.");
}

TEST(PageActions, BackToBacklogOnlyFromTheQueueOrReview) {
    Handler h;
    const std::uint32_t queued = h.add(TaskStage::Queued, 1);
    const std::uint32_t working = h.add(TaskStage::Working, 1);
    // Set by hand to show that going back also clears the done mark.
    h.work.store.find(queued)->done = true;
    h.act(tasks::page::BackToBacklog{queued});
    h.act(tasks::page::BackToBacklog{working});
    EXPECT_EQ(h.work.store.find(queued)->stage, TaskStage::Backlog);
    EXPECT_FALSE(h.work.store.find(queued)->done);
    EXPECT_EQ(h.work.store.find(working)->stage, TaskStage::Working);
    EXPECT_TRUE(h.folder.exists(".tessaloo/tasks.json"));
}

TEST(PageActions, DeleteRemovesTheTaskAndSaves) {
    Handler h;
    const std::uint32_t id = h.add(TaskStage::Backlog);
    h.act(tasks::page::DeleteTask{id});
    EXPECT_TRUE(h.work.store.tasks.empty());
    // The file has to be written again with an empty list, or the task would be back at the next
    // load.
    EXPECT_TRUE(h.saved().get("tasks")->as_array()->empty());
}

TEST(PageActions, AFeatureNotBuiltYetSaysSoAndChangesNothing) {
    Handler h;
    h.act(tasks::page::NotBuiltYet{"Code map", "The code map comes with the project scan."});
    ASSERT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.notices[0].kind, agents::NoticeKind::Information);
    EXPECT_EQ(h.notices[0].title, "Code map: not built yet");
    EXPECT_EQ(h.notices[0].text, "The code map comes with the project scan.");
    EXPECT_TRUE(h.work.store.tasks.empty());
    EXPECT_TRUE(h.opened.empty());
}

TEST(PageActions, TheEmptyFolderOffersAnswerGoesToTheHost) {
    Handler h;
    std::vector<bool> answers;
    // The action only passes the answer on, so both true and false have to arrive as they were
    // given, in order and without a notice.
    h.host.empty_folder_choice = [&answers](bool set_up) { answers.push_back(set_up); };
    h.act(tasks::page::EmptyFolderChoice{true});
    h.act(tasks::page::EmptyFolderChoice{false});
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_TRUE(h.notices.empty());
}

TEST(PageActions, OnlyWebAddressesOpenInTheBrowser) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://example.com", true}, {"http://x", true},         {"http://", false},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"HTTPS://x", false},
        {"ftp://host/file", false},
    };
    for (auto [address, opens] : cases) {
        // A new Handler for each address keeps the counts at zero before the action. Each address
        // then either opens or gives one notice, never both.
        Handler h;
        h.act(tasks::page::OpenInBrowser{std::string(address)});
        EXPECT_EQ(h.opened.size(), opens ? 1u : 0u) << address;
        EXPECT_EQ(h.notices.size(), opens ? 0u : 1u) << address;
    }
}

TEST(PageActions, OpenFileStaysInsideTheProject) {
    Handler h;
    h.folder.write("src/a.txt", "x");
    const std::uint32_t id = h.add(TaskStage::Review);
    // The leading slash means the project's root here, not the root of the disk.
    h.act(tasks::page::OpenFile{"/src/a.txt", id});
    ASSERT_EQ(h.opened.size(), 1u);
    // Compared as paths, so a different kind of separator on Windows does not matter.
    EXPECT_EQ(std::filesystem::path(h.opened[0]), std::filesystem::path(h.folder.file("src/a.txt")));

    // The ways out tried are a climb above the root, a drive letter and a file address.
    // "src/../../x" starts inside, but its second step up leaves the project.
    for (std::string_view outside : {"../secret", "src/../../x", "C:\\Windows\\x.exe", "c:x", "file://etc/passwd"}) {
        h.notices.clear();
        h.act(tasks::page::OpenFile{std::string(outside), id});
        ASSERT_EQ(h.notices.size(), 1u) << outside;
        EXPECT_EQ(h.notices[0].text, "That file is outside the project") << outside;
    }
    // Still the one file from the start, so none of the refused paths reached the host.
    EXPECT_EQ(h.opened.size(), 1u);
    h.notices.clear();
    // Inside the project but not on the disk, so it gets another notice than a path outside does.
    h.act(tasks::page::OpenFile{"src/later.txt", id});
    ASSERT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.notices[0].title, "Not found");
}

TEST(PageActions, PastedPictureBecomesAPendingPngChip) {
    Handler h;
    h.act(tasks::page::PastePicture{});  // nothing on the clipboard: nothing happens
    EXPECT_TRUE(h.page.box.pending.empty());
    EXPECT_TRUE(h.notices.empty());
    // Two pixels in one row at four bytes each, which makes the eight bytes given.
    h.picture = plat::Picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    h.act(tasks::page::PastePicture{});
    ASSERT_EQ(h.page.box.pending.size(), 1u);
    EXPECT_EQ(h.page.box.pending[0].kind, tasks::AttachmentKind::Picture);
    const std::string& path = h.page.box.pending[0].text;
    EXPECT_NE(path.find("attachments"), std::string::npos);
    auto bytes = core::read_file(path);
    ASSERT_TRUE(bytes);
    // The chip holds the path of a file really written. Only the eight bytes that open every PNG
    // are compared, not the picture itself.
    EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(PageActions, AttachFilesAsksTheChooserAndPickedFilesBecomeChips) {
    Handler h;
    h.act(tasks::page::AttachFiles{});
    EXPECT_TRUE(h.picked);
    // The action only opens the chooser and returns; the files come in by this separate call. The
    // kind follows the ending in either case of letters, so "a.PNG" is a picture.
    tasks::files_picked(h.page, {"/tmp/a.PNG", "/tmp/notes.txt"});
    EXPECT_EQ(h.page.box.pending, (std::vector<tasks::Attachment>{{tasks::AttachmentKind::Picture, "/tmp/a.PNG"}, {tasks::AttachmentKind::File, "/tmp/notes.txt"}}));
}

TEST(PageActions, ColumnsAndFullPageChangeThePage) {
    Handler h;
    std::optional<tasks::ColumnOrder> stored;
    // The new order has to reach both the page and this callback, which is how the host gets to
    // keep it.
    h.host.columns_changed = [&](const tasks::ColumnOrder& order) { stored = order; };
    const tasks::ColumnOrder order = {tasks::ColumnKind::Git, tasks::ColumnKind::Processes,
                                      tasks::ColumnKind::Workstation};
    h.act(tasks::page::SwapColumns{order});
    EXPECT_EQ(h.page.columns, order);
    EXPECT_EQ(stored, order);
    h.page.full_page = true;
    h.page.state.full_view_open = true;
    // Leaving the full page has to close the open view as well, or its flag would outlive the page
    // it belongs to.
    h.act(tasks::page::SetFullPage{false});
    EXPECT_FALSE(h.page.full_page);
    EXPECT_FALSE(h.page.state.full_view_open);
}

}  // namespace

namespace {

// The @ mention list is made for the open project, again only while the box
// holds an "@" and the list has aged, never twice at once; a list that comes
// back for another project is dropped.
TEST(PageActions, AnOpenedCardGoesToItsHost) {
    Handler h;
    std::vector<tasks::ModalCard> cards;
    h.host.card_opened = [&](tasks::ModalCard card) { cards.push_back(card); };
    EXPECT_EQ(h.page.state.open_card, tasks::kNoCard);
    // The card is noted in the page's own state and also told to the host, once.
    h.act(tasks::page::OpenCard{tasks::kStackCard});
    EXPECT_EQ(cards, (std::vector<tasks::ModalCard>{tasks::kStackCard}));
    EXPECT_EQ(h.page.state.open_card, tasks::kStackCard);
    EXPECT_TRUE(h.notices.empty());
}

TEST(MentionFiles, WhenANewListIsMadeAndWhichOneIsKept) {
    tasks::ProjectFiles files;
    EXPECT_FALSE(tasks::file_list_due(files, "", "", 100));
    // A project without a list is due one at once, even with no "@" typed. While a list is being
    // made, none is due, "@" or not.
    EXPECT_TRUE(tasks::file_list_due(files, "/p", "", 100));
    files.listing = true;
    EXPECT_FALSE(tasks::file_list_due(files, "/p", "@", 100));
    // The two projects differ, so the paths are dropped, but listing is still cleared; otherwise
    // no list could be asked for again.
    tasks::files_listed(files, "/q", "/p", {"a.md"}, 100);
    EXPECT_FALSE(files.listing);
    EXPECT_TRUE(files.paths.empty());
    tasks::files_listed(files, "/p", "/p", {"a.md"}, 100);
    EXPECT_EQ(files.paths, (std::vector<std::string>{"a.md"}));
    struct Case {
        const char* project;
        const char* text;
        std::int64_t now;
        bool due;
    };
    // The list kept above was made at 100. It is due again from exactly kFileListSeconds later,
    // not a second sooner, and only with an "@" in the text. Another project is due at once, one
    // second later and with no "@".
    const Case cases[] = {
        {"/p", "Fix @", 100 + tasks::kFileListSeconds - 1, false},
        {"/p", "Fix @", 100 + tasks::kFileListSeconds, true},
        {"/p", "Fix it", 100 + 1000, false},
        {"/q", "", 101, true},
    };
    for (const Case& c : cases) EXPECT_EQ(tasks::file_list_due(files, c.project, c.text, c.now), c.due) << c.project << c.text << c.now;
}

}  // namespace
