// The schema diagram's model: boxes and lines built from the schema, the
// filter, saved positions merged with the automatic layout, and the save
// rule that writes the layout once a change has settled.
#include "space/db/diagram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/path.h"
#include "space/db/diagramlayout.h"

namespace {

using db::ColumnInfo;
using db::DiagramInput;
using db::DiagramState;
using db::ForeignKeyInfo;
using db::SchemaSnapshot;
using db::TableInfo;

// Without key the position keeps its default, which the diagram takes as not part of the primary
// key.
ColumnInfo column(std::string name, std::string type = "integer", bool key = false) {
    ColumnInfo c;
    c.name = std::move(name);
    c.type = std::move(type);
    if (key) c.key_position = 1;
    return c;
}

TableInfo table(std::string schema, std::string name, std::vector<ColumnInfo> columns,
                std::vector<ForeignKeyInfo> keys = {}) {
    TableInfo t;
    t.schema = std::move(schema);
    t.name = std::move(name);
    t.columns = std::move(columns);
    t.foreign_keys = std::move(keys);
    return t;
}

// Every key gets the same name, so no result in these tests may depend on telling keys apart by
// name.
ForeignKeyInfo fk(std::vector<std::string> columns, std::string schema, std::string table,
                  std::vector<std::string> refs) {
    return {"fk", std::move(columns), std::move(schema), std::move(table), std::move(refs)};
}

// customers <- orders -> sales.items (two-column key), and a log table.
SchemaSnapshot shop() {
    // The order matters, because the tests address tables by index: 0 customers, 1 orders, 2
    // sales.items, 3 log. Append new tables at the end, or the expected indexes shift.
    SchemaSnapshot s;
    s.tables.push_back(table("public", "customers", {column("id", "integer", true), column("name", "text")}));
    s.tables.push_back(table("public", "orders",
                             {column("id", "integer", true), column("customer_id"), column("item_a"),
                              column("item_b")},
                             {fk({"customer_id"}, "public", "customers", {"id"}),
                              fk({"item_a", "item_b"}, "sales", "items", {"a", "b"})}));
    s.tables.push_back(table("sales", "items", {column("a", "integer", true), column("b", "integer", true)}));
    s.tables.push_back(table("public", "log", {column("at", "timestamp with time zone")}));
    return s;
}

// Gives a state as if the file had been loaded, without touching the disk. The saved entry is
// looked up under loaded_key, so both have to be set before the build, which merges the positions.
DiagramState built(const SchemaSnapshot& schema, db::SavedDiagrams saved = {}) {
    DiagramState state;
    state.loaded_key = "shop";
    state.saved = std::move(saved);
    db::build_diagram(state, schema);
    return state;
}

TEST(DiagramModel, BoxesCarryTitlesRowsAndHeights) {
    SchemaSnapshot s = shop();
    std::vector<ColumnInfo> wide;
    // 45 columns are more than the 30 rows a box shows, so 15 are hidden.
    for (int i = 0; i < 45; ++i) wide.push_back(column("c" + std::to_string(i)));
    wide[0].type = "character varying(255)";
    s.tables.push_back(table("public", "wide", wide, {fk({"c39"}, "public", "customers", {"id"})}));
    const DiagramState state = built(s);
    ASSERT_EQ(state.tables.size(), 5u);
    EXPECT_EQ(state.tables[0].title, "customers");
    // The title leaves out the schema for public tables and keeps it for others, while the key
    // always has it.
    EXPECT_EQ(state.tables[2].title, "sales.items");
    EXPECT_EQ(state.tables[2].key, "sales.items");
    EXPECT_EQ(state.tables[0].key, "public.customers");
    EXPECT_TRUE(state.tables[0].rows[0].primary_key);
    EXPECT_FALSE(state.tables[0].rows[1].primary_key);
    EXPECT_TRUE(state.tables[1].rows[1].foreign_key);
    EXPECT_FALSE(state.tables[1].rows[0].foreign_key);
    // A box takes 84 plus 22 for each row, so the log's single row gives 84 + 22 = 106.
    EXPECT_EQ(state.tables[3].height, 106);

    const db::DiagramTable& w = state.tables[4];
    EXPECT_EQ(w.rows.size(), 30u);
    EXPECT_EQ(w.column_count, 45u);
    EXPECT_EQ(w.hidden_columns, 15u);
    // The line for the hidden columns takes a row's height as well: 84 + 31 * 22 = 766.
    EXPECT_EQ(w.height, 766);
    // The long type is cut to 16 characters and an ellipsis; "integer" is short enough to stay
    // whole.
    EXPECT_EQ(w.rows[0].type, "character varyin…");
    EXPECT_EQ(w.rows[1].type, "integer");
    // Its key on the 40th column, beyond the rows shown, anchors below the last row.
    const db::DiagramLink& link = state.links.back();
    EXPECT_EQ(link.from, 4u);
    // An anchor is the middle of a row as a share of the box height. The hidden column uses the
    // slot after row 29: 30.5 * 22 + 73 = 744, and 744 / 766 is about 0.97.
    EXPECT_NEAR(link.from_anchor, (30.5f * 22 + 73) / 766, 1e-6);
    EXPECT_NEAR(link.from_anchor, 0.97f, 0.005f);
    // The first row's middle is at 0.5 * 22 + 73 = 84, and 84 / 106 is about 0.79.
    EXPECT_NEAR(db::column_anchor(0, 106), 0.79f, 0.005f);
    // Anchors are held between 0.02 and 0.98. Here 84 / 10 would lie far below the box, and in the
    // next check 84 / 1000000 would sit almost on its top edge.
    EXPECT_EQ(db::column_anchor(0, 10), 0.98f);
    EXPECT_EQ(db::column_anchor(0, 1e6f), 0.02f);
}

TEST(DiagramModel, ALineForEveryColumnPairWhoseEndsExist) {
    SchemaSnapshot s = shop();
    // A key to a table that is not in the schema, one to a column the
    // referenced table lacks, one from a column the table lacks, and one
    // with fewer referenced columns than local ones.
    s.tables[3].columns.push_back(column("customer"));
    s.tables[3].foreign_keys = {fk({"customer"}, "public", "gone", {"id"}),
                                fk({"customer"}, "public", "customers", {"nope"}),
                                fk({"ghost"}, "public", "customers", {"id"}),
                                fk({"at", "customer"}, "public", "customers", {"id"})};
    const DiagramState state = built(s);
    // One line for orders to customers, two for the column pairs of the key to sales.items, and
    // one for the only pair of the log's keys that has both ends.
    ASSERT_EQ(state.links.size(), 4u);
    EXPECT_EQ(state.links[0].from, 1u);
    EXPECT_EQ(state.links[0].to, 0u);
    EXPECT_EQ(state.links[1].to, 2u);
    EXPECT_EQ(state.links[2].to, 2u);
    EXPECT_EQ(state.links[3].from, 3u);  // only the pair ("at", "id")
    // Numbers start at 1 and run on without gaps, so a skipped pair uses none up.
    for (std::size_t i = 0; i < state.links.size(); ++i) EXPECT_EQ(state.links[i].number, std::int32_t(i) + 1);
    // Both columns of the log's dangling keys still carry the mark.
    EXPECT_TRUE(state.tables[3].rows[1].foreign_key);
    // A port number per (box, column): orders.customer_id, customers.id, ...
    EXPECT_EQ(state.links[0].from_port, 0u);
    EXPECT_EQ(state.links[0].to_port, 1u);
    // The last link ends at customers.id just as the first one does, so both share that column's
    // port.
    EXPECT_EQ(state.links[3].to_port, 1u);
}

// Ids and ports belong to the table's key and the column, not to a place in the list, so a table
// put in front must not change them.
TEST(DiagramModel, IdsAndPortNumbersSurviveRebuilds) {
    DiagramState state = built(shop());
    const std::uint32_t orders = state.tables[1].id;
    const std::uint32_t port = state.links[1].from_port;
    SchemaSnapshot s = shop();
    s.tables.insert(s.tables.begin(), table("public", "new", {column("id")}));
    // The same state is built again, since it is what remembers the numbers given out before.
    db::build_diagram(state, s);
    EXPECT_EQ(state.tables[2].key, "public.orders");
    EXPECT_EQ(state.tables[2].id, orders);
    // The four tables of the first build already have their ids, so the new one gets the next, 5,
    // although it now stands first.
    EXPECT_EQ(state.tables[0].id, 5u);
    EXPECT_EQ(state.links[1].from_port, port);
}

// A true flag means the table is dimmed. The filter loses its outer blanks and its capitals, then
// may be found anywhere in the table name, the schema and name joined by a dot, or a column name.
// An empty filter dims nothing.
TEST(DiagramModel, TheFilterDimsWhatDoesNotMatchWithoutCase) {
    const SchemaSnapshot s = shop();
    DiagramState state = built(s);
    struct Case {
        const char* filter;
        std::vector<bool> hidden;
    };
    const Case cases[] = {
        {"", {false, false, false, false}},
        {"  ORD \t", {true, false, true, true}},       // a table name
        {"SALES.", {true, true, false, true}},         // schema "." name
        {"CUSTOMER_", {true, false, true, true}},      // a column name
        {"public.log", {true, true, true, false}},
        {"zzz", {true, true, true, true}},
    };
    for (const Case& c : cases) {
        db::apply_diagram_filter(state, c.filter, s);
        EXPECT_EQ(state.hidden, c.hidden) << c.filter;
    }
    // The cleaned filter is returned. No name here contains "ab", so this also dims all four
    // tables, which the next step relies on.
    EXPECT_EQ(db::apply_diagram_filter(state, " Ab ", s), "ab");
    // The same filter again leaves the flags alone.
    state.hidden[0] = false;
    db::apply_diagram_filter(state, "AB", s);
    EXPECT_FALSE(state.hidden[0]);
}

// The expected places come from the same layout function, so what is tested is that the build
// hands it the right boxes and links, in table order. No view was saved, so a fit is asked for.
TEST(DiagramModel, ANewLayoutComesFromTheAutomaticLayoutAndAsksForAFit) {
    const DiagramState state = built(shop());
    std::vector<db::LayoutBox> boxes;
    // Every box is 240 wide; only the heights differ between tables.
    for (const auto& t : state.tables) boxes.push_back({t.key, 240, t.height});
    std::vector<db::LayoutLink> links;
    for (const auto& l : state.links) links.emplace_back(l.from, l.to);
    const auto at = db::auto_layout(boxes, links);
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(state.tables[i].x, at[i].x);
        EXPECT_EQ(state.tables[i].y, at[i].y);
    }
    EXPECT_TRUE(state.fit_pending);
}

