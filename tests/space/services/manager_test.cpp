// The App Manager drawn headless: its list and empty texts, the add-item
// menu's keys and picks, a row's remove asked once a frame, and the pack
// offer's two forms.
#include "space/services/manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "render/builtin.h"
#include "space/services/additem.h"
#include "space/services/treebranch.h"
#include "ui/drawlist.h"

namespace services {
namespace {

// One context lives through a whole test, so hover, key and popup state carry from frame to frame.
// A view drawn by frame() leaves its nodes in ctx, and where() reads them afterwards, so at least
// one frame must run before a text is looked up or clicked.
struct Frames {
    quorl::Ctx ctx;
    // Called between begin_frame and end_frame, and skipped while unset. The tests' lambdas
    // capture their locals by reference, so no frame may run once those locals are gone.
    std::function<void()> view;

    Frames() {
        ctx.window_width = 1000;
        ctx.window_height = 800;
        ctx.ui_scale = 1;
        // The built-in font is a view of bytes, copied here into a vector for add_font. The one
        // font then fills all four roles, so every text is measured in the same face whatever its
        // role.
        auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
        const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
        for (std::uint32_t role = 0; role < 4; ++role) quorl::set_font_role(ctx, role, font);
    }
    void frame() {
        // A fixed step of a sixtieth of a second makes timed behaviour depend on the number of
        // frames and not on the speed of the machine: 120 frames are two seconds to the page.
        quorl::begin_frame(ctx, 1.0f / 60);
        if (view) view();
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Gives the centre of a text node whose whole text equals the argument, so "Redis" does not
    // match "Redis and Valkey needs ...". The loop runs on after a match, so of several equal
    // texts the last in node order wins. No match gives an empty optional.
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{n.x + n.w / 2, n.y + n.h / 2};
        return at;
    }
    bool shows(std::string_view text) const { return where(text).has_value(); }
    // Returns false, with no frame run, when the text is not on the page. True means just that the
    // text was found and pressed, not that anything answered, so callers check the effect apart.
    // The point is taken once from the last frame's layout and cut to whole pixels, 120.7 to 120.
    bool click(std::string_view text) {
        auto at = where(text);
        if (!at) return false;
        const auto x = static_cast<std::int32_t>(at->first), y = static_cast<std::int32_t>(at->second);
        // Move, press and release each get a frame of their own, so the page sees the pointer over
        // the widget before the button goes down, and sees it down before it comes up.
        quorl::mouse_move(ctx, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, true, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, false, x, y, 1);
        frame();
        return true;
    }
    // The frame runs between the key going down and coming up, so a test can read the effect of
    // the press at once, while the release waits for the next frame.
    void press(quorl::Key key) {
        quorl::key_press(ctx, key, 0);
        frame();
        quorl::key_release(ctx, key, 0);
    }
};

// Sets the store and the width and leaves the rest at its defaults: no scan, no row drawer and no
// offer unless the test adds them. The store is held by pointer, so it must outlive every frame
// drawn with these inputs.
ManagerInputs inputs(const ServicesStore& store, float width) {
    ManagerInputs in;
    in.store = &store;
    in.width = width;
    return in;
}

TEST(AppManager, an_empty_project_shows_no_items_and_none_set_up) {
    Frames f;
    ServicesStore store;
    AppManagerCard state;
    ManagerAsks asks;
    f.view = [&] { app_manager_page(f.ctx, inputs(store, 400), state, asks); };
    f.frames(2);
    EXPECT_TRUE(f.shows("No items yet"));
    EXPECT_TRUE(f.shows("None set up"));
    // The page adds to asks and does not clear it, so an empty list here speaks for both frames.
    EXPECT_TRUE(asks.empty());
}

TEST(AppManager, an_empty_folder_is_offered_a_set_up_that_answers_only_when_pressed) {
    for (const auto& [button, set_up] : {std::pair{"Set up a stack", true}, std::pair{"Skip", false}}) {
        // Everything is made anew for each button, since the answer to the first press stays in
        // state and would spoil the check made before the second.
        Frames f;
        ServicesStore store;
        AppManagerCard state;
        ManagerAsks asks;
        ManagerInputs in = inputs(store, 400);
        in.offer_set_up = true;
        f.view = [&] { app_manager_page(f.ctx, in, state, asks); };
        f.frames(3);
        EXPECT_TRUE(f.shows("No app yet"));
        EXPECT_FALSE(f.shows("No items yet")) << "the offer stands in place of the list";
        // The optional has three readings: unset for no answer yet, true for a stack, false for
        // Skip. This line tests that it is unset.
        EXPECT_FALSE(state.empty_folder_asked) << "nothing is answered before a press";
        ASSERT_TRUE(f.click(button)) << button;
        // Compared with a filled optional, because after Skip the value is false but present. A
        // plain truth test of the optional would pass for both buttons and miss a swapped answer.
        EXPECT_EQ(state.empty_folder_asked, std::optional<bool>(set_up)) << button;
    }
}

TEST(AppManager, an_added_kind_is_listed_and_its_plus_gives_the_notice) {
    Frames f;
    ServicesStore store;
    // Two kinds are added and neither has any entry, so the list must show their headers on the
    // strength of store.items alone, in place of the "No items yet" text.
    store.items = {ItemKind::Storage, ItemKind::LoadBalancing};
    AppManagerCard state;
    ManagerAsks asks;
    f.view = [&] { app_manager_page(f.ctx, inputs(store, 400), state, asks); };
    f.frames(2);
    EXPECT_TRUE(f.shows("Storage"));
    EXPECT_TRUE(f.shows("Load Balancing"));
    EXPECT_FALSE(f.shows("No items yet"));
    const auto storage = f.where("Storage");
    ASSERT_TRUE(storage);
    // The "+" sits at the header's right end; it shows while the kind has no entries.
    const quorl::Rect header = quorl::rect_of(f.ctx, [&] {
        // Rebuilds the header's id the way the page nests it, the label "item" inside the label
        // "storage". The pop leaves the id stack as it was, so the next frame's ids are not
        // shifted.
        quorl::push_label_id(f.ctx, "storage");
        const std::uint32_t id = quorl::id_from_label(f.ctx, "item");
        quorl::pop_id(f.ctx);
        return id;
    }());
    // Stops the test before a click point is worked out from a rectangle with no size, as when the
    // labels above no longer match the page's.
    ASSERT_GT(header.width, 0);
    // The point lies 26 pixels in from the right edge, at half height. A header at x 10 and 380
    // wide gives 10 + 380 - 26 = 364.
    const auto x = std::int32_t(header.x + header.width - 26), y = std::int32_t(header.y + header.height / 2);
    quorl::mouse_move(f.ctx, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, true, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, false, x, y, 1);
    f.frame();
    // Three frames were drawn for the click and just one ask came of it, so holding the button
    // down or resting the pointer on it does not repeat the ask.
    ASSERT_EQ(asks.size(), 1u);
    // get_if gives null when the ask is of another type, so the pointer is asserted before the
    // notice is read.
    const auto* notice = std::get_if<services::NotBuilt>(&asks[0]);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->name, "Storage");
    EXPECT_EQ(notice->text, "Adding a storage place (a local folder, or a local S3 server) comes in a later step.");
}

// Presses and lets go at the point, as a click does.
void click_at(Frames& f, float fx, float fy) {
    // Frames::click finds its target by text. This one takes coordinates, for buttons known by
    // their id and rectangle.
    const auto x = static_cast<std::int32_t>(fx), y = static_cast<std::int32_t>(fy);
    quorl::mouse_move(f.ctx, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, true, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, false, x, y, 1);
    f.frame();
}

TEST(AppManager, the_database_plus_says_what_it_does_and_asks_for_the_database) {
    Frames f;
    ServicesStore store;
    store.items = {ItemKind::Database};
    AppManagerCard state;
    ManagerAsks asks;
    f.view = [&] { app_manager_page(f.ctx, inputs(store, 400), state, asks); };
    f.frames(2);
    const quorl::Rect plus = quorl::rect_of(f.ctx, [&] {
        quorl::push_label_id(f.ctx, "database");
        // The button's id is made from the icon together with the tooltip, under the "database"
        // label. Finding a rectangle for it therefore also proves that the tooltip has the
        // expected wording.
        const std::uint32_t id = quorl::icon_button_id(f.ctx, "\xEE\x84\xBD", kDatabasePlusTooltip);
        quorl::pop_id(f.ctx);
        return id;
    }());
    ASSERT_GT(plus.width, 0) << "the + carries the tooltip that says what it does";
    click_at(f, plus.x + plus.width / 2, plus.y + plus.height / 2);
    EXPECT_TRUE(state.database_asked);
    EXPECT_FALSE(state.database_card_asked);
    // The request for a database goes out through a flag in state and not through asks, unlike the
    // notice that the Storage plus raises.
    EXPECT_TRUE(asks.empty());

    // The header itself asks for the Database card instead.
    state.database_asked = false;
    ASSERT_TRUE(f.click("Database"));
    EXPECT_TRUE(state.database_card_asked);
    EXPECT_FALSE(state.database_asked);
}

TEST(AppManager, a_redis_row_asks_for_the_key_store_browser_and_a_memcached_row_does_not) {
    // All three kinds must have a row. What differs is whether a click on the row sets
    // redis_asked.
    struct Case {
        scan::CacheKind kind;
        const char* title;
        bool asks;
    };
    const Case cases[] = {{scan::CacheKind::Redis, "Redis", true},
                          {scan::CacheKind::Valkey, "Valkey", true},
                          {scan::CacheKind::Memcached, "Memcached", false}};
    for (const Case& c : cases) {
        Frames f;
        ServicesStore store;
        scan::ScanResult scanned;
        // One cache as a scan would report it, found in the project and not added by the user, so
        // store.items and store.caches stay empty and the row can come from the scan alone.
        scanned.caches = {scan::Cache{c.kind, std::nullopt, {"CACHE_URL in .env"}}};
        AppManagerCard state;
        ManagerAsks asks;
        f.view = [&] {
            ManagerInputs in = inputs(store, 400);
            // The scan is passed by pointer and the inputs are built again each frame, so scanned
            // has to stay alive beside the view.
            in.scan = &scanned;
            app_manager_page(f.ctx, in, state, asks);
        };
        f.frames(2);
        // For Memcached this assertion carries half of the test: the row is there and can be
        // pressed, and the next line shows that the press asks for nothing.
        ASSERT_TRUE(f.click(c.title)) << c.title << " has no row";
        EXPECT_EQ(state.redis_asked, c.asks) << c.title;
        EXPECT_TRUE(asks.empty()) << c.title;
    }
}

TEST(AppManager, a_row_asking_to_remove_is_raised_once_a_frame) {
    Frames f;
    ServicesStore store;
    // Three entries with a command and no Postgres record, so all of them belong to the app's own
    // services.
    for (std::uint64_t id : {1, 2, 3}) {
        ServiceEntry& entry = store.entries.emplace_back();
        entry.id = id;
        entry.record.name = "svc";
        entry.record.cmd = "run";
    }
    AppManagerCard state;
    ManagerAsks asks;
    ManagerInputs in = inputs(store, 400);
    int drawn = 0;
    // The host draws the service rows through this callback and answers with the id of a row that
    // asks to be removed, or nothing. The page turns an id into an ask.
    in.service_rows = [&](quorl::Ctx& ctx, RowsOf) -> std::optional<std::uint64_t> {
        for (const ServiceEntry& entry : store.entries) {
            // Counts rows over all calls. Three after one frame means the page called the drawer
            // once, since a second call would make it six and could raise the same ask twice.
            ++drawn;
            quorl::text(ctx, "row " + std::to_string(entry.id), 0, 12, quorl::theme_marker(5), false);
        }
        // Answers with the same id on every call, as if the remove button were pressed in each
        // frame.
        return 3;
    };
    f.view = [&] { app_manager_page(f.ctx, in, state, asks); };
    f.frame();
    EXPECT_EQ(drawn, 3);
    ASSERT_EQ(asks.size(), 1u);
    const auto* remove = std::get_if<services::StopServiceRow>(&asks[0]);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->id, 3u);
    // The ask is a StopServiceRow with a flag for removing, so the right id alone would not prove
    // that a removal was asked for.
    EXPECT_TRUE(remove->remove);
    f.frame();
    EXPECT_EQ(asks.size(), 2u);  // one more frame, one more ask
    EXPECT_TRUE(f.shows("All stopped"));
}

