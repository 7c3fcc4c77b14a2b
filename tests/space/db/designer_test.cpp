// The table designer and the drop sheet on the database page: what the drop
// sheet says and when it lets the drop go, which tables the designer's
// buttons refuse, the column type list's spellings, the foreign key's
// actions, and on the real server a table made, given a column and dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "space/db/applyschema.h"
#include "space/db/page.h"
#include "space/db/pageframe.h"
#include "space/db/tableeditview.h"
#include "tests/space/db/client_server.h"
#include "tests/space/db/recorder.h"
#include "tests/space/views/frames.h"

namespace {

// Builds a one-column table in schema public whose id is the first key column. Tests change only
// the name and the kind, so a refusal below can come from nothing else about the table.
db::TableInfo table(std::string name, std::uint8_t kind = db::table_kind_ordinary) {
    db::TableInfo t;
    t.schema = "public";
    t.name = std::move(name);
    t.kind = kind;
    db::ColumnInfo id;
    id.name = "id";
    // In capitals on purpose: the ColumnEditor test needs a stored type that differs from the type
    // list's "integer" in case alone.
    id.type = "INTEGER";
    id.nullable = false;
    id.key_position = 1;
    t.columns = {id};
    return t;
}

}  // namespace

// A negative estimate of any size means the count is unknown, while 0 is a real count and gets the
// "About" sentence. Larger counts are shortened, so 1234 reads 1.2k.
TEST(DropSheet, the_count_sentence_says_when_no_estimate_is_made) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {-1, "The row count isn't known yet. There is no undo."},
        {-2147483648LL, "The row count isn't known yet. There is no undo."},
        {0, "About 0 rows are in it. There is no undo."},
        {1234, "About 1.2k rows are in it. There is no undo."},
    };
    for (const auto& [estimate, text] : cases) EXPECT_EQ(db::drop_rows_text(estimate), text) << estimate;
}

// At most six keys get a line of their own and the last line counts what is left: seven keys give
// six lines and "and 1 more". The heading still counts all seven.
TEST(DropSheet, lists_six_dependants_and_counts_the_rest) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 7; ++i) keys.push_back("public.t" + std::to_string(i) + " (ref_id)");
    const std::string seven = db::dependents_text(keys);
    EXPECT_TRUE(seven.starts_with("7 foreign keys point here:\npublic.t1 (ref_id)\n")) << seven;
    EXPECT_NE(seven.find("public.t6 (ref_id)"), std::string::npos);
    EXPECT_EQ(seven.find("public.t7"), std::string::npos);
    EXPECT_TRUE(seven.ends_with("\nand 1 more")) << seven;
    // Exactly six is the boundary: every key has its line, so no counting line may follow.
    keys.resize(6);
    EXPECT_EQ(db::dependents_text(keys).find("more"), std::string::npos);
    keys.resize(1);
    // The whole text is compared here, so a newline or a tail after the last key would fail.
    EXPECT_EQ(db::dependents_text(keys), "1 foreign key point here:\npublic.t1 (ref_id)");
}

// The typed name is compared as it stands, so a different case or a trailing space keeps the
// button off. On staging the refusal wins even over the right name.
TEST(DropSheet, only_the_exact_name_enables_the_drop_and_staging_never) {
    db::SchemaSnapshot snapshot;
    snapshot.tables = {table("items")};
    struct Case {
        std::string typed;
        bool staging;
        std::optional<std::string> reason;
    };
    const std::vector<Case> cases = {
        {"", false, "Type items exactly to enable this"},
        {"Items", false, "Type items exactly to enable this"},
        {"items ", false, "Type items exactly to enable this"},
        {"items", false, std::nullopt},
        {"items", true, "Schema changes are refused on Staging and Prod"},
    };
    for (const Case& c : cases) {
        db::SchemaEditing view;
        // Opening the action is what fills view.drop, so it has to come before the typed text is
        // set. Each case starts from a new view and carries nothing over.
        db::open_table_action(view, db::DropTableAction{"public", "items"}, snapshot);
        ASSERT_TRUE(view.drop);
        view.drop->typed = c.typed;
        view.staging_or_prod = c.staging;
        // An empty optional means that nothing blocks the drop; any text is the reason shown to
        // the user.
        EXPECT_EQ(db::drop_block_reason(db::drop_frame(view, snapshot), *view.drop), c.reason) << "'" << c.typed << "'";
    }
}

