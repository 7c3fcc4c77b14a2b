#include "space/agents/routines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"

TEST(NameSlug, keeps_safe_characters_and_turns_the_rest_into_dashes) {
    const struct {
        const char* text;
        const char* slug;
    } cases[] = {
        {"My App (v2)", "My-App--v2-"},
        {"\xC3\xBC" "ber", "-ber"},  // über: one dash for the two-byte character
        {"a_b.c-d", "a_b.c-d"},
        {"v1..2", "v1.-2"},  // Git refuses ".." in a branch name
        {"release.", "release-"},
        {"...", ".--"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out = "task/";
        agents::name_slug(c.text, out);
        EXPECT_EQ(out, std::string("task/") + c.slug) << c.text;
    }
}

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

TEST(ChangedFiles, letters_follow_the_status_and_times_come_from_the_disk) {
    const std::filesystem::path dir = make_unique_temp_folder("tessaloo-changed-files");
    std::ofstream(dir / "new.txt") << "x";
    std::ofstream(dir / "edited.txt") << "y";
    const agents::ChangedEntry entries[] = {
        {"new.txt", '?', '?'},  {"added.txt", 'A', 'A'}, {"edited.txt", std::nullopt, 'M'},
        {"gone.txt", ' ', 'D'}, {"staged-gone.txt", 'D', ' '},
    };
    std::vector<agents::ChangedFile> out;
    agents::changed_files_with_times(core::path_to_utf8(dir), entries, 42, out);
    ASSERT_EQ(out.size(), 5u);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(out[0].change, 'A');
    EXPECT_LE(std::abs(out[0].time - now), 120) << "the file's own time";
    EXPECT_EQ(out[1].change, 'A');
    EXPECT_EQ(out[1].time, 42) << "added.txt does not exist: the fallback";
    EXPECT_EQ(out[2].change, 'M');
    EXPECT_LE(std::abs(out[2].time - now), 120);
    EXPECT_EQ(out[3].change, 'D');
    EXPECT_EQ(out[3].time, 42);
    EXPECT_EQ(out[4].change, 'D');
    std::filesystem::remove_all(dir);
}

TEST(MapCountPairs, names_each_kind_and_keeps_the_count) {
    const std::pair<std::uint8_t, std::uint64_t> counts[] = {{0, 3}, {3, 12}, {10, 1}};
    const std::vector<core::Json> pairs = agents::map_count_pairs(counts);
    std::string text;
    for (const auto& pair : pairs) text += core::json_to_compact_text(pair);
    EXPECT_EQ(text, R"(["feature",3]["api",12]["function",1])");
}

TEST(PathOrder, compares_bytes_with_a_prefix_first) {
    EXPECT_TRUE(agents::path_order("src", "src/a"));
    EXPECT_FALSE(agents::path_order("src/a", "src"));
    EXPECT_TRUE(agents::path_order("B", "a"));
    EXPECT_FALSE(agents::path_order("a", "a"));
}
