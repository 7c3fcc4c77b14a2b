#include "space/agents/models.h"

#include <gtest/gtest.h>

#include "core/path.h"
#include "tests/plat/env_fixture.h"

namespace {

TEST(ListedModels, KeepsOnlyEntriesWhoseVisibilityIsList) {
    struct Row {
        const char* json;
        bool kept;
    };
    const Row rows[] = {
        {R"({"slug":"gpt-5","visibility":"list"})", true},
        {R"({"slug":"gpt-5","visibility":"List"})", false},
        {R"({"slug":"gpt-5","visibility":"hide"})", false},
        {R"({"slug":"gpt-5","visibility":1})", false},
        {R"({"slug":"gpt-5"})", false},
        {R"({"visibility":"list"})", false},
        {R"({"visibility":"list","slug":7})", false},
        {R"(["list"])", false},
    };
    for (const Row& row : rows) {
        auto value = core::json_parse(row.json);
        ASSERT_TRUE(value) << row.json;
        EXPECT_EQ(agents::listed_models(*value).has_value(), row.kept) << row.json;
    }
}

TEST(ListedModels, EntryFieldsFallBack) {
    auto full = agents::listed_models(*core::json_parse(
        R"({"visibility":"list","slug":"s","display_name":"Shown","description":"d","context_window":272000})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->display_name, "Shown");
    EXPECT_EQ(full->description, "d");
    EXPECT_EQ(full->context_window, 272000u);
    auto bare = agents::listed_models(
        *core::json_parse(R"({"visibility":"list","slug":"s","display_name":3,"context_window":99999999999})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->display_name, "s");
    EXPECT_EQ(bare->context_window, 0u);
    const auto models = agents::listed_models_of_text(
        R"({"models":[{"slug":"a","visibility":"list"},{"slug":"b"},{"slug":"c","visibility":"list"}]})");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].slug, "a");
    EXPECT_EQ(models[1].slug, "c");
}

TEST(ListedModels, CacheLiesInCodexHomeElseTheHomeFolder) {
    ScopedEnv env;
    env.set("CODEX_HOME", "/tmp/codex-home");
    EXPECT_EQ(agents::models_cache_path(),
              core::path_to_utf8(core::path_from_utf8("/tmp/codex-home") / "models_cache.json"));
    env.set("CODEX_HOME", std::nullopt);
    env.set("USERPROFILE", std::nullopt);
    env.set("HOME", "/home/ada");
    EXPECT_EQ(agents::models_cache_path(),
              core::path_to_utf8(core::path_from_utf8("/home/ada") / ".codex" / "models_cache.json"));
}

}  // namespace
