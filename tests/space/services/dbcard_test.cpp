// The Database card: its subtitle by what the scan found, and its buttons.
#include "space/services/dbcard.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

namespace services {
namespace {

// Each database is a Postgres named in .env, the one place that can also stand for the program's
// own or the user's Postgres, so the counts below depend on how these are merged.
scan::ScanResult scan_with(std::size_t databases) {
    scan::ScanResult scan;
    for (std::size_t i = 0; i < databases; ++i) scan.dbs.push_back({scan::DatabaseKind::Postgres, {".env"}});
    return scan;
}

TEST(DatabaseCardSubtitle, counts_what_the_card_lists) {
    // The table and the card's inputs keep pointers to these results, so they must live until the
    // loop is done.
    const scan::ScanResult none = scan_with(0), one = scan_with(1), three = scan_with(3);
    scan::ScanResult postgres_and_mysql = scan_with(1);
    postgres_and_mysql.dbs.push_back({scan::DatabaseKind::MySql, {"docker-compose.yml"}});
    const std::optional<std::string> yours = "Your Postgres";
    struct Case {
        const scan::ScanResult* scan;
        bool own_postgres;
        std::optional<std::string> users;
        std::string_view subtitle;
        std::size_t lines;
    };
    // With no scan yet the subtitle says it is reading, though an own Postgres is already listed.
    // A Postgres from .env is merged with the own or the user's one: one scanned plus own gives 1
    // line. With both present, the .env entry is the user's and the own one comes on top, which
    // gives 2. MySQL is never merged, so a Postgres and a MySQL with the user's row also make 2.
    // The subtitle about tessaloo's own database is for when that is the only line.
    const Case cases[] = {
        {nullptr, false, {}, "Reading the project's manifests and config\xE2\x80\xA6", 0},
        {nullptr, true, {}, "Reading the project's manifests and config\xE2\x80\xA6", 1},
        {&none, false, {}, "No database was found in the project. Add one here.", 0},
        {&none, true, {}, "tessaloo's own database for this project.", 1},
        {&one, false, {}, "1 database found in the project.", 1},
        // The .env's Postgres is the program's own: one database, not two.
        {&one, true, {}, "tessaloo's own database for this project.", 1},
        // The .env's Postgres is the user's own, listed once by its row's name.
        {&one, false, yours, "1 database found in the project.", 1},
        {&one, true, yours, "2 databases found in the project.", 2},
        {&postgres_and_mysql, false, yours, "2 databases found in the project.", 2},
        {&three, false, {}, "3 databases found in the project.", 3},
    };
    for (const Case& c : cases) {
        DatabaseCardInputs in;
        in.scan = c.scan;
        in.own_postgres = c.own_postgres;
        in.users_postgres = c.users;
        EXPECT_EQ(database_card_subtitle(in), c.subtitle) << c.subtitle << " own Postgres " << c.own_postgres;
        EXPECT_EQ(database_card_lines(in).size(), c.lines) << c.subtitle << " own Postgres " << c.own_postgres;
    }
}

TEST(DatabaseCardLines, name_the_users_own_postgres_as_the_app_manager_does) {
    const scan::ScanResult one = scan_with(1);
    DatabaseCardInputs in;
    in.scan = &one;
    in.users_postgres = "Your Postgres";
    // Only the label changes to the user's name for it; the line still says that it was found in
    // .env.
    EXPECT_EQ(database_card_lines(in), (std::vector<DatabaseCardLine>{{"Your Postgres", ".env"}}));
    // Cleared first, because with both set the card would list two lines.
    in.users_postgres.reset();
    in.own_postgres = true;
    // The same scanned entry now counts as the program's own, so .env gives way to where it runs.
    EXPECT_EQ(database_card_lines(in),
              (std::vector<DatabaseCardLine>{{"tessaloo's Postgres", "Runs on this PC for this project"}}));
}

// Draws the card on each frame and remembers what was asked for. The view holds this, so the
// fixture must stay where it was built.
struct CardFixture {
    views::test::Frames frames;
    DatabaseCardInputs in;
    bool open = true;
    DatabaseCardAsk asked;
    CardFixture() {
        frames.view = [this] {
            const DatabaseCardAsk ask = database_card(frames.ctx, in, open);
            // Kept with "or" because the card returns a fresh answer on each frame; a plain
            // assignment would let the next frame wipe out the click.
            asked.open_page = asked.open_page || ask.open_page;
            asked.add_postgres = asked.add_postgres || ask.add_postgres;
        };
    }
};

TEST(DatabaseCard, lists_the_databases_found_and_opens_the_page_when_one_is_named) {
    // Declared before the fixture, which keeps a pointer to it, so it is destroyed after the
    // fixture.
    scan::ScanResult scan = scan_with(0);
    scan.dbs.push_back({scan::DatabaseKind::MySql, {"docker-compose.yml"}});
    CardFixture f;
    f.in.scan = &scan;
    // Goes with the button that opens the database; the next test leaves it unset and expects no
    // such button.
    f.in.connection_known = true;
    f.frames.frames(3);
    EXPECT_TRUE(f.frames.shows("Database"));
    EXPECT_TRUE(f.frames.shows("1 database found in the project."));
    EXPECT_TRUE(f.frames.shows("MySQL"));
    EXPECT_TRUE(f.frames.shows("docker-compose.yml"));
    ASSERT_TRUE(f.frames.click("Open the database"));
    EXPECT_TRUE(f.asked.open_page);
    EXPECT_FALSE(f.asked.add_postgres);
}

TEST(DatabaseCard, without_a_database_offers_a_postgres_of_the_projects_own) {
    scan::ScanResult scan = scan_with(0);
    CardFixture f;
    f.in.scan = &scan;
    f.frames.frames(3);
    EXPECT_TRUE(f.frames.shows("No database was found in the project. Add one here."));
    EXPECT_FALSE(f.frames.shows("Open the database"));
    ASSERT_TRUE(f.frames.click("Add Postgres"));
    EXPECT_TRUE(f.asked.add_postgres);
    // A click must ask for its own action only, so the other flag is checked as well.
    EXPECT_FALSE(f.asked.open_page);
}

TEST(DatabaseCard, with_its_own_postgres_offers_no_second_one) {
    scan::ScanResult scan = scan_with(0);
    CardFixture f;
    f.in.scan = &scan;
    // The scan still finds no database, as in the test before, so this flag alone takes the offer
    // away.
    f.in.own_postgres = true;
    f.in.connection_known = true;
    f.frames.frames(3);
    EXPECT_TRUE(f.frames.shows("tessaloo's own database for this project."));
    EXPECT_FALSE(f.frames.shows("Add Postgres"));
    EXPECT_TRUE(f.frames.shows("Open the database"));
}

}  // namespace
}  // namespace services
