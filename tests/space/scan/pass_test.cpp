/*
 * Runs the whole project scan over small folders written for each test and checks how its parts
 * combine: apps, ports, install hints, services, migrations and absent packages. Manifests decide
 * which folders become apps, and each app's port is then sought in its dev script, its config file
 * and its framework's default, in that order. Compose files, env files and schemas add services to
 * the same result. Two rules for finding a port in text are also tested directly.
 */
#include "space/scan/pass.h"

#include <gtest/gtest.h>

#include "space/scan/cache.h"
#include "tests/space/scan/tree.h"

namespace {

using scan::App;
using scan::PortUse;

// Failures show the whole result as scan.json holds it.
std::string dump(const scan::ScanResult& result) { return scan::scan_cache_text(result, 0); }

TEST(ScanPass, a_monorepo_has_one_app_per_framework_folder) {
    TempDir dir;
    // The root manifest names no framework, so it yields no app of its own next to the two below
    // it.
    put_file(dir, "package.json", R"({"name": "mono", "devDependencies": {"turbo": "2"}})");
    put_file(dir, "pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
    put_file(dir, "apps/web/package.json",
             R"({"dependencies": {"next": "^14.2.1", "react": "18.3.0"}, "scripts": {"dev": "next dev --turbo"}})");
    // This folder depends on a framework too, but it lies inside apps/web, which is already an
    // app, so it must not become a third.
    put_file(dir, "apps/web/docs/package.json", R"({"dependencies": {"next": "13"}})");
    // NestJS must win over the Express beside it. The ioredis and pg entries are no apps or
    // libraries here but the source of the cache and the database expected below.
    put_file(dir, "apps/api/package.json",
             R"({"dependencies": {"@nestjs/core": "^10.0.0", "express": "4", "ioredis": "5", "pg": "8"}})");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    ASSERT_EQ(result.apps.size(), 2u) << dump(result);
    // Folders of equal depth go by their bytes.
    EXPECT_EQ(result.apps[0].dir, "apps/api");
    EXPECT_EQ(result.apps[0].framework, "NestJS");
    EXPECT_EQ(result.apps[0].platform, scan::Platform::Api);
    EXPECT_EQ(result.apps[0].version, "10");
    const App& web = result.apps[1];
    EXPECT_EQ(web.dir, "apps/web");
    EXPECT_EQ(web.framework, "Next.js");
    // Only the major number is kept: "^14.2.1" becomes "14".
    EXPECT_EQ(web.version, "14");
    // Turbopack is not a dependency of apps/web. The manifest only has the --turbo flag in its dev
    // script, which is why the version is empty.
    EXPECT_EQ(web.libs, (std::vector<scan::LibraryUse>{{"React", "18", scan::LibraryRole::Ui},
                                                      {"Turbopack", "", scan::LibraryRole::Build}}))
        << dump(result);
    // The workspace's lock file lies at the top, so it installs from there.
    ASSERT_TRUE(web.install) << dump(result);
    EXPECT_EQ(*web.install, (scan::InstallHint{"No node_modules yet", "pnpm install", ""}));
    // Two apps with the same default port are both listed, without merging. The last member is
    // true for a port taken from a default and false for one found in a file.
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{3000, "apps/api", "NestJS's default", true},
                                                 {3000, "apps/web", "Next.js's default", true}}));
    EXPECT_EQ(result.caches, (std::vector<scan::Cache>{{scan::CacheKind::Redis, std::nullopt, {"ioredis in apps/api/package.json"}}}));
    EXPECT_EQ(result.dbs, (std::vector<scan::DatabaseUse>{{scan::DatabaseKind::Postgres, {"pg in apps/api/package.json"}}}));
    // Without any node_modules nothing counts as missing: the hint covers it.
    EXPECT_TRUE(result.absent.empty());
}

TEST(ScanPass, expo_comes_before_react_native) {
    TempDir dir;
    // An Expo project lists both packages. React Native stands first in the manifest, so the
    // choice cannot come from the order there.
    put_file(dir, "package.json", R"({"dependencies": {"react-native": "0.74.0", "expo": "~51.0.0"}})");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    ASSERT_EQ(result.apps.size(), 1u) << dump(result);
    EXPECT_EQ(result.apps[0].framework, "Expo");
    EXPECT_EQ(result.apps[0].version, "51");
    EXPECT_EQ(result.apps[0].platform, scan::Platform::Mobile);
    // An app in the project folder has no folder name to show, so its framework labels the port;
    // apps further down are labelled with their path.
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{8081, "Expo", "Expo's default", true}}));
}

TEST(ScanPass, a_manifest_without_a_framework_gives_one_plain_app) {
    TempDir dir;
    // Neither manifest names a framework, and the single app expected is the one of the project
    // folder, not tools/.
    put_file(dir, "tools/package.json", R"({"dependencies": {"left-pad": "1"}})");
    put_file(dir, "package.json", R"({"dependencies": {}})");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    ASSERT_EQ(result.apps.size(), 1u) << dump(result);
    EXPECT_EQ(result.apps[0].dir, "");
    EXPECT_FALSE(result.apps[0].framework);
    EXPECT_EQ(result.apps[0].platform, scan::Platform::Unknown);
    EXPECT_FALSE(result.apps[0].install);  // it declares nothing
    EXPECT_TRUE(result.ports.empty());
}

