#include "space/scan/relevance.h"

#include <gtest/gtest.h>

TEST(ChangeRelevance, judges_a_path_by_its_folders_and_name) {
    using scan::ChangeRelevance;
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
    for (std::string_view yes : {".env.example", ".env.local.example", ".env.sample", ".env.template", ".env.dist",
                                 "api.env.example", ".ENV.EXAMPLE"})
        EXPECT_TRUE(scan::is_env_template(yes)) << yes;
    for (std::string_view no : {".env", ".env.local", ".env.production", "example", ".example"})
        EXPECT_FALSE(scan::is_env_template(no)) << no;
}