TEST(DiagramModel, SavedPositionsStayAndNewTablesGoBelowThem) {
    db::SavedDiagrams saved;
    saved["shop"].boxes = {{"public.customers", {-100, 40}}, {"public.orders", {300, 500}},
                           {"sales.items", {700, 33}}, {"public.log", {0, 1000}}};
    // A saved view is restored as it is, which is why no fit may be pending at the end.
    saved["shop"].view = db::Viewport{10, 20, 0.5f};
    SchemaSnapshot s = shop();
    // Two new tables, one referring to the other.
    s.tables.push_back(table("public", "tags", {column("id", "integer", true)}));
    // Because it refers to tags, tag_links is placed one column to the right of it.
    s.tables.push_back(table("public", "tag_links", {column("tag")}, {fk({"tag"}, "public", "tags", {"id"})}));
    const DiagramState state = built(s, saved);
    EXPECT_EQ(state.tables[0].x, -100);
    EXPECT_EQ(state.tables[3].y, 1000);
    // Below the lowest saved box (the log: 1000 + 106) by 100, from x -100,
    // side by side, on the grid.
    EXPECT_EQ(state.tables[4].x, db::snap_to_grid(-100));   // tags, the root
    // One column step is 392: the box width of 240 and 152 between the columns.
    EXPECT_EQ(state.tables[5].x, db::snap_to_grid(-100 + 392));
    EXPECT_EQ(state.tables[4].y, db::snap_to_grid(1206));
    EXPECT_EQ(state.tables[5].y, db::snap_to_grid(1206));
    EXPECT_EQ(state.view, (db::Viewport{10, 20, 0.5f}));
    EXPECT_FALSE(state.fit_pending);
}

