#include "space/views/folder_search.h"

#include <gtest/gtest.h>

#include "core/path.h"
#include "screen.h"
#include "space/views/mainbuild.h"
#include "tests/space/views/picker_fixture.h"

namespace views {
namespace {

using test::Screen;

// A folder search opened over a folder tree of its own, as the window opens it.
class FolderSearchTree : public PickerTree {
protected:
    void open(std::uint64_t target, const std::string& path) {
        s.settle();
        open_folder_search(s.overlay, target, path, std::nullopt);
        s.settle();
        ASSERT_TRUE(s.overlay.folder_search.has_value());
    }
    FolderPicker& picker() { return s.overlay.folder_search->picker; }
    void type(const KeyInput& key, bool ctrl = false) {
        s.key(key, ctrl);
        s.settle();
    }
    Screen s;
};

TEST(FolderSearch, page_label_and_empty_texts) {
    EXPECT_EQ(page_label(0, 10, 37, 10), "1\xE2\x80\x93" "10 of 37");
    EXPECT_EQ(page_label(0, 8, 8, 10), "");
    FolderPicker p;
    p.path = "/empty";
    EXPECT_EQ(empty_list_text(p), "No folders here");
    p.filter = "x";
    EXPECT_EQ(empty_list_text(p), "No folder matches");
    FolderPicker drives;
    EXPECT_EQ(empty_list_text(drives), "No drives");
    FolderPicker unreadable;
    unreadable.path = "/nowhere";
    unreadable.problem = "it is not a folder";
    EXPECT_EQ(empty_list_text(unreadable), "This folder can't be read: it is not a folder");
}

TEST(FolderSearch, long_breadcrumbs_keep_the_last_three) {
    FolderPicker p;
    p.drive_mask = 1u << 2;
    p.path = "/a/b/c/d";
    const std::vector<Crumb> shown = shown_crumbs(p);
    const std::vector<Crumb> all = path_crumbs(p);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].name, "\xE2\x80\xA6");
    EXPECT_EQ(shown[0].path, all[all.size() - 4].path);
    EXPECT_EQ(shown[3].path, all.back().path);
    EXPECT_EQ(ellipsize(std::string(20, 'f'), crumb_chars), std::string(15, 'f') + "\xE2\x80\xA6");
}

TEST_F(FolderSearchTree, opens_lists_takes_and_closes_in_the_overlay) {
    folders({"alpha", "beta", "gamma"});
    open(42, root());
    EXPECT_TRUE(s.shows("alpha"));
    EXPECT_TRUE(s.shows("Open here"));
    EXPECT_TRUE(overlay_modal_open(s.overlay));
    EXPECT_TRUE(overlay_takes_point(s.overlay, 700, 700)) << "while it is open it takes every point";
    type(std::string("be"));
    EXPECT_EQ(picker().filter, "be");
    EXPECT_FALSE(s.shows("alpha"));
    type(PickerKey::Enter);
    const auto* chosen = test::find_action<act::OpenFolder>(s.overlay.actions);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->path, core::path_to_utf8(root_ / "beta"));
    EXPECT_EQ(chosen->target, 42u);
    EXPECT_FALSE(s.overlay.folder_search.has_value()) << "its popup closed: the state went with it";
}

TEST_F(FolderSearchTree, enter_right_after_typing_acts_on_the_typed_text) {
    folders({"alpha", "beta", "gamma"});
    open(42, root());
    // The keys come faster than frames: no frame falls between the text and Enter.
    s.key(std::string("be"));
    s.key(PickerKey::Enter);
    EXPECT_EQ(test::find_action<act::OpenFolder>(s.overlay.actions), nullptr) << "nothing chosen before the text is in";
    s.settle();
    const auto* chosen = test::find_action<act::OpenFolder>(s.overlay.actions);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->path, core::path_to_utf8(root_ / "beta"));
}

