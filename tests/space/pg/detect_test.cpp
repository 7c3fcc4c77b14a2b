#include "space/pg/detect.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/tempdir.h"

TEST(PostgresDetect, compose_images_give_the_service_and_its_major) {
    using pg::ComposeFinding;
    const std::pair<std::string_view, std::optional<ComposeFinding>> cases[] = {
        {"services:\n  db:\n    image: postgres:16-alpine\n", ComposeFinding{"db", 16u}},
        {"services:\n  web:\n    image: node:20\n  \"store\":\n    image: \"postgres:15\"\n",
         ComposeFinding{"store", 15u}},
        {"services:\n  v:\n    image: pgvector/pgvector:pg17\n", ComposeFinding{"v", 17u}},
        {"services:\n  t:\n    image: timescale/timescaledb:latest-pg16\n", ComposeFinding{"t", 16u}},
        {"services:\n  db:\n    image: postgres\n", ComposeFinding{"db", std::nullopt}},
        {"services:\n  db:\n    image: registry.local:5000/postgres\n", ComposeFinding{"db", std::nullopt}},
        {"services:\n    image: postgres:16\n", ComposeFinding{"db", 16u}},  // before any service name
        {"services:\n  db:\n    image: postgres:8\n", ComposeFinding{"db", std::nullopt}},
        {"services:\n  db:\n    image: postgres:12\n", ComposeFinding{"db", 12u}},
        {"services:\n  db:\n    environment:\n      POSTGRES: x\n    image: mysql:8\n", std::nullopt},
        // A key nested in the service (environment:, healthcheck:) is not its name.
        {"services:\n  db:\n    environment:\n      POSTGRES_DB: app\n    healthcheck:\n      test: x\n"
         "    image: postgres:16\n",
         ComposeFinding{"db", 16u}},
        {"volumes:\n  data:\n    image: postgres:16\n", std::nullopt},  // not under services
        {"# services:\nservices:\r\n  db:\r\n    image: 'postgis/postgis:14-3.4'\r\n", ComposeFinding{"db", 14u}},
    };
    for (const auto& [text, found] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(pg::compose_postgres(text), found);
    }
}

TEST(PostgresDetect, a_local_env_url_that_is_not_ours_the_compose_file_then_this_pc) {
    TempDir dir;
    const std::string project = dir.text();
    EXPECT_EQ(pg::detect_yours(project, std::nullopt, {}), std::nullopt);

    std::ofstream(dir.path / ".env") << "DATABASE_URL=postgres://u:p@10.0.0.5/db\n";
    EXPECT_EQ(pg::detect_yours(project, std::nullopt, {}), std::nullopt) << "another machine's server";
    std::ofstream(dir.path / ".env", std::ios::trunc) << "DATABASE_URL=postgres://u:p@localhost/db\n";
    ASSERT_TRUE(pg::detect_yours(project, std::nullopt, {}));
    EXPECT_EQ(pg::detect_yours(project, std::nullopt, {})->env_url, "postgres://u:p@localhost/db");
    EXPECT_EQ(pg::detect_yours(project, 5432, {}), std::nullopt) << "the program's own server on 5432";

    const auto on_pc = pg::detect_yours(project, std::nullopt, {15, 17});
    ASSERT_TRUE(on_pc);
    EXPECT_EQ(on_pc->source, pg::YoursInfo::Source::ThisPc);
    EXPECT_EQ(on_pc->major, 17u);

    std::ofstream(dir.path / "compose.yaml") << "services:\n  db:\n    image: postgres:16\n";
    const auto compose = pg::detect_yours(project, std::nullopt, {15, 17});
    ASSERT_TRUE(compose);
    EXPECT_EQ(compose->source, pg::YoursInfo::Source::Compose);
    EXPECT_EQ(compose->major, 16u);
    const pg::YoursRow idle;
    EXPECT_EQ(pg::yours_row_label(idle, compose), "Your Postgres 16 \u00b7 compose \"db\"");
    EXPECT_EQ(pg::yours_row_label(idle, on_pc), "Your Postgres 17 \u00b7 on this PC");
    EXPECT_EQ(pg::yours_row_label(idle, pg::YoursInfo{"postgres://u@localhost/db", pg::YoursInfo::Source::None, "", std::nullopt}),
              "Your Postgres \u00b7 from .env");
    EXPECT_EQ(pg::yours_row_label(idle, pg::YoursInfo{std::nullopt, pg::YoursInfo::Source::ThisPc, "", 17u}), "")
        << "installed here, but the project names no connection to it";
    EXPECT_EQ(pg::yours_row_label(idle, std::nullopt), "");
    EXPECT_EQ(pg::yours_row_label(pg::YoursRow{true, false}, compose), "") << "the program's own, installed";
    EXPECT_EQ(pg::yours_row_label(pg::YoursRow{false, true}, compose), "") << "a job of its own runs";
}
