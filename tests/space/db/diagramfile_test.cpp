// The saved diagram layouts file: what its reader keeps and skips, the
// text its writer makes, and saves where only the newest one writes.
#include "space/db/diagramfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/path.h"

namespace {

using db::SavedDiagram;
using db::SavedDiagrams;
using db::Viewport;

TEST(DiagramFile, ReadsEveryDatabaseWithItsViewAndBoxes) {
    const SavedDiagrams saved = db::parse_diagram_file(
        "tessaloo db diagram 1\n"
        "db shop\n"
        "view 12.5 -40 0.75\n"
        "t 0 0 public.orders\n"
        "t 392 -17.5 public.order items\n"
        "db \n"
        "t 8 16 public.a\n"
        "db shop\n"
        "t 1 2 public.orders\n");
    ASSERT_EQ(saved.size(), 2u);
    const SavedDiagram& shop = saved.at("shop");
    // The second "db shop" carries no view, yet the first one's is kept: naming a database again
    // adds to its entry and does not start it over.
    EXPECT_EQ(shop.view, (Viewport{12.5f, -40, 0.75f}));
    ASSERT_EQ(shop.boxes.size(), 2u);
    EXPECT_EQ(shop.boxes.at("public.orders"), (std::pair<float, float>{1, 2}));  // the later line wins
    // The key is all that follows the second number, so a table name may hold spaces.
    EXPECT_EQ(shop.boxes.at("public.order items"), (std::pair<float, float>{392, -17.5f}));
    EXPECT_EQ(saved.at("").boxes.at("public.a"), (std::pair<float, float>{8, 16}));
    // "db " with nothing after it is a database with an empty key, not a broken line.
    EXPECT_FALSE(saved.at("").view);
}

TEST(DiagramFile, SkipsLinesThatDoNotRead) {
    struct Case {
        const char* line;
        bool view, box;
    };
    // A view needs a zoom above zero, and numbers must be finite: 1e39 is beyond what a float
    // holds. One space separates fields, so a double space leaves an empty number. Signs,
    // exponents and ".5" are read, and extra fields after a view do no harm. A box needs a key,
    // and the tag must be exactly "t".
    const Case cases[] = {
        {"view 1 2 0", false, false},           {"view 1 2 -1", false, false},
        {"view 1 2", false, false},             {"view 1 nan 1", false, false},
        {"view inf 2 1", false, false},         {"view 1 2 3 4 5", true, false},
        {"view +1 2e1 .5", true, false},        {"view 1x 2 1", false, false},
        {"view 1  2 1", false, false},          {"t 1 2", false, false},
        {"t 1 2 ", false, false},               {"t x 2 public.a", false, false},
        {"t inf 2 public.a", false, false},     {"t 1 1e39 public.a", false, false},
        {"t 1 2 public.a", false, true},        {"t -3.25 +4 public.a", false, true},
        {"T 1 2 public.a", false, false},       {"tx 1 2 public.a", false, false},
    };
    for (const Case& c : cases) {
        const SavedDiagrams saved = db::parse_diagram_file(std::string("db d\n") + c.line + "\n");
        // A line that does not read costs just itself; its database is still there. The text has
        // no header line, so the reader does not ask for one.
        ASSERT_EQ(saved.size(), 1u) << c.line;
        EXPECT_EQ(saved.at("d").view.has_value(), c.view) << c.line;
        EXPECT_EQ(saved.at("d").boxes.size(), c.box ? 1u : 0u) << c.line;
    }
}

TEST(DiagramFile, LinesBeforeTheFirstDatabaseAreIgnored) {
    const SavedDiagrams saved = db::parse_diagram_file("view 1 2 1\nt 1 2 public.a\ndb d\n");
    ASSERT_EQ(saved.size(), 1u);
    // The early lines are dropped, not held back for the first database that follows.
    EXPECT_EQ(saved.at("d"), SavedDiagram{});
}

TEST(DiagramFile, CarriageReturnsAndBrokenBytesReadAsTheyShould) {
    const std::string lf = "db d\nview 1 2 1\nt 8 16 public.a\n";
    const std::string crlf = "db d\r\nview 1 2 1\r\nt 8 16 public.a\r\n";
    // A carriage return left in place would end up in the keys and spoil the last number of the
    // view.
    EXPECT_EQ(db::parse_diagram_file(lf), db::parse_diagram_file(crlf));
    const SavedDiagrams broken = db::parse_diagram_file("db d\xff\nt 1 2 public.\xc3\n");
    // Neither byte is whole UTF-8: 0xFF cannot occur in it, and 0xC3 needs a second byte. Each is
    // replaced by U+FFFD, so the line is kept under a changed key.
    ASSERT_EQ(broken.count("d\xEF\xBF\xBD"), 1u);
    EXPECT_EQ(broken.at("d\xEF\xBF\xBD").boxes.count("public.\xEF\xBF\xBD"), 1u);
}

TEST(DiagramFile, WritesNumbersShortAndKeysOnOneLine) {
    SavedDiagrams saved;
    // "b" is put in before "a", and z before y, to show that the text is ordered by key and not by
    // insertion. A line feed or carriage return in a key is written as a space, since it would
    // otherwise split the line.
    saved["b\nc"].boxes["public.x"] = {392, -17.5f};
    saved["a"].view = Viewport{-12.25f, 0.1f, 0.75f};
    // Written out as 10000000, without an exponent.
    saved["a"].boxes["public.z"] = {1e7f, 0};
    saved["a"].boxes["public.y\r"] = {0.5f, 3};
    EXPECT_EQ(db::format_diagram_file(saved),
              "tessaloo db diagram 1\n"
              "db a\n"
              "view -12.25 0.1 0.75\n"
              "t 0.5 3 public.y \n"
              "t 10000000 0 public.z\n"
              "db b c\n"
              "t 392 -17.5 public.x\n");
    EXPECT_EQ(db::format_diagram_file({}), "tessaloo db diagram 1\n");
}

TEST(DiagramFile, WhatItWritesReadsBack) {
    SavedDiagrams saved;
    // Values that need many digits, are tiny or lie close to the largest float, so a writer with a
    // fixed number of decimals would fail the comparison.
    saved["shop"].view = Viewport{33.333332f, -0.0001f, 1.4999999f};
    saved["shop"].boxes["public.orders"] = {1.0f / 3, -1e-7f};
    saved["shop"].boxes["sales.big one"] = {123456.78f, 3.4e38f};
    // Makes an entry with no view and no boxes; its "db" line alone must bring it back.
    saved["empty"];
    EXPECT_EQ(db::parse_diagram_file(db::format_diagram_file(saved)), saved);
    // A key with a line feed comes back as another key.
    SavedDiagrams odd;
    odd["a\nb"].boxes["public.t"] = {0, 0};
    const SavedDiagrams back = db::parse_diagram_file(db::format_diagram_file(odd));
    EXPECT_EQ(back.count("a\nb"), 0u);
    EXPECT_EQ(back.count("a b"), 1u);
}

// The project folder is made here but not the ".tessaloo" folder inside it, which is left to the
// writer.
struct DiagramFileSaves : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("diagramfile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string project() const { return core::path_to_utf8(folder); }
};

TEST_F(DiagramFileSaves, AWriteMakesTheFolderAndReplacesTheFileWhole) {
    const std::string path = db::diagram_file_path(project());
    db::start_diagram_write(path, "first\n");
    // Waiting between the two saves matters: the second could otherwise overtake the first, which
    // would then write nothing, and no file would be replaced.
    db::wait_for_diagram_writes();
    db::start_diagram_write(path, "second\n");
    db::wait_for_diagram_writes();
    EXPECT_EQ(core::read_file(path).value_or("missing"), "second\n");
    // Nothing is left beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder / ".tessaloo")) ++entries;
    // A temporary file left over from either save would be counted here.
    EXPECT_EQ(entries, 1u);
}

TEST_F(DiagramFileSaves, AnOlderSaveThatRunsLateWritesNothing) {
    const std::string path = db::diagram_file_path(project());
    // The first save's thread is slow to run: its number is taken, then a
    // second save starts and finishes before it.
    const std::uint64_t first = db::next_diagram_save_number(path);
    db::start_diagram_write(path, "newer\n");
    db::wait_for_diagram_writes();
    // Runs the writer on this thread with the old number. The save above has taken a newer one for
    // the same path, so this one finds that it is out of date and leaves the file alone.
    db::diagram_writer(path, "older\n", first);
    EXPECT_EQ(core::read_file(path).value_or("missing"), "newer\n");
}

TEST_F(DiagramFileSaves, ASaveOfAnotherProjectDoesNotCancelThisOne) {
    const std::string mine = db::diagram_file_path(project());
    // This folder does not exist yet; the write has to make it along with the one inside.
    const std::string theirs = db::diagram_file_path(core::path_to_utf8(folder / "other"));
    const std::uint64_t first = db::next_diagram_save_number(mine);
    db::start_diagram_write(theirs, "theirs\n");
    db::wait_for_diagram_writes();
    // Numbers are kept for each path. With one counter for all, the save of the other project
    // would have made this number old, and the text would be lost.
    db::diagram_writer(mine, "mine\n", first);
    EXPECT_EQ(core::read_file(mine).value_or("missing"), "mine\n");
    EXPECT_EQ(core::read_file(theirs).value_or("missing"), "theirs\n");
}

TEST_F(DiagramFileSaves, AFailedWriteIsDroppedAndLeavesNoFile) {
    // A plain file where the folder should be: the folder cannot be made.
    { std::FILE* f = std::fopen((folder / ".tessaloo").string().c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    const std::string path = db::diagram_file_path(project());
    db::start_diagram_write(path, "text\n");
    // A save that fails must still count as finished, or this wait would not return.
    db::wait_for_diagram_writes();
    EXPECT_FALSE(core::read_file(path));
}

}  // namespace
