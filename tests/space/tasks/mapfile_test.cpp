#include "space/tasks/mapfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "core/projectfile.h"
#include "tests/core/outside_fixture.h"
#include "tests/core/project_fixture.h"

namespace {

using tasks::BoardCard;
using tasks::BoardFeature;
using tasks::BoardState;
using tasks::CardType;
using tasks::FeatureStage;
using tasks::MapLink;

std::vector<std::string> keys(const BoardState& map) {
    std::vector<std::string> out;
    for (const BoardCard& card : map.cards) out.push_back(card.key);
    return out;
}

using Keys = std::vector<std::string>;

BoardState sample_map() {
    BoardState map;
    map.scanned = 1700000000;
    map.truncated = true;
    map.counts = {{1, 14}, {3, 2}};
    BoardCard lane;
    lane.key = "l:frontend:component";
    lane.title = "Components";
    lane.sub = "14 files";
    lane.kind = 1;
    lane.side = 0;
    lane.x = -376;
    lane.y = 104;
    lane.span = 2;
    BoardCard code;
    code.key = "c:src/App.tsx";
    code.title = "App";
    code.sub = "src/App.tsx";
    code.card = CardType::Code;
    code.kind = 1;
    code.side = 0;
    code.x = 12.34f;
    code.y = -2.25f;
    code.lines = 40;
    BoardCard feature;
    feature.key = "f:7";
    feature.title = "Login";
    feature.card = CardType::Feature;
    feature.number = 7;
    feature.x = 2.25f;
    feature.y = 0;
    map.cards = {lane, code, feature};
    map.tree = {{"l:frontend:component", "c:src/App.tsx"}};
    map.imports = {{"c:src/App.tsx", "c:src/x.ts"}};
    map.links = {{"f:7", "c:src/App.tsx"}};
    map.features = {{7, "Login", "Sign in with a password", FeatureStage::Review}};
    return map;
}

}  // namespace

