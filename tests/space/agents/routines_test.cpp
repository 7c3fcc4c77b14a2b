#include "space/agents/routines.h"

#include <gtest/gtest.h>

TEST(SuggestionItems, skips_set_mode_objects_and_copies_the_rest_in_order) {
    auto first = core::json_parse(R"([{"type":"setMode","mode":"x"},{"type":"addRules","n":1}])");
    auto second = core::json_parse(R"([3,{"type":7}])");
    ASSERT_TRUE(first && second);
    const core::JsonArray* arrays[] = {first->as_array(), second->as_array()};
    const std::vector<core::Json> items = agents::suggestion_items(arrays);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(core::json_to_compact_text(items[0]), R"({"type":"addRules","n":1})");
    EXPECT_EQ(core::json_to_compact_text(items[1]), "3");
    EXPECT_EQ(core::json_to_compact_text(items[2]), R"({"type":7})");
}