// Every row under a kind gets its branch of the tree's line, the services'
// rows (drawn by the host) as well as the list's own, all along one edge.
TEST(AppManager, each_row_under_a_kind_draws_its_branch_of_the_tree) {
    Frames f;
    ServicesStore store;
    scan::ScanResult scanned;
    // The two cache rows are drawn by the list itself and the three service rows by the host's
    // callback, so both ways of drawing a row are covered in one tree.
    scanned.caches = {scan::Cache{scan::CacheKind::Redis, std::nullopt, {"REDIS_URL in .env"}},
                      scan::Cache{scan::CacheKind::Memcached, std::nullopt, {"MEMCACHE in .env"}}};
    for (std::uint64_t id : {1, 2, 3}) {
        ServiceEntry& entry = store.entries.emplace_back();
        entry.id = id;
        entry.record.name = "svc";
        entry.record.cmd = "run";
    }
    AppManagerCard state;
    ManagerAsks asks;
    f.view = [&] {
        ManagerInputs in = inputs(store, 400);
        in.scan = &scanned;
        // The callback gets the group it is to draw. Without the early return for Postgres, a call
        // for that group would draw the three rows again and upset the count of branches.
        in.service_rows = [&](quorl::Ctx& ctx, RowsOf of) -> std::optional<std::uint64_t> {
            if (of == RowsOf::Postgres) return std::nullopt;  // none of these is a Postgres
            for (const ServiceEntry& entry : store.entries) {
                quorl::Style row;
                // A row container of a known height, so the branch has a whole row to join and not
                // just a bare text.
                row.height = quorl::fixed(40);
                quorl::row(ctx, row);
                quorl::text(ctx, "row " + std::to_string(entry.id), 0, 12, quorl::theme_marker(5), false);
                quorl::end_container(ctx);
            }
            return std::nullopt;
        };
        app_manager_page(f.ctx, in, state, asks);
    };
    f.frames(2);
    ASSERT_TRUE(f.shows("row 3"));
    ASSERT_TRUE(f.shows("Memcached"));
    // The branch is recognised by its theme colour and its size among all the shapes drawn, as the
    // vertices carry no name or id.
    const quorl::Colour colour = f.ctx.theme.palette[kBranchPaletteEntry];
    std::vector<float> lines_x;
    std::size_t stubs = 0;
    const auto& vertices = f.ctx.draw.vertices;
    // Four vertices from i on must exist before a box is read. The sum stands on the left because
    // size() is unsigned, and size() - 3 would wrap to a huge number on an empty list.
    for (std::size_t i = 0; i + 3 < vertices.size();) {
        const quorl::DrawVertex& v = vertices[i];
        // The kind of shape travels as a float in params[1]. Adding a half before the cut rounds
        // it to the nearest whole number, so 1.9999 still reads as 2.
        if (int(v.params[1] + 0.5f) != int(quorl::DrawKind::RoundedBox)) {
            ++i;
            continue;
        }
        // The half sizes are doubled to get the width, and a box as wide as the stroke is an
        // upright line. Taking the corner's local offset from its position gives the box's centre,
        // the same x whichever corner comes first.
        if (v.colour == colour && v.half[0] * 2 == kBranchStroke) lines_x.push_back(v.pos[0] - v.local[0]);
        // A stub lies flat: its height is the stroke and its width is 4, so it is told from the
        // upright line by which side is thin.
        if (v.colour == colour && v.half[1] * 2 == kBranchStroke && v.half[0] * 2 == 4) ++stubs;
        // A rounded box takes four vertices in a row, so the step passes the whole box and counts
        // it once. Other shapes are stepped over one vertex at a time, above.
        i += 4;
    }
    EXPECT_EQ(lines_x.size(), 5u) << "three service rows and two cache rows";
    EXPECT_EQ(stubs, 5u);
    for (float x : lines_x) EXPECT_FLOAT_EQ(x, lines_x.front()) << "one edge for the whole list";
}

