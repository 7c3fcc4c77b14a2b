/*
 * Builds small projects on disk, runs the code map over them and compares the sources, line counts
 * and links it returns. Two orders matter throughout: the walk decides which sources are kept once
 * 600 are reached, and the finished list is then in byte order of the paths. Links are pairs of
 * indexes into that list, so they depend on its order. The last test runs the language statistics
 * over the same folders and expects the same files from both.
 */
#include "space/scan/mapbuild.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plat/search_path.h"
#include "space/git/run.h"
#include "space/scan/languages.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/env_fixture.h"

namespace {

// Keeps the build's own order, so a comparison with a list of paths checks the order as well as
// the content.
std::vector<std::string> paths_of(const scan::CodeMapBuild& build) {
    std::vector<std::string> out;
    for (const scan::CodeFile& file : build.files) out.push_back(file.path);
    return out;
}

using Paths = std::vector<std::string>;

// "f000.ts" … in name order.
std::string numbered(int i) {
    // Padding to three digits makes byte order equal number order: 7 gives "f007.ts", which sorts
    // before "f010.ts". The number must stay below 1000, because with four digits the unsigned
    // subtraction below wraps and the string constructor throws.
    std::string digits = std::to_string(i);
    return "f" + std::string(3 - digits.size(), '0') + digits + ".ts";
}

}  // namespace

TEST(CodeMapBuild, six_hundred_sources_are_all_kept) {
    ProjectFolder project;
    for (int i = 0; i < 600; ++i) project.write("src/" + numbered(i), "");
    const scan::CodeMapBuild build = scan::build_code_map(project.dir());
    // A map that is exactly full is not truncated; the flag needs one source more than fits.
    EXPECT_EQ(build.files.size(), 600u);
    EXPECT_FALSE(build.truncated);
}

TEST(CodeMapBuild, the_six_hundred_and_first_source_stops_the_walk) {
    ProjectFolder project;
    // The walk enters a/ where its name falls, before b.ts.
    for (int i = 0; i < 600; ++i) project.write("a/" + numbered(i), "");
    project.write("b.ts", "");
    const scan::CodeMapBuild build = scan::build_code_map(project.dir());
    ASSERT_EQ(build.files.size(), 600u);
    EXPECT_TRUE(build.truncated);
    EXPECT_EQ(build.files.front().path, "a/f000.ts");
    EXPECT_EQ(build.files.back().path, "a/f599.ts");
}

TEST(CodeMapBuild, a_full_map_lists_no_folder_past_its_last_source) {
    ProjectFolder project;
    // The 601st source lies in a/ itself, so the walk learns there that the map is over full. With
    // exactly 600 it would have to look into the b folders to tell whether anything was left out.
    for (int i = 0; i < 601; ++i) project.write("a/" + numbered(i), "");
    // Forty folders of fifty sources each after a/: far more than the map holds.
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f) project.write("b" + std::to_string(10 + d) + "/" + numbered(f), "");
    scan::MapWalk walk;
    EXPECT_TRUE(scan::map_source_paths(project.dir(), walk));
    ASSERT_EQ(walk.paths.size(), 600u);
    EXPECT_EQ(walk.paths.back(), "a/f599.ts");
    EXPECT_EQ(walk.folders_listed, 2u);  // the project and a/, none of the b folders
}

// The sources kept are the first of a walk that enters a folder where its
// name falls among its siblings: "a" before "a-b.ts" before "a.ts", though
// "a/…" sorts after both as a whole path.
TEST(CodeMapBuild, the_kept_sources_follow_the_walk_not_the_paths_byte_order) {
    struct Case {
        const char* what;
        int in_folder;  // sources in a/
        Paths kept_at_root;
        bool truncated;
    };
    // Each row moves the limit by a file or two. With 599 in a/, a-b.ts is the 600th and a.ts the
    // 601st, so a.ts is dropped. With 598 both root files fit, 600 in all, and nothing is
    // truncated.
    const Case cases[] = {
        {"the map fills inside a/", 601, {}, true},
        {"the map fills on the first file after a/", 599, {"a-b.ts"}, true},
        {"everything fits", 598, {"a-b.ts", "a.ts"}, false},
    };
    for (const Case& c : cases) {
        ProjectFolder project;
        for (int i = 0; i < c.in_folder; ++i) project.write("a/" + numbered(i), "");
        project.write("a-b.ts", "");
        project.write("a.ts", "");
        const scan::CodeMapBuild build = scan::build_code_map(project.dir());
        Paths at_root;
        std::size_t in_folder = 0;
        // The list is sorted by whole path, and "-" and "." come before "/", so the root files
        // stand ahead of a/ in it although the walk reached them later. Counting by prefix keeps
        // the check independent of that.
        for (const scan::CodeFile& file : build.files) {
            if (file.path.starts_with("a/")) ++in_folder;
            else at_root.push_back(file.path);
        }
        EXPECT_EQ(in_folder, std::min<std::size_t>(c.in_folder, 600)) << c.what;
        EXPECT_EQ(at_root, c.kept_at_root) << c.what;
        EXPECT_EQ(build.truncated, c.truncated) << c.what;
    }
}

