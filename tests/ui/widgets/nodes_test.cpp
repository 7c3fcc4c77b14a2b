// The node editor driven through headless frames: node drags with snapping,
// selection clicks, wiring and rewiring ports, box selection, pan and zoom,
// keys, deletion, bend and label drags, the minimap and the layout rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/page_screen.h"
#include "ui/widgets/nodegraph.h"
#include "ui/widgets/nodes.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

using testing::PageScreen;

struct TestPort {
    std::uint32_t id = 0;
    bool output = false;
    PortOptions options;
};

struct TestNode {
    std::uint32_t id = 0;
    float x = 0, y = 0;
    std::vector<TestPort> ports;
    NodeOptions options;
    bool body = false;
    float body_height = 0;
};

struct TestEdge {
    std::uint32_t id = 0, from = 0, to = 0;
    EdgeOptions options;
    std::string label;
};

// A graph the caller owns, declared every frame into an editor labelled
// "graph" that sits at the top-left of a padded page.
struct Editor {
    PageScreen screen{700, 420};
    NodeEditorView view;
    NodeEditorOptions options;
    std::vector<TestNode> nodes;
    std::vector<TestEdge> edges;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> connections;
    std::vector<std::uint32_t> removed, deleted;
    std::function<void(Ctx&)> after; // runs after the editor closed, in the same frame
    bool opened = false;
    bool drain = true; // take the requests in the frame that makes them

    Editor() {
        screen.ctx.theme.motion_scale = 0;
        options.height = 360;
        options.height_kind = std::uint8_t(SizeKind::Fixed);
        screen.build = [this](Ctx& ctx) { build(ctx); };
    }
    Ctx& ctx() { return screen.ctx; }

    void build(Ctx& ctx) {
        opened = node_editor(ctx, "graph", view, options);
        if (!opened) return;
        for (TestNode& n : nodes) {
            begin_node(ctx, n.id, n.x, n.y, "Node##" + std::to_string(n.id), n.options);
            for (const TestPort& p : n.ports)
                p.output ? output_port(ctx, p.id, "out", p.options) : input_port(ctx, p.id, "in", p.options);
            if (n.body) {
                begin_node_body(ctx);
                Style box;
                box.height = fixed(n.body_height);
                box.width = fill();
                column(ctx, box);
                end_container(ctx);
                end_node_body(ctx);
            }
            end_node(ctx);
        }
        for (TestEdge& e : edges) edge(ctx, e.id, e.from, e.to, e.label, e.options);
        if (drain)
            while (auto c = take_connection(ctx)) connections.push_back(*c);
        end_node_editor(ctx);
        if (drain) {
            while (auto r = take_removed_edge(ctx)) removed.push_back(*r);
            while (auto d = take_deleted_node(ctx)) deleted.push_back(*d);
        }
        if (after) after(ctx);
    }

    void frames(int n = 2) { screen.frames(n); }
    std::uint32_t id() const { return node_editor_id(screen.ctx, "graph"); }
    Rect rect() const { return rect_of(screen.ctx, id()); }
    Point at(float gx, float gy) const {
        const Rect r = rect();
        return {r.x + view.pan_x + gx * view.zoom, r.y + view.pan_y + gy * view.zoom};
    }
    TestNode& node(std::uint32_t id) {
        return *std::find_if(nodes.begin(), nodes.end(), [&](const TestNode& n) { return n.id == id; });
    }
    // The screen centre of a node's n-th in-row port.
    Point port(std::uint32_t node_id, int row, bool output) {
        TestNode& n = node(node_id);
        return at(n.x + (output ? 184.0f : 0.0f), n.y + 40 + 26.0f * float(row) + 13);
    }
    Point title(std::uint32_t node_id) {
        TestNode& n = node(node_id);
        return at(n.x + 60, n.y + 16);
    }
    std::vector<std::uint32_t> selection() { return selected_nodes(screen.ctx, "graph"); }
    const NodeEditorState& state() { return quorl::state<NodeEditorState>(screen.ctx, id()); }