// The user's own Postgres is listed under Database, the app's service
// under App, each once.
TEST(AppManager, a_postgres_row_stands_under_database_and_the_app_under_app) {
    Frames f;
    ServicesStore store;
    ServiceEntry& app = store.entries.emplace_back();
    app.id = 1;
    app.record.name = "Web";
    app.record.cmd = "node server.js";
    ServiceEntry& yours = store.entries.emplace_back();
    yours.id = 2;
    yours.record.name = "Your Postgres";
    // An engaged postgres record is what marks the entry as a Postgres. The drawer below sorts the
    // rows by it.
    yours.record.postgres.emplace();
    AppManagerCard state;
    ManagerAsks asks;
    ManagerInputs in = inputs(store, 400);
    in.service_rows = [&](quorl::Ctx& ctx, RowsOf rows) -> std::optional<std::uint64_t> {
        for (const ServiceEntry& entry : store.entries) {
            const bool postgres = entry.record.postgres.has_value();
            // Passes over entries of the other group. Asked for Postgres it skips "Web" and draws
            // "Your Postgres", asked for Others it does the reverse, so two calls draw each entry
            // once.
            if ((rows == RowsOf::Postgres && !postgres) || (rows == RowsOf::Others && postgres)) continue;
            quorl::text(ctx, "row " + entry.record.name, 0, 12, quorl::theme_marker(5), false);
        }
        return std::nullopt;
    };
    f.view = [&] { app_manager_page(f.ctx, in, state, asks); };
    f.frames(2);
    // Collects the top of every painted text that matches, so the length of the result says how
    // often it was drawn. Frames::where would keep one match and hide a row drawn twice.
    auto top_of = [&](std::string_view text) {
        std::vector<float> tops;
        for (const quorl::PaintedText& p : f.ctx.painted_texts)
            if (quorl::painted_text(f.ctx, p) == text) tops.push_back(p.y);
        return tops;
    };
    const std::vector<float> app_heading = top_of("App"), database_heading = top_of("Database");
    const std::vector<float> web = top_of("row Web"), postgres = top_of("row Your Postgres");
    // The sizes are asserted and not just expected, because the comparisons below read element 0,
    // which an empty vector does not have.
    ASSERT_EQ(app_heading.size(), 1u);
    ASSERT_EQ(database_heading.size(), 1u);
    ASSERT_EQ(web.size(), 1u) << "the app's row is drawn once";
    ASSERT_EQ(postgres.size(), 1u) << "the Postgres row is drawn once";
    // App comes first in the list, Database after it.
    EXPECT_LT(app_heading[0], web[0]);
    // y grows downwards, so the chain of three comparisons puts each row below its own heading,
    // and the app's row above the next heading.
    EXPECT_LT(web[0], database_heading[0]);
    EXPECT_LT(database_heading[0], postgres[0]);
}

