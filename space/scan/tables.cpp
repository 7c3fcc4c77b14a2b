/*
 * Holds the fixed tables by which the scan recognises frameworks, libraries, cache clients,
 * database drivers and migration tools, and the rules for matching a dependency against them. The
 * tables are handed out as spans over static data, so they stay valid for the whole run and need
 * no copying. classify_dependency looks a name up in four of them through first_row, which leaves
 * the matching itself to dependency_matches. The migration tools are not part of that lookup;
 * their file names have a rule of their own.
 */
#include "space/scan/tables.h"

#include <array>

namespace scan {

namespace {

using enum Platform;
// Short name for the last column of rows that have no value there.
constexpr std::nullopt_t none = std::nullopt;

// Several packages may lead to one name, as the three Tauri rows do. first_row takes the first row
// that fits, so a narrower pattern has to stand above a wider one that would also match it. Names
// outside Go are matched whole: "next" does not catch "next-auth", which has a row of its own
// among the libraries.
constexpr FrameworkRow frameworks[] = {
    {"npm", "@tauri-apps/api", "Tauri", Desktop, none},
    {"npm", "@tauri-apps/cli", "Tauri", Desktop, none},
    {"cargo", "tauri", "Tauri", Desktop, none},
    {"npm", "electron", "Electron", Desktop, none},
    {"npm", "expo", "Expo", Mobile, 8081},
    {"npm", "react-native", "React Native", Mobile, 8081},
    {"pub", "flutter", "Flutter", Mobile, none},
    {"npm", "next", "Next.js", Web, 3000},
    {"npm", "nuxt", "Nuxt", Web, 3000},
    {"npm", "@sveltejs/kit", "SvelteKit", Web, 5173},
    {"npm", "@remix-run/react", "Remix", Web, 5173},
    {"npm", "astro", "Astro", Web, 4321},
    {"npm", "@angular/core", "Angular", Web, 4200},
    {"npm", "gatsby", "Gatsby", Web, 8000},
    {"composer", "laravel/framework", "Laravel", Web, 8000},
    {"gem", "rails", "Rails", Web, 3000},
    {"npm", "@nestjs/core", "NestJS", Api, 3000},
    {"pypi", "django", "Django", Api, 8000},
    {"pypi", "fastapi", "FastAPI", Api, 8000},
    {"pypi", "flask", "Flask", Api, 5000},
    {"npm", "express", "Express", Api, none},
    {"npm", "fastify", "Fastify", Api, none},
    {"npm", "hono", "Hono", Api, none},
    {"npm", "koa", "Koa", Api, none},
    {"cargo", "axum", "Axum", Api, none},
    {"cargo", "actix-web", "Actix Web", Api, 8080},
    {"cargo", "rocket", "Rocket", Api, 8000},
    {"go", "github.com/gin-gonic/gin", "Gin", Api, 8080},
    {"go", "github.com/labstack/echo", "Echo", Api, none},
    {"go", "github.com/gofiber/fiber", "Fiber", Api, 3000},
    {"go", "github.com/go-chi/chi", "Chi", Api, none},
    {"cargo", "eframe", "egui", Desktop, none},
    {"cargo", "iced", "iced", Desktop, none},
    {"cargo", "slint", "Slint", Desktop, none},
    {"cargo", "tovel", "tovel", Desktop, none},
    {"npm", "react-scripts", "Create React App", Web, 3000},
    {"npm", "vite", "Vite", Web, 5173},
};

using enum LibraryRole;

// A pattern ending in a slash stands for a whole npm scope: "@clerk/" takes in "@clerk/nextjs".
// The others need the exact name, so "react" gives the UI role but "react-dom" gives none. A
// package may stand in another table as well: "vite" is a build tool here and a web framework
// above.
constexpr LibraryRow libraries[] = {
    {"npm", "prisma", Orm, "Prisma"},
    {"npm", "@prisma/client", Orm, "Prisma"},
    {"npm", "drizzle-orm", Orm, "Drizzle"},
    {"npm", "typeorm", Orm, "TypeORM"},
    {"npm", "sequelize", Orm, "Sequelize"},
    {"npm", "mongoose", Orm, "Mongoose"},
    {"npm", "kysely", Orm, "Kysely"},
    {"pypi", "sqlalchemy", Orm, "SQLAlchemy"},
    {"pypi", "sqlmodel", Orm, "SQLModel"},
    {"pypi", "tortoise-orm", Orm, "Tortoise"},
    {"pypi", "peewee", Orm, "Peewee"},
    {"cargo", "diesel", Orm, "Diesel"},
    {"cargo", "sqlx", Orm, "SQLx"},
    {"cargo", "sea-orm", Orm, "SeaORM"},
    {"go", "gorm.io/gorm", Orm, "GORM"},
    {"npm", "next-auth", Auth, "NextAuth"},
    {"npm", "@auth/core", Auth, "Auth.js"},
    {"npm", "better-auth", Auth, "Better Auth"},
    {"npm", "@clerk/", Auth, "Clerk"},
    {"npm", "lucia", Auth, "Lucia"},
    {"npm", "passport", Auth, "Passport"},
    {"npm", "@supabase/supabase-js", Auth, "Supabase"},
    {"npm", "firebase", Auth, "Firebase"},
    {"pypi", "django-allauth", Auth, "allauth"},
    {"pypi", "fastapi-users", Auth, "FastAPI Users"},
    {"pypi", "flask-login", Auth, "Flask-Login"},
    {"npm", "react", Ui, "React"},
    {"npm", "vue", Ui, "Vue"},
    {"npm", "svelte", Ui, "Svelte"},
    {"npm", "solid-js", Ui, "Solid"},
    {"npm", "tailwindcss", Ui, "Tailwind"},
    {"npm", "@mui/material", Ui, "MUI"},
    {"npm", "@chakra-ui/react", Ui, "Chakra UI"},
    {"npm", "@radix-ui/", Ui, "Radix"},
    {"npm", "antd", Ui, "Ant Design"},
    {"npm", "bootstrap", Ui, "Bootstrap"},
    {"npm", "vite", Build, "Vite"},
    {"npm", "turbopack", Build, "Turbopack"},
    {"npm", "webpack", Build, "webpack"},
};

using enum CacheKind;

// The same package name can occur in several ecosystems, as "redis" does for npm, pypi, cargo and
// gem. Each needs its own row, because a row counts only for the ecosystem it names.
constexpr CacheClientRow cache_clients[] = {
    {"npm", "redis", Redis},
    {"npm", "ioredis", Redis},
    {"npm", "@upstash/redis", Redis},
    {"npm", "iovalkey", Valkey},
    {"npm", "@valkey/valkey-glide", Valkey},
    {"npm", "memjs", Memcached},
    {"npm", "memcached", Memcached},
    {"pypi", "redis", Redis},
    {"pypi", "valkey", Valkey},
    {"pypi", "pymemcache", Memcached},
    {"pypi", "python-memcached", Memcached},
    {"cargo", "redis", Redis},
    {"cargo", "fred", Redis},
    {"cargo", "memcache", Memcached},
    {"go", "github.com/redis/go-redis", Redis},
    {"go", "github.com/go-redis/redis", Redis},
    {"go", "github.com/valkey-io/valkey-go", Valkey},
    {"go", "github.com/bradfitz/gomemcache", Memcached},
    {"gem", "redis", Redis},
    {"gem", "dalli", Memcached},
};

using enum DatabaseKind;

// These rows are independent of the library roles: "mongoose" is an ORM there and a MongoDB driver
// here, and classify_dependency reports both. Go modules are listed without their major version,
// since "github.com/jackc/pgx" also matches "github.com/jackc/pgx/v5".
constexpr DatabaseDriverRow database_drivers[] = {
    {"npm", "pg", Postgres},
    {"npm", "postgres", Postgres},
    {"npm", "@neondatabase/serverless", Postgres},
    {"npm", "@vercel/postgres", Postgres},
    {"npm", "mysql", MySql},
    {"npm", "mysql2", MySql},
    {"npm", "better-sqlite3", Sqlite},
    {"npm", "sqlite3", Sqlite},
    {"npm", "@libsql/client", Sqlite},
    {"npm", "mongodb", MongoDb},
    {"npm", "mongoose", MongoDb},
    {"pypi", "psycopg", Postgres},
    {"pypi", "psycopg2", Postgres},
    {"pypi", "psycopg2-binary", Postgres},
    {"pypi", "asyncpg", Postgres},
    {"pypi", "mysqlclient", MySql},
    {"pypi", "pymysql", MySql},
    {"pypi", "aiosqlite", Sqlite},
    {"pypi", "pymongo", MongoDb},
    {"pypi", "motor", MongoDb},
    {"cargo", "tokio-postgres", Postgres},
    {"cargo", "postgres", Postgres},
    {"cargo", "rusqlite", Sqlite},
    {"cargo", "mysql", MySql},
    {"cargo", "mysql_async", MySql},
    {"cargo", "mongodb", MongoDb},
    {"go", "github.com/lib/pq", Postgres},
    {"go", "github.com/jackc/pgx", Postgres},
    {"go", "github.com/go-sql-driver/mysql", MySql},
    {"go", "github.com/mattn/go-sqlite3", Sqlite},
    {"go", "modernc.org/sqlite", Sqlite},
    {"go", "go.mongodb.org/mongo-driver", MongoDb},
    {"gem", "pg", Postgres},
    {"gem", "mysql2", MySql},
    {"gem", "sqlite3", Sqlite},
    {"gem", "mongoid", MongoDb},
};

// Named arrays of their own, because the tools differ in how many patterns they have, from none
// for Flyway to two for Sequelize and sqlx.
constexpr EcosystemPattern prisma_deps[] = {{"npm", "prisma"}};
constexpr EcosystemPattern drizzle_deps[] = {{"npm", "drizzle-kit"}};
constexpr EcosystemPattern knex_deps[] = {{"npm", "knex"}};
constexpr EcosystemPattern typeorm_deps[] = {{"npm", "typeorm"}};
constexpr EcosystemPattern sequelize_deps[] = {{"npm", "sequelize-cli"}, {"npm", "sequelize"}};
constexpr EcosystemPattern alembic_deps[] = {{"pypi", "alembic"}};
constexpr EcosystemPattern rails_deps[] = {{"gem", "rails"}};
constexpr EcosystemPattern sqlx_deps[] = {{"cargo", "sqlx"}, {"cargo", "sqlx-cli"}};
constexpr EcosystemPattern golang_migrate_deps[] = {{"go", "github.com/golang-migrate/migrate"}};

// Paths use "/" between names on every system.
constexpr std::string_view prisma_folders[] = {"prisma/migrations"};
constexpr std::string_view alembic_folders[] = {"alembic/versions"};
constexpr std::string_view rails_folders[] = {"db/migrate"};
constexpr std::string_view flyway_folders[] = {"db/migration", "src/main/resources/db/migration"};

// Names must be in lower case, as migration_file_name_matches compares them with a lower-case
// name. Leaving out the extension, as "knexfile" does, accepts any: knexfile.js as well as
// knexfile.ts.
constexpr std::string_view drizzle_files[] = {"drizzle.config"};
constexpr std::string_view knex_files[] = {"knexfile"};
constexpr std::string_view alembic_files[] = {"alembic.ini"};
constexpr std::string_view flyway_files[] = {"flyway.conf"};

// The columns after the name are separate signs of a tool: dependencies, folders, then files. An
// empty column means that the tool has no such sign here: Flyway has no dependency and shows only
// by its folders or its file, while TypeORM, Sequelize, sqlx and golang-migrate show only by a
// dependency.
const MigrationToolRow migration_tools[] = {
    {"Prisma", prisma_deps, prisma_folders, {}},
    {"Drizzle", drizzle_deps, {}, drizzle_files},
    {"Knex", knex_deps, {}, knex_files},
    {"TypeORM", typeorm_deps, {}, {}},
    {"Sequelize", sequelize_deps, {}, {}},
    {"Alembic", alembic_deps, alembic_folders, alembic_files},
    {"Rails", rails_deps, rails_folders, {}},
    {"sqlx", sqlx_deps, {}, {}},
    {"golang-migrate", golang_migrate_deps, {}, {}},
    {"Flyway", {}, flyway_folders, flyway_files},
};

// Returns a pointer into the static table, valid for the whole run, or null when no row fits. The
// ecosystem is compared exactly and case counts, so "NPM" finds nothing.
template <typename Row>
const Row* first_row(std::span<const Row> table, std::string_view ecosystem, std::string_view name) {
    for (const Row& row : table)
        if (row.ecosystem == ecosystem && dependency_matches(ecosystem, name, row.pattern)) return &row;
    return nullptr;
}

}  // namespace

std::string_view library_role_word(LibraryRole role) {
    static constexpr std::array<std::string_view, 4> words{"UI", "Auth", "Build", "ORM"};
    // The role's number is the index, and std::array's operator[] does not check it: the words
    // must follow the order of LibraryRole, and a new role needs its word here.
    return words[static_cast<std::size_t>(role)];
}

std::span<const FrameworkRow> framework_table() { return frameworks; }
std::span<const LibraryRow> library_table() { return libraries; }
std::span<const CacheClientRow> cache_client_table() { return cache_clients; }
std::span<const DatabaseDriverRow> database_driver_table() { return database_drivers; }
std::span<const MigrationToolRow> migration_tool_table() { return migration_tools; }

bool dependency_matches(std::string_view ecosystem, std::string_view name, std::string_view pattern) {
    // Only the pattern's own last character decides this; a name equal to the scope without its
    // slash does not match.
    if (pattern.ends_with('/')) return name.starts_with(pattern);
    if (name == pattern) return true;
    // A Go module path may go on with a major version or a subpackage:
    // "github.com/labstack/echo/v4" matches "github.com/labstack/echo", while
    // "github.com/labstack/echoes" does not, since the next character is no slash. The size test
    // comes first so that this character exists.
    return ecosystem == "go" && name.size() > pattern.size() && name.starts_with(pattern) && name[pattern.size()] == '/';
}

// The four lookups do not exclude each other: npm "vite" gets the Build role and the Web platform,
// pypi "redis" only the cache flag. Where no row fits, role and platform keep their defaults and
// the flags are false.
DependencyClass classify_dependency(std::string_view ecosystem, std::string_view name) {
    DependencyClass out;
    if (const LibraryRow* row = first_row(library_table(), ecosystem, name)) out.role = row->role;
    if (const FrameworkRow* row = first_row(framework_table(), ecosystem, name)) out.platform = row->platform;
    out.database = first_row(database_driver_table(), ecosystem, name) != nullptr;
    out.cache = first_row(cache_client_table(), ecosystem, name) != nullptr;
    return out;
}

// The name must end where the pattern does or go on with a dot: "drizzle.config.ts" fits
// "drizzle.config", but "knexfiles.js" does not fit "knexfile", as an "s" follows. The caller
// passes the name already in lower case. After the prefix test a name of another length can only
// be longer, so the character read is there.
bool migration_file_name_matches(std::string_view lower_name, std::string_view file_name) {
    return lower_name.starts_with(file_name) &&
           (lower_name.size() == file_name.size() || lower_name[file_name.size()] == '.');
}

}  // namespace scan