// A saved box that matches no table must not push the new boxes down: they land where a fresh
// layout puts them and not below 5000. The saved view still applies, so there is no fit.
TEST(DiagramModel, ASavedLayoutMatchingNoTableIsLaidOutAnewWithItsView) {
    db::SavedDiagrams saved;
    saved["shop"].boxes = {{"public.renamed", {5000, 5000}}};
    saved["shop"].view = db::Viewport{1, 2, 0.75f};
    const DiagramState fresh = built(shop());
    const DiagramState state = built(shop(), saved);
    for (std::size_t i = 0; i < state.tables.size(); ++i) {
        EXPECT_EQ(state.tables[i].x, fresh.tables[i].x);
        EXPECT_EQ(state.tables[i].y, fresh.tables[i].y);
    }
    EXPECT_EQ(state.view, (db::Viewport{1, 2, 0.75f}));
    EXPECT_FALSE(state.fit_pending);
}

TEST(DiagramModel, MovesAndViewChangesAreNoticed) {
    DiagramState state = built(shop());
    // The build leaves its own positions as the state to compare with, so placing the boxes
    // doesn't count as a change.
    db::note_diagram_changes(state, 1);
    EXPECT_FALSE(state.dirty);
    state.view.zoom = 0;  // counts as 1, as the snapshot does
    db::note_diagram_changes(state, 1);
    EXPECT_FALSE(state.dirty);
    // Not a number differs from the position noted before, so it has to count as a change too. The
    // time given to the call is kept in changed_at, from which the delay before a save is
    // measured.
    state.tables[2].x = std::numeric_limits<float>::quiet_NaN();
    db::note_diagram_changes(state, 2);
    EXPECT_TRUE(state.dirty);
    EXPECT_EQ(state.changed_at, 2.0);
    // Cleared by hand, as a save would do, so that the next check sees the pan alone.
    state.dirty = false;
    state.view.pan_x += 1;
    db::note_diagram_changes(state, 3);
    EXPECT_TRUE(state.dirty);
}