    void move(Point p) {
        screen.move(p.x, p.y);
        screen.frame();
    }
    void press(Point p, int button = 0) {
        mouse_button(screen.ctx, button, true, std::int32_t(p.x), std::int32_t(p.y), 1);
        screen.frame();
    }
    void release(Point p, int button = 0) {
        mouse_button(screen.ctx, button, false, std::int32_t(p.x), std::int32_t(p.y), 1);
        screen.frame();
    }
    // Hover, press, move in a few steps, release.
    void drag(Point from, Point to, int button = 0) {
        move(from);
        press(from, button);
        for (int i = 1; i <= 4; ++i)
            move({from.x + (to.x - from.x) * float(i) / 4, from.y + (to.y - from.y) * float(i) / 4});
        release(to, button);
    }
    void click(Point p) {
        move(p);
        press(p);
        release(p);
    }
    void modifiers(std::uint32_t m) { key_press(screen.ctx, kKeyNone, m); }
    void key(Key k, std::uint32_t m = 0) {
        key_press(screen.ctx, k, m);
        screen.frame();
        key_release(screen.ctx, k, 0);
    }
    void clear_requests() {
        connections.clear();
        removed.clear();
        deleted.clear();
    }
};

TestNode node_with_ports(std::uint32_t id, float x, float y, std::uint32_t in, std::uint32_t out) {
    TestNode n{id, x, y, {}, {}, false, 0};
    if (in) n.ports.push_back({in, false, {}});
    if (out) n.ports.push_back({out, true, {}});
    return n;
}

// Three nodes: 1 (output 11) on the left, 2 (input 20, output 21) and 3
// (input 30, output 31) to the right.
struct ThreeNodes : Editor {
    ThreeNodes() {
        nodes.push_back(node_with_ports(1, 20, 20, 0, 11));
        nodes.push_back(node_with_ports(2, 300, 20, 20, 21));
        nodes.push_back(node_with_ports(3, 300, 200, 30, 31));
        frames();
    }
};

// The same with an edge from node 1 into node 2.
struct WiredNodes : ThreeNodes {
    WiredNodes() {
        edges.push_back({5, 11, 20, {}, ""});
        frames();
    }
};

TEST(NodeEditor, DraggingSnapsThePressedNodeAndMovesTheGroupAlike) {
    ThreeNodes e;
    e.options.grid = 8;
    e.node(1).x = 21;
    e.node(1).y = 19;
    e.frames();
    e.click(e.title(2));
    e.modifiers(kShift);
    e.click(e.title(1));
    e.modifiers(0);
    ASSERT_EQ(e.selection().size(), 2u);

    const float x2 = e.node(2).x, y2 = e.node(2).y;
    const Point from = e.title(1);
    e.drag(from, {from.x + 30, from.y + 13});
    // 21 + 30 = 51 lands on 48; 19 + 13 = 32 stays on 32.
    EXPECT_FLOAT_EQ(e.node(1).x, 48);
    EXPECT_FLOAT_EQ(e.node(1).y, 32);
    EXPECT_FLOAT_EQ(e.node(2).x - x2, 48 - 21);
    EXPECT_FLOAT_EQ(e.node(2).y - y2, 32 - 19);
    EXPECT_FLOAT_EQ(e.node(3).x, 300) << "an unselected node stays";
    EXPECT_EQ(e.selection().size(), 2u) << "a drag keeps the group";
    EXPECT_EQ(e.state().mode, NodeEditorMode::idle);
}

TEST(NodeEditor, ClicksOnSelectedNodesFollowTheModifiers) {
    ThreeNodes e;
    auto select_all = [&] {
        e.key(kKeyA, kCtrl);
        ASSERT_EQ(e.selection().size(), 3u);
    };
    e.click(e.title(3)); // focus for the keys
    select_all();
    e.click(e.title(2));
    EXPECT_EQ(e.selection(), std::vector<std::uint32_t>{2}) << "a plain click selects that node alone";

    select_all();
    e.modifiers(kShift);
    e.click(e.title(2));
    EXPECT_EQ(e.selection().size(), 3u) << "Shift keeps the selection as the press made it";

    e.modifiers(kCtrl);
    const float x = e.node(2).x;
    e.drag(e.title(2), {e.title(2).x + 40, e.title(2).y});
    e.modifiers(0);
    auto sel = e.selection();
    EXPECT_EQ(std::count(sel.begin(), sel.end(), 2u), 0) << "Ctrl on a selected node removes it";
    EXPECT_FLOAT_EQ(e.node(2).x, x) << "and starts no drag";
}

