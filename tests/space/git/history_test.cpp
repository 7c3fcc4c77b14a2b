/*
 * Checks how a folder's recent changes become a list of files by local day. Log output is parsed
 * into candidates with a letter, path, time and subject, and grouping turns these into days,
 * newest first, with one entry for each path in a day and a limit on the files held. Reading the
 * history starts from a Git status: one that is absent or failed decides the result, and a good
 * one adds its uncommitted entries. The tests feed in literal bytes and statuses, so they need no
 * repository.
 */
#include "space/git/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using git::HistoryCandidate;
using git::HistoryKind;
using namespace std::string_literals;

constexpr std::int64_t kDay = 86400;
// 2026-03-10 00:00:00 UTC.
constexpr std::int64_t kMidnight = 20522 * kDay;

TEST(ChangeHistory, days_are_local_days_near_midnight) {
    // This is 23:30 UTC on day 20521. An offset of 3600 seconds moves it to 00:30 on day 20522.
    const std::int64_t half_past_eleven = kMidnight - 1800;
    EXPECT_EQ(git::local_day(half_past_eleven, 0), 20521);
    EXPECT_EQ(git::local_day(half_past_eleven, 3600), 20522);  // one hour east: already the next day
    EXPECT_EQ(git::local_day(kMidnight + 1800, -3600), 20521);  // one hour west: still the day before
    EXPECT_EQ(git::local_day(-1, 0), -1);                       // floor before 1970

    // The two times are an hour apart and on the same UTC day, but at offset 3600 they are 00:30
    // and 23:30 local time, so they land in two days.
    git::ChangeHistory history = git::group_history(
        {{'M', "late.txt", half_past_eleven, false}, {'M', "early.txt", half_past_eleven - 3600, false}}, 3600);
    ASSERT_EQ(history.days.size(), 2u);
    EXPECT_EQ(history.days[0].day, 20522);
    EXPECT_EQ(history.days[0].files[0].path, "late.txt");
    EXPECT_EQ(history.days[1].day, 20521);
    EXPECT_EQ(history.days[1].files[0].path, "early.txt");
}

// Position decides what a field is: a path that begins with the commit marker is still a path when
// it follows a letter. A rename carries two paths and keeps the new one, and R100 is cut to R. The
// time "soon" is no number, so skipped.c goes with its commit, while -5 is a valid time before
// 1970.
TEST(ChangeHistory, the_log_gives_each_path_as_git_gives_it_and_skips_what_it_cannot_read) {
    // Fields of `git log -z`: a commit's time is glued to its first letter
    // by a line feed; a commit without files ends at its time.
    const std::string log = "\x1e" "1700000100\nM\0src/a.c\0A\0new\nline\0M\0dq\"uote\0A\0 lead \0"
                            "A\0\x01" "ctrl\0M\0\x1e" "starts-like-a-commit\0D\0bad\xff\xfe" "name.txt\0"
                            "R100\0old.txt\0renamed.txt\0\0"
                            "\x1e" "1700000000\0"
                            "\x1e" "soon\nM\0skipped.c\0\0"
                            "\x1e" "-5\nD\0old.c\0"s;
    // Paths are compared byte for byte, so quotes, line feeds, outer spaces and invalid UTF-8 have
    // to come through unchanged.
    struct Expected {
        char letter;
        std::string path;
        std::int64_t time;
    };
    const std::vector<Expected> expected = {
        {'M', "src/a.c", 1700000100},       {'A', "new\nline", 1700000100},
        {'M', "dq\"uote", 1700000100},      {'A', " lead ", 1700000100},
        {'A', "\x01" "ctrl", 1700000100},   {'M', "\x1e" "starts-like-a-commit", 1700000100},
        {'D', "bad\xff\xfe" "name.txt", 1700000100}, {'R', "renamed.txt", 1700000100},
        {'D', "old.c", -5},
    };
    const std::vector<HistoryCandidate> got = git::parse_history_log(log);
    // The sizes are asserted before the loop, since it indexes expected by the length of got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].letter, expected[i].letter) << i;
        EXPECT_EQ(got[i].path, expected[i].path) << i;
        EXPECT_EQ(got[i].time, expected[i].time) << i;
        EXPECT_FALSE(got[i].uncommitted) << i;
    }
}

// The first tab ends the time and later tabs belong to the subject. A tab with nothing after it
// gives an empty subject. An invalid byte in a subject is replaced by U+FFFD, unlike in a path,
// where the raw bytes are kept.
TEST(ChangeHistory, each_commit_s_files_carry_its_subject_after_the_tab) {
    const std::string log = "\x1e" "1700000100\tFix the\ttax rate\nM\0src/tax.js\0A\0README\0\0"
                            "\x1e" "1700000000\t\nM\0a.txt\0\0"
                            "\x1e" "1699999999\tbad \xff byte\nD\0gone.txt\0"s;
    const std::vector<HistoryCandidate> got = git::parse_history_log(log);
    ASSERT_EQ(got.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"src/tax.js", "Fix the\ttax rate"}, {"README", "Fix the\ttax rate"}, {"a.txt", ""},
        {"gone.txt", "bad \xEF\xBF\xBD byte"}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].path, expected[i].first) << i;
        EXPECT_EQ(got[i].subject, expected[i].second) << i;
    }
    EXPECT_EQ(got[0].time, 1700000100);
    EXPECT_EQ(got[2].time, 1700000000);

    // The three commit times all divide by 86400 to day 19675, so one day holds all four files,
    // and the subject is carried over from candidate to file.
    const git::ChangeHistory history = git::group_history(got, 0);
    ASSERT_EQ(history.days.size(), 1u);
    EXPECT_EQ(history.days[0].files[0].subject, "Fix the\ttax rate");
}

