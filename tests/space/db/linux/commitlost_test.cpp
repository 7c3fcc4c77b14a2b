// A helper that ends while a row write's COMMIT is with the server: the
// write may have landed, so the page says so and keeps the edit.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/space/db/linux/helperchildren.h"
#include "tests/space/db/pageserver.h"

using db_test::helper_children;
using db_test::PageOnServer;
using db_test::trimmed;

TEST_F(PageOnServer, a_helper_lost_while_a_write_commits_says_it_may_have_been_written_and_keeps_the_edit) {
    // A deferred trigger holds every update's COMMIT on the server, marked
    // by the session's name so that the test sees when it waits there.
    const std::string marker = table_ + "_commit";
    ASSERT_TRUE(write(connection_, "create function " + marker +
                                       "() returns trigger language plpgsql as $$ begin perform "
                                       "set_config('application_name', '" + marker +
                                       "', false); perform pg_sleep(600); return null; end $$"));
    ASSERT_TRUE(write(connection_, "create constraint trigger " + marker + " after update on " + table_ +
                                       " deferrable initially deferred for each row execute function " + marker + "()"));
    const auto waits_in_commit = [&] {
        return trimmed(column_of("select count(*) from pg_stat_activity where application_name = '" + marker +
                                 "' and query = 'COMMIT' and wait_event = 'PgSleep'")) == "1";
    };

    double_click("7");
    ASSERT_TRUE(workspace_.page.cell_edit) << workspace_.page.status_error.value_or("no edit opened");
    frames_.frames(2);
    quorl::key_press(frames_.ctx, quorl::kKeyA, quorl::kCtrl);
    frames_.frame();
    quorl::text_typed(frames_.ctx, "42", 0);
    frames_.frame();
    quorl::key_press(frames_.ctx, quorl::kKeyEnter, 0);
    ASSERT_TRUE(run_until(waits_in_commit)) << "the write did not reach its COMMIT";

    const std::vector<pid_t> children = helper_children();
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);
    ASSERT_TRUE(run_until([&] { return workspace_.page.write_error.has_value(); })) << "the page said nothing";
    EXPECT_EQ(*workspace_.page.write_error,
              "The database helper stopped while the write was being committed: it may have been written. "
              "Reload to see.");
    ASSERT_TRUE(workspace_.page.cell_edit) << "the edit is kept";
    EXPECT_EQ(workspace_.page.cell_edit->value.text, "42");
    frames_.frames(2);
    EXPECT_TRUE(frames_.shows(*workspace_.page.write_error));

    // The server's session sleeps on in its trigger: it is ended here.
    (void)column_of("select pg_terminate_backend(pid) from pg_stat_activity where application_name = '" + marker + "'");
}
