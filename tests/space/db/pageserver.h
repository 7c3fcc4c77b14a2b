#pragma once
// The database page on a real PostgreSQL through the real helper, drawn in
// headless frames: the page is shown on a table of four rows of the test's
// own, and tests draw frames until what they check has happened.
#include <gtest/gtest.h>

#include <chrono>

#include "space/db/page.h"
#include "space/db/pump.h"
#include "ui/widgets/button.h"
#include "ui/widgets/toasts.h"
#include "tests/space/db/client_server.h"
#include "tests/space/views/frames.h"

namespace db_test {

class PageOnServer : public db_test::ClientOnServer {
protected:
    void SetUp() override {
        ClientOnServer::SetUp();
        if (IsSkipped()) return;
        if (!server_->psql("SELECT 1")) GTEST_SKIP() << "psql does not run here, and the tests read the rows back with it";
        connection_ = open();
        table_ = "page_" + testpg::Server::random_name();
        ASSERT_TRUE(write(connection_, "create table " + table_ + " (id integer primary key, n integer, name text)"));
        ASSERT_TRUE(write(connection_, "insert into " + table_ + " values (1, 5, 'a'), (2, 6, 'b'), (3, 7, 'c'), (4, 8, 'd')"));
        workspace_.address = server_->superuser_url();
        workspace_.connection = connection_;
        workspace_.page.picked = db::TablePick{"public", table_};
        frames_.ctx.window_width = 1400;
        frames_.view = [this] {
            asks_ = {};
            db::show_database_page(frames_.ctx, &workspace_, &*client_, asks_);
        };
        client_->read_schema(connection_);
        ASSERT_TRUE(run_until([&] { return workspace_.page.table.has_value(); })) << "the table was not read";
        const bool shown = run_until([&] { return frames_.shows("8"); });
        if (!shown) {
            std::string texts;
            for (const quorl::Node& n : frames_.ctx.nodes)
                if (n.flags & quorl::kTextNode)
                    texts += "[" + std::string(std::string_view(frames_.ctx.text_arena).substr(n.text_start, n.text_length)) + "]";
            FAIL() << "the rows did not show: " << texts;
        }
    }

    // Draws frames and hands the helper's reports to the client until
    // `done` holds; false when a minute passes first.
    template <class Done>
    bool run_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            frames_.frame();
            if (done()) return true;
            std::unique_lock lock(reports_.lock);
            reports_.arrived.wait_for(lock, std::chrono::milliseconds(100), [&] { return !reports_.queue.empty(); });
            std::vector<db::HelperReport> arrived = std::exchange(reports_.queue, {});
            lock.unlock();
            for (db::HelperReport& report : arrived) client_->receive(std::move(report));
        }
        return false;
    }

    // The page notice shows once, as a success toast, and is taken.
    void expect_toast(std::string_view title) {
        frames_.frames(3);
        EXPECT_FALSE(workspace_.page.notice) << "the notice is taken when shown";
        std::size_t shown = 0;
        for (const quorl::Toast& toast : quorl::toast_queue(frames_.ctx).toasts)
            if (toast.title == title && toast.kind == quorl::kToastSuccess) ++shown;
        EXPECT_EQ(shown, 1u) << title;
    }

    std::string column_of(const std::string& sql) { return server_->psql(sql).value_or("<no psql>"); }

    void double_click(std::string_view text) {
        const auto at = frames_.where(text);
        ASSERT_TRUE(at) << text;
        frames_.click_at(at->first, at->second);
        frames_.click_at(at->first, at->second);
    }

    std::uint32_t connection_ = 0;
    std::string table_;
    views::test::Frames frames_;
    db::DbWorkspace workspace_;
    db::PageAsks asks_;
};

inline std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\x1e')) text.pop_back();
    return text;
}

}  // namespace db_test
