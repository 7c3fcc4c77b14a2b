/*
 * Checks the crash log, from the text of one record to the hook that writes it when a fatal error
 * is reported. The hook is chained: it appends the record to crash.log in the settings folder and
 * then calls the handler that was set before it. The handler is global to the process, so the
 * tests set their own first, install the log over it and clear it at the end.
 */
#include "app/crash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const char* name) {
    return make_unique_temp_folder("tessaloo-crash-" + std::string(name));
}

const core::FatalReport sample{"app/frame.cpp", 42, 7, "index out of range"};

TEST(CrashLog, RecordHoldsTimeVersionPlaceAndMessage) {
    EXPECT_EQ(app::crash_record(1767225600, sample),
              "unix time 1767225600, tessaloo 0.1.1: fatal error at app/frame.cpp:42:7:\nindex out of range\n");
    // A negative time is written as 0. Searching backwards from position 0 makes this a test of
    // how the text begins.
    EXPECT_EQ(app::crash_record(-5, sample).rfind("unix time 0, ", 0), 0u);
}

TEST(CrashLog, AMissingSettingsFolderIsCreatedAndRecordsAccumulate) {
    fs::path dir = fresh_folder("missing") / "deeper";
    std::string settings = core::path_to_utf8(dir);
    app::write_crash_log(settings, sample);
    auto first = core::read_file(core::path_to_utf8(dir / "crash.log"));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::count(first->begin(), first->end(), '\n'), 2);  // one record: the report has a line feed inside
    app::write_crash_log(settings, {"a.cpp", 1, 2, "second"});
    auto both = core::read_file(core::path_to_utf8(dir / "crash.log"));
    ASSERT_TRUE(both);
    // The old content must still be the exact beginning of the file, which shows that the second
    // write appends.
    EXPECT_EQ(both->substr(0, first->size()), *first);
    EXPECT_NE(both->find("a.cpp:1:2:\nsecond\n"), std::string::npos);
    fs::remove_all(dir.parent_path());
}

TEST(CrashLog, HookWritesFirstThenRunsThePreviousHandler) {
    fs::path dir = fresh_folder("hook");
    std::vector<std::string> seen;
    core::set_fatal_handler([&](const core::FatalReport& r) {
        // The record is already in the file when the old handler runs.
        seen.push_back(r.message + (fs::exists(dir / "crash.log") ? " after log" : " before log"));
    });
    // Installed after the test's handler, because the hook keeps the handler it finds at this
    // moment.
    app::install_crash_log(core::path_to_utf8(dir));
    core::report_fatal(sample);
    // The handler refers to local variables of this test, so it must be gone before they are.
    core::set_fatal_handler(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"index out of range after log"}));
    fs::remove_all(dir);
}

TEST(CrashLog, AnUnwritableLogStillRunsThePreviousHandler) {
    fs::path dir = fresh_folder("unwritable");
    fs::create_directories(dir / "crash.log");  // a folder where the file should be
    int previous_calls = 0;
    core::set_fatal_handler([&](const core::FatalReport&) { ++previous_calls; });
    app::install_crash_log(core::path_to_utf8(dir));
    core::report_fatal(sample);
    core::set_fatal_handler(nullptr);
    // A failed write must neither stop the chain nor lead to a second call.
    EXPECT_EQ(previous_calls, 1);
    fs::remove_all(dir);
}

}  // namespace
