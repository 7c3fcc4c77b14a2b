#include "space/agents/modellist.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "space/agents/models.h"

namespace {

using agents::FoundModel;
using agents::ModelMenuEntry;

TEST(HelpModelNames, takes_the_quoted_plain_names_of_the_model_option_once_each) {
    const std::string help =
        "Usage: claude [options]\n"
        "  --model <model>   Model for the session: an alias ('sonnet' or 'opus') or a full\n"
        "                    name ('claude-sonnet-4-5'), e.g. 'sonnet' again, 'two words',\n"
        "                    'caf\xC3\xA9', '', 'v4.5'\n"
        "  --other <x>       Not a model: 'haiku'\n";
    EXPECT_EQ(agents::help_model_names(help),
              (std::vector<std::string>{"sonnet", "opus", "claude-sonnet-4-5", "v4.5"}));
}

TEST(HelpModelNames, edge_cases) {
    struct Row {
        const char* help;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"no option here 'sonnet'", {}},
        {"--model is the last option: 'opus' and 'sonnet", {"opus", "sonnet"}},  // an unclosed last piece counts
        {"--model 'a_b' 'ok'", {"ok"}},
        {"--model \n  -x 'late'", {}},
    };
    for (const Row& row : rows) EXPECT_EQ(agents::help_model_names(row.help), row.names) << row.help;
}

TEST(ModelMenuEntries, label_and_description_say_only_what_is_true) {
    const std::vector<FoundModel> names{{"opus", false},
                                        {"claude-Sonnet-4-5", false},
                                        {"claude-opus-4-1", true},
                                        {"sonnet", true},
                                        {"", false},
                                        {"\xC3\xA9t\xC3\xA9", false}};
    std::vector<ModelMenuEntry> entries{{"kept", "first", "x"}};
    agents::model_menu_entries(names, entries);
    const std::vector<ModelMenuEntry> expected{
        {"kept", "first", "x"},
        {"Opus", "The latest of this model", "opus"},
        {"claude-Sonnet-4-5", "This exact model version", "claude-Sonnet-4-5"},
        {"claude-opus-4-1", "Pinned in your Claude settings", "claude-opus-4-1"},
        {"Sonnet", "The latest of this model", "sonnet"},
        {"", "The latest of this model", ""},
        {"\xC3\x89t\xC3\xA9", "The latest of this model", "\xC3\xA9t\xC3\xA9"},
    };
    EXPECT_EQ(entries, expected);
}

TEST(UpperFirst, maps_the_first_character_only) {
    EXPECT_EQ(agents::upper_first("sonnet"), "Sonnet");
    EXPECT_EQ(agents::upper_first("\xCF\x83x"), "\xCE\xA3x");       // sigma
    EXPECT_EQ(agents::upper_first("\xD0\xB4\xD0\xB0"), "\xD0\x94\xD0\xB0");  // de
    EXPECT_EQ(agents::upper_first("\xC3\x9F"), "SS");
    EXPECT_EQ(agents::upper_first("9a"), "9a");
}

// The Codex cache entry the lists read.
TEST(AgentModelEntry, reads_one_cache_element) {
    struct Row {
        const char* json;
        bool model;
        std::uint32_t window;
    };
    const Row rows[] = {
        {R"({"display_name":"x"})", false, 0},
        {R"({"slug":5})", false, 0},
        {R"({"slug":"s"})", true, 0},
        {R"({"slug":"s","context_window":272000})", true, 272000},
        {R"({"slug":"s","context_window":4294967295})", true, 4294967295u},
        {R"({"slug":"s","context_window":4294967296})", true, 0},
        {R"({"slug":"s","context_window":1.5e5})", true, 0},
        {R"({"slug":"s","context_window":-1})", true, 0},
        {R"({"slug":"s","context_window":"8192"})", true, 0},
    };
    for (const Row& row : rows) {
        auto value = core::json_parse(row.json);
        ASSERT_TRUE(value) << row.json;
        auto model = agents::read_model_entry(*value);
        ASSERT_EQ(model.has_value(), row.model) << row.json;
        if (!model) continue;
        EXPECT_EQ(model->context_window, row.window) << row.json;
        EXPECT_EQ(model->display_name, "s");
        EXPECT_EQ(model->description, "");
    }
}

TEST(ListAgentModels, both_tools_absent_give_empty_lists_and_say_they_were_listed) {
    const agents::AgentModels models = agents::list_agent_models(std::nullopt, std::nullopt);
    EXPECT_TRUE(models.listed);
    EXPECT_TRUE(models.claude.empty());
    EXPECT_TRUE(models.codex.empty());
}

}  // namespace
