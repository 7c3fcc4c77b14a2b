#include "app/records.h"

#include <gtest/gtest.h>

namespace {

core::Json parse(std::string_view text) {
    auto value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(core::Json());
}

}  // namespace

TEST(Records, unsigned_decimal_reading) {
    struct Case {
        std::string_view text;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"12", 12}, {"+7", 7}, {"+", 0}, {"-", 0}, {"-3", 0}, {"", 0}, {"1.5", 0}, {"1e3", 0},
        {"18446744073709551615", 18446744073709551615u}, {"18446744073709551616", 0}, {"++1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(app::unsigned_decimal(c.text), c.value) << c.text;
}

TEST(Records, json_member_is_null_off_objects) {
    core::Json object = parse(R"({"a": 1, "b": "x"})");
    EXPECT_EQ(*app::json_member(object, "b").as_string(), "x");
    EXPECT_TRUE(app::json_member(object, "c").is_null());
    for (std::string_view text : {"[1]", "\"a\"", "null"}) EXPECT_TRUE(app::json_member(parse(text), "a").is_null());
}

TEST(Records, string_pairs) {
    EXPECT_EQ(app::string_pair(parse(R"(["a"])")), std::nullopt);
    EXPECT_EQ(app::string_pair(parse(R"(["a", 1])")), std::nullopt);
    EXPECT_EQ(app::string_pair(parse(R"({"a": "b"})")), std::nullopt);
    auto pair = app::string_pair(parse(R"(["a", "b", "c"])"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (std::pair<std::string, std::string>{"a", "b"}));
}

TEST(Records, number_flag_pairs_read_and_round_trip) {
    using P = std::optional<std::pair<std::uint64_t, bool>>;
    EXPECT_EQ(app::number_flag_pair(parse("[12, true]")), (P{{12, true}}));
    EXPECT_EQ(app::number_flag_pair(parse(R"([12, "yes"])")), (P{{12, false}}));
    EXPECT_EQ(app::number_flag_pair(parse("[-1, true]")), (P{{0, true}}));
    EXPECT_EQ(app::number_flag_pair(parse(R"(["12", true])")), (P{{0, true}}));
    EXPECT_EQ(app::number_flag_pair(parse("[5]")), std::nullopt);

    const std::vector<std::pair<std::uint64_t, bool>> pairs = {{3, true}, {18446744073709551615u, false}};
    core::JsonArray items = app::number_flag_items(pairs);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(core::json_to_compact_text(items[0]), "[3,true]");
    for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(app::number_flag_pair(items[i]), pairs[i]);
}

TEST(Records, string_map_members_keep_order) {
    const std::vector<std::pair<std::string, std::string>> pairs = {{"z", "1"}, {"a", "two \"q\""}};
    core::Json object = core::Json::object(app::string_map_members(pairs));
    EXPECT_EQ(core::json_to_compact_text(object), R"({"z":"1","a":"two \"q\""})");
}

TEST(Records, json_texts_trim_and_skip) {
    core::Json list = parse(R"(["  a ", "", 3, "b"])");
    EXPECT_EQ(app::json_texts(*list.as_array()), (std::vector<std::string>{"a", "b"}));
    core::Json middle = parse(R"([" m ", null])");
    core::Json last = parse(R"(["z"])");
    EXPECT_EQ(app::json_texts(*list.as_array(), &middle, *last.as_array()),
              (std::vector<std::string>{"a", "b", "m", "z"}));
    core::Json not_array = parse(R"("x")");
    EXPECT_EQ(app::json_texts({}, &not_array), std::vector<std::string>{});
}

TEST(Records, other_members_keeps_unknown_keys_in_order) {
    core::Json entry = parse(R"({"x": 1, "tag": "t", "dir": "d", "zz": [1]})");
    const std::string_view known[] = {"x", "y", "w", "h", "dir", "n", "name", "role", "collapsed"};
    core::JsonObject kept = app::other_members(*entry.as_object(), known);
    EXPECT_EQ(core::json_to_compact_text(core::Json::object(kept)), R"({"tag":"t","zz":[1]})");
}
