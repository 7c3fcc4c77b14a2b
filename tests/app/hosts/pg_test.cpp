// Where the App's Postgres installs download from.
#include "app/hosts/pg.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

// The whole address is compared first; the prefix check states the TLS rule by itself, for whoever
// changes the address later.
TEST(PostgresHost, installs_download_from_the_official_server) {
    app::App app;
    const services::PgHost host = app::pg_host(app);
    EXPECT_EQ(host.download_base, "https://get.enterprisedb.com/postgresql/");
    EXPECT_TRUE(host.download_base.starts_with("https://")) << "a download is fetched over TLS only";
}

}  // namespace
