#include "space/db/dbstate.h"

#include <gtest/gtest.h>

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
