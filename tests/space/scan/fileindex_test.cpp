/*
 * Builds a file index from plain lists of paths, without touching the disk, and checks its counts
 * and the text the brief makes from it.
 */
#include "space/scan/fileindex.h"

#include <gtest/gtest.h>

#include "space/scan/brief.h"

namespace {

// Folders come from the paths alone: "a/b/c/d.txt" gives a, a/b and a/b/c, so 3. A file at the top
// adds none.
TEST(FileIndex, counts_every_folder_on_a_files_path_once_and_never_the_root) {
    struct Case {
        std::vector<std::string> files;
        std::uint64_t folders;
    };
    const Case cases[] = {
        {{}, 0},
        {{"README.md", "main.cpp"}, 0},
        {{"src/a.cpp", "src/b.cpp"}, 1},
        {{"src/app/x.ts", "src/lib/y.ts", "src/z.ts"}, 3},  // src, src/app, src/lib
        {{"a/b/c/d.txt"}, 3},
        {{"web/index.html", "webapp/index.html"}, 2},  // one name is not the start of another
    };
    for (const Case& c : cases) {
        const scan::FileIndex index = scan::file_index_of(c.files);
        EXPECT_TRUE(index.ready);
        EXPECT_EQ(index.file_count, c.files.size());
        EXPECT_EQ(index.folder_count, c.folders) << ::testing::PrintToString(c.files);
        EXPECT_EQ(index.files, c.files);
        // Paths alone carry no measured languages.
        EXPECT_TRUE(index.languages.empty());
    }
}

TEST(FileIndex, gives_the_brief_its_code_section) {
    // README.md counts among the 4 files but belongs to no top folder, so only src and docs are
    // listed, the fuller one first.
    const scan::FileIndex index = scan::file_index_of({"src/a.cpp", "src/b.cpp", "docs/x.md", "README.md"});
    const std::string brief = scan::build_brief("Shop", std::nullopt, index);
    EXPECT_NE(brief.find("\n\n## Code\n\n4 files in 2 folders.\n\nTop folders: `src/` (2), `docs/` (1).\n"),
              std::string::npos)
        << brief;
}

}  // namespace
