/*
 * Checks folder suggestions against real folders on disk, from a single typed word up to a whole
 * prompt line. Most tests give suggest_folders a base folder and a word. The last one drives
 * update_folder_suggestions, which also takes the list shown before and the dismissed word, and
 * then turns the chosen row into the text to insert.
 */
#include "app/panes/suggest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Owns a uniquely named folder tree for the length of a test and deletes it at the end. Pass it by
// reference: a copy would delete the tree as soon as the copy goes out of scope.
struct Folder {
    fs::path root;
    explicit Folder(const char* name, std::initializer_list<const char*> folders, std::initializer_list<const char*> files = {}) {
        root = make_unique_temp_folder(std::string("tessaloo-suggest-") + name);
        // Missing parents are created as well, so "docs/guides" needs no entry for "docs".
        for (const char* f : folders) fs::create_directories(root / f);
        for (const char* f : files) std::ofstream(root / f) << "x";
    }
    ~Folder() { fs::remove_all(root); }
    std::string path() const { return core::path_to_utf8(root); }
};

using Names = std::vector<std::string>;

// No result and an empty list look the same here; tests that need the difference call
// suggest_folders themselves.
Names candidates(const Folder& folder, std::string_view word) {
    auto found = app::suggest_folders(folder.path(), word);
    return found ? found->candidates : Names{};
}

}  // namespace

TEST(Suggest, names_starting_with_the_typed_part_come_first) {
    Folder folder("order", {"src", "docs", "old-src", "Source", "srcs"}, {"src-file"});
    EXPECT_EQ(candidates(folder, "cd sr"), Names{});  // two characters: too short
    // old-src matches only further in and so comes last. Source does not contain "src", and
    // src-file is a file, so neither is listed.
    EXPECT_EQ(candidates(folder, "src"), (Names{"src", "srcs", "old-src"}));
    EXPECT_EQ(candidates(folder, "SOU"), (Names{"Source"}));
    auto found = app::suggest_folders(folder.path(), "src");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->typed_length, 3u);
    EXPECT_EQ(found->selected, 0u);
    EXPECT_FALSE(found->quoted);
}

TEST(Suggest, a_complete_single_match_offers_nothing) {
    Folder folder("complete", {"src", "docs"});
    // The only match equals the word, ignoring case, so nothing is left to complete. In the test
    // above src is listed because other folders match too.
    EXPECT_EQ(app::suggest_folders(folder.path(), "src"), std::nullopt);
    EXPECT_EQ(app::suggest_folders(folder.path(), "SRC"), std::nullopt);
    EXPECT_EQ(app::suggest_folders(folder.path(), "zzz"), std::nullopt);
}

TEST(Suggest, folder_parts_quotes_and_separators) {
    Folder folder("parts", {"docs/guides", "docs/guards", "docs/gumbo"});
    auto quoted = app::suggest_folders(folder.path(), "\"docs/gu");
    EXPECT_EQ(quoted, std::nullopt);  // "gu" is two characters
    quoted = app::suggest_folders(folder.path(), "\"docs/gua");
    ASSERT_TRUE(quoted);
    EXPECT_TRUE(quoted->quoted);
    // The word keeps its opening quote and folder part, while the candidates are bare names.
    EXPECT_EQ(quoted->word, "\"docs/gua");
    EXPECT_EQ(quoted->candidates, (Names{"guards"}));
    EXPECT_EQ(candidates(folder, "docs/"), Names{});  // nothing typed after the separator
    // An absolute folder part replaces the base.
    EXPECT_EQ(candidates(Folder("other", {}), core::path_to_utf8(folder.root / "docs") + "/gui"), (Names{"guides"}));
    EXPECT_EQ(candidates(folder, "missing/abc"), Names{});
}

TEST(Suggest, at_most_eight_in_order) {
    Folder folder("many", {"app01", "app02", "app03", "app04", "app05", "app06", "app07", "app08", "app09", "app10",
                           "my-app", "App"});
    // Twelve folders match. Sorting has to come before the cut to eight, so that app08 to app10
    // and my-app are the ones dropped.
    EXPECT_EQ(candidates(folder, "app"),
              (Names{"App", "app01", "app02", "app03", "app04", "app05", "app06", "app07"}));
}

TEST(Suggest, order_of_candidates) {
    EXPECT_TRUE(app::suggestion_less("src", "src", "old-src"));
    EXPECT_FALSE(app::suggestion_less("src", "old-src", "src"));
    EXPECT_TRUE(app::suggestion_less("src", "Src", "srcs"));   // prefix first, case ignored
    EXPECT_TRUE(app::suggestion_less("src", "a-src", "b-src"));
    // Names that compare equal must give false, as a sort needs a strict ordering.
    EXPECT_FALSE(app::suggestion_less("src", "SRC", "src"));   // equal ignoring case
}

TEST(Suggest, a_cd_line_gets_suggestions_until_dismissed) {
    Folder folder("line", {"src", "srv", "docs"});
    const std::optional<std::string> here = folder.path();
    auto shown = app::update_folder_suggestions("$ cd sr", here, std::nullopt, std::nullopt);
    EXPECT_EQ(shown, std::nullopt);  // two characters
    shown = app::update_folder_suggestions("$ cd \"sr", here, std::nullopt, std::nullopt);
    EXPECT_EQ(shown, std::nullopt);
    shown = app::update_folder_suggestions("~/x$ cd src", here, std::nullopt, std::nullopt);
    EXPECT_EQ(shown, std::nullopt);  // complete already
    std::filesystem::create_directories(folder.root / "srcs");
    // The same line now gets a list, so the folder is read again and not remembered from the call
    // before.
    shown = app::update_folder_suggestions("~/x$ cd src", here, std::nullopt, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->candidates, (Names{"src", "srcs"}));
    shown->selected = 1;
    auto again = app::update_folder_suggestions("~/x$ cd src", here, shown, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->selected, 1u);  // the same names keep the row
    // Three ways to get no list although one was shown: the word was dismissed, the line is no cd
    // command, or the current folder is unknown.
    EXPECT_EQ(app::update_folder_suggestions("~/x$ cd src", here, shown, std::string("src")), std::nullopt);
    EXPECT_EQ(app::update_folder_suggestions("~/x$ ls src", here, shown, std::nullopt), std::nullopt);
    EXPECT_EQ(app::update_folder_suggestions("~/x$ cd src", std::nullopt, shown, std::nullopt), std::nullopt);

    // Accepting the second row erases the three typed characters first.
    EXPECT_EQ(app::completion_insert_text(app::completion_list(*again)), std::string(3, '\x7F') + "srcs");
}
