#include "space/views/picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/path.h"
#include "tests/space/views/picker_fixture.h"

namespace views {
namespace {

namespace fs = std::filesystem;

TEST_F(PickerTree, filter_keeps_matches_and_puts_prefix_matches_first) {
    folders({"Docs", "Dotnet", "Video", "My Docs"});
    FolderPicker p = new_picker(7, root());
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"Docs", "Dotnet", "My Docs", "Video"}));
    picker_key(p, std::string("do"), false, false);
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"Docs", "Dotnet", "My Docs"}));
    p.filter = "SRC";
    folders({"src"});
    relist(p);
    p.filter = "SRC";
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"src"}));
}

TEST_F(PickerTree, a_file_path_cannot_be_listed) {
    std::ofstream(root_ / "plain") << "x";
    FolderPicker p = new_picker(0, core::path_to_utf8(root_ / "plain"));
    EXPECT_TRUE(p.problem.has_value());
}

TEST_F(PickerTree, backspace_chain_edits_then_goes_up_then_stops_at_the_root) {
    folders({"a/b"});
    FolderPicker p = new_picker(0, core::path_to_utf8(root_ / "a" / "b"));
    picker_key(p, std::string("x"), false, false);
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_EQ(p.filter, "");
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "a" / "b"));
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "a"));
    // A non-empty filter with the cursor at its start does nothing.
    picker_key(p, std::string("q"), false, false);
    picker_key(p, PickerKey::Home, false, false);
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_EQ(p.filter, "q");
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "a"));
    // Up to the root, where the chain ends (no drives here: the root has no parent).
    FolderPicker top = new_picker(0, core::path_to_utf8(root_.root_path()));
    top.drive_mask = 0;
    EXPECT_FALSE(has_parent(top));
    picker_key(top, PickerKey::Backspace, false, false);
    EXPECT_EQ(top.path, core::path_to_utf8(root_.root_path()));
}

TEST(Picker, a_filter_is_a_typed_path_only_from_a_root_home_or_drive) {
    struct Case {
        const char* filter;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/srv/www", "/srv/www"},
        {"/", "/"},
        {"~", "/home/ann"},
        {"~/code", "/home/ann/code"},
        {"~\\code", "/home/ann\\code"},
        {"C:\\Users", "C:\\Users"},
        {"d:/games", "d:/games"},
        {"~code", std::nullopt},   // a folder named so
        {"C:", std::nullopt},      // a drive letter alone may still be a name's part
        {"src/lib", std::nullopt}, // relative: still a filter
        {"", std::nullopt},
        {"1:\\x", std::nullopt},
    };
    for (const Case& c : cases) {
        FolderPicker p;
        p.filter = c.filter;
        EXPECT_EQ(typed_path(p, "/home/ann"), c.path) << c.filter;
    }
    FolderPicker home_unknown;
    home_unknown.filter = "~/code";
    EXPECT_EQ(typed_path(home_unknown, ""), std::nullopt);
    FolderPicker list = new_list_picker(0, "/srv");
    EXPECT_EQ(typed_path(list, "/home/ann"), std::nullopt) << "a list of names has no folders to go to";
}

TEST_F(PickerTree, a_typed_path_goes_to_its_folder_or_says_there_is_none) {
    folders({"start", "far/away"});
    FolderPicker p = new_picker(0, core::path_to_utf8(root_ / "start"));
    picker_key(p, core::path_to_utf8(root_ / "far"), false, false);
    ASSERT_TRUE(go_to_typed_path(p, ""));
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far"));
    EXPECT_EQ(p.filter, "");
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"away"}));

    const std::string missing = core::path_to_utf8(root_ / "nowhere");
    picker_key(p, missing, false, false);
    ASSERT_TRUE(go_to_typed_path(p, ""));
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far")) << "stays where it was";
    EXPECT_EQ(p.filter, missing);
    EXPECT_EQ(p.typed_path_problem, "There is no folder " + missing);
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_FALSE(p.typed_path_problem) << "an edit clears the complaint";

    p.filter = "aw";
    EXPECT_FALSE(go_to_typed_path(p, "")) << "a name's part is a filter";
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far"));
}

TEST(Picker, cursor_steps_over_whole_characters) {
    FolderPicker p = new_list_picker(0, "");
    picker_key(p, std::string("\xC3\xA9t\xC3\xA9"), false, false);  // "été"
    picker_key(p, PickerKey::Home, false, false);
    picker_key(p, PickerKey::Left, false, false);
    EXPECT_EQ(p.cursor, 0u);
    picker_key(p, PickerKey::Right, false, false);
    EXPECT_EQ(p.cursor, 2u);  // é is two bytes
    picker_key(p, PickerKey::End, false, false);
    picker_key(p, PickerKey::Right, false, false);
    EXPECT_EQ(p.cursor, 5u);
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_EQ(p.filter, "\xC3\xA9t");
    picker_key(p, PickerKey::Home, false, false);
    picker_key(p, PickerKey::Delete, false, false);
    EXPECT_EQ(p.filter, "t");
    picker_key(p, std::string("x"), true, false);  // with Ctrl: nothing
    EXPECT_EQ(p.filter, "t");
}

TEST(Picker, editing_resets_the_selection_and_cursor_moves_do_not) {
    FolderPicker p = new_list_picker(0, "");
    for (const char* n : {"a1", "a2", "a3"}) p.entries.push_back({n, n});
    move_selection(p, 2);
    picker_key(p, PickerKey::Left, false, false);
    EXPECT_EQ(p.selected, 2u);
    picker_key(p, PickerKey::Space, false, false);
    EXPECT_EQ(p.filter, " ");
    EXPECT_EQ(p.selected, 0u);
}

TEST(Picker, selection_stays_in_range_and_in_view) {
    FolderPicker p = new_list_picker(0, "");
    for (int i = 0; i < 20; ++i) p.entries.push_back({"n" + std::to_string(i), "n" + std::to_string(i)});
    move_selection(p, -1);
    EXPECT_EQ(p.selected, 0u);
    move_selection(p, 12);
    EXPECT_EQ(p.selected, 12u);
    EXPECT_EQ(p.scroll, 3u);
    move_selection(p, 100);
    EXPECT_EQ(p.selected, 19u);
    move_selection(p, 1);
    EXPECT_EQ(p.selected, 19u);
}

TEST(Picker, list_only_never_navigates) {
    FolderPicker p = new_list_picker(0, "ab");
    EXPECT_EQ(p.cursor, 2u);
    p.entries.push_back({"abc", "abc"});
    p.filter.clear();
    p.cursor = 0;
    open_entry(p, 0);
    picker_key(p, PickerKey::Backspace, false, false);
    EXPECT_TRUE(p.path.empty());
    EXPECT_FALSE(has_parent(p));
}

TEST(Picker, drive_list_and_breadcrumbs) {
    FolderPicker drives;
    drives.drive_mask = (1u << 2) | (1u << 3);  // C: and D:
    relist(drives);
    EXPECT_EQ(visible_entries(drives), (std::vector<std::string>{"C:", "D:"}));
    EXPECT_FALSE(has_parent(drives));
    EXPECT_EQ(entry_path(drives, "C:"), "C:\\");
}


TEST(Picker, ellipsize_counts_characters) {
    EXPECT_EQ(ellipsize("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(ellipsize("abcdefghijk", 10), "abcdefghi\xE2\x80\xA6");
    EXPECT_EQ(ellipsize("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(lower_text("\xC3\x89T\xC3\x89 \xD0\x96"), "\xC3\xA9t\xC3\xA9 \xD0\xB6");
}

}  // namespace
}  // namespace views