TEST(ScanPass, a_dev_script_sets_the_port) {
    TempDir dir;
    // The value abc is no number, so the search goes on to the second --port and finds 5174. The
    // start script's 9000 is not used, and the config file's 4000 gives way to the script.
    put_file(dir, "package.json",
             R"({"dependencies": {"vite": "^5.2.0"}, "scripts": {"dev": "vite --port=abc --port 5174", "start": "vite -p 9000"}})");
    put_file(dir, "vite.config.ts", "export default { server: { port: 4000 } }\n");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{5174, "Vite", "package.json, \"dev\" script", false}})) << dump(result);
}

TEST(ScanPass, a_vite_config_sets_the_port) {
    TempDir dir;
    put_file(dir, "web/package.json", R"({"dependencies": {"vite": "5"}, "scripts": {"dev": "vite"}})");
    // The comment in the config holds three near misses: port inside a longer word, after an
    // underscore and in upper case. The real key is quoted and has a space before its colon, and
    // must still be found.
    put_file(dir, "web/vite.config.ts",
             "import x from 'y'; // report: 1, vite_port = 2, PORT: 3\nexport default {\n  server: {\n    'port' : 4000,\n  },\n}\n");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{4000, "web", "web/vite.config.ts", false}})) << dump(result);
}

TEST(ScanPass, each_app_takes_the_port_of_its_own_folder) {
    TempDir dir;
    // This port belongs to no app, because the root manifest has no framework, so 9000 must not
    // appear or leak into the apps below.
    put_file(dir, "package.json", R"({"name": "mono", "scripts": {"dev": "turbo dev --port 9000"}})");
    put_file(dir, "apps/web/package.json", R"({"dependencies": {"vite": "5"}, "scripts": {"dev": "vite --port 5174"}})");
    put_file(dir, "apps/admin/package.json", R"({"dependencies": {"vite": "5"}, "scripts": {"dev": "vite --port 5175"}})");
    // admin has a port in both places and its script wins, 5175 over 4001. docs has only the
    // config's 4002, and site has neither, so it falls back to Vite's 5173 with the default mark
    // set. No app takes a neighbour's port.
    put_file(dir, "apps/admin/vite.config.ts", "export default { server: { port: 4001 } }\n");
    put_file(dir, "apps/docs/package.json", R"({"dependencies": {"vite": "5"}, "scripts": {"dev": "vite"}})");
    put_file(dir, "apps/docs/vite.config.ts", "export default { server: { port: 4002 } }\n");
    put_file(dir, "apps/site/package.json", R"({"dependencies": {"vite": "5"}, "scripts": {"dev": "vite"}})");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{5175, "apps/admin", "apps/admin/package.json, \"dev\" script", false},
                                                 {4002, "apps/docs", "apps/docs/vite.config.ts", false},
                                                 {5173, "apps/site", "Vite's default", true},
                                                 {5174, "apps/web", "apps/web/package.json, \"dev\" script", false}}))
        << dump(result);
}

TEST(ScanPass, script_and_config_ports_follow_their_rules) {
    // A port must fit in 16 bits, so 70000 is refused instead of being wrapped. A PORT= assignment
    // ahead of the command counts as well, quotes around the number are dropped, and a plus sign
    // is accepted.
    const std::pair<std::string_view, std::optional<std::uint16_t>> scripts[] = {
        {"vite --port 5174", 5174},       {"vite --port=abc", std::nullopt}, {"PORT=4001 node server.js", 4001},
        {"next dev -p \"3005\"", 3005},   {"vite --port 70000", std::nullopt}, {"vite --port", std::nullopt},
        {"vite -p=+81", 81},
    };
    for (const auto& [command, port] : scripts) EXPECT_EQ(scan::script_port(command), port) << command;
    // The key must be the whole lower-case word, followed by ":" or "=". A value that is no number
    // does not end the search: "port: x, port = 81" gives 81. The last two rows put a non-ASCII
    // character before the word; the first makes it part of a longer word, the second does not.
    const std::pair<std::string_view, std::optional<std::uint16_t>> configs[] = {
        {"port: 4000", 4000},         {"PORT: 4000", std::nullopt}, {"report: 1", std::nullopt},
        {"import: 2", std::nullopt},  {"port -> 3", std::nullopt},  {"port: x, port = 81", 81},
        {"\xC3\xA9port: 5", std::nullopt},  {"\xE2\x80\x94port: 6", 6},
    };
    for (const auto& [text, port] : configs) EXPECT_EQ(scan::config_file_port(text), port) << text;
}

