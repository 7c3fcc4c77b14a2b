#include "space/pg/actions.h"

#include <gtest/gtest.h>

#include "plat/loopback.h"

TEST(PostgresChoices, the_offered_majors_follow_kept_data_then_yours) {
    using Majors = std::vector<std::uint32_t>;
    struct Case {
        std::optional<std::uint32_t> yours, kept;
        Majors installed;
        Majors majors;
        std::size_t selected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}, {19, 18, 17}, 0},
        {std::nullopt, 16u, {}, {16}, 0},
        {12u, std::nullopt, {}, {19, 18, 17}, 0},  // 12 has no bundle
        {15u, std::nullopt, {}, {19, 18, 17, 15}, 3},
        {18u, std::nullopt, {}, {19, 18, 17}, 1},
        {std::nullopt, 12u, {}, {19, 18, 17}, 0},  // kept data without a bundle decides nothing
        {std::nullopt, std::nullopt, {17, 15, 13}, {17, 15}, 0},
        {std::nullopt, std::nullopt, {13}, {19, 18, 17}, 0},
    };
    for (const Case& c : cases) {
        const auto [majors, selected] = pg::offered_majors(c.yours, c.kept, c.installed);
        EXPECT_EQ(majors, c.majors);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST(PostgresChoices, a_version_card_says_its_size_and_fixes) {
    EXPECT_EQ(pg::bundle_choice_text(15), "15.20 \u00b7 359 MB download \u00b7 fixes until 2027-11");
    EXPECT_EQ(pg::bundle_choice_text(19), "19.0 \u00b7 66 MB download \u00b7 fixes until 2031-11");
    EXPECT_EQ(pg::bundle_choice_text(16, true), "The postgresql-16 package \u00b7 fixes until 2028-11");
    EXPECT_EQ(pg::bundle_choice_text(14), "");
}

TEST(PostgresChoices, numbers_and_ports_skip_what_is_taken) {
    EXPECT_EQ(pg::next_free_number({}), 0u);
    EXPECT_EQ(pg::next_free_number({0, 2}), 1u);
    EXPECT_EQ(pg::next_free_number({1, 0, 2}), 3u);

    auto held = plat::TcpListener::open(0);
    ASSERT_TRUE(held);
    const std::uint16_t busy = held->port();
    auto port = pg::first_free_port(busy, {});
    ASSERT_TRUE(port) << port.error();
    EXPECT_NE(*port, busy) << "a port another listener holds is not offered";
    auto skipped = pg::first_free_port(*port, {*port});
    ASSERT_TRUE(skipped);
    EXPECT_NE(*skipped, *port);

    // 65534 is the last port tried; one that is taken leaves none.
    auto last = plat::TcpListener::open(65534);
    if (!last) GTEST_SKIP() << "port 65534 is in use here";
    const auto none = pg::first_free_port(65534, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No free port from 65534 to 65534");
}