TEST_F(FolderSearchTree, a_search_opened_again_takes_typed_text_at_once) {
    folders({"projects", "music"});
    open(7, root());
    type(PickerKey::Escape);
    ASSERT_FALSE(s.overlay.folder_search.has_value());
    open(7, root());
    type(std::string("proj"));
    ASSERT_TRUE(s.overlay.folder_search.has_value());
    EXPECT_EQ(picker().filter, "proj");
    EXPECT_FALSE(s.shows("music"));
}

// Backspace edits the filter while it holds text, goes up a folder once it
// is empty, and does nothing at the start of a filter or at the top.
TEST_F(FolderSearchTree, backspace_edits_then_goes_up_then_stops_at_the_root) {
    folders({"a/b"});
    open(0, core::path_to_utf8(root_ / "a" / "b"));
    type(std::string("x"));
    type(PickerKey::Backspace);
    EXPECT_EQ(picker().filter, "");
    EXPECT_EQ(picker().path, core::path_to_utf8(root_ / "a" / "b"));
    type(PickerKey::Backspace);
    EXPECT_EQ(picker().path, core::path_to_utf8(root_ / "a"));
    type(std::string("q"));
    type(PickerKey::Home);
    type(PickerKey::Backspace);
    EXPECT_EQ(picker().filter, "q");
    EXPECT_EQ(picker().path, core::path_to_utf8(root_ / "a"));

    open(0, core::path_to_utf8(root_.root_path()));
    picker().drive_mask = 0;  // no drives here: the root has no parent
    ASSERT_FALSE(has_parent(picker()));
    type(PickerKey::Backspace);
    EXPECT_EQ(picker().path, core::path_to_utf8(root_.root_path()));
}

TEST_F(FolderSearchTree, the_filter_is_edited_by_whole_characters) {
    open(0, root());
    type(std::string("\xC3\xA9t\xC3\xA9"));  // "été"
    type(PickerKey::Backspace);
    EXPECT_EQ(picker().filter, "\xC3\xA9t");
    type(PickerKey::Home);
    type(PickerKey::Delete);
    EXPECT_EQ(picker().filter, "t");
    type(PickerKey::End);
    type(PickerKey::Left);
    type(std::string("\xC3\xA9"));
    EXPECT_EQ(picker().filter, "\xC3\xA9t") << "Left stepped over one character";
    type(PickerKey::Right);
    type(PickerKey::Space);
    EXPECT_EQ(picker().filter, "\xC3\xA9t ");
    type(std::string("x"), true);  // with Ctrl: a shortcut, no text
    EXPECT_EQ(picker().filter, "\xC3\xA9t ");
}

// An edit starts the list again from its first row and drops the complaint
// about a typed path; moving the caret does neither.
TEST_F(FolderSearchTree, edits_reset_the_selection_and_caret_moves_do_not) {
    folders({"a1", "a2", "a3"});
    open(0, root());
    type(std::string("a"));
    type(PickerKey::Down);
    type(PickerKey::Down);
    EXPECT_EQ(picker().selected, 2u);
    type(PickerKey::Left);
    EXPECT_EQ(picker().selected, 2u);
    EXPECT_EQ(picker().path, root()) << "Left in a filter moves the caret";
    type(PickerKey::End);
    type(std::string("1"));
    EXPECT_EQ(picker().filter, "a1");
    EXPECT_EQ(picker().selected, 0u);

    const std::string missing = core::path_to_utf8(root_ / "nowhere");
    type(PickerKey::Backspace);
    type(PickerKey::Backspace);
    type(missing);
    type(PickerKey::Enter);
    EXPECT_EQ(picker().typed_path_problem, "There is no folder " + missing);
    EXPECT_TRUE(s.shows("There is no folder " + missing));
    type(PickerKey::Backspace);
    EXPECT_FALSE(picker().typed_path_problem) << "an edit clears the complaint";
}

}  // namespace
}  // namespace views
