#include "space/pg/setup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "space/pg/folders.h"
#include "tests/app/tempdir.h"

TEST(PostgresBundles, five_majors_from_15_with_their_archive_names) {
    ASSERT_EQ(pg::postgres_bundles.size(), 5u);
    for (std::uint32_t major = 15; major <= 19; ++major) ASSERT_EQ(pg::bundle_of(major)->major, major);
    EXPECT_EQ(pg::bundle_of(14), nullptr);
    EXPECT_EQ(pg::bundle_of(20), nullptr);
    EXPECT_EQ(pg::archive_name(*pg::bundle_of(17)), "postgresql-17.12-2-windows-x64-binaries.zip");
    EXPECT_EQ(pg::bundle_of(19)->download_bytes, 68546952u);
}

TEST(PostgresBundles, archives_come_from_the_official_download_server_over_https) {
    EXPECT_EQ(pg::archive_url(pg::kPostgresDownloadBase, *pg::bundle_of(17)),
              "https://get.enterprisedb.com/postgresql/postgresql-17.12-2-windows-x64-binaries.zip");
}

TEST(PostgresSetupSteps, a_password_takes_one_of_62_characters_per_byte) {
    const std::uint8_t bytes[] = {0, 25, 26, 51, 52, 61, 62, 255};
    EXPECT_EQ(pg::random_password(bytes), "azAZ09ah");
}

TEST(PostgresSetupSteps, the_reason_is_the_last_line_with_text) {
    EXPECT_EQ(pg::last_reason_line("one\n  two  \n\n \r\n"), "two");
    EXPECT_EQ(pg::last_reason_line(" \n\n"), "no reason given");
    EXPECT_EQ(pg::last_reason_line("bad \xff byte"), "bad \xef\xbf\xbd byte");
}

TEST(PostgresSetupSteps, the_kept_clusters_major_is_read_from_pg_version) {
    TempDir dir;
    const std::string data = dir.text();
    EXPECT_EQ(pg::read_pg_version(data), std::nullopt);
    std::filesystem::create_directories(dir.path / "data");
    const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
        {"16\n", 16u}, {" +17 ", 17u}, {"sixteen", std::nullopt}, {"", std::nullopt}, {"16.1", std::nullopt},
        {"99999999999", std::nullopt}};
    for (const auto& [text, major] : cases) {
        std::ofstream(dir.path / "data" / "PG_VERSION", std::ios::trunc) << text;
        EXPECT_EQ(pg::read_pg_version(data), major) << text;
    }
}

TEST(PostgresSetupSteps, a_name_that_could_leave_its_quotes_never_reaches_sql) {
    TempDir dir;
    pg::SetupPlan plan;
    plan.root = dir.text();
    plan.data_folder = pg::postgres_data_folder(0, dir.text(), "/work/x");
    plan.bundle = pg::bundle_of(17);
    plan.database = "a\"; DROP DATABASE x;--";
    std::atomic<bool> cancel{false};
    const auto done = pg::setup_postgres(plan, cancel, [](const pg::SetupProgress&) {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "processes.json names an invalid Postgres version or database: a\"; DROP DATABASE x;--");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "postgres-data"));
}
