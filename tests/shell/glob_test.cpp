/*
 * Checks glob expansion at two levels: segment_matches compares one pattern segment with one name
 * in memory, and glob_expand walks a scratch folder that the fixture makes current, so patterns
 * and results are relative paths. Both take a GlobText, in which each character carries its own
 * wildcard mark.
 */
#include "shell/glob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/path.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// A scratch folder made current for the test, removed afterwards.
class GlobFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("shell-glob-" + std::to_string(std::random_device()()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    static void touch(const std::string& path) {
        // A bare name such as b.txt has an empty parent, which names no folder to create, so the
        // current folder stands in.
        fs::create_directories(fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    fs::path previous_;
    fs::path root_;
};

GlobText pattern(std::string_view text) { return glob_chars(text, true); }

TEST_F(GlobFolder, matches_names_sorted_without_case_hiding_dot_names) {
    touch("b.txt");
    touch("A.txt");
    touch(".git");
    EXPECT_EQ(glob_expand(pattern("*")), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_EQ(glob_expand(pattern(".*")), (std::vector<std::string>{".git"}));
    EXPECT_EQ(glob_expand(pattern("*.TXT")), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_TRUE(glob_expand(pattern("*.nomatch")).empty());
}

TEST_F(GlobFolder, walks_folders_keeping_separators_as_typed) {
    touch("src/main.rs");
    touch("src/lib.rs");
    touch("web/package.json");
    touch("docs/readme.md");
    touch("top.txt");
    EXPECT_EQ(glob_expand(pattern("src/*.RS")), (std::vector<std::string>{"src/lib.rs", "src/main.rs"}));
    // The closing slash asks for folders, so top.txt is left out, and the slash stays on each
    // result.
    EXPECT_EQ(glob_expand(pattern("*/")), (std::vector<std::string>{"docs/", "src/", "web/"}));
    EXPECT_EQ(glob_expand(pattern("*/package.json")), (std::vector<std::string>{"web/package.json"}));
    EXPECT_TRUE(glob_expand(pattern("nothere/*")).empty());
}

TEST(SegmentMatches, star_covers_any_run_and_quoted_star_is_literal) {
    struct Case {
        const char* segment;
        const char* name;
        bool matches;
    };
    // The whole name has to be used up, so a*b*c fails on abcd. For *c on abcabc the star must go
    // past the first c and try again.
    const Case cases[] = {
        {"a*b*c", "aXbYc", true}, {"a*b*c", "abc", true},    {"a*b*c", "abcd", false},
        {"*.*", "noext", false},  {"*.*", "a.b", true},      {"*", "", true},
        {"A*", "abc", true},      {"*c", "abcabc", true},    {"a*", "ba", false},
    };
    for (const Case& c : cases) EXPECT_EQ(segment_matches(pattern(c.segment), c.name), c.matches) << c.segment << " " << c.name;

    GlobText mixed = pattern("a*");
    GlobText quoted_star = glob_chars("*", false);
    mixed.insert(mixed.end(), quoted_star.begin(), quoted_star.end());
    // The first star is a wildcard and the second a plain character, so ab* fits with the first
    // star covering b, and abc lacks the closing star.
    EXPECT_TRUE(segment_matches(mixed, "ab*"));
    EXPECT_FALSE(segment_matches(mixed, "abc"));
}

TEST(GlobChars, bytes_that_are_not_utf8_come_back_as_they_were) {
    // Among these are a lead byte with nothing after it, an encoded surrogate, which UTF-8
    // forbids, and a real U+FFFD, which must not be mixed up with an undecodable byte.
    for (std::string text : {"a\xff*b", "\xc3", "x\xed\xa0\x80y", "caf\xc3\xa9 \xef\xbf\xbd", "\x80\x80*"}) {
        GlobText chars = glob_chars(text, true);
        EXPECT_EQ(chars_to_text(chars), text) << testing::PrintToString(text);
        for (const GlobChar& c : chars) EXPECT_EQ(c.wildcard, c.ch == '*') << testing::PrintToString(text);
    }
    // A byte matches only itself: never U+FFFD, nor another byte.
    EXPECT_TRUE(segment_matches(pattern("x*"), "x\xffy"));
    EXPECT_TRUE(segment_matches(pattern("*\xff*"), "x\xffy"));
    EXPECT_FALSE(segment_matches(pattern("*\xff*"), "x\xef\xbf\xbdy"));
    EXPECT_FALSE(segment_matches(pattern("*\xfe*"), "x\xffy"));
}

TEST(PathLess, orders_by_lower_case_with_prefix_first) {
    std::vector<std::string> paths{"b", "A", "a", "ab", "Äx", "äa"};
    sort_paths(paths);
    // Case is folded beyond ASCII: both last names start with the same letter once lowered, so a
    // before x decides. By bytes the capital would come first.
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "a", "ab", "b", "äa", "Äx"}));
}

}  // namespace
}  // namespace shell
