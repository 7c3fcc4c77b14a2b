/*
 * Follows the SQL history from single entries to sealed files on disk. The first tests change a
 * history in memory with add_entry and check its order, its limits and its text form. The
 * HistoryFile tests then save and load in a temporary settings folder, where each project path has
 * its own file. Saves finish in the background and report failures through a callback, so a test
 * calls wait_for_history_saves before it reads the file or the collected failures. A file that
 * cannot be used is moved aside on load and a problem is returned with the empty history.
 */
#include "space/db/history.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "core/file.h"
#include "core/path.h"
#include "plat/seal.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;
using db::HistoryEntry;
using db::SqlHistory;

namespace {

HistoryEntry entry(std::string sql, std::uint64_t when = 1) {
    HistoryEntry e;
    e.sql = std::move(sql);
    e.when = when;
    return e;
}

std::vector<std::string> sqls(const SqlHistory& history) {
    std::vector<std::string> out;
    for (const HistoryEntry& e : history.entries) out.push_back(e.sql);
    return out;
}

}  // namespace

TEST(SqlHistory, a_statement_run_again_moves_to_the_front_once) {
    SqlHistory history;
    db::add_entry(history, entry("select 1"));
    db::add_entry(history, entry("select 2"));
    // Blanks at both ends are trimmed before the comparison, so this counts as "select 1" again:
    // the entry moves ahead of "select 2" and takes the new time, 5.
    db::add_entry(history, entry("  select 1\n", 5));
    EXPECT_EQ(sqls(history), (std::vector<std::string>{"select 1", "select 2"}));
    EXPECT_EQ(history.entries[0].when, 5u);
    db::add_entry(history, entry(" \t\n"));
    EXPECT_EQ(history.entries.size(), 2u) << "a blank statement is no entry";
}

TEST(SqlHistory, keeps_the_newest_two_hundred) {
    SqlHistory history;
    // Adds "select 0" to "select 200", one more than the limit. Newest come first, so "select 200"
    // is at the front and "select 0" drops off the back.
    for (int i = 0; i < 201; ++i) db::add_entry(history, entry("select " + std::to_string(i)));
    ASSERT_EQ(history.entries.size(), 200u);
    EXPECT_EQ(history.entries.front().sql, "select 200");
    EXPECT_EQ(history.entries.back().sql, "select 1") << "the oldest went";
}

TEST(SqlHistory, cuts_sql_and_message_by_characters) {
    SqlHistory history;
    HistoryEntry long_one = entry(std::string(5000, 'x'));
    // Two-byte characters: a cut by bytes would split one and keep 150.
    std::string message;
    for (int i = 0; i < 400; ++i) message += "\xC3\xA9";
    long_one.message = message;
    db::add_entry(history, long_one);
    EXPECT_EQ(history.entries[0].sql, std::string(4000, 'x'));
    // 600 bytes are 300 of the 400 two-byte characters, each kept whole. The SQL above has its own
    // limit of 4000 characters.
    EXPECT_EQ(history.entries[0].message.size(), 600u);
}

TEST(SqlHistory, text_escapes_and_reads_back) {
    HistoryEntry odd;
    // Tabs separate the fields and a newline ends an entry, so both must be escaped inside the
    // values, as must the backslash that starts an escape.
    odd.sql = "select '\ta\\b'\nfrom t\r";
    odd.message = "bad\tthing";
    odd.when = 1700000000;
    odd.duration = 12;
    odd.count = 3;
    odd.status = db::history_error;
    HistoryEntry plain = entry("select 1", 9);
    plain.status = db::history_cancelled;
    const std::string text = db::format_history({odd, plain});
    // The fields are time, status letter, duration, count, message and SQL. The second entry has
    // no message, which leaves two tabs in a row: an empty field still keeps its place.
    EXPECT_EQ(text,
              "tessaloo sql history 1\n"
              "1700000000\te\t12\t3\tbad\\tthing\tselect '\\ta\\\\b'\\nfrom t\\r\n"
              "9\tc\t0\t0\t\tselect 1\n");
    auto back = db::parse_history(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<HistoryEntry>{odd, plain}));
}

TEST(SqlHistory, reader_skips_bad_lines_and_refuses_another_text) {
    // The first line ends in \r\n and is still accepted. Of the seven lines after it, four are
    // malformed and one repeats a statement, which leaves two. The repeat is dropped because
    // entries are listed newest first, so the earlier line wins.
    const std::string text =
        "tessaloo sql history 1\r\n"
        "1\tr\t2\t3\t\tselect 1\n"
        "x\tr\t2\t3\t\tnot a number\n"
        "1\tz\t2\t3\t\tunknown status\n"
        "1\tr\t2\t3\t\tbad \\q escape\n"
        "too few fields\n"
        "1\ta\t2\t3\t\tselect 1\n"  // the same statement again: the newer one stays
        "4\ta\t5\t6\t\tupdate t set a = 1\n";
    auto back = db::parse_history(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].sql, "select 1");
    EXPECT_EQ((*back)[0].status, db::history_rows);
    EXPECT_EQ((*back)[1].sql, "update t set a = 1");
    EXPECT_EQ((*back)[1].status, db::history_affected);
    // Without the expected first line the whole text is refused, even though the line after it is
    // a well-formed entry.
    EXPECT_FALSE(db::parse_history("some other file\n1\tr\t2\t3\t\tselect 1\n"));
}