// Gives each test its own project folder, named after the test, so that tests can't read each
// other's diagram files.
struct DiagramSaves : ::testing::Test {
    std::filesystem::path folder;
    std::string project;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("diagram-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, since several tests take an empty folder
        // to mean that nothing was written.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        project = core::path_to_utf8(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string file() const {
        // Writes go on in the background, so without this wait the read could come before the file
        // is there. A missing file reads as empty text.
        db::wait_for_diagram_writes();
        return core::read_file(db::diagram_file_path(project)).value_or("");
    }
};

// Time is simulated at 60 frames a second and nothing sleeps. A save needs both the button
// released and a pause since the last change.
TEST_F(DiagramSaves, ADragIsWrittenOnceAfterTheButtonIsReleasedAndTheMoveSettled) {
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    // The file is read in the background. It has to be in before the build, which merges the saved
    // positions into the boxes.
    db::wait_for_diagram_file(state);
    db::build_diagram(state, s);
    double now = 0;
    int saves = 0;
    auto frame = [&](bool held) {
        now += 1.0 / 60;
        db::note_diagram_changes(state, now);
        // Taken after the changes are noted and before the save, so a flag that goes from set to
        // clear within this frame marks exactly one save.
        const bool was_dirty = state.dirty;
        db::save_diagram_when_due(state, input, now, held);
        if (was_dirty && !state.dirty) ++saves;
    };
    for (int i = 0; i < 30; ++i) frame(false);
    EXPECT_EQ(saves, 0);  // nothing changed: nothing written
    EXPECT_EQ(file(), "");
    // Two seconds of dragging, the box moving every frame.
    for (int i = 0; i < 120; ++i) {
        // The position changes in each frame, so the last change stays recent throughout the drag.
        state.tables[0].x += 8;
        frame(true);
    }
    // Held still but not released for a second: no save either.
    for (int i = 0; i < 60; ++i) frame(true);
    EXPECT_EQ(saves, 0);
    // The loop below gives up after five simulated seconds, so a save that never comes fails the
    // count and doesn't hang the test.
    const double released = now;
    while (saves == 0 && now < released + 5) frame(false);
    EXPECT_EQ(saves, 1);
    // Another second without changes must not write the same layout again.
    for (int i = 0; i < 60; ++i) frame(false);
    EXPECT_EQ(saves, 1);
    const db::SavedDiagrams back = db::parse_diagram_file(file());
    ASSERT_EQ(back.count("shop"), 1u);
    EXPECT_EQ(back.at("shop").boxes.size(), 4u);
    // The file holds the place where the box was let go, not one it passed on the way.
    EXPECT_EQ(back.at("shop").boxes.at("public.customers").first, state.tables[0].x);
    EXPECT_TRUE(back.at("shop").view);
}

