#include "core/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/names.h"

namespace {

core::Json parse(std::string_view text) {
    auto value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : core::Json();
}

core::WorkspaceSession session(std::string_view text) { return core::session_from_json(parse(text), true); }

std::string number_text(float value) { return std::string(*core::layout_number(value).as_number_text()); }

}  // namespace

TEST(CleanName, trims_and_cuts_to_sixty_characters) {
    EXPECT_EQ(core::clean_name("  a b  "), "a b");
    EXPECT_EQ(core::clean_name("\xE3\x80\x80name\xC2\xA0\t"), "name");  // ideographic and no-break spaces
    EXPECT_EQ(core::clean_name("   "), "");
    std::string seventy = std::string(59, 'x') + " " + std::string(10, 'y');
    EXPECT_EQ(core::clean_name(seventy), std::string(59, 'x'));  // the cut leaves a space at the end
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
    EXPECT_EQ(core::clean_name(wide).size(), 120u);  // 60 characters of two bytes
}

TEST(LayoutNumber, two_decimals_plain_form_and_zero_for_non_finite) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {16.0f, "16"},       {0.25f, "0.25"}, {-1.0f, "-1"}, {12.345f, "12.35"}, {-0.001f, "-0"},
        {2.5f / 3.0f, "0.83"}, {std::numeric_limits<float>::infinity(), "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
    std::string big = number_text(1e30f);
    EXPECT_EQ(big.find_first_of("eE."), std::string::npos) << big;
    core::Json reread = parse(big);
    EXPECT_EQ(core::layout_float(&reread), 1e30f);
}

TEST(SessionFromJson, canvas_pan_and_zoom_fall_back_to_defaults) {
    struct Case {
        const char* json;
        float pan_x, pan_y, zoom;
    } cases[] = {
        {R"({"canvas": {"pan": [10, "a"]}})", 0, 0, 1},
        {R"({"canvas": {"pan": [3]}})", 0, 0, 1},
        {R"({"canvas": {"pan": [1.5, -2, 9]}})", 1.5f, -2, 1},
        {R"({"canvas": {"zoom": 0}})", 0, 0, 1},
        {R"({"canvas": {"zoom": -1}})", 0, 0, 1},
        {R"({"canvas": {"zoom": 40}})", 0, 0, 40},
        {R"({"canvas": {"zoom": 1e60}})", 0, 0, 1},
        {R"({"canvas": 3})", 0, 0, 1},
    };
    for (const Case& c : cases) {
        core::WorkspaceSession s = session(c.json);
        EXPECT_EQ(s.pan_x, c.pan_x) << c.json;
        EXPECT_EQ(s.pan_y, c.pan_y) << c.json;
        EXPECT_EQ(s.zoom, c.zoom) << c.json;
    }
}

TEST(SessionFromJson, manager_values_out_of_range_read_as_defaults) {
    core::WorkspaceSession s = session(R"({"manager": {"w": 300, "h": 200, "x": -20000, "y": 5, "agent": " Claude ", "collapsed": 1}})");
    EXPECT_EQ(s.manager.w, 560.0f);
    EXPECT_EQ(s.manager.h, 200.0f);
    EXPECT_EQ(s.manager.x, -1.0f);
    EXPECT_EQ(s.manager.y, 5.0f);
    EXPECT_EQ(s.manager.agent, "claude");
    EXPECT_FALSE(s.manager.collapsed);

    core::WorkspaceSession other = session(R"({"manager": {"w": 320, "agent": "other"}})");
    EXPECT_EQ(other.manager.w, 320.0f);
    EXPECT_EQ(other.manager.agent, "");
    EXPECT_EQ(core::session_to_json(other).get("manager")->get("agent"), nullptr);
}

TEST(NodeFromJson, drops_unplaceable_cards_and_cleans_fields) {
    EXPECT_FALSE(core::node_from_json(parse(R"({"x": 0, "y": 0, "w": 10})")));
    EXPECT_FALSE(core::node_from_json(parse(R"({"x": 0, "y": 0, "w": 0, "h": 5})")));
    EXPECT_FALSE(core::node_from_json(parse(R"({"x": "0", "y": 0, "w": 1, "h": 5})")));
    EXPECT_FALSE(core::node_from_json(parse("[1]")));

    struct Case {
        const char* extra;
        std::uint64_t n;
        const char* role;
    } cases[] = {
        {R"("n": 0.5)", 0, "shell"},  {R"("n": 20000)", 0, "shell"},         {R"("n": 7.9)", 7, "shell"},
        {R"("n": 10000)", 10000, "shell"}, {R"("role": "   ")", 0, "shell"}, {R"("role": " review ")", 0, "review"},
    };
    for (const Case& c : cases) {
        auto node = core::node_from_json(parse(std::string(R"({"x": -5, "y": 1e6, "w": 1, "h": 2, )") + c.extra + "}"));
        ASSERT_TRUE(node) << c.extra;
        EXPECT_EQ(node->n, c.n) << c.extra;
        EXPECT_EQ(node->role, c.role) << c.extra;
    }

    auto node = core::node_from_json(parse(R"({"x": 1, "y": 1, "w": 1, "h": 1, "dir": "  ", "name": "  ", "collapsed": true})"));
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->dir);
    EXPECT_FALSE(node->name);
    EXPECT_TRUE(node->collapsed);
    auto named = core::node_from_json(parse(R"({"x": 1, "y": 1, "w": 1, "h": 1, "dir": " /p ", "name": " card "})"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->dir, " /p ");
    EXPECT_EQ(named->name, "card");
}

