/*
 * Pins the lookup tables that turn a dependency's name into a framework, a library role, a
 * platform or a migration tool. dependency_matches is the rule beneath them, so it is tested
 * first; classify_dependency and first_framework then show what the rows yield for real package
 * names. Row counts and a search for duplicates guard the tables against slips, so adding or
 * removing a row means changing the number here too.
 */
#include "space/scan/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace {

using scan::DependencyClass;
using scan::LibraryRole;
using scan::Platform;

// Walks the rows in table order and stops at the first match, so the order of the table decides
// the answer. Gives null when no row applies. The pointer is used after the loop ends, so the rows
// must live longer than the call to framework_table.
const scan::FrameworkRow* first_framework(std::string_view ecosystem, std::string_view name) {
    for (const auto& row : scan::framework_table())
        if (row.ecosystem == ecosystem && scan::dependency_matches(ecosystem, name, row.pattern)) return &row;
    return nullptr;
}

}  // namespace

TEST(DependencyMatches, exact_names_folders_and_go_paths) {
    // Names match exactly and with case. A pattern that ends in a slash takes whatever lies below
    // that folder, but not the bare "@clerk" nor the longer "@clerkx/". A Go pattern also covers
    // paths below it, so "chi/v5" matches "chi", while "gin-contrib" does not match "gin" because
    // no slash follows the name.
    const std::tuple<std::string_view, std::string_view, std::string_view, bool> cases[] = {
        {"npm", "next", "next", true},
        {"npm", "next-auth", "next", false},
        {"npm", "Next", "next", false},
        {"npm", "@clerk/nextjs", "@clerk/", true},
        {"npm", "@clerk/clerk-react", "@clerk/", true},
        {"npm", "@clerk", "@clerk/", false},
        {"npm", "@clerkx/nextjs", "@clerk/", false},
        {"go", "github.com/gin-gonic/gin", "github.com/gin-gonic/gin", true},
        {"go", "github.com/gin-gonic/gin/binding", "github.com/gin-gonic/gin", true},
        {"go", "github.com/gin-gonic/gin-contrib", "github.com/gin-gonic/gin", false},
        {"go", "github.com/go-chi/chi/v5", "github.com/go-chi/chi", true},
        // Only Go reads a path below a name as the same package.
        {"npm", "react/jsx-runtime", "react", false},
        {"cargo", "tauri/x", "tauri", false},
    };
    for (const auto& [ecosystem, name, pattern, matches] : cases)
        EXPECT_EQ(scan::dependency_matches(ecosystem, name, pattern), matches) << ecosystem << " " << name << " " << pattern;
}

TEST(ClassifyDependency, each_answer_from_the_first_row_of_its_table) {
    // The expected values are the role, the platform, then whether it is a database driver and
    // whether it is a cache client. Each part is answered on its own, so mongoose is both an ORM
    // and a driver, and vite has a role as well as a platform. An empty value means that no table
    // knows the name: flask is known for pypi but not for npm.
    const std::tuple<std::string_view, std::string_view, DependencyClass> cases[] = {
        {"npm", "next", {std::nullopt, Platform::Web, false, false}},
        {"npm", "next-auth", {LibraryRole::Auth, std::nullopt, false, false}},
        {"npm", "@clerk/nextjs", {LibraryRole::Auth, std::nullopt, false, false}},
        {"npm", "@clerk", {}},
        {"npm", "mongoose", {LibraryRole::Orm, std::nullopt, true, false}},
        {"npm", "vite", {LibraryRole::Build, Platform::Web, false, false}},
        {"npm", "@radix-ui/react-dialog", {LibraryRole::Ui, std::nullopt, false, false}},
        {"npm", "ioredis", {std::nullopt, std::nullopt, false, true}},
        {"pypi", "redis", {std::nullopt, std::nullopt, false, true}},
        {"pypi", "flask", {std::nullopt, Platform::Api, false, false}},
        {"npm", "flask", {}},
        {"cargo", "tauri", {std::nullopt, Platform::Desktop, false, false}},
        {"cargo", "tovel", {std::nullopt, Platform::Desktop, false, false}},
        {"pub", "flutter", {std::nullopt, Platform::Mobile, false, false}},
        {"go", "github.com/jackc/pgx/v5", {std::nullopt, std::nullopt, true, false}},
        {"go", "github.com/redis/go-redis/v9", {std::nullopt, std::nullopt, false, true}},
        {"go", "github.com/go-redis/redis/v8", {std::nullopt, std::nullopt, false, true}},
        {"go", "gorm.io/gorm", {LibraryRole::Orm, std::nullopt, false, false}},
        {"go", "gorm.io/gormx", {}},
        {"gem", "pg", {std::nullopt, std::nullopt, true, false}},
        {"npm", "left-pad", {}},
    };
    for (const auto& [ecosystem, name, expected] : cases) {
        DependencyClass got = scan::classify_dependency(ecosystem, name);
        EXPECT_EQ(got, expected) << ecosystem << " " << name;
    }
}