TEST(NodeEditor, WiresConnectOnlyCompatiblePortsOfOtherNodes) {
    struct Case {
        const char* what;
        std::uint32_t target_node;
        bool target_output;
        PortOptions target;
        bool connects;
    };
    PortOptions typed2;
    typed2.type = 2;
    PortOptions refuses;
    refuses.connect = kPortRefuses;
    const Case cases[] = {
        {"an input of another node", 2, false, {}, true},
        {"an input of the same node", 1, false, {}, false},
        {"an output", 2, true, {}, false},
        {"another type", 2, false, typed2, false},
        {"a port that refuses drops", 2, false, refuses, false},
    };
    for (const Case& c : cases) {
        Editor e;
        PortOptions typed1;
        typed1.type = 1;
        e.nodes.push_back({1, 20, 20, {{10, false, {}}, {11, true, typed1}}, {}, false, 0});
        e.nodes.push_back({2, 300, 20, {{c.target_output ? 21u : 20u, c.target_output, c.target}}, {}, false, 0});
        e.frames();
        const Point to = c.target_node == 1 ? e.port(1, 0, false) : e.port(2, 0, c.target_output);
        e.drag(e.port(1, 1, true), to);
        if (c.connects) {
            ASSERT_EQ(e.connections.size(), 1u) << c.what;
            EXPECT_EQ(e.connections[0], (std::pair<std::uint32_t, std::uint32_t>{11, 20})) << c.what;
        } else {
            EXPECT_TRUE(e.connections.empty()) << c.what;
        }
        EXPECT_TRUE(e.removed.empty()) << c.what;
    }
}

TEST(NodeEditor, PickingUpAWireFromItsInputRewiresOrDisconnects) {
    {
        WiredNodes e;
        const Point in = e.port(2, 0, false);
        e.drag(in, {in.x - 60, in.y + 90}); // let go over empty canvas
        EXPECT_EQ(e.removed, std::vector<std::uint32_t>{5});
        EXPECT_TRUE(e.connections.empty());
    }
    {
        WiredNodes e;
        const Point in = e.port(2, 0, false);
        e.move(in);
        e.press(in);
        e.move({in.x - 80, in.y + 40});
        e.move(in);
        e.release(in);
        EXPECT_TRUE(e.removed.empty()) << "put back where it was";
        EXPECT_TRUE(e.connections.empty());
    }
    {
        WiredNodes e;
        e.drag(e.port(2, 0, false), e.port(3, 0, false));
        EXPECT_EQ(e.removed, std::vector<std::uint32_t>{5});
        ASSERT_EQ(e.connections.size(), 1u);
        EXPECT_EQ(e.connections[0], (std::pair<std::uint32_t, std::uint32_t>{11, 30}));
    }
}

TEST(NodeEditor, AnInputTakesOneEdge) {
    ThreeNodes e;
    e.edges.push_back({5, 11, 20, {}, ""});
    e.frames();
    e.drag(e.port(3, 1, true), e.port(2, 0, false));
    EXPECT_EQ(e.removed, std::vector<std::uint32_t>{5}) << "the input's other edge goes";
    ASSERT_EQ(e.connections.size(), 1u);
    EXPECT_EQ(e.connections[0], (std::pair<std::uint32_t, std::uint32_t>{31, 20}));

    e.clear_requests();
    e.drag(e.port(1, 0, true), e.port(2, 0, false));
    EXPECT_TRUE(e.connections.empty()) << "the connection exists already";
    EXPECT_TRUE(e.removed.empty());

    // A click on a port (no movement) connects nothing.
    e.click(e.port(1, 0, true));
    EXPECT_TRUE(e.connections.empty());
}

TEST(NodeEditor, RequestsNotTakenInTheirFrameAreDropped) {
    ThreeNodes e;
    e.drain = false;
    e.drag(e.port(1, 0, true), e.port(2, 0, false));
    e.drain = true;
    e.frames(1);
    EXPECT_TRUE(e.connections.empty());
    EXPECT_FALSE(take_connection(e.ctx())) << "no editor this frame";
}