TEST(AppManager, a_narrow_column_cuts_its_header_texts_and_shows_each_whole_on_hover) {
    ServicesStore store;
    // One entry is needed for the "All stopped" text checked below. A project with none says "None
    // set up", as the first test shows.
    store.entries.emplace_back().record.name = "web";
    // 308: the column of the window's default size (1280 wide).
    for (const float width : {150.0f, 200.0f, 308.0f, 700.0f}) {
        Frames f;
        AppManagerCard state;
        ManagerAsks asks;
        ManagerInputs in = inputs(store, width);
        in.show_summary = true;
        f.view = [&] {
            quorl::Style column;
            // The column is given the same width as the page's inputs, so the real room and the
            // width the page reckons with agree. Clipping keeps a long text from spilling out of
            // it.
            column.width = quorl::fixed(width);
            column.height = quorl::fixed(400);
            column.clip = true;
            quorl::column(f.ctx, column);
            app_manager_page(f.ctx, in, state, asks);
            quorl::end_container(f.ctx);
        };
        f.frames(2);
        for (const std::string_view text : {std::string_view("App Manager"), std::string_view("All stopped")}) {
            // Looks the node up by hand because its width and font are needed, which Frames::where
            // does not give. The pointer goes into ctx.nodes, so everything is read from it before
            // the next frame runs.
            const quorl::Node* node = nullptr;
            for (const quorl::Node& n : f.ctx.nodes)
                if ((n.flags & quorl::kTextNode) && std::string_view(f.ctx.text_arena).substr(n.text_start, n.text_length) == text)
                    node = &n;
            ASSERT_NE(node, nullptr) << text << " at " << width;
            // The text is cut when its natural width is more than its box by over half a pixel.
            // The margin absorbs rounding: 120.3 in a box of 120 counts as whole, 130 in the same
            // box as cut.
            const bool cut = quorl::text_width(f.ctx, node->font, node->font_size, text, false) > node->w + 0.5f;
            // Of the four widths, 150 and 200 must cut both texts, while 308 and 700 must leave
            // both whole.
            EXPECT_EQ(cut, width < 300) << text << " at " << width;
            const auto x = std::int32_t(node->x + node->w / 2), y = std::int32_t(node->y + node->h / 2);
            quorl::mouse_move(f.ctx, x, y, 1);
            // Waits up to 120 frames, two seconds of page time, for a tooltip shown in the current
            // frame. For a text that is not cut the loop runs to its end, which gives a wrong
            // tooltip time to appear.
            for (int i = 0; i < 120 && f.ctx.tooltip.shown_frame != f.ctx.frame; ++i) f.frame();
            // The tooltip's text is compared too, so one that belongs to some other widget does
            // not count.
            const bool tip = f.ctx.tooltip.shown_frame == f.ctx.frame && f.ctx.tooltip.text == text;
            EXPECT_EQ(tip, cut) << text << " at " << width << ": a tooltip only for a cut text, with its whole text";
            // Moves the pointer far outside the 1000 by 800 window and lets two frames pass, so a
            // tooltip from this text cannot be taken for one of the next text.
            quorl::mouse_move(f.ctx, 5000, 5000, 1);
            f.frames(2);
        }
    }
}