TEST(CodeMapBuild, hidden_and_tool_folders_are_skipped_whatever_their_case) {
    ProjectFolder project;
    // The folders are refused for a leading dot or for their name, in mixed case too. In src/,
    // x.test.ts and types.d.ts fall by their names, and README.md has no source extension, which
    // leaves src/keep.ts.
    for (const char* path : {"src/.generated/a.ts", "Tests/b.py", "web/Node_Modules/c.js", "app/e2e/d.ts",
                             "Site-Packages/e.py", "src/keep.ts", "src/x.test.ts", "src/types.d.ts", "README.md"})
        project.write(path, "x");
    EXPECT_EQ(paths_of(scan::build_code_map(project.dir())), (Paths{"src/keep.ts"}));
}

TEST(CodeMapBuild, a_source_of_exactly_one_mebibyte_counts) {
    ProjectFolder project;
    // The limit is inclusive: 1024 × 1024 = 1,048,576 bytes are accepted and one byte more is not.
    // The text has no line break and still counts as one line.
    project.write("edge.ts", std::string(1'048'576, 'a'));
    project.write("over.ts", std::string(1'048'577, 'a'));
    const scan::CodeMapBuild build = scan::build_code_map(project.dir());
    ASSERT_EQ(paths_of(build), (Paths{"edge.ts"}));
    EXPECT_EQ(build.files[0].lines, 1u);
}

TEST(CodeMapBuild, text_that_is_not_utf8_counts_as_empty) {
    ProjectFolder project;
    // "import './b'" in UTF-16 with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Each ASCII character is followed by a zero byte, which is little-endian UTF-16 and agrees
    // with the mark FF FE. The braces matter: they make a string of two characters, where
    // parentheses would take the first argument as a count.
    for (char c : std::string("import './b'\n")) utf16 += std::string{c, '\0'};
    project.write("a.ts", utf16);
    project.write("b.ts", "one\ntwo\r\nthree");
    const scan::CodeMapBuild build = scan::build_code_map(project.dir());
    ASSERT_EQ(build.files.size(), 2u);
    // The unreadable source keeps its place in the list and only its content is treated as empty.
    EXPECT_EQ(build.files[0].lines, 0u);
    // LF and CRLF each end one line, and the last line counts without an ending.
    EXPECT_EQ(build.files[1].lines, 3u);
    // b.ts does exist, so a link would appear here if the import in a.ts had been read.
    EXPECT_TRUE(build.links.empty());
}

TEST(CodeMapBuild, files_are_in_byte_order_of_their_paths_and_links_are_unique) {
    ProjectFolder project;
    // Two spellings of the same target, with and without the extension, must give one link, and a
    // file that imports itself must give none.
    project.write("b.ts", "import a from './a/x'\nimport again from './a/x.ts'\nimport me from './b'\n");
    project.write("a/x.ts", "import b from '../b'\n");
    project.write("Z.ts", "");  // upper case comes before lower case
    const scan::CodeMapBuild build = scan::build_code_map(project.dir());
    ASSERT_EQ(paths_of(build), (Paths{"Z.ts", "a/x.ts", "b.ts"}));
    using Link = std::pair<std::uint32_t, std::uint32_t>;
    // The numbers are positions in the sorted list: {1, 2} is a/x.ts importing b.ts and {2, 1} is
    // the way back. Z.ts at 0 has no links, but it shifts the other two by one.
    EXPECT_EQ(build.links, (std::vector<Link>{{1, 2}, {2, 1}}));
    EXPECT_EQ(build.files[0].title, "Z");
}

