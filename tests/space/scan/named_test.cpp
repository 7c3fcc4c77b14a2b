/*
 * Checks how caches, databases and mail services are recognised from single setting lines, compose
 * files, Prisma schemas and env templates. The line tests call a classifier directly, while the
 * file tests write a small file and pass its folder and relative path. Scans of compose files and
 * templates add to a result the caller owns, so several can feed one result. In it a service kind
 * is held once, with the list of sources that named it.
 */
#include "space/scan/named.h"

#include <gtest/gtest.h>

#include "tests/space/scan/tree.h"

namespace {

using scan::CacheKind;
using scan::CacheSetting;

TEST(NamedServices, cache_settings_by_scheme_and_key) {
    // A URL's scheme sets the kind and the port comes from its authority part, so SESSION_URL
    // becomes Valkey on 7000 although its key names no cache. CACHE_HOST counts as Redis with no
    // port known. In a list of servers the first port is taken, here 11211. An export prefix and
    // quotes are dropped, while a comment, a line without "=" and an empty key give nothing.
    const std::pair<std::string_view, std::optional<CacheSetting>> cases[] = {
        {"REDIS_URL=redis://user:pw@cache.local:6380/2", CacheSetting{CacheKind::Redis, 6380}},
        {"CACHE_HOST=cache.local", CacheSetting{CacheKind::Redis, std::nullopt}},
        {"MEMCACHE_SERVERS=a:11211,b:11212", CacheSetting{CacheKind::Memcached, 11211}},
        {"SESSION_URL=\"valkeys://h:7000\"", CacheSetting{CacheKind::Valkey, 7000}},
        {"export REDIS_PORT=6390", CacheSetting{CacheKind::Redis, 6390}},
        {"REDIS_DB=2", std::nullopt},
        {"# REDIS_URL=redis://h:1", std::nullopt},
        {"REDIS_URL", std::nullopt},
        {"=redis://h:1", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(scan::classify_cache_setting(line), expected) << line;
}

TEST(NamedServices, mail_keys) {
    // The key is returned in upper case and without the export prefix, whatever the line's own
    // spelling.
    EXPECT_EQ(scan::mail_key("export smtp_host=x"), "SMTP_HOST");
    EXPECT_EQ(scan::mail_key("RESEND_API_KEY=re_1"), "RESEND_API_KEY");
    EXPECT_EQ(scan::mail_key("MAILER=x"), std::nullopt);
    EXPECT_EQ(scan::mail_key("#SMTP_HOST=x"), std::nullopt);
    EXPECT_EQ(scan::mail_key("SMTP_HOST"), std::nullopt);
}

TEST(NamedServices, an_env_port_overrides_an_earlier_one) {
    std::vector<scan::Cache> caches;
    scan::add_cache_use(caches, CacheKind::Redis, 6379, false, "compose.yaml (redis)");
    scan::add_cache_use(caches, CacheKind::Redis, 7000, false, ".env.example");
    scan::add_cache_use(caches, CacheKind::Redis, std::nullopt, false, ".env.example");
    // Without the override flag the first known port stands: 7000 does not replace 6379, and a
    // missing port does not clear it. The source is still added, and only once although two calls
    // name it.
    EXPECT_EQ(caches, (std::vector<scan::Cache>{{CacheKind::Redis, 6379, {"compose.yaml (redis)", ".env.example"}}}));
    // The flag set to true lets this port replace the earlier one.
    scan::add_cache_use(caches, CacheKind::Redis, 6390, true, "REDIS_PORT in .env");
    EXPECT_EQ(caches[0].port, 6390);
}

TEST(NamedServices, compose_files_by_name_and_nesting) {
    TempDir dir;
    const std::string services = "services:\n  cache:\n    image: \"owner/redis:7.2\"\n    ports:\n"
                                 "      - \"127.0.0.1:6380:6379\"\n      - target: 80\n        published: 8080\n"
                                 "  web:\n    image: registry.local:5000/redis\n    ports:\n      - 8000-8001:8000-8001\n"
                                 "      - 3000\n";
    put_file(dir, "compose.yaml", services);
    put_file(dir, "docker-compose.override.yml", services);
    put_file(dir, "compose.json", services);
    put_file(dir, "nested/docker-compose.yml", "x-services:\n  db:\n    image: postgres\n");
    for (const char* path : {"compose.yaml", "docker-compose.override.yml", "compose.json", "nested/docker-compose.yml"}) {
        scan::ScanResult result;
        scan::scan_compose_file(dir.text(), path, result);
        // compose.json holds the same text as the two files that are read, so only its name can
        // keep it out. The nested file has its image under x-services instead of services.
        const bool read = std::string_view(path) == "compose.yaml" || std::string_view(path) == "docker-compose.override.yml";
        if (!read) {
            EXPECT_TRUE(result.caches.empty() && result.ports.empty() && result.dbs.empty()) << path;
            continue;
        }
        EXPECT_EQ(result.caches, (std::vector<scan::Cache>{{CacheKind::Redis, 6380, {std::string(path) + " (cache)"}}}));
        EXPECT_EQ(result.ports, (std::vector<scan::PortUse>{{6380, "cache", path, false},
                                                           {8080, "cache", path, false},
                                                           {8000, "web", path, false}}));
    }
}

TEST(NamedServices, prisma_providers) {
    // Only a provider inside the datasource block counts: the third row has one after the block
    // has closed, and the fourth has one in a generator. CockroachDB is reported as Postgres, and
    // a provider without a kind of its own gives no value.
    const std::pair<std::string_view, std::optional<scan::DatabaseKind>> cases[] = {
        {"datasource db {\n  provider = \"cockroachdb\"\n}", scan::DatabaseKind::Postgres},
        {"datasource db {\n  provider = \"sqlserver\"\n}", std::nullopt},
        {"datasource db {\n  url = \"x\"\n}\nprovider = \"mysql\"", std::nullopt},
        {"generator c {\n provider = \"prisma-client-js\"\n}", std::nullopt},
    };
    for (const auto& [schema, kind] : cases) {
        TempDir dir;
        // The schema is looked for in prisma/ below the app's folder, here "api".
        put_file(dir, "api/prisma/schema.prisma", std::string(schema));
        EXPECT_EQ(scan::read_prisma_provider(dir.text(), "api"), kind) << schema;
    }
}

TEST(NamedServices, templates_name_databases_caches_and_mail_once) {
    TempDir dir;
    // An empty SMTP_HOST still counts, since a template names keys rather than values. The two
    // SMTP keys must leave the file listed once under mail.
    put_file(dir, ".env.example", "DATABASE_URL=postgresql://u@h/db\nREDIS_URL=redis://h:6379\nSMTP_HOST=\nSMTP_PORT=25\n");
    put_file(dir, "api/.env.sample", "\xff SMTP_HOST=x\n");  // not UTF-8: skipped
    scan::ScanResult result;
    scan::scan_env_template(dir.text(), ".env.example", result);
    scan::scan_env_template(dir.text(), "api/.env.sample", result);
    EXPECT_EQ(result.dbs, (std::vector<scan::DatabaseUse>{{scan::DatabaseKind::Postgres, {".env.example"}}}));
    EXPECT_EQ(result.caches, (std::vector<scan::Cache>{{CacheKind::Redis, 6379, {".env.example"}}}));
    EXPECT_EQ(result.mail, (std::vector<std::string>{".env.example"}));
}

TEST(NamedServices, sources_that_name_a_manifest) {
    EXPECT_TRUE(scan::names_a_manifest("ioredis in apps/api/package.json"));
    EXPECT_TRUE(scan::names_a_manifest("pg in Cargo.toml"));
    EXPECT_FALSE(scan::names_a_manifest("REDIS_URL in .env"));
    EXPECT_FALSE(scan::names_a_manifest("docker-compose.yml (db)"));
}

}  // namespace
