/*
 * Checks what a changed path asks for: the first flag is a rescan of the project, the second a new
 * map of its sources. The folders are judged before the file name, so a source file below a
 * skipped folder asks for neither. The test for environment templates covers the one kind of .env
 * file that counts.
 */
#include "space/scan/relevance.h"

#include <gtest/gtest.h>

TEST(ChangeRelevance, judges_a_path_by_its_folders_and_name) {
    using scan::ChangeRelevance;
    // Letter case is ignored, so BUILD/ is skipped like build/ and PNPM-LOCK.YAML is a lock file.
    // A backslash separates folders as a slash does.
    const std::pair<std::string, ChangeRelevance> cases[] = {
        {"", {false, false}},
        {"node_modules/react/index.js", {false, false}},
        {"web/node_modules", {true, false}},
        {"Pipfile.lock", {true, false}},
        {"PNPM-LOCK.YAML", {true, false}},
        {".env", {false, false}},
        {".env.example", {true, false}},
        {".git/config", {false, false}},
        {".hidden/src/main.rs", {false, false}},
        {"BUILD/app.js", {false, false}},
        {"src/main.rs", {false, true}},
        {"app\\data.sqlite", {true, false}},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(scan::change_relevance(path), expected) << path;
}

TEST(EnvTemplate, only_committed_templates_count) {
    // The ending decides, but .env must come before it: api.env.example passes, while .example
    // alone does not.
    for (std::string_view yes : {".env.example", ".env.local.example", ".env.sample", ".env.template", ".env.dist",
                                 "api.env.example", ".ENV.EXAMPLE"})
        EXPECT_TRUE(scan::is_env_template(yes)) << yes;
    for (std::string_view no : {".env", ".env.local", ".env.production", "example", ".example"})
        EXPECT_FALSE(scan::is_env_template(no)) << no;
}

TEST(ChangeRelevance, lock_files_templates_sources_and_skipped_folders) {
    using scan::ChangeRelevance;
    // Both flags can be set at once: src/config.js is configuration by its name and a source by
    // its ending. Test files such as src/app.test.ts and tests/unit.py set neither, though their
    // endings are those of sources. The doubled slash in a//b\c.py leaves an empty folder name,
    // which must not count as hidden or skipped.
    const std::pair<std::string, ChangeRelevance> cases[] = {
        // Below an installed-packages folder nothing counts; the folder itself asks for a rescan only.
        {"web/node_modules/react/index.js", {false, false}},
        {"Node_Modules/left-pad/index.js", {false, false}},
        {"apps/web/node_modules", {true, false}},
        {".venv", {true, false}},
        {"api/.venv/lib/site.py", {false, false}},
        {"target/debug/main.rs", {false, false}},
        {"PIPFILE.LOCK", {true, false}},
        {"apps/web/pnpm-lock.yaml", {true, false}},
        {"prisma/schema.prisma", {true, false}},
        // An environment file counts only as a committed template.
        {"web/.env.example", {true, false}},
        {"web/api.env.example", {true, false}},
        {".env.local", {false, false}},
        {"config.env", {false, false}},
        // Configuration and database files ask for a rescan; sources for a new map.
        {"docker-compose.yml", {true, false}},
        {"web/next.config.js", {true, false}},
        {"data/app.db", {true, false}},
        {"src/config.js", {true, true}},
        {"src/App.tsx", {false, true}},
        {"a//b\\c.py", {false, true}},
        {"src/app.test.ts", {false, false}},
        {"tests/unit.py", {false, false}},
        {"README.md", {false, false}},
        {"/", {false, false}},
        {"src/.cache/x.js", {false, false}},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(scan::change_relevance(path), expected) << path;
}
