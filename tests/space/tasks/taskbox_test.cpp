// The task box: the "@" word at the cursor, what it offers, the pick that
// replaces it, links taken out of a paste, and whole frames of typing and
// sending.
#include "space/tasks/taskbox.h"

#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/composer.h"

namespace {

using tasks::MentionWord;

// Offsets are bytes, not characters: "é" takes two, so the "@" of "héllo @ju" is at 7 and the text
// ends at 10. The result pairs the offset of the "@" with what stands between it and the cursor,
// so cursor 8 yields an empty word that still counts as a mention.
TEST(TaskBox, MentionWordEndsAtTheCursor) {
    const std::string text = "h\xC3\xA9llo @ju";  // "héllo @ju"
    EXPECT_EQ(tasks::mention_at(text, text.size()), (MentionWord{7, "ju"}));
    EXPECT_EQ(tasks::mention_at(text, 8), (MentionWord{7, ""}));
    EXPECT_FALSE(tasks::mention_at(text, 2));  // inside "é"
    EXPECT_FALSE(tasks::mention_at(text, 6));  // after the blank
    // An "@" counts only as the first character of its word; here the word starts with "a".
    EXPECT_FALSE(tasks::mention_at("a@b@c", 5));
    EXPECT_FALSE(tasks::mention_at("mail@x", 6));  // the word starts with "m"
    EXPECT_EQ(tasks::mention_at("x\xE2\x80\x83@a", 6), (MentionWord{4, "a"}));  // an em space ends words too
    // A cursor past the end of the text yields no word.
    EXPECT_FALSE(tasks::mention_at("@a", 9));
}

// Case is ignored. Names that start with the query come first, then names that contain it, then
// paths that match only in a folder. So main/x.txt comes last although no matching path is
// shorter, and README.md drops out.
TEST(TaskBox, FileSuggestionsRankByNameThenPath) {
    const std::vector<std::string> files = {"src/Main.cpp", "docs/main-notes.md", "lib/domain.cpp", "main/x.txt",
                                            "a/b/main.h", "README.md"};
    EXPECT_EQ(tasks::file_suggestions(files, "MAIN", 8),
              (std::vector<std::string>{"a/b/main.h", "src/Main.cpp", "docs/main-notes.md", "lib/domain.cpp",
                                        "main/x.txt"}));
    // The limit cuts the ranked list, not the input: a/b/main.h is fifth in the input and still
    // comes first.
    EXPECT_EQ(tasks::file_suggestions(files, "main", 2), (std::vector<std::string>{"a/b/main.h", "src/Main.cpp"}));
    EXPECT_TRUE(tasks::file_suggestions(files, "zzz", 8).empty());
}

TEST(TaskBox, SuggestionsOfferAgentsFirstAndFilesOnlyForPaths) {
    agents::Crew crew;
    // The second member's name is blank, so it must not be offered.
    crew.members = {{"backend", "Theo", "Backend", "", "", 0x4F8EF7}, {"x", "  ", "", "", "", 1},
                    {"frontend", "Tara", "Frontend", "", "", 0x34B27B}};
    std::vector<std::string> files;
    // Added longest first, so the expected order can't come from the input order.
    for (int i = 12; i >= 1; --i) files.push_back(std::string(std::size_t(i), 'f'));
    const auto lone = tasks::mention_suggestions(crew, files, "");
    // Two named agents plus files capped at eight of the twelve.
    ASSERT_EQ(lone.size(), 2u + 8u);
    EXPECT_EQ(lone[0].text, "Theo");
    EXPECT_EQ(lone[1].text, "Tara");
    EXPECT_EQ(lone[2].text, "f");  // the shortest paths
    EXPECT_EQ(lone[9].text, std::string(8, 'f'));
    EXPECT_EQ(tasks::mention_suggestions(crew, files, "th").size(), 1u);
    // Both agents' names start with "t", so the empty result shows that the dot rules them out.
    EXPECT_TRUE(tasks::mention_suggestions(crew, {}, "t.").empty());  // a dot: files only
    const std::vector<std::string> paths = {"t/one"};
    const auto slash = tasks::mention_suggestions(crew, paths, "t/");
    ASSERT_EQ(slash.size(), 1u);
    // File rows carry no colour.
    EXPECT_FALSE(slash[0].colour);
}

// The cursor stands between "ju" and "no". Bytes 3 to 6 give way to "@Juno " with its blank, "no
// more" stays, and the cursor lands at 3 + 6 = 9.
TEST(TaskBox, PickReplacesOnlyTheWordBeforeTheCursor) {
    const std::string text = "hi @juno more";
    const tasks::EditedText edited = tasks::insert_mention(text, {3, "ju"}, 6, "Juno");
    EXPECT_EQ(edited.text, "hi @Juno no more");
    EXPECT_EQ(edited.cursor, 9u);
    EXPECT_EQ(tasks::insert_mention("@", {0, ""}, 1, "src/a.cpp"), (tasks::EditedText{"@src/a.cpp ", 11}));
    // Blanks already after the cursor merge with the added one, so a single blank is left.
    EXPECT_EQ(tasks::insert_mention("@t   then", {0, "t"}, 2, "Theo").text, "@Theo then");
}

// The paste is what differs between the text before and after. An address of at least 9 characters
// is taken out, and the text left over is trimmed at its ends, with one blank kept where the link
// stood between words.
TEST(TaskBox, PastedLinksBecomeChips) {
    struct Case {
        std::string before, after;
        std::optional<tasks::PastedLink> link;
    };
    const Case cases[] = {
        {"see ", "see https://example.com/a", tasks::PastedLink{"see", "https://example.com/a"}},
        {"", "http://x", std::nullopt},             // 8 characters: no link
        {"", "http://xy", tasks::PastedLink{"", "http://xy"}},
        {"", "see https://example.com", std::nullopt},  // blanks inside the paste
        {"", "ftp://example.com", std::nullopt},
        {"ab", "a https://e.com/x b", tasks::PastedLink{"a b", "https://e.com/x"}},
        // The same address earlier in the text stays; the pasted one goes.
        {"https://e.com/x and ", "https://e.com/x and https://e.com/x",
         tasks::PastedLink{"https://e.com/x and", "https://e.com/x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tasks::pasted_link(c.before, c.after), c.link) << c.after;
}

// The screen's callback captures this and reads the other members on each frame, so a test can
// change them between frames. Actions pile up until the test ends; counts cover the whole test.
struct Box {
    tasks::TaskBoxState state;
    agents::Crew crew;
    std::vector<std::string> files = {"src/app.cpp"};
    tasks::PageActions actions;
    quorl::testing::WidgetScreen screen;

    Box()
        : screen([this](quorl::Ctx& ctx) {
              tasks::TaskBoxInputs inputs;
              inputs.agent_installed = true;
              inputs.crew = &crew;
              inputs.files = files;
              inputs.width = 380;
              tasks::task_box(ctx, inputs, state, actions);
          }) {
        crew.members = {{"backend", "Theo", "Backend", "", "", 0x4F8EF7}};
        // Set before the first frames run, so the box holds the keyboard once the constructor
        // returns and typed text reaches it.
        state.focus_request = true;
        screen.frames(2);
    }
    void type(std::string_view text) {
        quorl::text_typed(screen.ctx, text, 0);
        screen.frame();
    }
    // Press and release get a frame each, so a second call is a new press and not a key still
    // held.
    void enter() {
        quorl::key_press(screen.ctx, quorl::kKeyEnter, 0);
        screen.frame();
        quorl::key_release(screen.ctx, quorl::kKeyEnter, 0);
        screen.frame();
    }
};

TEST(TaskBoxFrames, EnterPicksASuggestionWhileTheyShowAndSendsAfterwards) {
    Box box;
    ASSERT_TRUE(quorl::composer_has_focus(box.screen.ctx, "task-box"));
    box.type("Fix it, ");
    box.type("@");
    // One more frame lets the popup open before it is checked.
    box.screen.frame();
    EXPECT_TRUE(quorl::is_popup_open(box.screen.ctx, "mentions"));
    box.enter();
    EXPECT_TRUE(box.actions.empty());
    // The blank added by the pick ends the word, so the suggestions close and the next Enter
    // sends.
    EXPECT_EQ(box.state.text, "Fix it, @Theo ");
    box.screen.frame();
    EXPECT_FALSE(quorl::is_popup_open(box.screen.ctx, "mentions"));
    box.enter();
    ASSERT_EQ(box.actions.size(), 1u);
    const auto& sent = std::get<tasks::page::AddFromTaskBox>(box.actions[0]);
    // The text is sent without its trailing blank.
    EXPECT_EQ(sent.text, "Fix it, @Theo");
    EXPECT_TRUE(box.state.text.empty());
}

TEST(TaskBoxFrames, BlankTextSendsNothingButAChipAloneDoes) {
    Box box;
    box.type("   ");
    box.enter();
    EXPECT_TRUE(box.actions.empty());
    EXPECT_EQ(box.state.text, "   ");
    // Attachments enter through pending; the next frame moves them into attachments. The three
    // blanks are still in the box and are sent as empty text.
    box.state.pending.push_back({tasks::AttachmentKind::Picture, "/tmp/shot.png"});
    box.screen.frame();
    EXPECT_EQ(box.state.attachments.size(), 1u);
    box.enter();
    ASSERT_EQ(box.actions.size(), 1u);
    const auto& sent = std::get<tasks::page::AddFromTaskBox>(box.actions[0]);
    EXPECT_EQ(sent.text, "");
    EXPECT_EQ(sent.attachments, (std::vector<tasks::Attachment>{{tasks::AttachmentKind::Picture, "/tmp/shot.png"}}));
    EXPECT_TRUE(box.state.attachments.empty());
}

TEST(TaskBoxFrames, ChipsShowTheNameOfTheirFileOrTheAddressWithoutItsScheme) {
    Box box;
    // The byte FF is never valid in UTF-8, so the chip shows U+FFFD in its place.
    box.state.pending = {{tasks::AttachmentKind::File, "/home/u/bad\xFFname.txt"},
                         {tasks::AttachmentKind::File, "/home/u/drafts/"},
                         {tasks::AttachmentKind::Link, "https://http://example.com/a"}};
    box.screen.frames(2);
    ASSERT_EQ(box.state.attachments.size(), 3u);
    EXPECT_TRUE(box.screen.text_node("bad\xEF\xBF\xBDname.txt"));
    EXPECT_TRUE(box.screen.text_node("drafts"));
    EXPECT_TRUE(box.screen.text_node("example.com/a"));
    EXPECT_FALSE(box.screen.text_node("/home/u/drafts/"));
}

TEST(TaskBoxFrames, AttachGivesTheKeyboardBackToTheBox) {
    Box box;
    box.type("Fix the chart");
    quorl::Ctx& ctx = box.screen.ctx;
    // A cursor in the middle tells a kept position from one reset to the start or end.
    quorl::set_composer_selection(ctx, "task-box", 3, 3);  // after "Fix"
    box.screen.frame();
    // Tab leads from the text to the attach button, Enter presses it.
    quorl::key_press(ctx, quorl::kKeyTab, 0);
    box.screen.frame();
    quorl::key_release(ctx, quorl::kKeyTab, 0);
    // Had the text kept the focus, Enter would send it instead of pressing the button.
    ASSERT_FALSE(quorl::composer_has_focus(ctx, "task-box"));
    box.enter();
    ASSERT_EQ(box.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tasks::page::AttachFiles>(box.actions[0]));
    EXPECT_TRUE(quorl::composer_has_focus(ctx, "task-box"));
    // The picked file arrives later; typing goes on where the cursor was.
    box.state.pending.push_back({tasks::AttachmentKind::Picture, "/home/u/chart.png"});
    // The single frame in type() takes in both the pending file and the typed text.
    box.type(" bar");
    EXPECT_EQ(box.state.text, "Fix bar the chart");
    EXPECT_EQ(box.state.attachments.size(), 1u);
    // The file's arrival adds no action of its own; the one counted is the earlier AttachFiles.
    EXPECT_EQ(box.actions.size(), 1u);
}

TEST(TaskBoxFrames, CtrlVAsksForAPicture) {
    Box box;
    quorl::key_press(box.screen.ctx, quorl::kKeyV, quorl::kCtrl);
    box.screen.frame();
    // Stops the test here if nothing was asked for, as actions[0] needs an element.
    ASSERT_FALSE(box.actions.empty());
    EXPECT_TRUE(std::holds_alternative<tasks::page::PastePicture>(box.actions[0]));
}

}  // namespace
