// The schema diagram drawn through headless frames: the fit, the ports and
// lines on the facing edges, box bodies by zoom and distance, the open
// button and Enter reaching the caller, the selection following the
// database view, "Re-arrange", the empty states and a drag saved once.
#include "space/db/columns.h"
#include "space/db/diagramcanvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/path.h"
#include "ui/widgets/nodegraph.h"
#include "ui/widgets/nodes.h"

namespace {

using db::DiagramState;
using db::SchemaSnapshot;
using db::TableInfo;
using db::TableName;

// Builds a table in schema "public" whose columns are all of type "integer". The lists are taken
// by value, so the loop can move names out of `columns` without touching the caller's data.
TableInfo table(std::string name, std::vector<std::string> columns, std::vector<db::ForeignKeyInfo> keys = {}) {
    TableInfo t;
    t.schema = "public";
    t.name = std::move(name);
    for (std::string& c : columns) t.columns.push_back({std::move(c), "integer", {}, {}, {}, true});
    t.foreign_keys = std::move(keys);
    return t;
}

// A one-column key that points into schema "public". Each key made here has the same constraint
// name, "fk", so tests tell links apart by their tables and columns, not by name.
db::ForeignKeyInfo fk(std::string column, std::string target, std::string ref) {
    return {"fk", {std::move(column)}, "public", std::move(target), {std::move(ref)}};
}

// users <- posts, users <- comments, posts <- comments.
SchemaSnapshot blog() {
    // The order matters: users, posts and comments become boxes 0, 1 and 2, and tests index
    // `hidden` and `state.tables` by those numbers. The three keys give the "3 links" of the
    // toolbar text.
    SchemaSnapshot s;
    s.tables.push_back(table("users", {"id", "name"}));
    s.tables.push_back(table("posts", {"id", "user_id"}, {fk("user_id", "users", "id")}));
    s.tables.push_back(
        table("comments", {"id", "user_id", "post_id"}, {fk("user_id", "users", "id"), fk("post_id", "posts", "id")}));
    return s;
}

// One window with the diagram in it. The fields are the caller's side of diagram_view(): a test
// sets them, runs frames, then reads `state`, `opened` or the painted output. Input helpers run a
// frame after each event, so press and release are not folded into one frame.
struct Screen {
    quorl::Ctx ctx;
    SchemaSnapshot schema = blog();
    DiagramState state;
    std::optional<TableName> selected;
    std::optional<TableName> opened;
    std::optional<std::string> project;
    bool has_schema = true;
    bool reading = false;
    std::string filter;