TEST(MapFile, coordinates_are_rounded_to_a_tenth_in_the_shortest_text) {
    const std::pair<float, const char*> cases[] = {
        {12.34f, "12.3"}, {2.25f, "2.3"}, {-2.25f, "-2.3"}, {104.0f, "104"}, {-376.0f, "-376"},
        {12.5f, "12.5"},  {-0.04f, "0"},  {0.05f, "0.1"},   {1e9f, "1000000000"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(tasks::map_coordinate_text(value), text) << value;
    // Far out, where ten times the value is past a float's range, the text
    // is still a plain number that reads back as the value.
    for (float value : {3e38f, -std::numeric_limits<float>::max()}) {
        const std::string text = tasks::map_coordinate_text(value);
        EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
    EXPECT_EQ(tasks::map_coordinate_text(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(MapFile, a_never_scanned_empty_map_writes_null_and_empty_lists) {
    EXPECT_EQ(tasks::code_map_text(BoardState{}),
              "{\n  \"version\": 2,\n  \"scanned\": null,\n  \"truncated\": false,\n  \"counts\": [],\n"
              "  \"nodes\": [],\n  \"tree\": [],\n  \"imports\": [],\n  \"links\": [],\n  \"features\": []\n}\n");
}

TEST(MapFile, a_saved_map_reads_back_the_same) {
    ProjectFolder project;
    const BoardState map = sample_map();
    ASSERT_TRUE(tasks::save_code_map(map, project.dir()));
    const std::string text = project.read(".tessaloo/map.json");
    EXPECT_NE(text.find("\"x\": 12.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"y\": -2.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"stage\": \"review\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"lines\": 0"), std::string::npos) << text;

    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_FALSE(loaded.damaged);
    BoardState expected = map;
    expected.cards[1].x = 12.3f;
    expected.cards[1].y = -2.3f;
    expected.cards[2].x = 2.3f;
    EXPECT_EQ(loaded.map.cards, expected.cards);
    EXPECT_EQ(loaded.map.features, expected.features);
    EXPECT_EQ(loaded.map.links, expected.links);
    EXPECT_EQ(loaded.map.tree, expected.tree);
    EXPECT_EQ(loaded.map.imports, expected.imports);
    EXPECT_EQ(loaded.map.counts, expected.counts);
    EXPECT_EQ(loaded.map.scanned, expected.scanned);
    EXPECT_TRUE(loaded.map.truncated);
    EXPECT_FALSE(loaded.map.relayout);
    EXPECT_EQ(loaded.map.revision, 0u);
    EXPECT_EQ(tasks::code_map_text(loaded.map), text);
}

TEST(MapFile, members_are_read_element_by_element) {
    const BoardState map = tasks::read_code_map(R"({"version": 2, "scanned": 1.9e20, "truncated": "true",
        "counts": [["widget", 3], ["api"], ["api", 2]],
        "features": [{"id": 7, "name": "A", "stage": "building"}, {"id": 12, "name": "B", "stage": "Done"}],
        "nodes": [
          {"key": "f:+7", "card": "feature", "title": "A", "x": 1, "y": 2},
          {"key": "f:12a", "card": "feature", "title": "B", "x": 1, "y": 2},
          {"key": "f:", "card": "feature", "title": "B", "x": 1, "y": 2},
          {"key": "f:-3", "card": "feature", "title": "B", "x": 1, "y": 2},
          {"key": "f:4294967308", "card": "feature", "title": "B", "x": 1, "y": 2},
          {"key": "f:9", "card": "feature", "title": "none", "x": 1, "y": 2},
          {"key": "l:a", "card": "lane", "kind": "api", "side": "backend", "title": "L", "x": 0, "y": 0, "span": 300},
          {"key": "c:a", "card": "code", "kind": "api", "side": "client", "title": "C", "x": 0, "y": 0},
          {"key": "c:b", "card": "code", "kind": "api", "side": "shared", "title": "C", "x": "10", "y": 0},
          {"key": "c:c", "card": "code", "kind": "api", "side": "shared", "title": "C", "x": 0, "y": 0, "lines": -5}],
        "links": [["f:+7", "c:c", "x"], ["a"], [1, 2]]})");
    EXPECT_EQ(map.scanned, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(map.truncated);
    EXPECT_EQ(map.counts, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{3, 2}}));
    ASSERT_EQ(map.features.size(), 2u);
    EXPECT_EQ(map.features[0].stage, FeatureStage::Review);
    EXPECT_EQ(map.features[1].stage, FeatureStage::Draft);
    EXPECT_EQ(keys(map), (Keys{"f:7", "l:a", "c:c"}));
    EXPECT_EQ(map.cards[1].span, 255);
    EXPECT_EQ(map.cards[2].lines, 0u);
    EXPECT_EQ(map.links, (std::vector<MapLink>{{"f:7", "c:c"}}));
}

TEST(MapFile, scanned_is_held_to_an_unsigned_count_of_seconds) {
    EXPECT_EQ(tasks::read_code_map(R"({"version": 2, "scanned": -1})").scanned, 0u);
    EXPECT_EQ(tasks::read_code_map(R"({"version": 2, "scanned": 12.9})").scanned, 12u);
    EXPECT_FALSE(tasks::read_code_map(R"({"version": 2, "scanned": "x"})").scanned);
}

TEST(MapFile, an_older_layout_keeps_features_and_their_links_and_asks_for_a_rebuild) {
    for (const char* version : {"", "\"version\": 1,", "\"version\": \"2\","}) {
        const std::string text = std::string("{") + version + R"("scanned": 5, "counts": [["api", 1]],
            "features": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}],
            "nodes": [{"key": "f:1", "card": "feature", "title": "A", "x": 0, "y": 0},
                      {"key": "c:a", "card": "code", "kind": "api", "side": "shared", "title": "C", "x": 0, "y": 0}],
            "tree": [["c:a", "c:b"]], "links": [["f:1", "f:2"], ["f:1", "c:a"], ["f", "f:2"]]})";
        const BoardState map = tasks::read_code_map(text);
        EXPECT_TRUE(map.relayout) << version;
        EXPECT_EQ(keys(map), (Keys{"f:1"})) << version;
        EXPECT_EQ(map.links, (std::vector<MapLink>{{"f:1", "f:2"}})) << version;
        EXPECT_EQ(map.features.size(), 2u) << version;
        EXPECT_TRUE(map.counts.empty() && map.tree.empty() && !map.scanned) << version;
    }
    EXPECT_FALSE(tasks::read_code_map(R"({"version": 3})").relayout);
}

TEST(MapFile, a_root_that_is_no_object_is_kept_aside_and_asks_for_a_rebuild) {
    ProjectFolder project;
    project.write(".tessaloo/map.json", R"([{"features": [{"id": 1, "name": "A"}]}])");
    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_TRUE(loaded.map.relayout);
    EXPECT_TRUE(loaded.map.features.empty());
    EXPECT_EQ(loaded.damaged,
              "map.json could not be read (its root is not an object); it was kept as map.broken-1.json");
    EXPECT_EQ(project.read(".tessaloo/map.broken-1.json"), R"([{"features": [{"id": 1, "name": "A"}]}])");
}