TEST_F(DiagramSaves, ASaveWaitsThreeTenthsOfASecondAfterTheLastChange) {
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    db::build_diagram(state, s);
    state.view.pan_x = 50;
    db::note_diagram_changes(state, 10);
    // The result is true while a change still waits to be written. At 10.29 only 0.29 seconds have
    // passed since the change at 10; at 10.3 the save goes out and the result turns false.
    EXPECT_TRUE(db::save_diagram_when_due(state, input, 10.29, false));
    EXPECT_TRUE(state.dirty);
    EXPECT_FALSE(db::save_diagram_when_due(state, input, 10.3, false));
    EXPECT_FALSE(state.dirty);
    EXPECT_EQ(db::parse_diagram_file(file()).at("shop").view->pan_x, 50);
}

TEST_F(DiagramSaves, OtherDatabasesOfTheFileAreKeptAndWithoutAProjectNothingIsWritten) {
    db::SavedDiagrams other;
    other["billing"].boxes["public.invoices"] = {8, 16};
    ASSERT_TRUE(core::write_file_atomic(db::diagram_file_path(project), db::format_diagram_file(other)));
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    // Loading keeps every database in the file and not just the one shown. A save writes the whole
    // file, so an entry dropped here would be lost from the disk.
    EXPECT_EQ(state.saved, other);
    db::build_diagram(state, s);
    // Rearranging marks the layout as changed at time 0, so the save at 1 is past its delay.
    db::rearrange_diagram(state, 0);
    db::save_diagram_when_due(state, input, 1, false);
    const db::SavedDiagrams back = db::parse_diagram_file(file());
    EXPECT_EQ(back.at("billing"), other.at("billing"));
    EXPECT_EQ(back.at("shop").boxes.size(), 4u);

    // The same state without a project folder keeps its layout in memory only.
    std::filesystem::remove(db::diagram_file_path(project));
    DiagramInput loose = input;
    loose.project.reset();
    state.dirty = true;
    db::save_diagram_when_due(state, loose, 5, false);
    // The flag is cleared although there is no file to write, so the change doesn't stay waiting
    // for ever.
    EXPECT_FALSE(state.dirty);
    EXPECT_EQ(file(), "");
}