    explicit Screen(int width = 1000, int height = 700) {
        ctx.window_width = float(width);
        ctx.window_height = float(height);
        ctx.theme.motion_scale = 0;
    }
    // One 1/60 second step with the diagram filling the window. `generation` stays 1, so an edit
    // of `schema` has to come before the first frame that passes it; a later edit would not be
    // announced.
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style root;
        root.width = quorl::fill();
        root.height = quorl::fill();
        quorl::column(ctx, root);
        db::DiagramInput input;
        input.filter = filter;
        input.db_key = "blog";
        input.schema = has_schema ? &schema : nullptr;
        input.generation = 1;
        // Points into this Screen, so it holds for the duration of the call; null means that the
        // database view has no table chosen.
        input.selected = selected ? &*selected : nullptr;
        if (project) input.project = *project;
        input.reading = reading;
        // Assigned just when a table comes back, so a request made in one frame of click() is
        // still there after the frames that follow it.
        if (auto open = db::diagram_view(ctx, state, input)) opened = open;
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The first frame starts reading the saved layouts; the rest see them in.
    void frames_after_reading(int n) {
        frame();
        // Blocks until the background read is done. Without this, the number of frames before a
        // saved layout shows would depend on the disk.
        db::wait_for_diagram_file(state);
        frames(n - 1);
    }
    std::uint32_t editor() const { return quorl::node_editor_id(ctx, db::kDiagramEditor); }
    quorl::Rect canvas() const { return quorl::rect_of(ctx, editor()); }
    // From diagram units to window pixels: canvas corner, plus pan, plus the coordinate scaled by
    // zoom. With pan 24 and zoom 0.5, x = 100 lies 74 pixels right of the canvas edge. It needs a
    // frame that has already laid out the canvas.
    quorl::Point at(float x, float y) const {
        const quorl::Rect r = canvas();
        return {r.x + state.view.pan_x + x * state.view.zoom, r.y + state.view.pan_y + y * state.view.zoom};
    }
    // The point is cut to whole pixels before it is sent, so a drag can end a fraction of a pixel
    // off the point asked for.
    void move(quorl::Point p) {
        quorl::mouse_move(ctx, std::int32_t(p.x), std::int32_t(p.y), 1);
        frame();
    }
    void button(quorl::Point p, bool down) {
        quorl::mouse_button(ctx, 0, down, std::int32_t(p.x), std::int32_t(p.y), 1);
        frame();
    }
    // Three frames: the pointer arrives first, so that the target is hovered before the press,
    // then the press and the release get one each.
    void click(quorl::Point p) {
        move(p);
        button(p, true);
        button(p, false);
    }
    std::vector<std::uint32_t> selection() { return quorl::selected_nodes(ctx, db::kDiagramEditor); }
    // Compares whole text nodes, not parts of them: "user_id" is found where a node holds exactly
    // that. The text itself lies in one shared arena, and nodes keep a start and a length into it.
    bool shows(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return true;
        return false;
    }
    // The centre of the first painted text that matches, ready to be clicked. When several boxes
    // paint the same text, the first one wins, so a test that needs a certain box must make the
    // text unique.
    std::optional<quorl::Point> painted(std::string_view text) const {
        for (const quorl::PaintedText& t : ctx.painted_texts)
            if (std::string_view(ctx.text_arena).substr(t.text_start, t.text_length) == text)
                return quorl::Point{t.x + t.width / 2, t.y + t.height / 2};
        return std::nullopt;
    }
    // The reference points into `state.tables`, so it shows later moves of the box and is good
    // until that vector is rebuilt. A missing name throws, which fails the test at once.
    const db::DiagramTable& box(std::string_view name) const {
        for (const db::DiagramTable& t : state.tables)
            if (t.name == name) return t;
        throw std::out_of_range("no box");
    }
};

TEST(DiagramCanvas, RowEstimatesAreWrittenShort) {
    struct Case {
        std::int64_t count;
        const char* text;
    };
    // A negative count gives no text. Below ten of a unit there is one decimal, with ".0" dropped;
    // from ten on there is none. Rounding comes before that choice: 9949 is 9.9k, but 9960 would
    // be 10.0k and is written 10k. In the same way 999'960 rounds to 1000k and moves up to 1M.
    for (const Case c : {Case{-1, ""}, Case{0, "0"}, Case{999, "999"}, Case{1000, "1k"}, Case{1260, "1.3k"},
                         Case{9949, "9.9k"}, Case{9960, "10k"}, Case{34'400, "34k"}, Case{999'499, "999k"},
                         Case{999'960, "1M"}, Case{5'600'000, "5.6M"}, Case{7'800'000'000, "7.8B"},
                         Case{INT64_MAX, "9.2E"}}) {
        EXPECT_EQ(db::format_approx_count(c.count), c.text) << c.count;
    }
}

// The counts read as words do: one table, one link, one column; a box
// without a row estimate makes no guess ("~?").
TEST(DiagramCanvas, CountsSayOneInTheSingular) {
    db::DiagramState one;
    one.tables.resize(1);
    one.links.resize(1);
    EXPECT_EQ(db::diagram_counts_text(one), "1 table · 1 link");
    db::DiagramState more;
    more.tables.resize(3);
    more.links.resize(2);
    EXPECT_EQ(db::diagram_counts_text(more), "3 tables · 2 links");
    db::DiagramTable box;
    box.column_count = 1;
    EXPECT_EQ(db::diagram_box_counts_text(box), "1 column");
    box.column_count = 4;
    box.row_estimate = 1260;
    // The estimate goes through the same shortening as above, 1260 to 1.3k, with "~" in front.
    EXPECT_EQ(db::diagram_box_counts_text(box), "4 columns · ~1.3k");
}

TEST(DiagramCanvas, TheFirstSizedFrameFitsTheDiagramAndTheFitIsNotAChange) {
    Screen screen;
    screen.frame();
    EXPECT_TRUE(screen.state.fit_pending);  // no canvas size yet
    screen.frames(2);
    EXPECT_FALSE(screen.state.fit_pending);
    EXPECT_GE(screen.state.view.zoom, 0.5f);
    EXPECT_LE(screen.state.view.zoom, 1.0f);
    // Half a second of idle frames. Had the fit been taken for a pan or zoom by the user, it would
    // show up here as a dirty state.
    screen.frames(30);
    EXPECT_FALSE(screen.state.dirty);
    EXPECT_FALSE(screen.state.changed_at);
    EXPECT_TRUE(screen.shows("3 tables · 3 links"));
    // Every table is a node of the editor, drawn where the state puts it.
    for (const db::DiagramTable& t : screen.state.tables) {
        const quorl::Rect r = quorl::rect_of(screen.ctx, quorl::node_widget_id(screen.editor(), t.id));
        const quorl::Point p = screen.at(t.x, t.y);
        EXPECT_NEAR(r.x, p.x, 1) << t.name;
        EXPECT_NEAR(r.y, p.y, 1) << t.name;
        // Boxes are 240 units wide at zoom 1. The one pixel of tolerance leaves room for rounding
        // to the pixel grid.
        EXPECT_NEAR(r.width, 240 * screen.state.view.zoom, 1) << t.name;
    }
}

// Bounds of 3000 units would need a zoom near 0.25 to fit 800 pixels. The fit stops at 0.5, where
// the diagram is 1500 pixels wide, and so must choose which part to show.
TEST(DiagramCanvas, AWideDiagramIsFittedAtHalfZoomAroundItsHub) {
    DiagramState state;
    state.tables.resize(3);
    state.tables[0].x = 0;
    state.tables[1].x = 1380;  // the hub
    state.tables[2].x = 2760;  // bounds 0..3000
    for (auto& t : state.tables) t.height = 106;
    // Two other tables refer to table 1, which makes it the hub; the link from table 0 to itself
    // does not outweigh that.
    state.links = {{0, 1, 1, 0, 0.5f, 1, 0.5f}, {2, 1, 2, 2, 0.5f, 1, 0.5f}, {0, 0, 3, 3, 0.5f, 4, 0.5f}};
    state.fit_pending = true;
    db::fit_diagram(state, 800, 600);
    EXPECT_EQ(state.view.zoom, 0.5f);
    // The hub's centre (1500) is at the middle: 400 - 1500 * 0.5.
    EXPECT_EQ(state.view.pan_x, 400 - 1500 * 0.5f);
    EXPECT_FALSE(state.fit_pending);
    // The fit records its own result as the snapshot, so view and snapshot agree right after it.
    EXPECT_EQ(state.view_snapshot, state.view);

    // With the hub at the left end, the left edge may not come right of 24.
    state.tables[1].x = 0;
    state.tables[0].x = 1380;
    // The flag is already down here: fit_diagram() fits on each call, and `fit_pending` is for its
    // caller. Centring the hub (120) would give a pan of 340 and an empty strip at the left, so
    // the pan is held at 24.
    db::fit_diagram(state, 800, 600);
    EXPECT_EQ(state.view.pan_x, 24);
    // At the right end, the right edge (3000) may not come left of 776.
    state.tables[1].x = 2760;
    state.tables[2].x = 0;
    db::fit_diagram(state, 800, 600);
    // Centring the hub (2880) would give 400 - 1440 = -1040 and put the right edge at 460. The pan
    // is held at -724, which puts that edge at 776, 24 short of the canvas width.
    EXPECT_EQ(state.view.pan_x, 776 - 3000 * 0.5f);

    // A diagram that fits at zoom 1 is centred.
    DiagramState small;
    small.tables.resize(1);
    small.tables[0].height = 106;
    db::fit_diagram(small, 800, 600);
    // Half of the 240 by 106 box is taken from the middle of the canvas. There is room for more,
    // but the zoom stops at 1.
    EXPECT_EQ(small.view, (db::Viewport{400 - 120, 300 - 53, 1}));
}

TEST(DiagramCanvas, LinesLeaveAndEnterOnTheFacingEdges) {
    DiagramState state;
    state.tables.resize(3);
    // Tables 0 and 2 stay at x = 0, so both have table 1 on their right.
    state.tables[1].x = 400;
    // 0 -> 1 (ports 0 and 1), 2 -> 1 on the same column (ports 2 and 1),
    // and 2 -> 2 (ports 3 and 4).
    state.links = {{0, 1, 1, 0, 0.3f, 1, 0.4f}, {2, 1, 2, 2, 0.5f, 1, 0.4f}, {2, 2, 3, 3, 0.6f, 4, 0.7f}};
    db::diagram_ports(state);
    // A port is its id, its height as a share of the box, whether it is an input, and its edge (0
    // left, 1 right). The ids come out as four per port number: 4 * port plus 1 or 2 for an input
    // on the left or right, 3 or 4 for an output. Port 0 leaving on the right is 4; port 4
    // entering on the right is 16 + 2 = 18.
    EXPECT_EQ(state.ports[0], (std::vector<db::DiagramPort>{{4, 0.3f, false, 1}}));
    // Both lines into box 1 share its input port on the left edge.
    EXPECT_EQ(state.ports[1], (std::vector<db::DiagramPort>{{5, 0.4f, true, 0}}));
    // The self-link has both ends on the right edge.
    EXPECT_EQ(state.ports[2], (std::vector<db::DiagramPort>{{12, 0.5f, false, 1}, {16, 0.6f, false, 1},
                                                            {18, 0.7f, true, 1}}));
    // A wire is the link's id, then its output and input port ids. Wires 1 and 2 both end at 5,
    // the shared input.
    EXPECT_EQ(state.wires, (std::vector<db::DiagramWire>{{1, 4, 5}, {2, 12, 5}, {3, 16, 18}}));

    // Box 1 dragged left of box 0: the line leaves 0's left edge and enters 1's right edge.
    state.tables[1].x = -400;
    db::diagram_ports(state);
    // The lists are rebuilt, not added to: there is still one port here. Its id went from 4 to 3
    // with the edge, so a port id holds until its box changes sides.
    EXPECT_EQ(state.ports[0], (std::vector<db::DiagramPort>{{3, 0.3f, false, 0}}));
    EXPECT_EQ(state.ports[1], (std::vector<db::DiagramPort>{{6, 0.4f, true, 1}}));
    EXPECT_EQ(state.wires[0], (db::DiagramWire{1, 3, 6}));
}

// The limit itself counts as near enough: 0.3 hides the bodies and 0.4 shows them.
TEST(DiagramCanvas, BoxBodiesAreDrawnFromZoomPointFourAndNearTheCanvas) {
    Screen screen;
    screen.frames(3);
    EXPECT_TRUE(screen.shows("2 columns"));
    EXPECT_TRUE(screen.shows("user_id"));
    screen.state.view.zoom = 0.3f;
    screen.frames(2);
    EXPECT_FALSE(screen.shows("2 columns"));
    EXPECT_FALSE(screen.shows("user_id"));
    screen.state.view.zoom = 0.4f;
    screen.frames(2);
    EXPECT_TRUE(screen.shows("user_id"));
    // Far outside the canvas: no bodies, but the boxes stay in the editor.
    screen.state.view = {-20000, 0, 1};
    screen.frames(2);
    // The zoom is 1 here, so the distance alone hides the text.
    EXPECT_FALSE(screen.shows("user_id"));
    const db::DiagramTable& users = screen.box("users");
    // A width shows that the box was still laid out as a node.
    EXPECT_NE(quorl::rect_of(screen.ctx, quorl::node_widget_id(screen.editor(), users.id)).width, 0);
}

TEST(DiagramCanvas, TheOpenButtonHandsTheTableToTheCaller) {
    Screen screen;
    screen.schema.tables.resize(1);  // users alone: one open button
    screen.frames(3);
    const std::optional<quorl::Point> icon = screen.painted("\xEE\x82\xB9");
    ASSERT_TRUE(icon);
    screen.click(*icon);
    ASSERT_TRUE(screen.opened);
    EXPECT_EQ(*screen.opened, (TableName{"public", "users"}));
}

TEST(DiagramCanvas, EnterOpensTheOneSelectedBoxUnderThePointer) {
    struct Case {
        const char* what;
        bool two_selected, pointer_inside;
        bool opens;
    };
    for (const Case c : {Case{"one box, pointer over", false, true, true}, Case{"two boxes", true, true, false},
                         Case{"pointer outside", false, false, false}}) {
        // A new Screen for each case, since `opened` and the editor's selection would carry over
        // from the last one.
        Screen screen(1000, 700);
        screen.frames(3);
        // The database view's selection selects the box.
        screen.selected = TableName{"public", "posts"};
        screen.frames(2);
        ASSERT_EQ(screen.selection(), (std::vector<std::uint32_t>{screen.box("posts").id})) << c.what;
        if (c.two_selected) {
            // A shift-click on another box adds it.
            const db::DiagramTable& users = screen.box("users");
            const quorl::Point p = screen.at(users.x + 60, users.y + 14);
            // Not done with button(), which runs its frame straight after the event: shift has to
            // be set between the two. It stays held through the release and is cleared afterwards,
            // so that Enter comes without it.
            screen.move(p);
            quorl::mouse_button(screen.ctx, 0, true, std::int32_t(p.x), std::int32_t(p.y), 1);
            screen.ctx.modifiers = quorl::kShift;
            screen.frame();
            quorl::mouse_button(screen.ctx, 0, false, std::int32_t(p.x), std::int32_t(p.y), 1);
            screen.frame();
            screen.ctx.modifiers = 0;
            ASSERT_EQ(screen.selection().size(), 2u) << c.what;
        }
        const quorl::Rect r = screen.canvas();
        // The corner is 5 pixels in, inside the fit's margin of 24, so the pointer is over the
        // canvas but over no box. That is enough for Enter; the other case is 10 pixels above the
        // canvas. Both run a frame before the key is pressed.
        if (c.pointer_inside) screen.move({r.x + 5, r.y + r.height - 5});
        else screen.move({r.x + r.width / 2, r.y - 10});
        quorl::key_press(screen.ctx, quorl::kKeyEnter, 0);
        screen.frame();
        EXPECT_EQ(screen.opened.has_value(), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(*screen.opened, (TableName{"public", "posts"}));
        }
    }
}

TEST(DiagramCanvas, TheSelectionFollowsTheDatabaseView) {
    Screen screen;
    screen.frames(3);
    EXPECT_TRUE(screen.selection().empty());
    screen.selected = TableName{"public", "comments"};
    screen.frame();
    EXPECT_EQ(screen.selection(), (std::vector<std::uint32_t>{screen.box("comments").id}));
    screen.selected = TableName{"public", "users"};
    screen.frame();
    // The new table replaces the old one; the selection does not grow.
    EXPECT_EQ(screen.selection(), (std::vector<std::uint32_t>{screen.box("users").id}));
    // Choosing none forgets the remembered table but keeps the editor's selection.
    screen.selected.reset();
    screen.frame();
    EXPECT_FALSE(screen.state.synced_selection);
    EXPECT_EQ(screen.selection(), (std::vector<std::uint32_t>{screen.box("users").id}));
    // A table that is not drawn selects nothing new.
    screen.selected = TableName{"public", "missing"};
    screen.frame();
    EXPECT_EQ(screen.selection(), (std::vector<std::uint32_t>{screen.box("users").id}));
}

// The widths lie on either side of the limit of 520.
TEST(DiagramCanvas, TheMinimapShowsOnlyOnAWideCanvas) {
    for (const int width : {500, 900}) {
        Screen screen(width, 600);
        screen.frames(3);
        const auto& editor = quorl::state<quorl::NodeEditorState>(screen.ctx, screen.editor());
        EXPECT_EQ(editor.minimap_visible, width > 520) << width;
    }
}

TEST(DiagramCanvas, TheFilterDimsTablesAndTheToolbarCountsMatches) {
    Screen screen;
    screen.filter = "  POST";
    screen.frames(2);
    // The filter is trimmed, ignores case and looks at table and column names. users has just "id"
    // and "name", so it is the one dimmed.
    EXPECT_EQ(screen.state.hidden, (std::vector<bool>{true, false, false}));  // comments has post_id
    // The toolbar quotes the trimmed text but keeps its capitals.
    EXPECT_TRUE(screen.shows("· 2 match “POST”"));
    screen.filter = "a_filter_longer_than_twenty_four";
    screen.frame();
    // Cut after 24 characters, with the ellipsis added to them.
    EXPECT_TRUE(screen.shows("· 0 match “a_filter_longer_than_twe…”"));
}

TEST(DiagramCanvas, EmptyStatesWithoutSchemaOrTables) {
    Screen screen;
    screen.has_schema = false;
    screen.reading = true;
    screen.frame();
    EXPECT_TRUE(screen.shows("Reading the schema…"));
    screen.reading = false;
    screen.frame();
    EXPECT_TRUE(screen.shows("No schema to show."));
    screen.has_schema = true;
    // The schema has not been passed to a frame yet, so generation 1 is that of the empty one.
    screen.schema.tables.clear();
    screen.frame();
    EXPECT_TRUE(screen.shows("No tables"));
    EXPECT_TRUE(screen.shows("The database has nothing to draw."));
}

// Gives each test a project folder of its own, named after the test so that tests running side by
// side do not meet. It is also cleared at the start, in case an earlier run stopped before its
// cleanup.
struct DiagramCanvasSaves : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("diagramcanvas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Waits for background writes first, so the answer does not depend on their timing. A missing
    // file and an empty one both read as "".
    std::string file() const {
        db::wait_for_diagram_writes();
        return core::read_file(db::diagram_file_path(core::path_to_utf8(folder))).value_or("");
    }
};

TEST_F(DiagramCanvasSaves, ADraggedBoxIsSavedAfterItIsDropped) {
    Screen screen;
    screen.project = core::path_to_utf8(folder);
    screen.frames_after_reading(3);
    const db::DiagramTable& users = screen.box("users");
    // Copied, because `users` is a reference and its x changes with the drag.
    const float start_x = users.x;
    const quorl::Point from = screen.at(users.x + 60, users.y + 14);
    screen.move(from);
    screen.button(from, true);
    // Ten steps of 8 pixels, a frame each. The release below is at the last point, 80, so dropping
    // adds no movement.
    for (int i = 1; i <= 10; ++i) screen.move({from.x + 8.0f * float(i), from.y});
    EXPECT_NE(screen.box("users").x, start_x);
    screen.frames(40);  // held: nothing is written while the button is down
    EXPECT_EQ(file(), "");
    screen.button({from.x + 80, from.y}, false);
    // Frames run until the save is made, as the window's repaint requests would.
    for (int i = 0; i < 120 && screen.state.dirty; ++i) screen.frame();
    // The loop gives up after 120 frames, two seconds of frame time; this tells a finished save
    // from a loop that ran out.
    ASSERT_FALSE(screen.state.dirty);
    const db::SavedDiagrams saved = db::parse_diagram_file(file());
    ASSERT_EQ(saved.count("blog"), 1u);
    // Boxes are keyed "schema.table". The exact comparison holds because the writer prints floats
    // so that they read back unchanged.
    EXPECT_EQ(saved.at("blog").boxes.at("public.users").first, screen.box("users").x);
    // One box moved, but all three are saved.
    EXPECT_EQ(saved.at("blog").boxes.size(), 3u);
    EXPECT_TRUE(saved.at("blog").view);
    // A new state for the same project reads the layout back.
    Screen again;
    again.project = screen.project;
    again.frames_after_reading(2);
    EXPECT_EQ(again.box("users").x, screen.box("users").x);
    // The saved view takes the place of the first fit.
    EXPECT_FALSE(again.state.fit_pending);
}

TEST_F(DiagramCanvasSaves, ReArrangeAsksFirstThenLaysOutAnewAndSaves) {
    Screen screen;
    screen.project = core::path_to_utf8(folder);
    screen.frames_after_reading(3);
    const float auto_x = screen.box("users").x;
    screen.state.tables[0].x += 800;  // as a drag would leave it
    // The edit goes straight into the state, so nothing is dirty until a frame has noticed it.
    // Testing `dirty` alone would end the loop before its first frame; waiting for `changed_at` as
    // well prevents that.
    for (int i = 0; i < 120 && (screen.state.dirty || !screen.state.changed_at); ++i) screen.frame();
    ASSERT_NE(db::parse_diagram_file(file()).at("blog").boxes.at("public.users").first, auto_x);
    const std::optional<quorl::Point> button = screen.painted("Re-arrange");
    ASSERT_TRUE(button);
    screen.click(*button);
    EXPECT_NE(screen.box("users").x, auto_x);  // armed, not yet confirmed
    const std::optional<quorl::Point> armed = screen.painted("Discard my layout?");
    // The label changes once the button is armed, so the second click aims at the new text, or at
    // the old spot if that text is not painted.
    screen.click(armed ? *armed : *button);
    // Exact, since the same tables and links give the same automatic layout each time.
    EXPECT_EQ(screen.box("users").x, auto_x);
    // `dirty` alone will do here: click() has already run the frames in which the change is
    // noticed.
    for (int i = 0; i < 120 && screen.state.dirty; ++i) screen.frame();
    EXPECT_EQ(db::parse_diagram_file(file()).at("blog").boxes.at("public.users").first, auto_x);
}

}  // namespace
