/*
 * Checks the small text helpers behind the task pages: ages, change lines, file kinds, shortened
 * paths and parsed markdown. Apart from the markdown cache, each helper is a plain function of its
 * arguments, so the tests are mostly tables of inputs at the edges of a rule. The cache keeps its
 * source text and blocks between calls, so the order of calls matters in its test.
 */
#include "space/tasks/display.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using tasks::ChangeEntry;

TEST(BacklogText, RelativeTimeBoundaries) {
    struct Case {
        std::uint64_t age;
        const char* text;
    };
    // Ages are subtracted from this fixed time. Each unit is rounded down, so the pairs sit on
    // both sides of a limit: 3599 seconds is still 59 minutes and 3600 is 1 hour.
    const std::uint64_t now = 1'800'000'000;
    const Case cases[] = {
        {0, "just now"},         {59, "just now"},         {60, "1 min ago"},      {3599, "59 min ago"},
        {3600, "1 h ago"},       {86399, "23 h ago"},      {86400, "yesterday"},   {172799, "yesterday"},
        {172800, "2 days ago"},  {259199, "2 days ago"},   {864000, "10 days ago"},
    };
    for (const Case& c : cases) EXPECT_EQ(tasks::relative_time(now, now - c.age), c.text) << c.age;
    // A time in the future must not wrap around in the unsigned subtraction.
    EXPECT_EQ(tasks::relative_time(now, now + 5000), "just now");
    // 1,800,000,000 / 86,400 is 20,833.3, so zero is treated as an ordinary time.
    EXPECT_EQ(tasks::relative_time(now, 0), "20833 days ago");
}

TEST(BacklogText, ChangeEntry) {
    EXPECT_EQ(tasks::change_entry("A\tsrc/new.cpp"), (ChangeEntry{"A", "src/new.cpp"}));
    // An empty or missing status counts as modified.
    EXPECT_EQ(tasks::change_entry("\tsrc/a.cpp"), (ChangeEntry{"M", "src/a.cpp"}));
    EXPECT_EQ(tasks::change_entry("src/plain.cpp"), (ChangeEntry{"M", "src/plain.cpp"}));
    // Only the first tab separates; the status is one whole character.
    EXPECT_EQ(tasks::change_entry("R100\told\tnew"), (ChangeEntry{"R", "old\tnew"}));
    EXPECT_EQ(tasks::change_entry("\xC3\xA9\tx"), (ChangeEntry{"\xC3\xA9", "x"}));
}

TEST(BacklogText, Picture) {
    for (const char* yes : {"a.png", "B.JPG", "c.gif", "d.Jpeg", "e.webp"}) EXPECT_TRUE(tasks::is_picture(yes)) << yes;
    // Only the last extension counts, and a bare "png" has none.
    for (const char* no : {"a.svg", "png", "a.png.txt", ""}) EXPECT_FALSE(tasks::is_picture(no)) << no;
}

TEST(BacklogText, IsFolder) {
    // A closing slash of either kind settles it; otherwise the last part must have no dot. Dots in
    // earlier parts do not matter, as in "a.b/c".
    for (const char* yes : {"src/", "src\\", "src", "a.b/c", "a/b.c/"}) EXPECT_TRUE(tasks::is_folder(yes)) << yes;
    for (const char* no : {"main.cpp", "src/main.cpp", "a\\b.txt", ".gitignore"}) EXPECT_FALSE(tasks::is_folder(no)) << no;
}

TEST(BacklogText, PathTail) {
    const std::string exact(36, 'a');
    EXPECT_EQ(tasks::path_tail(exact), exact);
    // The limit is 36 characters with the ellipsis included, which leaves 35 for the tail.
    EXPECT_EQ(tasks::path_tail(std::string(37, 'a')), "\xE2\x80\xA6" + std::string(35, 'a'));
    // The tail starts at its first slash.
    EXPECT_EQ(tasks::path_tail("project/sources/user_interface/widgets/parse.cpp"),
              "\xE2\x80\xA6/user_interface/widgets/parse.cpp");
    // A Windows path is cut at its backslash the same way.
    EXPECT_EQ(tasks::path_tail("C:\\project\\sources\\user_interface\\widgets\\parse.cpp"),
              "\xE2\x80\xA6\\user_interface\\widgets\\parse.cpp");
    // A tail without a slash is kept whole.
    EXPECT_EQ(tasks::path_tail("a/" + std::string(40, 'b')), "\xE2\x80\xA6" + std::string(35, 'b'));
    // Characters, not bytes: 36 two-byte letters are short enough, 37 are not.
    std::string wide;
    for (int i = 0; i < 37; ++i) wide += "\xC3\xA9";
    EXPECT_EQ(tasks::path_tail(wide.substr(2)), wide.substr(2));
    // Two letters, four bytes, are cut so that the ellipsis and 35 letters make 36.
    EXPECT_EQ(tasks::path_tail(wide), "\xE2\x80\xA6" + wide.substr(4));
}

TEST(BacklogText, MarkdownCacheParsesOnlyChangedText) {
    tasks::MarkdownCache cache;
    EXPECT_TRUE(tasks::markdown_cache(cache, "").empty());
    const auto& first = tasks::markdown_cache(cache, "# Title\n\nSome text");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<quorl::MarkdownBlock::Heading>(first[0].value));

    // Kept blocks are returned as they are: a change to them shows the cache was not parsed again.
    cache.blocks.pop_back();
    EXPECT_EQ(tasks::markdown_cache(cache, "# Title\n\nSome text").size(), 1u);
    // A different text replaces both the blocks and the remembered source, so results from earlier
    // calls should not be used after this.
    const auto& other = tasks::markdown_cache(cache, "- one\n- two");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<quorl::MarkdownBlock::List>(other[0].value));
    EXPECT_EQ(cache.source, "- one\n- two");
}

}  // namespace
