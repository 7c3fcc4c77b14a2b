#include "space/db/dbstate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/db/recorder.h"

namespace {

// Threads are recorded, not run: the test runs each when it wants.
struct TestHost {
    std::vector<std::function<void()>> threads;
    std::vector<db::Event> sent;
    bool threads_start = true;
    db::DbHost host() {
        db::DbHost h;
        h.project = "/p";
        h.local = "/nowhere-local";
        h.source = {"https://x.invalid/db/{version}/p", ""};
        h.try_start_thread = [this](std::function<void()> job) {
            if (!threads_start) return false;
            threads.push_back(std::move(job));
            return true;
        };
        h.send = [this](db::Event e) { sent.push_back(std::move(e)); };
        h.toast = [](core::Toast) {};
        return h;
    }
};

db::DbRequest ask(db::EditorRequest::Kind kind) { return db::EditorRequest{kind}; }

}  // namespace

TEST(DbEditorJobs, one_job_at_a_time_and_cancel_only_while_downloading) {
    using Kind = db::EditorRequest::Kind;
    TestHost t;
    db::DbState state;
    db::apply_request(state, ask(Kind::Cancel), t.host());
    EXPECT_EQ(state.job, db::EditorJob::Idle) << "cancel when idle does nothing";
    db::apply_request(state, ask(Kind::Install), t.host());
    db::apply_request(state, ask(Kind::Install), t.host());
    db::apply_request(state, ask(Kind::Remove), t.host());
    ASSERT_EQ(t.threads.size(), 1u) << "a second install and a removal wait for the download";
    EXPECT_EQ(state.job, db::EditorJob::Downloading);
    ASSERT_TRUE(state.install_cancel);
    auto cancel = state.install_cancel;
    db::apply_request(state, ask(Kind::Cancel), t.host());
    EXPECT_TRUE(cancel->load());

    t.threads[0]();  // the unpublished source ends at once
    ASSERT_EQ(t.sent.size(), 1u);
    std::optional<core::Toast> toast = db::apply_event(state, t.sent[0]);
    EXPECT_EQ(toast, std::nullopt);
    EXPECT_EQ(state.job, db::EditorJob::Idle);
    EXPECT_EQ(state.editor.state, db::EditorState::Failed);
    EXPECT_EQ(state.editor.error, db::not_hosted_text);

    db::apply_request(state, ask(Kind::Remove), t.host());
    ASSERT_EQ(t.threads.size(), 2u);
    EXPECT_EQ(state.job, db::EditorJob::Removing);
    t.threads[1]();
    ASSERT_EQ(t.sent.size(), 2u);
    EXPECT_TRUE(db::apply_event(state, t.sent[1]));
    EXPECT_EQ(state.job, db::EditorJob::Idle);
    EXPECT_EQ(state.editor.state, db::EditorState::Idle);
}

TEST(DbEditorJobs, a_thread_that_cannot_start_leaves_the_slot_free) {
    TestHost t;
    t.threads_start = false;
    db::DbState state;
    db::apply_request(state, ask(db::EditorRequest::Kind::Install), t.host());
    EXPECT_EQ(state.job, db::EditorJob::Idle);
    EXPECT_FALSE(state.install_cancel);
}

namespace {

class DbStateClient : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = make_unique_temp_folder("tessaloo-dbstate");
        env_.set("TESSALOO_DIR", core::path_to_utf8(settings_));
    }
    void TearDown() override {
        db::wait_for_history_saves();
        std::filesystem::remove_all(settings_);
    }
    db::DbHost host() {
        db::DbHost h = t_.host();
        h.settings = core::path_to_utf8(settings_);
        h.start_helper = [this](std::uint32_t n) -> std::expected<db::HelperProcess, std::string> {
            number_ = n;
            return std::make_unique<db_test::Recorder>(&sent_);
        };
        return h;
    }
    std::filesystem::path settings_;
    ScopedEnv env_;
    TestHost t_;
    std::vector<db::DecodedRequest> sent_;
    std::uint32_t number_ = 0;
};

}  // namespace