TEST(AppManager, without_a_row_drawer_no_service_row_is_drawn) {
    Frames f;
    ServicesStore store;
    store.entries.emplace_back().record.name = "web";
    AppManagerCard state;
    ManagerAsks asks;
    // inputs() leaves service_rows unset, so the page has to check for a drawer before it calls
    // one. The App heading still comes from the entry in the store.
    f.view = [&] { app_manager_page(f.ctx, inputs(store, 400), state, asks); };
    f.frames(2);
    EXPECT_TRUE(f.shows("App"));
    EXPECT_FALSE(f.shows("web"));
}

TEST(AddItemMenu, keys_move_the_highlight_and_enter_skips_what_is_there) {
    Frames f;
    // The braces clear every flag, so the one set on the next line is the sole kind marked as
    // added.
    ItemFlags present{};
    present[std::size_t(ItemKind::Framework)] = true;  // entry 0
    std::vector<MenuEntry> entries = menu_entries(present, {});
    ASSERT_EQ(entries.size(), 12u);
    // Entry 0 is taken, so the first one that can be picked is 1, the place where a menu would put
    // its highlight.
    EXPECT_EQ(first_free_entry(entries), 1u);
    // Starts on the taken entry on purpose, to give Enter something it must refuse.
    std::size_t selection = 0;
    std::optional<ItemKind> picked;
    f.view = [&] {
        // Stored just when there is a pick. Assigning the result every frame would wipe a pick
        // with the empty answer of the frame after it.
        if (auto p = add_item_menu_body(f.ctx, entries, selection)) picked = p;
    };
    f.frames(2);
    EXPECT_TRUE(f.shows("Already added"));
    EXPECT_TRUE(f.shows("Add to the App Manager"));
    f.press(quorl::kKeyEnter);  // on Framework, which is there
    f.frame();
    EXPECT_FALSE(picked);
    f.press(quorl::kKeyUp);
    EXPECT_EQ(selection, 11u);  // wraps to the last
    f.press(quorl::kKeyDown);
    EXPECT_EQ(selection, 0u);
    f.press(quorl::kKeyRight);
    // Right goes two entries on, from 0 to 2, and Left comes back. A further Left at 0 stays
    // there, unlike Up, which wraps from 0 to 11.
    EXPECT_EQ(selection, 2u);
    f.press(quorl::kKeyLeft);
    EXPECT_EQ(selection, 0u);
    f.press(quorl::kKeyLeft);
    EXPECT_EQ(selection, 0u);
    // Down moves from the taken entry 0 to entry 1, and Enter there gives a pick at last.
    f.press(quorl::kKeyDown);
    f.press(quorl::kKeyEnter);
    f.frame();
    EXPECT_EQ(picked, ItemKind::Api);
    // A click on an entry that is there picks nothing.
    picked.reset();
    ASSERT_TRUE(f.click("Framework"));
    EXPECT_FALSE(picked);
    ASSERT_TRUE(f.click("Mail"));
    EXPECT_EQ(picked, ItemKind::Mail);
}