TEST(ChangeHistory, one_path_a_day_the_newest_wins_and_an_earlier_add_makes_it_added) {
    const std::int64_t t = kMidnight + 3600;
    // Candidates come newest first. both.txt keeps the uncommitted entry at t + 300 and drops the
    // committed one. grown.txt keeps the time of its edit, t + 100, but takes the kind Added from
    // the older entry at t + 50.
    git::ChangeHistory history = git::group_history(
        {
            {'M', "both.txt", t + 300, true},   // uncommitted today
            {'M', "both.txt", t + 200, false},  // and committed today
            {'M', "grown.txt", t + 100, false},
            {'A', "grown.txt", t + 50, false},  // added earlier the same day
            {'D', "gone.txt", t + 10, false},
        },
        0);
    ASSERT_EQ(history.days.size(), 1u);
    const std::vector<git::HistoryFile> expected = {
        {"both.txt", t + 300, true, HistoryKind::Changed},
        {"grown.txt", t + 100, false, HistoryKind::Added},
        {"gone.txt", t + 10, false, HistoryKind::Deleted},
    };
    EXPECT_EQ(history.days[0].files, expected);
    EXPECT_FALSE(history.truncated);
}

TEST(ChangeHistory, the_401st_file_sets_truncated_and_held_files_still_update) {
    std::vector<HistoryCandidate> candidates;
    // These fill the limit exactly. The later entry for f7 on the same day merges into a held file
    // and takes no new place.
    for (int i = 0; i < 400; ++i) candidates.push_back({'M', "f" + std::to_string(i), kMidnight + 10, false});
    candidates.push_back({'A', "f7", kMidnight + 5, false});            // held: becomes added
    candidates.push_back({'M', "extra", kMidnight - 10 * kDay, false});  // the 401st, on a day of its own
    git::ChangeHistory history = git::group_history(candidates, 0);
    EXPECT_TRUE(history.truncated);
    std::size_t held = 0;
    for (const auto& day : history.days) held += day.files.size();
    EXPECT_EQ(held, 400u);
    ASSERT_EQ(history.days.size(), 2u);  // the day is added before its file is turned away
    EXPECT_TRUE(history.days[1].files.empty());
    auto f7 = std::find_if(history.days[0].files.begin(), history.days[0].files.end(),
                           [](const git::HistoryFile& f) { return f.path == "f7"; });
    ASSERT_NE(f7, history.days[0].files.end());
    EXPECT_EQ(f7->kind, HistoryKind::Added);
}

TEST(ChangeHistory, follows_the_kind_of_status_it_is_given) {
    // The folder doesn't exist, so these results can only come from the status passed in: none
    // gives NoHistory, and the two failures are handed on unchanged, message included.
    EXPECT_EQ(git::read_change_history("/nowhere", std::nullopt, 0, 0), git::HistoryRead(git::NoHistory{}));
    EXPECT_EQ(git::read_change_history("/nowhere", git::StatusRead(git::NotRepository{}), 0, 0),
              git::HistoryRead(git::NotRepository{}));
    EXPECT_EQ(git::read_change_history("/nowhere", git::StatusRead(git::StatusFailed{"bad"}), 0, 0),
              git::HistoryRead(git::StatusFailed{"bad"}));
    // Without a head no git runs: a deleted file is dated now.
    git::GitStatus status;
    status.top = "/nowhere";
    status.entries = {{"x.txt", std::nullopt, 'D'}};
    auto read = git::read_change_history("/nowhere", git::StatusRead(status), 0, kMidnight + 7);
    ASSERT_TRUE(std::holds_alternative<git::ChangeHistory>(read));
    const auto& days = std::get<git::ChangeHistory>(read).days;
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].files, (std::vector<git::HistoryFile>{{"x.txt", kMidnight + 7, true, HistoryKind::Deleted}}));
}

TEST(ChangeHistory, an_uncommitted_file_takes_the_kind_its_status_gives) {
    struct Case {
        const char* what;
        std::optional<char> staged, unstaged;
        HistoryKind kind;
    };
    // Either side of the status may be empty, and the kind comes from whichever is set. When both
    // are set, a staged A outweighs an unstaged M, because the file is still new to the last
    // commit. Git's ? for an untracked file counts as added too.
    const Case cases[] = {
        {"a new file staged", 'A', std::nullopt, HistoryKind::Added},
        {"a new file staged, then edited", 'A', 'M', HistoryKind::Added},
        {"a new file not staged", std::nullopt, '?', HistoryKind::Added},
        {"an edit staged", 'M', std::nullopt, HistoryKind::Changed},
        {"an edit not staged", std::nullopt, 'M', HistoryKind::Changed},
        {"a deletion staged", 'D', std::nullopt, HistoryKind::Deleted},
        {"a deletion not staged", std::nullopt, 'D', HistoryKind::Deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        git::GitStatus status;
        status.top = "/nowhere";  // no head: no git runs, and every file is dated now
        status.entries = {{"f.txt", c.staged, c.unstaged}};
        auto read = git::read_change_history("/nowhere", git::StatusRead(status), 0, kMidnight + 7);
        ASSERT_TRUE(std::holds_alternative<git::ChangeHistory>(read));
        const auto& days = std::get<git::ChangeHistory>(read).days;
        ASSERT_EQ(days.size(), 1u);
        ASSERT_EQ(days[0].files.size(), 1u);
        EXPECT_EQ(days[0].files[0].kind, c.kind);
        EXPECT_TRUE(days[0].files[0].uncommitted);
    }
}

}  // namespace