// An empty optional lets the action through. Both kinds of view share one sentence, and a
// partitioned table has its own although it is a table too.
TEST(TableActions, refused_for_staging_views_partitions_and_no_table) {
    const db::TableInfo plain = table("items");
    const db::TableInfo view = table("v", db::table_kind_view);
    const db::TableInfo matview = table("m", db::table_kind_materialized_view);
    const db::TableInfo parts = table("p", db::table_kind_partitioned);
    struct Case {
        bool staging;
        // Borrowed from the locals above, which outlive the cases. Null stands for no table being
        // picked.
        const db::TableInfo* table;
        std::optional<std::string> refusal;
    };
    const std::vector<Case> cases = {
        {false, &plain, std::nullopt},
        {true, &plain, "Schema changes are refused on Staging and Prod"},
        {false, nullptr, "Pick a table first"},
        {false, &view, "Views are changed with SQL, not here"},
        {false, &matview, "Views are changed with SQL, not here"},
        {false, &parts, "Partitioned tables are changed with SQL, not here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::table_action_refusal(c.staging, c.table), c.refusal) << (c.table ? c.table->name : "none");
}

namespace {

// Draws the designer's sheets alone, without a page, client or server. The snapshot holds items
// and orders, where orders.item_id refers to items.id, so one table has a stored foreign key and
// the other has none.
struct DesignerScreen {
    views::test::Frames frames;
    db::SchemaEditing view;
    db::SheetCounts sheets;
    db::SchemaSnapshot snapshot;
    DesignerScreen() {
        db::TableInfo items = table("items");
        db::TableInfo orders = table("orders");
        db::ColumnInfo item_id;
        item_id.name = "item_id";
        item_id.type = "integer";
        orders.columns.push_back(item_id);
        db::ForeignKeyInfo key;
        key.name = "orders_item_id_fkey";
        key.columns = {"item_id"};
        key.ref_schema = "public";
        key.ref_table = "items";
        key.ref_columns = {"id"};
        orders.foreign_keys = {key};
        snapshot.tables = {items, orders};
        frames.ctx.window_height = 1400;
        // The lambda keeps this, so a DesignerScreen must stay where it was built and not be
        // copied or moved. The sheets are begun anew in each frame before the editor draws into
        // them.
        frames.view = [this] {
            db::begin_sheets(sheets, frames.ctx);
            db::table_editor_frame(frames.ctx, sheets, view, &snapshot);
        };
    }
    // The action only changes the state; the frames after it draw the sheet, so a test can look
    // for its texts as soon as this returns.
    void open(const db::TableAction& action) {
        db::open_table_action(view, action, snapshot);
        frames.frames(12);
    }
};

}  // namespace

// The stored INTEGER has to match the list's "integer" without regard to case, and opening the
// editor must not rewrite the type, or an untouched column would count as changed.
TEST(ColumnEditor, a_type_in_capitals_selects_its_choice_and_keeps_its_text) {
    DesignerScreen s;
    s.open(db::ChangeTableAction{"public", "items"});
    ASSERT_EQ(s.view.editor.mode, db::EditorMode::full);
    EXPECT_TRUE(s.frames.shows("integer"));
    EXPECT_FALSE(s.frames.shows("INTEGER")) << "the database's spelling is not offered as a type of its own";
    EXPECT_EQ(s.view.editor.edit.columns[0].type, "INTEGER") << "nothing was chosen, so nothing changed";
}

// Only the exact type words clear nullable: "identity_card" contains "identity" yet leaves the
// column as it was.
TEST(ColumnEditor, a_serial_or_identity_type_makes_the_column_not_null) {
    struct Case {
        std::string type;
        bool nullable_after;
    };
    const std::vector<Case> cases = {
        {"bigint identity", false}, {"integer identity", false}, {"serial", false},
        {"bigserial", false},       {"text", true},              {"identity_card", true},
    };
    for (const Case& c : cases) {
        db::EditColumn column;
        // Starts as true so that a false afterwards can only come from choose_type.
        column.nullable = true;
        db::choose_type(column, c.type);
        EXPECT_EQ(column.type, c.type);
        EXPECT_EQ(column.nullable, c.nullable_after) << c.type;
    }
    // Back to text: the column stays NOT NULL until the user says otherwise.
    db::EditColumn column;
    db::choose_type(column, "bigint identity");
    db::choose_type(column, "text");
    EXPECT_FALSE(column.nullable);
}

// A key read from the database may keep the delete action it has, but a key added in the editor
// has no earlier action to keep and must show a real one.
TEST(ForeignKeyEditor, keep_as_it_is_is_offered_only_for_a_stored_key) {
    DesignerScreen stored;
    stored.open(db::ChangeTableAction{"public", "orders"});
    stored.view.editor.tab = db::EditorTab::foreign_keys;
    stored.frames.frames(4);
    EXPECT_TRUE(stored.frames.shows("Keep as it is"));

    DesignerScreen added;
    // The items table has no foreign keys, so the one pushed below is the only key on the tab and
    // the only possible source of the texts checked.
    added.open(db::ChangeTableAction{"public", "items"});
    added.view.editor.tab = db::EditorTab::foreign_keys;
    db::EditForeignKey key;
    // The editor's keys refer to columns by the id in the edit, not by name.
    key.columns = {added.view.editor.edit.columns[0].id};
    key.on_delete = db::OnDelete::no_action;
    added.view.editor.edit.foreign_keys.push_back(key);
    added.frames.frames(4);
    EXPECT_TRUE(added.frames.shows("No action"));
    EXPECT_FALSE(added.frames.shows("Keep as it is"));
}

// Requests are taken from the helper and answered by hand, so the test decides between which
// frames an answer arrives and can look at the sheet while the drop is still running.
TEST(DropSheet, its_answer_is_read_in_the_next_frame_and_it_spins_until_then) {
    db_test::OpenedClient helper;
    views::test::Frames frames;
    db::DbWorkspace workspace;
    db::PageAsks asks;
    workspace.address = "postgres://x/y";
    workspace.connection = helper.connection;
    frames.view = [&] { db::show_database_page(frames.ctx, &workspace, &helper.client, asks); };
    frames.frames(2);
    const auto reads = helper.requests<db::ReadSchemaRequest>();
    ASSERT_EQ(reads.size(), 1u);
    db::SchemaSnapshot schema;
    db::TableInfo crates;
    crates.schema = "public";
    crates.name = "crates";
    db::ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.key_position = 1;
    crates.columns = {id};
    schema.tables = {crates};
    // The answer carries the number of the request it belongs to, which is the first half of each
    // pair that requests returns.
    helper.answer(reads[0].first, db::SchemaBody{schema});
    frames.frames(3);
    // No table was picked by the test; the page shows one by itself once the schema is in.
    ASSERT_TRUE(workspace.page.table);
    db::open_table_action(workspace.page.design, db::DropTableAction{"public", "crates"}, schema);
    ASSERT_TRUE(workspace.page.design.drop);
    workspace.page.design.drop->typed = "crates";
    frames.frames(2);
    // Lets the opening sheet finish its repaints, within 60 frames. Without this rest, the repaint
    // request checked later could be left over from the opening and would prove nothing about the
    // spinner.
    for (int i = 0; i < 60 && (frames.ctx.repaint_requested || frames.ctx.repaint_frames > 0); ++i) frames.frame();
    ASSERT_FALSE(frames.ctx.repaint_requested || frames.ctx.repaint_frames > 0) << "the open sheet comes to rest";
    ASSERT_TRUE(frames.click("Drop table"));
    const auto scripts = helper.requests<db::RunScriptRequest>();
    // One click sends one script, and its number is needed to answer it below.
    ASSERT_EQ(scripts.size(), 1u);
    frames.frames(2);
    ASSERT_TRUE(frames.shows("Running…"));
    EXPECT_TRUE(frames.ctx.repaint_requested) << "its spinner turns while the drop runs";
    helper.answer(scripts[0].first, db::DoneBody{"DROP TABLE", 0, std::nullopt, 3, {}});
    frames.frame();  // the pump takes the answer after the sheet has drawn
    frames.frame();
    EXPECT_FALSE(workspace.page.design.drop) << "the second frame reads the answer";
}

namespace {

// The page on the real server: the helper's reports reach the client between
// frames, and each wait ends when what it waits for holds.
class DesignerOnServer : public db_test::ClientOnServer {
protected:
    void SetUp() override {
        ClientOnServer::SetUp();
        // A skip in the base class only marks the test and returns here, so this stops before the
        // server is used.
        if (IsSkipped()) return;
        workspace_.address = server_->superuser_url();
        workspace_.connection = open();
        frames_.ctx.window_height = 1400;
        frames_.view = [this] {
            // Cleared in each frame so that what the page asked for in one frame isn't seen again
            // in the next.
            asks_ = {};
            db::show_database_page(frames_.ctx, &workspace_, &*client_, asks_);
        };
    }
    // Frames until `done` holds; while the client waits for answers, each
    // frame waits for the helper's next report first.
    template <class Done>
    bool frames_until(Done done) {
        // A frame is drawn first because drawing may send the requests whose reports are then
        // awaited. With nothing pending it just draws on, and the 400 rounds keep a condition that
        // never holds from hanging the test.
        for (int i = 0; i < 400; ++i) {
            frames_.frame();
            if (done()) return true;
            if (client_->pending_count() == 0) continue;
            std::optional<db::HelperReport> report = reports_.next();
            // No further report means the condition can't be reached by waiting, so the wait fails
            // at once.
            if (!report) return false;
            client_->receive(std::move(*report));
        }
        // The last round may have received a report after its check, so the condition gets one
        // more look.
        return done();
    }
    // Null until the connection exists and its schema has been read. The pointer leads into the
    // client's own state, so fetch it again after running frames instead of keeping it.
    const db::SchemaSnapshot* schema() const {
        const db::DbConnection* link = client_->connection(*workspace_.connection);
        return link && link->schema ? &*link->schema : nullptr;
    }
    // Compares the name alone and not the schema, which the random table names make sufficient.
    // Null also comes back while no schema is loaded.
    const db::TableInfo* find(const std::string& name) const {
        if (!schema()) return nullptr;
        for (const db::TableInfo& t : schema()->tables)
            if (t.name == name) return &t;
        return nullptr;
    }
    views::test::Frames frames_;
    db::DbWorkspace workspace_;
    db::PageAsks asks_;
};

}  // namespace

TEST_F(DesignerOnServer, the_designer_creates_a_table_adds_a_column_and_a_drop_needs_the_typed_name) {
    // Another table is shown first: the one made must take its place.
    const std::string shown = "shown_" + testpg::Server::random_name();
    ASSERT_TRUE(write(*workspace_.connection, "create table " + shown + " (id integer primary key)"));
    workspace_.page.picked = db::TablePick{"public", shown};
    ASSERT_TRUE(frames_until([&] { return workspace_.page.table && workspace_.page.table->name == shown; }));
    const std::string name = "designed_" + testpg::Server::random_name();
    db::SchemaEditing& design = workspace_.page.design;

    ASSERT_TRUE(frames_.click("Insert"));
    // This click opens the designer from the Insert menu. The later click on the same words, once
    // the name is set, sends the new table.
    ASSERT_TRUE(frames_.click("Create table"));
    ASSERT_TRUE(frames_until([&] { return design.editor.mode == db::EditorMode::full; }));
    design.editor.edit.name = name;
    frames_.frames(12);
    ASSERT_TRUE(frames_.click("Create table"));
    // Waits on the client's schema and not on the script's answer, so it also proves that the
    // schema was read again after the change.
    ASSERT_TRUE(frames_until([&] { return find(name) != nullptr; }));
    // The test added no column: the designer starts a new table with one.
    EXPECT_EQ(find(name)->columns.size(), 1u);
    EXPECT_TRUE(frames_until([&] { return workspace_.page.table && workspace_.page.table->name == name; }))
        << "the Tables tab shows the table just made";

    db::open_table_action(design, db::ChangeTableAction{"public", name}, *schema());
    ASSERT_EQ(design.editor.mode, db::EditorMode::full);
    db::add_column(design.editor.edit);
    frames_.frames(12);
    ASSERT_TRUE(frames_.click("Apply changes"));
    ASSERT_TRUE(frames_until([&] { return find(name) && find(name)->columns.size() == 2; }));
    // The name comes from add_column, since the test gives none.
    EXPECT_EQ(find(name)->columns[1].name, "column_1");

    db::open_table_action(design, db::DropTableAction{"public", name}, *schema());
    ASSERT_TRUE(design.drop);
    frames_.frames(12);
    ASSERT_TRUE(frames_.shows("Type " + name + " exactly to enable this"));
    // The click finds the button although it is blocked, so the idle state checked below shows
    // that the block held, not that the button was missing.
    ASSERT_TRUE(frames_.click("Drop table"));
    frames_.frames(4);
    EXPECT_TRUE(std::holds_alternative<db::ApplyIdle>(design.drop->apply_state)) << "nothing is sent untyped";
    ASSERT_NE(find(name), nullptr);
    design.drop->typed = name;
    frames_.frames(2);
    ASSERT_TRUE(frames_.click("Drop table"));
    // Both must hold: the table has gone from the schema read afterwards, and the sheet has closed
    // itself.
    ASSERT_TRUE(frames_until([&] { return find(name) == nullptr && !design.drop; }));
}