TEST(NodeEditor, EscapeDropsAWireWithoutConnecting) {
    ThreeNodes e;
    e.click(e.title(3)); // keys go to the editor while it or a node has the focus
    const Point from = e.port(1, 0, true), to = e.port(2, 0, false);
    e.move(from);
    e.press(from);
    e.move({from.x + 60, from.y + 30});
    e.move(to);
    ASSERT_EQ(e.state().mode, NodeEditorMode::connecting);
    EXPECT_TRUE(e.state().has_candidate);
    EXPECT_NE(e.ctx().focused_id, 0u) << "a port press leaves the focus where it was";
    e.key(kKeyEscape);
    e.release(to);
    EXPECT_TRUE(e.connections.empty());
}

TEST(NodeEditor, NodesThatGoAwayLeaveTheSelectionAndEndTheWire) {
    ThreeNodes e;
    e.click(e.title(3));
    ASSERT_EQ(e.selection(), std::vector<std::uint32_t>{3});
    const Point from = e.port(1, 0, true);
    e.move(from);
    e.press(from);
    e.move({from.x + 50, from.y + 50});
    ASSERT_EQ(e.state().mode, NodeEditorMode::connecting);
    e.nodes.erase(e.nodes.begin(), e.nodes.begin() + 1); // node 1, the wire's origin
    e.nodes.pop_back();                                  // node 3, the selected one
    e.frames(1);
    EXPECT_EQ(e.state().mode, NodeEditorMode::idle);
    EXPECT_TRUE(e.selection().empty());
    e.release({from.x + 50, from.y + 50});
    EXPECT_TRUE(e.connections.empty());
}

TEST(NodeEditor, KeyboardFocusOnANodeSelectsIt) {
    ThreeNodes e;
    EXPECT_EQ(e.ctx().focused_id, 0u);
    e.key(kKeyTab); // the editor itself
    EXPECT_NE(e.ctx().focused_id, 0u);
    EXPECT_TRUE(e.selection().empty());
    e.key(kKeyTab); // the first node
    EXPECT_EQ(e.selection(), std::vector<std::uint32_t>{1});
    e.key(kKeyTab);
    EXPECT_EQ(e.selection(), std::vector<std::uint32_t>{2});
}

TEST(NodeEditor, BoxSelectionTakesOverlappingNodesAndShiftKeepsTheRest) {
    ThreeNodes e;
    e.click(e.title(1));
    // From below-left of node 2 up over nodes 2 and 3 but not node 1.
    e.drag(e.at(260, 330), e.at(320, 10));
    auto sel = e.selection();
    std::sort(sel.begin(), sel.end());
    EXPECT_EQ(sel, (std::vector<std::uint32_t>{2, 3}));

    e.click(e.title(1));
    e.modifiers(kShift);
    e.drag(e.at(260, 330), e.at(320, 190));
    e.modifiers(0);
    sel = e.selection();
    std::sort(sel.begin(), sel.end());
    EXPECT_EQ(sel, (std::vector<std::uint32_t>{1, 3}));

    // A click on empty canvas empties the selection.
    e.click(e.at(200, 300));
    EXPECT_TRUE(e.selection().empty());
}

TEST(NodeEditor, EscapeCancelsTheGestureFirstThenTheSelection) {
    ThreeNodes e;
    int escapes_left = 0;
    e.after = [&](Ctx& ctx) { escapes_left = ctx.key_presses[kKeyEscape]; };
    e.click(e.title(1));
    const Point a = e.at(260, 330);
    e.move(a);
    e.press(a);
    e.move(e.at(320, 10));
    ASSERT_EQ(e.state().mode, NodeEditorMode::box_selecting);
    e.key(kKeyEscape);
    EXPECT_EQ(e.state().mode, NodeEditorMode::idle);
    EXPECT_EQ(e.selection().size(), 2u) << "the box keeps what it had selected";
    e.release(e.at(320, 10));
    e.key(kKeyEscape);
    EXPECT_TRUE(e.selection().empty());
    EXPECT_EQ(escapes_left, 0);
    e.key(kKeyEscape);
    EXPECT_EQ(escapes_left, 1) << "with nothing to do the key is left for others";
}