TEST(AddItemMenu, a_pick_adds_the_kind_then_does_what_its_plus_does) {
    AppManagerCard state;
    ManagerAsks asks;
    // Called without a frame or a page, since it works on state and asks alone. Three outcomes
    // follow: Network does nothing visible here, Caching opens a dialog through state, and SEO
    // raises a notice.
    plus_on_kind(ItemKind::Network, state, asks);
    EXPECT_TRUE(asks.empty());
    plus_on_kind(ItemKind::Caching, state, asks);
    EXPECT_TRUE(asks.empty());
    EXPECT_TRUE(state.cache_dialog_open);
    plus_on_kind(ItemKind::Seo, state, asks);
    // The two calls before raised nothing, so the one ask must be the SEO notice. std::get would
    // throw on another type and fail the test.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(std::get<services::NotBuilt>(asks[0]).name, "SEO");
}

TEST(AddItemMenu, the_header_button_opens_the_popup_and_a_pick_asks_to_add) {
    Frames f;
    ServicesStore store;
    AppManagerCard state;
    ManagerAsks asks;
    f.view = [&] { app_manager_page(f.ctx, inputs(store, 600), state, asks); };
    f.frames(2);
    const quorl::Rect plus =
        quorl::rect_of(f.ctx, quorl::icon_button_id(f.ctx, "\xEE\x84\xBD", "Add an item: a database, caching, mail and more"));
    ASSERT_GT(plus.width, 0);
    const auto x = std::int32_t(plus.x + plus.width / 2), y = std::int32_t(plus.y + plus.height / 2);
    quorl::mouse_move(f.ctx, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, true, x, y, 1);
    f.frame();
    quorl::mouse_button(f.ctx, 0, false, x, y, 1);
    // The first of these frames takes in the release, and the others give the popup time to open
    // and settle before its texts are looked up.
    f.frames(4);
    ASSERT_TRUE(f.shows("Add to the App Manager"));
    // The project has no items, so the first entry is free and the highlight starts on it.
    EXPECT_EQ(state.menu_selection, 0u);
    ASSERT_TRUE(f.click("Mail"));
    // One pick raises two asks, and their order counts: the kind is added first, then comes what
    // its plus does, here the notice for Mail. A host that works through the list in order has the
    // item before the notice.
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(std::get<services::AddItem>(asks[0]).kind, ItemKind::Mail);
    EXPECT_EQ(std::get<services::NotBuilt>(asks[1]).name, "Mail");
}

