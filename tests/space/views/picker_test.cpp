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
    p.filter = "do";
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
}

TEST_F(PickerTree, a_typed_path_goes_to_its_folder_or_says_there_is_none) {
    folders({"start", "far/away"});
    FolderPicker p = new_picker(0, core::path_to_utf8(root_ / "start"));
    p.filter = core::path_to_utf8(root_ / "far");
    ASSERT_TRUE(go_to_typed_path(p, ""));
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far"));
    EXPECT_EQ(p.filter, "");
    EXPECT_EQ(visible_entries(p), (std::vector<std::string>{"away"}));

    const std::string missing = core::path_to_utf8(root_ / "nowhere");
    p.filter = missing;
    ASSERT_TRUE(go_to_typed_path(p, ""));
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far")) << "stays where it was";
    EXPECT_EQ(p.filter, missing);
    EXPECT_EQ(p.typed_path_problem, "There is no folder " + missing);

    p.filter = "aw";
    EXPECT_FALSE(go_to_typed_path(p, "")) << "a name's part is a filter";
    EXPECT_EQ(p.path, core::path_to_utf8(root_ / "far"));
}

TEST(Picker, selection_stays_in_range_and_in_view) {
    FolderPicker p;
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