TEST(NodeEditor, ArrowKeysMoveTheSelectionByTheGridOrByOneWithShift) {
    ThreeNodes e;
    e.options.grid = 8;
    int rights_left = 0;
    e.after = [&](Ctx& ctx) { rights_left = ctx.key_presses[kKeyRight]; };
    e.click(e.title(2));
    select_node(e.ctx(), "graph", std::nullopt);
    e.key(kKeyRight);
    EXPECT_EQ(rights_left, 1) << "nothing selected: the key is not consumed";
    select_node(e.ctx(), "graph", 2u);
    e.key(kKeyRight);
    EXPECT_FLOAT_EQ(e.node(2).x, 308);
    e.key(kKeyUp, kShift);
    EXPECT_FLOAT_EQ(e.node(2).y, 19);
    EXPECT_EQ(rights_left, 0);
}

TEST(NodeEditor, PanAndZoomKeepTheGraphPointUnderThePointer) {
    ThreeNodes e;
    e.drag(e.at(200, 300), e.at(240, 280), 2); // middle button
    EXPECT_FLOAT_EQ(e.view.pan_x, 40);
    EXPECT_FLOAT_EQ(e.view.pan_y, -20);
    EXPECT_TRUE(e.selection().empty()) << "panning selects nothing";

    const Point p = e.at(100, 100);
    e.move(p);
    mouse_wheel(e.ctx(), 0, 1);
    e.frames(240); // the wheel notch's fling slows down over about 3 s
    EXPECT_NEAR(e.view.zoom, 1.12f, 1e-3);
    const Point again = e.at(100, 100);
    EXPECT_NEAR(again.x, p.x, 0.01);
    EXPECT_NEAR(again.y, p.y, 0.01);

    for (int i = 0; i < 30; ++i) mouse_wheel(e.ctx(), 0, 1);
    e.frames(400);
    EXPECT_FLOAT_EQ(e.view.zoom, 2) << "clamped to the maximum";

    e.view.pan_x = e.view.pan_y = 0;
    e.frames(1);
    e.click(e.title(1)); // focus for the keys
    e.key(kKey0, kCtrl);
    EXPECT_FLOAT_EQ(e.view.zoom, 1);
    push_text_input(e.ctx(), "-");
    e.screen.frame();
    EXPECT_FLOAT_EQ(e.view.zoom, 0.8f);
}

TEST(NodeEditor, FitFramesTheNodesWithoutZoomingPastOne) {
    ThreeNodes e;
    e.click(e.title(1));
    e.view.pan_x = 500;
    e.key(kKeyF, kCtrl);
    EXPECT_FLOAT_EQ(e.view.pan_x, 500) << "Ctrl+F is left for others";
    e.key(kKeyF, kAlt);
    EXPECT_LE(e.view.zoom, 1);
    // The nodes' box (20..484 wide) is centred in the editor.
    const Rect r = e.rect();
    EXPECT_NEAR(e.view.pan_x + e.view.zoom * (20 + 484) / 2, r.width / 2, 0.01);

    Editor empty;
    empty.frames();
    empty.click(empty.at(100, 100));
    empty.key(kKeyF, kAlt);
    EXPECT_FLOAT_EQ(empty.view.zoom, 1);
    EXPECT_FLOAT_EQ(empty.view.pan_x, 0);
}

TEST(NodeEditor, DeleteQueuesTheSelectionAndItsEdges) {
    ThreeNodes e;
    e.edges.push_back({5, 11, 20, {}, ""});
    e.edges.push_back({6, 21, 30, {}, ""});
    e.frames();
    e.click(e.title(1));
    e.key(kKeyDelete);
    EXPECT_EQ(e.deleted, std::vector<std::uint32_t>{1});
    EXPECT_EQ(e.removed, std::vector<std::uint32_t>{5});
    EXPECT_TRUE(e.selection().empty());

    // Only an edge selected: a press on its line picks it.
    e.clear_requests();
    const Point a = e.port(2, 1, true), b = e.port(3, 0, false);
    const NodeEditorState& st = e.state();
    const EdgeGeometry& g = st.last_frame().edges[1];
    const EdgeRoute route = route_edge(1, {e.rect().x, e.rect().y}, g, *find_port(st.last_frame(), 21),
                                       *find_port(st.last_frame(), 30));
    const Point mid = point_at_length(route.points, polyline_length(route.points) / 2);
    e.click(mid);
    ASSERT_TRUE(e.state().edge_selected) << a.x << " " << b.x;
    e.key(kKeyBackspace);
    EXPECT_TRUE(e.deleted.empty());
    EXPECT_EQ(e.removed, std::vector<std::uint32_t>{6});
}