TEST(PackOffer, set_up_form_and_virtualization_off_form) {
    for (bool off : {false, true}) {
        Frames f;
        std::optional<PackChoice> choice;
        f.view = [&] {
            // Keeps the last choice made, since pack_offer answers just in the frame of a press.
            if (auto c = pack_offer(f.ctx, "Redis", off)) choice = c;
        };
        f.frames(2);
        EXPECT_TRUE(f.shows("Redis needs the tessaloo Linux pack on Windows."));
        // Each text is compared with the flag and not merely looked for, so both passes check what
        // is missing as well as what is there.
        EXPECT_EQ(f.shows("It needs virtualization, which is turned off on this PC."), off);
        EXPECT_EQ(f.shows("It takes a few minutes, and may need one restart."), !off);
        EXPECT_EQ(f.shows("Do it myself"), !off);
        EXPECT_EQ(f.shows("Set up"), !off);
        EXPECT_EQ(f.shows("Turn on virtualization"), off);
        ASSERT_TRUE(f.click(off ? "Turn on virtualization" : "Set up"));
        EXPECT_EQ(choice, off ? PackChoice::TurnOnVirtualization : PackChoice::SetUp);
        // The offer is drawn every frame whatever was chosen, so one set-up can press several
        // buttons. The stored choice must be cleared between them, or an old one could hide a
        // press without effect.
        choice.reset();
        ASSERT_TRUE(f.click("Later"));
        EXPECT_EQ(choice, PackChoice::Later);
        if (!off) {
            choice.reset();
            ASSERT_TRUE(f.click("Do it myself"));
            EXPECT_EQ(choice, PackChoice::Myself);
        }
    }
}

TEST(AppManager, added_cache_servers_wait_for_the_pack_and_its_offer_names_them) {
    // Pack states against what the page must show: not available gives the offer without its
    // button, available but not ready gives both, and ready gives neither.
    struct Case {
        PackInputs pack;
        std::string_view detail;
        bool offer, set_up;
    };
    const Case cases[] = {
        {{false, false, false}, kCacheNeedsPack, true, false},
        {{true, false, false}, kCacheNeedsPack, true, true},
        {{true, true, false}, kCacheAdded, false, false},
    };
    for (const Case& c : cases) {
        Frames f;
        ServicesStore store;
        store.items = {ItemKind::Caching};
        // Two of the three servers are Redis, yet the offer must read "Redis and Valkey", so each
        // kind is named once however many servers wait.
        store.caches = {CacheEntry{CacheKind::Redis, std::nullopt, {}}, CacheEntry{CacheKind::Valkey, 6380, {}},
                        CacheEntry{CacheKind::Redis, 6381, {}}};
        AppManagerCard state;
        ManagerAsks asks;
        ManagerInputs in = inputs(store, 600);
        in.pack = c.pack;
        f.view = [&] { app_manager_page(f.ctx, in, state, asks); };
        f.frames(2);
        EXPECT_TRUE(f.shows(c.detail)) << c.detail;
        EXPECT_EQ(f.shows("Redis and Valkey needs the tessaloo Linux pack on Windows."), c.offer) << c.detail;
        // The extra sentence belongs to the first case alone, where the offer is shown and the
        // pack is not available.
        EXPECT_EQ(f.shows("The Linux pack is only available on Windows."), c.offer && !c.pack.available);
        EXPECT_EQ(f.shows("Set up"), c.set_up);
        if (c.set_up) {
            ASSERT_TRUE(f.click("Set up"));
            // Must hold before the two lines that read through the optional, which is empty until
            // a button is pressed.
            ASSERT_TRUE(state.pack_asked);
            EXPECT_EQ(state.pack_asked->choice, PackChoice::SetUp);
            EXPECT_EQ(state.pack_asked->names, "Redis and Valkey");
        }
    }
}

}  // namespace
}  // namespace services