// The file is read line by line, and a line that doesn't read is dropped without harming its
// neighbours. Dropped here are a box before any database, a zoom of 0, a position that is no
// number, the stray bytes and a box without a name. Lines with Windows endings still count.
TEST_F(DiagramSaves, ADamagedFileGivesWhatReadsAndIsWrittenCleanOnTheNextSave) {
    ASSERT_TRUE(core::write_file_atomic(db::diagram_file_path(project),
                                        "tessaloo db diagram 1\n"
                                        "t 1 1 public.before_any_db\n"
                                        "db shop\n"
                                        "view 5 6 0\n"
                                        "t 400 80 public.orders\n"
                                        "t nan 3 public.customers\n"
                                        "garbage \xff\n"
                                        "t 16 \n"
                                        "db other\r\n"
                                        "t 8 8 public.x\r\n"));
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    db::build_diagram(state, s);
    EXPECT_EQ(state.tables[1].x, 400);  // the one good box line
    EXPECT_EQ(state.tables[1].y, 80);
    EXPECT_TRUE(state.fit_pending);     // the view line did not read
    // Marks the layout as changed, so the save below replaces the damaged file as a whole.
    db::rearrange_diagram(state, 0);
    db::save_diagram_when_due(state, input, 1, false);
    const std::string text = file();
    EXPECT_EQ(text.find("garbage"), std::string::npos);
    EXPECT_EQ(text.find("before_any_db"), std::string::npos);
    const db::SavedDiagrams back = db::parse_diagram_file(text);
    // The untouched database survives, and its name comes back without the carriage return.
    EXPECT_EQ(back.at("other").boxes.at("public.x"), (std::pair<float, float>{8, 8}));
    EXPECT_EQ(back.at("shop").boxes.size(), 4u);
    // Formatting what was parsed gives the same text, so nothing unreadable is left in the file.
    EXPECT_EQ(text, db::format_diagram_file(back));
}

TEST_F(DiagramSaves, AnotherDatabaseReloadsTheFileAndEmptiesTheModelButKeepsIds) {
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    db::build_diagram(state, s);
    // These three are set by hand so that the checks after the switch show load_diagram clearing
    // them.
    state.built = true;
    state.dirty = true;
    state.synced_selection = db::TableName{"public", "orders"};
    const std::uint32_t orders = state.tables[1].id;
    db::SavedDiagrams other;
    // Written after the first load, so this entry can only be found if the switch reads the file
    // again.
    other["staging"].boxes["public.orders"] = {24, 48};
    ASSERT_TRUE(core::write_file_atomic(db::diagram_file_path(project), db::format_diagram_file(other)));
    input.db_key = "staging";
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    EXPECT_FALSE(state.built);
    EXPECT_TRUE(state.tables.empty());
    EXPECT_FALSE(state.dirty);
    EXPECT_FALSE(state.synced_selection);
    EXPECT_EQ(state.loaded_key, "staging");
    db::build_diagram(state, s);
    // The ids outlast the switch because they go by the table's key, and both databases have
    // public.orders.
    EXPECT_EQ(state.tables[1].id, orders);
    EXPECT_EQ(state.tables[1].x, 24);
}

}  // namespace

namespace {

TEST_F(DiagramSaves, AFilePastTheLimitIsNotReadAndIsNamedInANotice) {
    const std::filesystem::path path = core::path_from_utf8(db::diagram_file_path(project));
    std::filesystem::create_directories(path.parent_path());
    db::SavedDiagrams kept;
    // A good entry at the front of the file: if any of it were read, saved would not be empty
    // below.
    kept["shop"].boxes["public.orders"] = {400, 80};
    ASSERT_TRUE(core::write_file_atomic(db::diagram_file_path(project), db::format_diagram_file(kept)));
    // Grown past the limit without writing its bytes: a sparse tail of zeros.
    std::filesystem::resize_file(path, db::kMaxDiagramFileBytes + 1);
    const SchemaSnapshot s = shop();
    DiagramInput input;
    input.db_key = "shop";
    input.schema = &s;
    input.project = project;
    DiagramState state;
    db::load_diagram(state, input);
    db::wait_for_diagram_file(state);
    EXPECT_TRUE(state.saved.empty());
    ASSERT_TRUE(state.file_notice.has_value());
    // The notice starts with the path, so the user knows which file was left out, and the reason
    // follows.
    EXPECT_TRUE(state.file_notice->starts_with(db::diagram_file_path(project) + ": ")) << *state.file_notice;
    EXPECT_NE(state.file_notice->find("larger than 4 MiB"), std::string::npos) << *state.file_notice;

    // A missing file is no notice: the diagram simply starts afresh.
    std::filesystem::remove(path);
    // A new state, since the first one already carries a notice.
    DiagramState fresh;
    db::load_diagram(fresh, input);
    db::wait_for_diagram_file(fresh);
    EXPECT_FALSE(fresh.file_notice.has_value());
}

}  // namespace