TEST(SessionJson, round_trip_keeps_unknown_keys_after_known_ones) {
    const char* text = R"({
  "theme": [1, {"a": null}],
  "canvas": {"color": "red", "pan": [1.5, -2], "zoom": 2},
  "nodes": [
    {"color": "red", "x": 10, "y": 20, "w": 300.123, "h": 200, "n": 3, "role": "agent", "dir": "/p", "name": "Build", "collapsed": true},
    {"x": 1, "y": 2, "w": 3, "h": 4}
  ],
  "manager": {"color": "red", "x": 5, "y": 6, "w": 400, "h": 300, "collapsed": true, "agent": "codex", "session": true}
})";
    core::WorkspaceSession s = session(text);
    ASSERT_EQ(s.nodes.size(), 2u);
    std::string written = core::json_to_compact_text(core::session_to_json(s));
    EXPECT_EQ(written,
              R"({"canvas":{"pan":[1.5,-2],"zoom":2,"color":"red"},)"
              R"("nodes":[{"n":3,"x":10,"y":20,"w":300.12,"h":200,"role":"agent","name":"Build","dir":"/p","collapsed":true,"color":"red"},)"
              R"({"n":0,"x":1,"y":2,"w":3,"h":4,"role":"shell"}],)"
              R"("manager":{"x":5,"y":6,"w":400,"h":300,"collapsed":true,"agent":"codex","session":true,"color":"red"},)"
              R"("theme":[1,{"a":null}]})");

    core::WorkspaceSession legacy = core::session_from_json(parse(text), false);
    EXPECT_TRUE(legacy.session_extra.empty());
}

TEST(SessionJson, the_managers_open_chat_and_its_conversation_read_back_as_written) {
    core::WorkspaceSession s;
    s.manager.open = true;
    s.manager.session = true;
    s.manager.conversation = core::ManagerConversation{"claude", "sess-1"};
    const std::string written = core::json_to_compact_text(core::session_to_json(s));
    EXPECT_EQ(written, R"({"canvas":{"pan":[0,0],"zoom":1},"nodes":[],"manager":{"x":-1,"y":16,"w":560,"h":420,)"
                       R"("session":true,"open":true,"conversation":{"agent":"claude","id":"sess-1"}}})");
    const core::WorkspaceSession back = session(written);
    EXPECT_TRUE(back.manager.open);
    EXPECT_TRUE(back.manager.session);
    EXPECT_EQ(back.manager.conversation, s.manager.conversation);
    EXPECT_TRUE(back.manager.extra.empty()) << "both are the reader's own keys";

    // A conversation of another tool, without an id, or not an object is
    // not kept; "open" counts only as the value true.
    for (const char* bad : {R"({"agent":"gpt","id":"x"})", R"({"agent":"codex","id":""})", R"({"agent":"codex"})",
                            R"("sess-1")", R"({"agent":"codex","id":7})"}) {
        const core::WorkspaceSession read =
            session(std::string(R"({"manager":{"open":1,"conversation":)") + bad + "}}");
        EXPECT_FALSE(read.manager.conversation) << bad;
        EXPECT_FALSE(read.manager.open) << bad;
    }
}

TEST(SessionJson, defaults_write_only_unconditional_keys) {
    EXPECT_EQ(core::json_to_compact_text(core::session_to_json({})),
              R"({"canvas":{"pan":[0,0],"zoom":1},"nodes":[],"manager":{"x":-1,"y":16,"w":560,"h":420}})");
    core::CanvasNode node;
    node.w = std::numeric_limits<float>::infinity();
    EXPECT_EQ(*core::node_to_json(node).get("w")->as_number_text(), "0");
}

TEST(SessionJson, tiny_positive_sizes_survive_a_save_and_reload) {
    core::WorkspaceSession s = session(R"({"canvas": {"zoom": 0.003},
      "nodes": [{"x": 1, "y": 2, "w": 0.0032, "h": 0.004}]})");
    ASSERT_EQ(s.nodes.size(), 1u);
    core::WorkspaceSession again = session(core::json_to_compact_text(core::session_to_json(s)));
    ASSERT_EQ(again.nodes.size(), 1u);
    EXPECT_FLOAT_EQ(again.nodes[0].w, 0.01f);
    EXPECT_FLOAT_EQ(again.nodes[0].h, 0.01f);
    EXPECT_FLOAT_EQ(again.zoom, 0.01f);
}