TEST(ScanPass, compose_services_and_the_env_override) {
    TempDir dir;
    put_file(dir, "package.json", R"({"dependencies": {"express": "4"}})");
    put_file(dir, "docker-compose.yml",
             "services:\n  db:\n    image: postgres:16\n    ports:\n      - \"5433:5432\"\n"
             "  cache:\n    image: redis:7\n    ports:\n      - 6379:6379\n");
    // REDIS_PORT replaces the port that the compose file gave the cache.
    put_file(dir, ".env", "REDIS_PORT=6390\nSMTP_HOST=mail\n");
    put_file(dir, ".env.example", "DATABASE_URL=postgresql://u@h/db\nSMTP_HOST=\nSMTP_PORT=25\n# REDIS_URL=redis://h:1\n");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    // One Postgres entry gathers both places that name it, the template before the compose file.
    EXPECT_EQ(result.dbs, (std::vector<scan::DatabaseUse>{{scan::DatabaseKind::Postgres, {".env.example", "docker-compose.yml (db)"}}}))
        << dump(result);
    // The commented REDIS_URL in the template leaves no source here.
    EXPECT_EQ(result.caches, (std::vector<scan::Cache>{{scan::CacheKind::Redis, 6390,
                                                        {"docker-compose.yml (cache)", "REDIS_PORT in .env"}}}));
    // The override changes only the cache entry: the list of ports still shows 6379, which the
    // compose file publishes. Express adds no default port of its own.
    EXPECT_EQ(result.ports, (std::vector<PortUse>{{5433, "db", "docker-compose.yml", false},
                                                 {6379, "cache", "docker-compose.yml", false}}));
    // The template is listed by its name alone, while .env is listed with the key that was found
    // in it.
    EXPECT_EQ(result.mail, (std::vector<std::string>{".env.example", "SMTP_HOST in .env"}));
}

TEST(ScanPass, a_migrations_folder_names_its_tool) {
    TempDir dir;
    put_file(dir, "package.json", R"({"dependencies": {"express": "4"}})");
    // An empty folder is enough, and the manifest does not mention Prisma at all.
    put_folder(dir, "prisma/migrations");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.migrations, (std::vector<std::string>{"Prisma"})) << dump(result);
}

TEST(ScanPass, a_prisma_schema_names_its_database) {
    TempDir dir;
    put_file(dir, "package.json", R"({"dependencies": {"@prisma/client": "5"}})");
    // The generator's provider comes first in the text, so taking the first provider line would
    // miss the database.
    put_file(dir, "prisma/schema.prisma", "generator client {\n  provider = \"prisma-client-js\"\n}\n"
                                          "datasource db {\n  provider = \"postgresql\"\n  url = env(\"DATABASE_URL\")\n}\n");
    const scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.dbs, (std::vector<scan::DatabaseUse>{{scan::DatabaseKind::Postgres, {"prisma/schema.prisma"}}}))
        << dump(result);
    // The client alone is no migration tool.
    EXPECT_TRUE(result.migrations.empty());
}

TEST(ScanPass, a_root_venv_holds_the_python_packages) {
    // The two layouts a virtual environment has: Lib/site-packages on Windows, and lib with the
    // Python version in the path elsewhere.
    for (std::string site : {".venv/Lib/site-packages", ".venv/lib/python3.12/site-packages"}) {
        TempDir dir;
        put_file(dir, "api/pyproject.toml",
                 "[project]\nname = \"api\"\ndependencies = [\"typing-extensions>=4\", \"requests\"]\n");
        put_file(dir, "uv.lock", "");
        // The folder's spelling differs from the declared "typing-extensions" in case and in the
        // underscore, so names have to be normalised before they are compared. The package
        // requests has no folder at all and is the one reported.
        put_folder(dir, site + "/Typing_Extensions-4.12.2.dist-info");
        put_folder(dir, site + "/typing_extensions");
        const scan::ScanResult result = scan::scan_project_folder(dir.text());
        EXPECT_EQ(result.absent, (std::vector<scan::MissingDependency>{{"pypi", "requests"}})) << site << dump(result);
        ASSERT_EQ(result.apps.size(), 1u) << dump(result);
        // The project's own .venv serves the app in its folder.
        EXPECT_FALSE(result.apps[0].install) << dump(result);
    }
}

TEST(ScanPass, an_absent_scoped_package_is_missing) {
    TempDir dir;
    // The name "../../etc" climbs out of node_modules and is not a package name, so neither scan
    // may report it as missing.
    put_file(dir, "package.json", R"({"dependencies": {"react": "18", "@types/node": "20", "../../etc": "1"}})");
    put_folder(dir, "node_modules/react");
    // A scope folder on its own does not stand for the packages in it: @types exists here and
    // @types/node is still absent.
    put_folder(dir, "node_modules/@types");
    scan::ScanResult result = scan::scan_project_folder(dir.text());
    EXPECT_EQ(result.absent, (std::vector<scan::MissingDependency>{{"npm", "@types/node"}})) << dump(result);
    // Once the package's own folder exists, a second scan of the same project reports nothing.
    put_folder(dir, "node_modules/@types/node");
    result = scan::scan_project_folder(dir.text());
    EXPECT_TRUE(result.absent.empty()) << dump(result);
}

}  // namespace
