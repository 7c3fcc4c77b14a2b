#include "space/views/folder_search.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "space/views/mainbuild.h"

namespace views {
namespace {

using test::Screen;

TEST(FolderSearch, page_label_and_empty_texts) {
    EXPECT_EQ(page_label(0, 10, 37, 10), "1\xE2\x80\x93" "10 of 37");
    EXPECT_EQ(page_label(0, 8, 8, 10), "");
    FolderPicker p = new_list_picker(0, "");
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

TEST(FolderSearch, opens_lists_takes_and_closes_in_the_overlay) {
    Screen s;
    s.settle();
    FolderSearchState state;
    state.picker = new_list_picker(42, "");
    for (const char* n : {"alpha", "beta", "gamma"}) state.picker.entries.push_back({n, n});
    state.open_request = true;
    s.overlay.folder_search = std::move(state);
    s.overlay.dirty = true;
    s.settle();
    ASSERT_TRUE(s.overlay.folder_search.has_value());
    EXPECT_TRUE(s.shows("alpha"));
    EXPECT_TRUE(s.shows("Open here"));
    EXPECT_TRUE(overlay_modal_open(s.overlay));
    EXPECT_TRUE(overlay_takes_point(s.overlay, 700, 700)) << "while it is open it takes every point";
    s.key(std::string("be"));
    s.settle();
    EXPECT_EQ(s.overlay.folder_search->picker.filter, "be");
    EXPECT_FALSE(s.shows("alpha"));
    s.key(PickerKey::Enter);
    s.settle();
    const auto* open = test::find_action<act::OpenFolder>(s.overlay.actions);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->path, "beta");  // a list-only picker hands over the name
    EXPECT_EQ(open->target, 42u);
    EXPECT_FALSE(s.overlay.folder_search.has_value()) << "its popup closed: the state went with it";
}

TEST(FolderSearch, enter_right_after_typing_acts_on_the_typed_text) {
    Screen s;
    s.settle();
    FolderSearchState state;
    state.picker = new_list_picker(42, "");
    for (const char* n : {"alpha", "beta", "gamma"}) state.picker.entries.push_back({n, n});
    state.open_request = true;
    s.overlay.folder_search = std::move(state);
    s.overlay.dirty = true;
    s.settle();
    // The keys come faster than frames: no frame falls between the text and Enter.
    s.key(std::string("be"));
    s.key(PickerKey::Enter);
    EXPECT_EQ(test::find_action<act::OpenFolder>(s.overlay.actions), nullptr) << "nothing chosen before the text is in";
    s.settle();
    const auto* open = test::find_action<act::OpenFolder>(s.overlay.actions);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->path, "beta");
}

TEST(FolderSearch, a_search_opened_again_takes_typed_text_at_once) {
    Screen s;
    s.settle();
    auto open = [&] {
        FolderSearchState state;
        state.picker = new_list_picker(7, "");
        for (const char* n : {"projects", "music"}) state.picker.entries.push_back({n, n});
        state.open_request = true;
        s.overlay.folder_search = std::move(state);
        s.overlay.dirty = true;
        s.settle();
        ASSERT_TRUE(s.overlay.folder_search.has_value());
    };
    open();
    s.key(PickerKey::Escape);
    s.settle();
    ASSERT_FALSE(s.overlay.folder_search.has_value());
    open();
    s.key(std::string("proj"));
    s.settle();
    ASSERT_TRUE(s.overlay.folder_search.has_value());
    EXPECT_EQ(s.overlay.folder_search->picker.filter, "proj");
    EXPECT_FALSE(s.shows("music"));
}

}  // namespace
}  // namespace views