TEST(NodeEditor, BendAndLabelDragsWriteBackIntoTheEdge) {
    ThreeNodes e;
    e.options.grid = 8;
    e.node(3).x = 520; // the route's middle runs clear of the nodes
    TestEdge bent{6, 21, 30, {}, "rows"};
    bent.options.orthogonal = true;
    e.edges.push_back(bent);
    e.frames();
    const NodeEditorState& st = e.state();
    auto route = [&] {
        const GraphFrame& g = e.state().last_frame();
        return route_edge(e.view.zoom, {e.rect().x + e.view.pan_x, e.rect().y + e.view.pan_y}, g.edges[0],
                          *find_port(g, 21), *find_port(g, 30));
    };
    EdgeRoute r = route();
    ASSERT_EQ(r.bend, BendOrientation::vertical);
    // A first press on its middle segment selects it, a second drags its bend handle.
    const Point handle{(r.bend_start.x + r.bend_end.x) / 2, (r.bend_start.y + r.bend_end.y) / 2};
    e.click(handle);
    ASSERT_TRUE(st.edge_selected);
    EXPECT_EQ(e.edges[0].options.has_bend, 0u) << "a click is no drag";
    e.drag(handle, {handle.x + 37, handle.y + 5});
    EXPECT_EQ(e.edges[0].options.has_bend, 1u);
    const float expected = std::round((handle.x + 37 - e.rect().x) / 8) * 8;
    EXPECT_FLOAT_EQ(e.edges[0].options.bend_position, expected);

    // The label sits in the middle; dragging it along the route moves it
    // (with the edge unselected, so that its bend handle is not in the way).
    e.key(kKeyEscape);
    ASSERT_FALSE(st.edge_selected);
    e.edges[0].options.has_bend = 0;
    e.frames();
    const EdgeLabelBox box = edge_label_box(e.ctx(), 1, e.state().last_frame().edges[0], route().points);
    if (box.present) { // needs the built-in fonts
        const Point centre{box.x + box.width / 2, box.y + box.height / 2};
        const Point end = route().points.back();
        e.drag(centre, {end.x + 40, end.y}); // past the end: clamped
        EXPECT_FLOAT_EQ(e.edges[0].options.label_position, 0.95f);
    }
}

TEST(NodeEditor, MinimapShowsOnWideEditorsAndCentresTheClickedPoint) {
    ThreeNodes e;
    e.options.minimap = true;
    e.frames(3);
    const NodeEditorState& st = e.state();
    ASSERT_TRUE(st.minimap_visible);
    const Rect r = e.rect();
    EXPECT_NEAR(st.minimap_rect.x + st.minimap_rect.width, r.x + r.width - 12, 0.01);
    const Point p{st.minimap_rect.x + st.minimap_rect.width / 2, st.minimap_rect.y + st.minimap_rect.height / 2};
    const Point g{(p.x - st.minimap_offset.x) / st.minimap_scale + st.minimap_origin.x,
                  (p.y - st.minimap_offset.y) / st.minimap_scale + st.minimap_origin.y};
    e.click(p);
    // The clicked graph point is now in the middle of the editor.
    const Point moved = e.at(g.x, g.y);
    EXPECT_NEAR(moved.x, r.x + r.width / 2, 0.01);
    EXPECT_NEAR(moved.y, r.y + r.height / 2, 0.01);

    ThreeNodes narrow;
    narrow.options.minimap = true;
    narrow.options.width = 60;
    narrow.options.width_kind = std::uint8_t(SizeKind::Fixed);
    narrow.frames(3);
    EXPECT_FALSE(narrow.state().minimap_visible) << "no room for the smallest minimap";
}

