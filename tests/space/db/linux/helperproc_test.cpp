// The helper as a real child process: its answers cross the pipes as
// frames, a stream that cannot be read restarts it, and its end is told
// with the last line it wrote to its error output.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/path.h"
#include "space/db/helperproc.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The reader's reports, handed over as the App's wake queue would.
struct Reports {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<db::HelperReport> queue;
    void post(db::HelperReport report) {
        std::lock_guard g(lock);
        queue.push_back(std::move(report));
        arrived.notify_all();
    }
    // Waits for the next report (at most a generous limit, then fails).
    std::optional<db::HelperReport> next() {
        std::unique_lock g(lock);
        if (!arrived.wait_for(g, 20s, [&] { return !queue.empty(); })) return std::nullopt;
        db::HelperReport report = std::move(queue.front());
        queue.erase(queue.begin());
        return report;
    }
};

class HelperProcess : public ::testing::Test {
protected:
    void SetUp() override { folder_ = make_unique_temp_folder("tessaloo-db-helperproc"); }
    void TearDown() override { fs::remove_all(folder_); }
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return core::path_to_utf8(path);
    }
    db::HelperStart start(const std::string& program) {
        return db::helper_start(program, [this](db::HelperReport r) { reports_.post(std::move(r)); });
    }
    fs::path folder_;
    Reports reports_;
};

}  // namespace

TEST_F(HelperProcess, its_frames_are_decoded_on_the_reader) {
    // An Opened answer for request 1, handle 9: tag 4, id, handle, version "15".
    const std::string answer = db::encode_answer(db::Answer{1, db::OpenedBody{9, "15"}});
    std::ofstream(folder_ / "answer.bin", std::ios::binary) << *db::frame(answer);
    const std::string program =
        script("answers", "head -c 4 >/dev/null\ncat '" + core::path_to_utf8(folder_ / "answer.bin") + "'\ncat >/dev/null\n");
    auto helper = start(program)(5);
    ASSERT_TRUE(helper) << helper.error();
    ASSERT_TRUE((*helper)->send(db::encode_request(db::OpenRequest{"postgres://x/y"}, 1)));
    auto report = reports_.next();
    ASSERT_TRUE(report);
    auto* said = std::get_if<db::HelperSaid>(&*report);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->start, 5u);
    ASSERT_TRUE(said->answer);
    EXPECT_EQ(said->answer->request_id, 1u);
    EXPECT_EQ(std::get<db::OpenedBody>(said->answer->body).handle, 9u);
    helper->reset();  // ends it; no end is told for a helper we ended
}

TEST_F(HelperProcess, an_ended_helper_says_its_last_error_line) {
    auto helper = start(script("dies", "echo 'first line' >&2\necho 'cannot read the socket' >&2\nexit 3\n"))(2);
    ASSERT_TRUE(helper) << helper.error();
    auto report = reports_.next();
    ASSERT_TRUE(report);
    auto* ended = std::get_if<db::HelperEnded>(&*report);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->start, 2u);
    EXPECT_EQ(ended->why, "cannot read the socket");
}

TEST_F(HelperProcess, a_missing_program_is_a_failed_start) {
    auto helper = start(core::path_to_utf8(folder_ / "no-such-helper"))(1);
    ASSERT_FALSE(helper);
    EXPECT_NE(helper.error().find("no-such-helper"), std::string::npos) << helper.error();
}

TEST_F(HelperProcess, a_stream_that_cannot_be_read_restarts_the_helper) {
    // A length past the frame limit: nothing after it can be trusted.
    const std::string garbage = script("garbage", "printf '\\377\\377\\377\\377'\ncat >/dev/null\n");
    int started = 0;
    db::DbHelperClient client(
        [&](std::uint32_t number) {
            ++started;
            return start(garbage)(number);
        },
        [] {});
    const std::uint32_t connection = client.open_connection("postgres://x/y");
    ASSERT_EQ(started, 1);
    auto report = reports_.next();
    ASSERT_TRUE(report);
    ASSERT_TRUE(std::holds_alternative<db::HelperSaid>(*report));
    EXPECT_FALSE(std::get<db::HelperSaid>(*report).answer);
    client.receive(std::move(*report));
    EXPECT_EQ(started, 2) << "a new helper took over";
    EXPECT_TRUE(client.running());
    EXPECT_TRUE(client.connection(connection)->open_sent) << "and the connection is opened again";
}