namespace {

class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = make_unique_temp_folder("tessaloo-sql-history");
        env_.set("TESSALOO_DIR", core::path_to_utf8(settings_));
    }
    void TearDown() override {
        // A save may still be running when the test body ends, and it must finish before its
        // folder is removed.
        db::wait_for_history_saves();
        fs::remove_all(settings_);
    }
    std::string settings() const { return core::path_to_utf8(settings_); }
    fs::path settings_;
    ScopedEnv env_;
    const std::string project_ = "/home/someone/shop";
};

}  // namespace

TEST_F(HistoryFile, is_sealed_in_the_settings_folder_and_reads_back) {
    SqlHistory history;
    db::add_entry(history, entry("alter user app password 'hunter2-secret'"));
    std::mutex lock;
    std::vector<std::string> failures;
    // The callback may run on the saving thread, so it locks. The test reads the failures without
    // the lock, but only after waiting for the saves to end.
    ASSERT_TRUE(db::save_history(history, settings(), project_, [&](std::string m) {
        std::lock_guard g(lock);
        failures.push_back(std::move(m));
    }));
    db::wait_for_history_saves();
    EXPECT_TRUE(failures.empty());
    const std::string path = db::history_file(settings(), project_);
    EXPECT_EQ(fs::path(core::path_from_utf8(path)).parent_path(), settings_ / "sql-history");
    EXPECT_EQ(fs::path(core::path_from_utf8(path)).filename().string(), db::project_key(project_) + ".sealed");
    auto bytes = core::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("hunter2"), std::string::npos) << "no SQL bytes on disk";
    EXPECT_EQ(bytes->find("alter user"), std::string::npos);
    // The format's own first line must be missing too: the text is sealed as a whole, not just its
    // SQL.
    EXPECT_EQ(bytes->find("tessaloo sql history"), std::string::npos);
    db::LoadedHistory loaded = db::load_history(settings(), project_);
    EXPECT_EQ(loaded.problem, std::nullopt);
    EXPECT_EQ(loaded.history.entries, history.entries);
    EXPECT_TRUE(db::load_history(settings(), "/home/someone/other").history.entries.empty())
        << "each project has its own file";
}

TEST_F(HistoryFile, the_newest_of_quick_saves_is_what_stays) {
    for (int round = 0; round < 20; ++round) {
        SqlHistory first, second;
        db::add_entry(first, entry("select 'first'"));
        db::add_entry(second, entry("select 'second " + std::to_string(round) + "'"));
        // The second save is asked for without waiting for the first, and must win however the two
        // writes are timed. The round number in its SQL keeps a file left by the previous round
        // from passing as this round's result.
        ASSERT_TRUE(db::save_history(first, settings(), project_, {}));
        ASSERT_TRUE(db::save_history(second, settings(), project_, {}));
        db::wait_for_history_saves();
        EXPECT_EQ(db::load_history(settings(), project_).history.entries, second.entries) << "round " << round;
    }
}

TEST_F(HistoryFile, an_unopenable_file_is_kept_aside_and_never_overwritten) {
    const std::string path = db::history_file(settings(), project_);
    ASSERT_TRUE(core::write_file_atomic(path, "not sealed at all"));
    db::LoadedHistory loaded = db::load_history(settings(), project_);
    EXPECT_TRUE(loaded.history.entries.empty());
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find(path + ".unreadable"), std::string::npos) << *loaded.problem;
    auto kept = core::read_file(path + ".unreadable");
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, "not sealed at all");
    // The original name is free again after the load, so a later save writes a new file and leaves
    // the kept one alone.
    EXPECT_FALSE(fs::exists(core::path_from_utf8(path)));

    // A sealed text that is not a history is kept aside too, under a new name.
    ASSERT_TRUE(core::write_file_atomic(path, *plat::seal_data("something else", true)));
    loaded = db::load_history(settings(), project_);
    ASSERT_TRUE(loaded.problem);
    EXPECT_TRUE(fs::exists(core::path_from_utf8(path + ".unreadable-2")));
    EXPECT_EQ(*core::read_file(path + ".unreadable"), "not sealed at all");
}

TEST_F(HistoryFile, a_failed_save_is_told_once) {
    // The history's folder is taken by a file: no save can write.
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(settings_ / "sql-history"), "in the way"));
    SqlHistory history;
    db::add_entry(history, entry("select 1"));
    std::mutex lock;
    std::vector<std::string> failures;
    for (int i = 0; i < 2; ++i) {
        // save_history returns true even though the write is bound to fail: the failure is known
        // only later, through the callback.
        ASSERT_TRUE(db::save_history(history, settings(), project_, [&](std::string m) {
            std::lock_guard g(lock);
            failures.push_back(std::move(m));
        }));
        db::wait_for_history_saves();
    }
    ASSERT_EQ(failures.size(), 2u) << "each failed write reports";
    std::optional<std::string> told = db::history_save_failed(history, failures[0]);
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->starts_with("The SQL history was not saved: ")) << *told;
    // The second failure on the same history gives no message, so repeated failing saves do not
    // repeat the notice.
    EXPECT_EQ(db::history_save_failed(history, failures[1]), std::nullopt) << "said once";
}