TEST(NodeEditor, LayoutRulesOfViewNodesAndPorts) {
    Editor e;
    e.view.zoom = 0;
    e.options.max_zoom = 0.25f; // not above the default minimum 0.25
    e.frames(1);
    EXPECT_FLOAT_EQ(e.view.zoom, 1) << "0 becomes 1, within 0.25 .. 2";

    Editor n;
    n.nodes.push_back({1, 0, 0, {}, {}, false, 0});
    TestNode sides{2, 300, 0, {}, {}, false, 0};
    sides.options.min_height = 120;
    for (std::uint32_t id : {40u, 41u, 42u}) {
        PortOptions left;
        left.side = kPortLeft;
        sides.ports.push_back({id, false, left});
    }
    n.nodes.push_back(sides);
    TestNode body{3, 0, 200, {{50, false, {}}}, {}, true, 50};
    n.nodes.push_back(body);
    n.frames(3);
    const GraphFrame& g = n.state().last_frame();
    EXPECT_FLOAT_EQ(find_node(g, 1)->height, 36) << "no rows";
    EXPECT_FLOAT_EQ(find_node(g, 2)->height, 120) << "the minimum height";
    EXPECT_FLOAT_EQ(find_port(g, 40)->y, 30);
    EXPECT_FLOAT_EQ(find_port(g, 41)->y, 60);
    EXPECT_FLOAT_EQ(find_port(g, 42)->y, 90);
    EXPECT_FLOAT_EQ(find_port(g, 41)->x, 300);
    // Title 40, one port row 26, the content area 50 + 6, and 8 below.
    EXPECT_FLOAT_EQ(find_node(g, 3)->height, 40 + 26 + 56 + 8);

    // At zoom 2 the content area is laid out at zoom 1 and drawn scaled
    // about its top-left corner.
    n.view.zoom = 2;
    n.frames(2);
    const std::uint32_t area = node_area_id(node_widget_id(n.id(), 3), 0);
    const Node* a = nullptr;
    for (const Node& x : n.ctx().nodes)
        if (x.id == area) a = &x;
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->w, 184 - 28);
    EXPECT_FLOAT_EQ(a->scale, 2);
    EXPECT_FLOAT_EQ(a->translate_x, (184 - 28) / 2.0f);
    EXPECT_FLOAT_EQ(a->translate_y, 25);
    EXPECT_FLOAT_EQ(find_node(n.state().last_frame(), 3)->height, 40 + 26 + 56 + 8) << "graph units";
}

TEST(NodeEditor, EditorsDoNotNestAndSelectedNodesLieOnTop) {
    ThreeNodes e;
    bool inner = true;
    e.after = nullptr;
    e.screen.build = [&](Ctx& ctx) {
        NodeEditorView v;
        ASSERT_TRUE(node_editor(ctx, "", v));
        inner = node_editor(ctx, "other", v);
        float x = 0, y = 0;
        begin_node(ctx, 1, x, y, "One");
        begin_node(ctx, 2, x, y, "Absorbed"); // a node inside a node
        end_node(ctx);
        end_node(ctx);
        end_node_editor(ctx);
        EXPECT_EQ(ctx.parent_stack.size(), 2u) << "the page and the root stay open";
    };
    e.frames(1);
    EXPECT_FALSE(inner);
    EXPECT_EQ(node_editor_id(e.ctx(), ""), node_editor_id(e.ctx(), "node-editor"));

    ThreeNodes layered;
    layered.click(layered.title(1));
    layered.frames(1);
    const std::uint32_t id = layered.id();
    std::vector<std::uint32_t> order;
    for (const Node& n : layered.ctx().nodes)
        if (n.id == id)
            for (std::int32_t c = n.first_absolute; c >= 0; c = layered.ctx().nodes[std::size_t(c)].next_sibling)
                order.push_back(layered.ctx().nodes[std::size_t(c)].id);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[2], node_widget_id(id, 1)) << "the selected node after the others";
    EXPECT_EQ(order[3], 0u) << "the overlay on top";
}

// ---- painting --------------------------------------------------------------------

// Centres of the rounded boxes drawn in a colour (dots are such boxes).
std::vector<Point> box_centres(const Ctx& ctx, Colour colour) {
    std::vector<Point> out;
    const auto& v = ctx.draw.vertices;
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].colour == colour && v[i].params[1] == float(DrawKind::RoundedBox))
            out.push_back({(v[i].pos[0] + v[i + 2].pos[0]) / 2, (v[i].pos[1] + v[i + 2].pos[1]) / 2});
    return out;
}