TEST(MapFile, text_that_is_not_json_is_kept_aside_and_gives_an_empty_map) {
    ProjectFolder project;
    project.write(".tessaloo/map.broken-1.json", "earlier");
    project.write(".tessaloo/map.json", R"({"features": [{"id": 1, "name": "A"})");
    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_FALSE(loaded.map.relayout);
    EXPECT_TRUE(loaded.map.features.empty());
    EXPECT_EQ(loaded.damaged, "map.json could not be read (it is not JSON); it was kept as map.broken-2.json");
    EXPECT_EQ(project.read(".tessaloo/map.broken-1.json"), "earlier");
    EXPECT_EQ(project.read(".tessaloo/map.broken-2.json"), R"({"features": [{"id": 1, "name": "A"})");
}

TEST(MapFile, a_missing_file_gives_an_empty_map_and_nothing_to_report) {
    ProjectFolder project;
    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_FALSE(loaded.damaged);
    EXPECT_FALSE(loaded.map.relayout);
    EXPECT_TRUE(loaded.map.cards.empty());
}

TEST(MapFile, saving_makes_the_folder_and_a_failed_save_leaves_no_temporary_file) {
    ProjectFolder project;
    ASSERT_TRUE(tasks::save_code_map(BoardState{}, project.dir()));
    EXPECT_TRUE(project.exists(".tessaloo/map.json"));

    ProjectFolder blocked;
    std::filesystem::create_directories(core::path_from_utf8(blocked.file(".tessaloo/map.json")));
    blocked.write(".tessaloo/map.json/inside", "x");  // a folder in the way: the rename fails
    const auto saved = tasks::save_code_map(sample_map(), blocked.dir());
    EXPECT_FALSE(saved);
    EXPECT_FALSE(blocked.exists(".tessaloo/map.json.tmp"));
}

TEST(MapFile, removing_a_feature_takes_its_card_and_links) {
    BoardState map = sample_map();
    map.links.push_back({"c:src/App.tsx", "f:7"});
    map.links.push_back({"c:src/App.tsx", "f:70"});
    auto has_card = [&](std::string_view key) {
        return std::any_of(map.cards.begin(), map.cards.end(), [&](const BoardCard& card) { return card.key == key; });
    };
    ASSERT_TRUE(has_card("f:7"));
    EXPECT_TRUE(tasks::remove_feature(map, 7));
    EXPECT_TRUE(map.features.empty());
    EXPECT_FALSE(has_card("f:7"));
    EXPECT_EQ(map.links, (std::vector<MapLink>{{"c:src/App.tsx", "f:70"}}));
    EXPECT_EQ(map.revision, 1u);
    EXPECT_FALSE(tasks::remove_feature(map, 7));
    EXPECT_EQ(map.revision, 1u);
}

TEST(MapFile, a_link_that_leads_out_of_the_project_is_neither_read_nor_copied) {
    const std::string maps[] = {"a private file, not a map", R"({"version": 2, "features": [{"id": 1, "name": "A"}]})"};
    for (const std::string& text : maps) {
        SCOPED_TRACE(text);
        ProjectFolder project;
        OutsideFile outside(text);
        if (!plant_link(outside.path(), std::filesystem::path(project.file(".tessaloo/map.json"))))
            GTEST_SKIP() << "the system made no symbolic link here";
        const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
        EXPECT_TRUE(loaded.map.features.empty());
        EXPECT_EQ(loaded.damaged, "map.json was not read (" + std::string(core::kLeadsOutsideProject) +
                                      "); the map is built again");
        EXPECT_FALSE(project.exists(".tessaloo/map.broken-1.json")) << "nothing of the outside lands in the project";
        EXPECT_EQ(outside.text(), text);
    }
}

TEST(MapFile, a_file_past_the_limit_is_moved_aside_unread) {
    ProjectFolder project;
    project.write(".tessaloo/map.json", "{");
    std::filesystem::resize_file(project.file(".tessaloo/map.json"), tasks::kMaxMapFileBytes + 1);  // sparse
    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_EQ(loaded.damaged, "map.json could not be read (it is larger than 64 MiB); it was kept as map.broken-1.json");
    EXPECT_FALSE(project.exists(".tessaloo/map.json"));
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(project.file(".tessaloo/map.broken-1.json"), ec), tasks::kMaxMapFileBytes + 1);
}

TEST(MapFile, a_folder_in_the_files_place_is_left_where_it_is) {
    ProjectFolder project;
    std::filesystem::create_directories(project.file(".tessaloo/map.json/inside"));
    const tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    ASSERT_TRUE(loaded.damaged);
    EXPECT_TRUE(loaded.damaged->starts_with("map.json could not be read (")) << *loaded.damaged;
    EXPECT_TRUE(loaded.damaged->ends_with("); it is left as it is")) << *loaded.damaged;
    EXPECT_TRUE(std::filesystem::is_directory(project.file(".tessaloo/map.json/inside")));
    EXPECT_FALSE(project.exists(".tessaloo/map.broken-1.json"));
}
