// The Database card: its subtitle by what the scan found, and its buttons.
#include "space/services/dbcard.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"

namespace services {
namespace {

scan::ScanResult scan_with(std::size_t databases) {
    scan::ScanResult scan;
    for (std::size_t i = 0; i < databases; ++i) scan.dbs.push_back({scan::DatabaseKind::Postgres, {".env"}});
    return scan;
}

TEST(DatabaseCardSubtitle, says_what_the_scan_found) {
    const scan::ScanResult none = scan_with(0), one = scan_with(1), three = scan_with(3);
    struct Case {
        const scan::ScanResult* scan;
        bool own_postgres;
        std::string_view subtitle;
    };
    const Case cases[] = {
        {nullptr, false, "Reading the project's manifests and config\xE2\x80\xA6"},
        {nullptr, true, "Reading the project's manifests and config\xE2\x80\xA6"},
        {&none, false, "No database was found in the project. Add one here."},
        {&none, true, "tessaloo's own database for this project."},
        {&one, false, "1 database found in the project."},
        {&one, true, "1 database found in the project."},
        {&three, false, "3 databases found in the project."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(database_card_subtitle(c.scan, c.own_postgres), c.subtitle)
            << c.subtitle << " own Postgres " << c.own_postgres;
}

struct CardFixture {
    views::test::Frames frames;
    DatabaseCardInputs in;
    bool open = true;
    DatabaseCardAsk asked;
    CardFixture() {
        frames.view = [this] {
            const DatabaseCardAsk ask = database_card(frames.ctx, in, open);
            asked.open_page = asked.open_page || ask.open_page;
            asked.add_postgres = asked.add_postgres || ask.add_postgres;
        };
    }
};

TEST(DatabaseCard, lists_the_databases_found_and_opens_the_page_when_one_is_named) {
    scan::ScanResult scan = scan_with(0);
    scan.dbs.push_back({scan::DatabaseKind::MySql, {"docker-compose.yml"}});
    CardFixture f;
    f.in.scan = &scan;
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
    EXPECT_FALSE(f.asked.open_page);
}

TEST(DatabaseCard, with_its_own_postgres_offers_no_second_one) {
    scan::ScanResult scan = scan_with(0);
    CardFixture f;
    f.in.scan = &scan;
    f.in.own_postgres = true;
    f.in.connection_known = true;
    f.frames.frames(3);
    EXPECT_TRUE(f.frames.shows("tessaloo's own database for this project."));
    EXPECT_FALSE(f.frames.shows("Add Postgres"));
    EXPECT_TRUE(f.frames.shows("Open the database"));
}

}  // namespace
}  // namespace services