TEST(CodeMapBuild, a_linked_folder_is_not_walked) {
    ProjectFolder outside;
    // If the link were followed, these five would show up as sources under linked/.
    for (int i = 0; i < 5; ++i) outside.write(numbered(i), "");
    ProjectFolder project;
    project.write("main.ts", "");
    std::error_code ec;
    std::filesystem::create_directory_symlink(core::path_from_utf8(outside.dir()),
                                              core::path_from_utf8(project.file("linked")), ec);
    if (ec) GTEST_SKIP() << "this system made no folder link: " << ec.message();
    // This error code is not looked at, because the expected list is the same whether or not the
    // file link could be made.
    std::filesystem::create_symlink(core::path_from_utf8(outside.file(numbered(0))),
                                    core::path_from_utf8(project.file("file-link.ts")), ec);
    EXPECT_EQ(paths_of(scan::build_code_map(project.dir())), (Paths{"main.ts"}));
}

TEST(CodeMapBuild, an_unlistable_folder_gives_an_empty_build) {
    const scan::CodeMapBuild build = scan::build_code_map("/this/folder/does/not/exist");
    EXPECT_TRUE(build.files.empty());
    EXPECT_FALSE(build.truncated);
}

TEST(MapSources, names_are_judged_by_extension_and_test_marks) {
    // These are near misses of the refused names below: build.rs.ts and buildx.py against
    // build.js, conftest2.py against conftest.py. A.TSX shows that the extension is matched
    // without regard to case, as Setup.py does for a refused name.
    for (const char* yes : {"a.ts", "A.TSX", "main.rs", "x.svelte", "build.rs.ts", "buildx.py", "conftest2.py"})
        EXPECT_TRUE(scan::is_map_source(yes)) << yes;
    for (const char* no : {"a.d.ts", "build.js", "Setup.py", "a.test.ts", "a.spec.js", "x_test.go", "test_x.py",
                           "conftest.py", "vite.config.ts", "README.md", "Makefile", "a.d.js"})
        EXPECT_FALSE(scan::is_map_source(no)) << no;
}

// The code map takes its sources from the list the language statistics
// measure, so the two never disagree on what a project holds.
TEST(CodeMapBuild, the_map_and_the_language_statistics_list_the_same_files) {
    if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
    ScopedEnv env;
    // Inherited values of these would point git at another repository or index, or change how far
    // up it looks for one, and the ignore rules would then not be those of the folder made here.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CEILING_DIRECTORIES"})
        env.set(name, std::nullopt);
    struct Case {
        const char* what;
        const char* ignore;  // the enclosing repository's .gitignore
        const char* project;  // the project's folder in it
        Paths sources;
    };
    // Ignore rules count inside the project but not against the project itself. With "work/"
    // ignored, the whole of work/app would vanish if git's answer were taken as it is, yet both
    // sources are expected. With "gen/" only src/gen/b.ts goes.
    const Case cases[] = {
        {"a project folder the repository ignores", "work/\n", "work/app", {"src/a.ts", "src/gen/b.ts"}},
        {"a folder ignored inside the project", "gen/\n", "app", {"src/a.ts"}},
        {"nothing ignored", "", "app", {"src/a.ts", "src/gen/b.ts"}},
    };
    for (const Case& c : cases) {
        ProjectFolder top;
        // Shuts out the system's and the user's git settings, since an excludes file named there
        // could ignore more files than the row says.
        env.set("GIT_CONFIG_NOSYSTEM", "1");
        env.set("GIT_CONFIG_GLOBAL", top.file("gitconfig"));
        top.write(".gitignore", c.ignore);
        const std::string project = std::string(c.project) + "/";
        top.write(project + "src/a.ts", "import './gen/b'\n");
        top.write(project + "src/gen/b.ts", "export const b = 1\n");
        // The repository starts at the enclosing folder, so its .gitignore lies above the folder
        // that is scanned.
        ASSERT_TRUE(git::run_git(git::GitKind::Change, top.dir(), {"init", "-q"}));
        const std::string folder = top.file(c.project);
        EXPECT_EQ(paths_of(scan::build_code_map(folder)), c.sources) << c.what;
        EXPECT_EQ(scan::language_stats(folder).files, c.sources) << c.what;
    }
}