namespace services {

TEST(AddItemMenu, the_cache_kinds_tell_the_server_from_its_fork_and_name_the_one_chosen) {
    Frames f;
    AppManagerCard state;
    // The same flag that plus_on_kind sets for Caching, set by hand so that the dialog can be
    // tested without the page.
    state.cache_dialog_open = true;
    ManagerAsks asks;
    f.view = [&] { add_cache_server_dialog(f.ctx, state, asks); };
    f.frames(3);
    EXPECT_TRUE(f.shows("The original server"));
    EXPECT_TRUE(f.shows("Its open-source fork"));
    // Redis is the choice when the dialog opens, so its sentence shows before any click.
    EXPECT_TRUE(f.shows("Redis has no Windows build, so it runs in the tessaloo Linux pack: the same Redis your servers run."));
    ASSERT_TRUE(f.click("Valkey"));
    // Lets the dialog draw itself again with the new choice, so the sentence looked up next names
    // Valkey in both places.
    f.frames(2);
    EXPECT_TRUE(f.shows("Valkey has no Windows build, so it runs in the tessaloo Linux pack: the same Valkey your servers run."));
    ASSERT_TRUE(f.click("Add"));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(std::get<AddCacheServer>(asks[0]).kind, CacheKind::Valkey);
}

TEST(AppManager, an_added_cache_servers_row_says_what_the_pack_needs_and_a_click_does_it) {
    // Each case pairs a pack state with the row's text and with what a click does: ask the pack
    // for something, open the server's keys, or nothing at all.
    struct Case {
        PackInputs pack;
        std::string_view status;
        std::optional<PackChoice> asked;  // what a click asks of the pack
        bool opens = false;               // a click opens the server's keys
    };
    const Case cases[] = {
        {{true, false, false}, kCacheNeedsPack, PackChoice::SetUp},
        {{true, false, true}, kCacheNoVirtualization, PackChoice::TurnOnVirtualization},
        {{true, true, false}, kCacheAdded, std::nullopt, true},
        {{false, false, false}, kCacheNeedsPack, std::nullopt},  // no pack on this system: nothing to ask
    };
    for (const Case& c : cases) {
        Frames f;
        ServicesStore store;
        store.items = {ItemKind::Caching};
        store.caches = {CacheEntry{CacheKind::Valkey, 6380, {}}};
        AppManagerCard state;
        ManagerAsks asks;
        ManagerInputs in = inputs(store, 600);
        in.pack = c.pack;
        f.view = [&] { app_manager_page(f.ctx, in, state, asks); };
        f.frames(2);
        EXPECT_TRUE(f.shows(c.status)) << c.status;
        state.pack_asked.reset();
        // The match is on the whole text, so this presses the row's name and not the offer's
        // sentence, which also contains the word.
        ASSERT_TRUE(f.click("Valkey")) << c.status;
        f.frames(1);
        EXPECT_EQ(state.redis_asked, c.opens) << c.status;
        // Compares presence with presence, so a request that should not have been made fails the
        // case as much as a missing one.
        EXPECT_EQ(state.pack_asked.has_value(), c.asked.has_value()) << c.status;
        if (c.asked && state.pack_asked) {
            EXPECT_EQ(state.pack_asked->choice, *c.asked);
            EXPECT_EQ(state.pack_asked->names, "Valkey");
        }
        // Only a ready pack offers its settings on the row.
        state.pack_asked.reset();
        // The click on the row may have set this flag. Cleared, it shows below whether the
        // settings button also counted as a click on the row.
        state.redis_asked = false;
        // The icon is a text node like any other, so click() finds it and returns false when the
        // row has no settings button.
        const bool settings = f.click("\xEE\x85\x94");  // the settings button's U+E154
        EXPECT_EQ(settings, c.opens) << c.status;
        if (settings) {
            f.frames(1);
            ASSERT_TRUE(state.pack_asked) << c.status;
            EXPECT_EQ(state.pack_asked->choice, PackChoice::Settings);
            EXPECT_FALSE(state.redis_asked) << "the button is not a click on the row";
        }
    }
}

TEST(AppManager, each_added_cache_server_has_a_row_that_says_it_waits_for_the_linux_pack) {
    struct Row {
        std::vector<CacheEntry> caches;
        std::vector<std::string_view> names;
    };
    // The case with no servers checks that the Caching kind alone gives no waiting text, while the
    // other two give one for each server.
    const Row rows[] = {{{}, {}},
                        {{{CacheKind::Redis, std::nullopt, {}}}, {"Redis"}},
                        {{{CacheKind::Redis, std::nullopt, {}}, {CacheKind::Valkey, 6380, {}}}, {"Redis", "Valkey"}}};
    for (const Row& row : rows) {
        Frames f;
        ServicesStore store;
        store.items = {ItemKind::Caching};
        store.caches = row.caches;
        AppManagerCard state;
        ManagerAsks asks;
        f.view = [&] { app_manager_page(f.ctx, inputs(store, 400), state, asks); };
        f.frames(2);
        // Counted by hand, since shows() cannot tell one waiting row from two.
        std::size_t said = 0;
        for (const quorl::Node& n : f.ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(f.ctx.text_arena).substr(n.text_start, n.text_length) == kCacheNeedsPack)
                ++said;
        EXPECT_EQ(said, row.caches.size());
        for (std::string_view name : row.names) EXPECT_TRUE(f.shows(name)) << name;
    }
}

}  // namespace services