TEST(FrameworkTable, the_first_row_that_applies_gives_the_app) {
    struct Case {
        std::string_view ecosystem, name, framework;
        std::optional<std::uint16_t> port;
    };
    // Express and Echo have rows without a port, so an empty port does not mean that the framework
    // was not found.
    const Case cases[] = {
        {"npm", "expo", "Expo", 8081},
        {"npm", "@nestjs/core", "NestJS", 3000},
        {"npm", "express", "Express", std::nullopt},
        {"go", "github.com/gin-gonic/gin", "Gin", 8080},
        {"go", "github.com/gofiber/fiber/v2", "Fiber", 3000},
        {"go", "github.com/labstack/echo/v4", "Echo", std::nullopt},
        {"cargo", "eframe", "egui", std::nullopt},
        {"cargo", "actix-web", "Actix Web", 8080},
        {"npm", "react-scripts", "Create React App", 3000},
    };
    for (const Case& c : cases) {
        const scan::FrameworkRow* row = first_framework(c.ecosystem, c.name);
        // Has to stop the test, since the lines below read through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->framework, c.framework) << c.name;
        EXPECT_EQ(row->port, c.port) << c.name;
    }
    // Vite is the last framework row, so every other framework of an app wins over it.
    auto table = scan::framework_table();
    EXPECT_EQ(table.size(), 37u);
    // With first-match lookup, a row added after this one would lose to Vite in an app that uses
    // both.
    EXPECT_EQ(table.back().pattern, "vite");
}

TEST(Tables, hold_their_rows_and_no_row_twice) {
    EXPECT_EQ(scan::library_table().size(), 39u);
    EXPECT_EQ(scan::cache_client_table().size(), 20u);
    EXPECT_EQ(scan::database_driver_table().size(), 36u);
    EXPECT_EQ(scan::migration_tool_table().size(), 10u);
    // The table's name is part of the key, so one package may stand in several tables, as vite
    // does in the library and framework tables. The same ecosystem and pattern twice in one table
    // makes insert report false. Such a second row could never be reached by a first-match lookup.
    std::set<std::tuple<std::string_view, std::string_view, std::string_view>> seen;
    for (const auto& row : scan::library_table())
        EXPECT_TRUE(seen.insert({"library", row.ecosystem, row.pattern}).second) << row.pattern;
    for (const auto& row : scan::framework_table())
        EXPECT_TRUE(seen.insert({"framework", row.ecosystem, row.pattern}).second) << row.pattern;
    for (const auto& row : scan::cache_client_table())
        EXPECT_TRUE(seen.insert({"cache", row.ecosystem, row.pattern}).second) << row.pattern;
    for (const auto& row : scan::database_driver_table())
        EXPECT_TRUE(seen.insert({"database", row.ecosystem, row.pattern}).second) << row.pattern;
    EXPECT_EQ(scan::library_role_word(LibraryRole::Ui), "UI");
    EXPECT_EQ(scan::library_role_word(LibraryRole::Orm), "ORM");
}

TEST(MigrationToolTable, names_tools_by_dependency_folder_and_file) {
    auto tools = scan::migration_tool_table();
    // For an unknown name this records a failure and returns an empty row, so end() is never read.
    // The size checks below are asserts for the same reason: they stop the test before an index
    // runs past an empty list.
    auto tool = [&](std::string_view name) {
        auto it = std::find_if(tools.begin(), tools.end(), [&](const auto& row) { return row.tool == name; });
        EXPECT_NE(it, tools.end()) << name;
        return it == tools.end() ? scan::MigrationToolRow{} : *it;
    };
    auto sequelize = tool("Sequelize");
    ASSERT_EQ(sequelize.dependencies.size(), 2u);
    EXPECT_EQ(sequelize.dependencies[1].pattern, "sequelize");
    auto flyway = tool("Flyway");
    // Flyway is recognised by its folders alone, so a row without dependencies is valid and must
    // not be taken for an unfinished one.
    EXPECT_TRUE(flyway.dependencies.empty());
    ASSERT_EQ(flyway.folders.size(), 2u);
    EXPECT_EQ(flyway.folders[1], "src/main/resources/db/migration");
    auto migrate = tool("golang-migrate");
    ASSERT_EQ(migrate.dependencies.size(), 1u);
    // The pattern has no version, and the name with "/v4" matches through the Go rule for paths
    // below a name.
    EXPECT_TRUE(scan::dependency_matches("go", "github.com/golang-migrate/migrate/v4", migrate.dependencies[0].pattern));
    EXPECT_EQ(tools.front().tool, "Prisma");
    EXPECT_EQ(tools.front().folders[0], "prisma/migrations");

    // The name must start with the file's name and then either end or go on with a dot. So
    // "drizzle.config.ts" matches, "drizzle.configs" fails on the "s", and "my.alembic.ini" fails
    // because the match may not begin in the middle.
    const std::tuple<std::string_view, std::string_view, bool> names[] = {
        {"drizzle.config.ts", "drizzle.config", true}, {"drizzle.config", "drizzle.config", true},
        {"drizzle.configs", "drizzle.config", false}, {"knexfile.js", "knexfile", true},
        {"alembic.ini", "alembic.ini", true},          {"my.alembic.ini", "alembic.ini", false},
    };
    for (const auto& [name, file, matches] : names)
        EXPECT_EQ(scan::migration_file_name_matches(name, file), matches) << name;
}