std::size_t flat_vertices_in(const Ctx& ctx, Colour colour) {
    std::size_t n = 0;
    for (const DrawVertex& v : ctx.draw.vertices) n += v.colour == colour && v.params[1] == float(DrawKind::Flat);
    return n;
}

TEST(NodeGraphPaint, GridDotsDoubleTheirSpacingUntilFourteenPixelsApart) {
    ThreeNodes e;
    e.options.grid = 8;
    e.options.min_zoom = 0.2f;
    e.view.zoom = 0.2f; // 1.6 doubles to 3.2, 6.4, 12.8 and 25.6
    e.frames();
    const std::vector<Point> dots = box_centres(e.ctx(), scale_alpha(e.ctx().theme.palette[kBorderStrong], 0.78f));
    ASSERT_GT(dots.size(), 20u);
    std::vector<float> xs;
    for (Point p : dots)
        if (p.y == dots[0].y) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    ASSERT_GT(xs.size(), 3u);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 25.6f, 0.01f);

    e.options.hide_grid = true;
    e.frames(1);
    EXPECT_TRUE(box_centres(e.ctx(), scale_alpha(e.ctx().theme.palette[kBorderStrong], 0.78f)).empty());
}

TEST(NodeGraphPaint, DimmedEdgesLightUpNextToTheSelection) {
    WiredNodes e;
    e.options.dim_unrelated_edges = true;
    e.frames();
    const Colour muted = e.ctx().theme.palette[kTextMuted]; // the untyped ports' colour
    const Colour faint = scale_alpha(muted, 0.1f), normal = scale_alpha(muted, 0.85f);
    EXPECT_GT(flat_vertices_in(e.ctx(), faint), 0u);
    EXPECT_EQ(flat_vertices_in(e.ctx(), normal), 0u);
    select_node(e.ctx(), "graph", 1u);
    e.frames(1);
    EXPECT_EQ(flat_vertices_in(e.ctx(), faint), 0u);
    EXPECT_GT(flat_vertices_in(e.ctx(), normal), 0u);
}


TEST(NodeEditor, a_zoomed_and_panned_cards_text_is_painted_where_the_card_is) {
    Editor e;
    e.nodes = {{1, 20, 20, {}, {}, false, 0}, {2, 300, 200, {}, {}, false, 0}};
    const auto body_of = [](std::uint32_t id) { return "body " + std::to_string(id); };
    e.screen.build = [&](Ctx& ctx) {
        if (!node_editor(ctx, "graph", e.view, e.options)) return;
        for (TestNode& n : e.nodes) {
            begin_node(ctx, n.id, n.x, n.y, "Node##" + std::to_string(n.id), n.options);
            begin_node_body(ctx);
            text(ctx, body_of(n.id), kFontRegular, 12, ctx.theme.palette[kText], false);
            end_node_body(ctx);
            end_node(ctx);
        }
        end_node_editor(ctx);
    };
    e.view.zoom = 0.5f;
    e.view.pan_x = 90;
    e.view.pan_y = 30;
    e.frames();
    for (const TestNode& n : e.nodes) {
        std::optional<Point> centre;
        for (const PaintedText& t : e.ctx().painted_texts)
            if (std::string_view(e.ctx().text_arena).substr(t.text_start, t.text_length) == body_of(n.id)) {
                centre = Point{t.x + t.width / 2, t.y + t.height / 2};
                // Laid out at full size, it is painted at the view's zoom.
                for (const Node& laid : e.ctx().nodes) {
                    if ((laid.flags & kTextNode) && laid.text_start == t.text_start) {
                        EXPECT_NEAR(t.height, laid.h * e.view.zoom, 0.5f);
                    }
                }
            }
        ASSERT_TRUE(centre) << body_of(n.id) << " was not painted";
        // Inside the card as the view shows it: zoomed and moved with it.
        const Point top_left = e.at(n.x, n.y), bottom_right = e.at(n.x + 184, n.y + 120);
        EXPECT_GT(centre->x, top_left.x) << body_of(n.id);
        EXPECT_LT(centre->x, bottom_right.x) << body_of(n.id);
        EXPECT_GT(centre->y, top_left.y) << body_of(n.id);
        EXPECT_LT(centre->y, bottom_right.y) << body_of(n.id);
    }
}

} // namespace
} // namespace quorl