TEST_F(DbStateClient, the_helpers_reports_reach_the_client_and_runs_are_kept) {
    db::DbState state;
    db::DbHelperClient& client = db::ensure_client(state, host());
    EXPECT_EQ(&db::ensure_client(state, host()), &client) << "made once";
    const std::uint32_t connection = client.open_connection("postgres://x/y");
    ASSERT_EQ(sent_.size(), 1u);
    db::apply_event(state, db::HelperAnswered{"/p", db::HelperSaid{number_, db::Answer{sent_[0].id, db::OpenedBody{4, "15"}}}});
    EXPECT_TRUE(state.client->connection(connection)->opened);

    db::HistoryEntry entry;
    entry.sql = "select 1";
    db::record_run(state, entry, host());
    db::wait_for_history_saves();
    db::DbState reopened;
    db::ensure_client(reopened, host());
    ASSERT_EQ(reopened.history.entries.size(), 1u) << "read back when the workspace opens";
    EXPECT_EQ(reopened.history.entries[0].sql, "select 1");
}

TEST_F(DbStateClient, a_failed_history_save_is_told_once) {
    db::DbState state;
    auto first = db::apply_event(state, db::HistoryNotSaved{"/p", "disk full"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "The SQL history was not saved");
    EXPECT_EQ(db::apply_event(state, db::HistoryNotSaved{"/p", "disk full"}), std::nullopt);
}

TEST_F(DbStateClient, removing_the_editor_first_drops_the_client) {
    db::DbState state;
    db::ensure_client(state, host()).open_connection("postgres://x/y");
    db::apply_request(state, db::EditorRequest{db::EditorRequest::Kind::Remove}, host());
    EXPECT_FALSE(state.client) << "no helper runs from the folder that goes";
}

TEST(DatabasePageRequests, open_on_the_project_address_and_close_with_its_connection) {
    TestHost test;
    db::DbHost host = test.host();
    host.settings = "/nowhere-settings";
    host.start_helper = [](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
        return std::unexpected(std::string("not here"));
    };
    db::DbState state;

    host.database_url = [] { return std::optional<std::string>(); };
    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Open}, host);
    ASSERT_TRUE(state.workspace) << "the page opens on No database";
    EXPECT_FALSE(state.workspace->connection);

    host.database_url = [] { return std::optional<std::string>("postgres://localhost/shop"); };
    host.environment = 2;
    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Open}, host);
    ASSERT_TRUE(state.workspace && state.workspace->connection);
    EXPECT_EQ(state.workspace->address, "postgres://localhost/shop");
    EXPECT_EQ(state.workspace->environment, 2);
    ASSERT_TRUE(state.client);
    EXPECT_EQ(state.client->connections().size(), 1u);

    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Close}, host);
    EXPECT_FALSE(state.workspace);
    EXPECT_TRUE(state.client->connections().empty()) << "closing the page closes its connection";
}

TEST(DatabasePageRequests, retry_connects_on_the_address_the_project_gives_now) {
    TestHost test;
    db::DbHost host = test.host();
    host.settings = "/nowhere-settings";
    host.start_helper = [](std::uint32_t) -> std::expected<db::HelperProcess, std::string> {
        return std::unexpected(std::string("not here"));
    };
    std::string env = "postgres://postgres:wrong@127.0.0.1:5999/shop";
    host.database_url = [&env] { return std::optional<std::string>(env); };
    db::DbState state;
    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Open}, host);
    ASSERT_TRUE(state.workspace && state.workspace->connection);
    ASSERT_TRUE(state.client);
    ASSERT_TRUE(state.client->fatal_error() || !state.client->running());

    env = "postgres://postgres:right@127.0.0.1:5432/shop";
    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Retry}, host);
    ASSERT_TRUE(state.workspace && state.workspace->connection);
    EXPECT_EQ(state.workspace->address, env);
    ASSERT_EQ(state.client->connections().size(), 1u) << "the old connection is closed";
    EXPECT_EQ(state.client->connections()[0].url, env);
    EXPECT_EQ(state.client->connections()[0].id, *state.workspace->connection);

    env.clear();
    host.database_url = [] { return std::optional<std::string>(); };
    db::apply_request(state, db::PageRequest{db::PageRequest::Kind::Retry}, host);
    ASSERT_TRUE(state.workspace) << "the page stays, on No database";
    EXPECT_FALSE(state.workspace->connection);
    EXPECT_TRUE(state.client->connections().empty());
}
