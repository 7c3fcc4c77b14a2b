/*
 * Takes schema changes through their whole course without a database. A table action opens the
 * editor or the drop dialog in a db::SchemaEditing, a frame is worked out from that view and a
 * snapshot, and a dialog report is applied against the frame. The queued SQL is then taken, given
 * a job id and settled by a result. An apply_state in the editor and one in the drop dialog carry
 * this from idle, with a confirmation for risky changes, to queued, running, and then closed,
 * failed or idle again. A frame describes the view as it was when made, so it has to be built
 * again after an edit.
 */
#include "space/db/applyschema.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using db::ApplyState;

// The tests count on this order: columns[0] is the key column id and columns[1] is the plain
// column qty, which keeps the default for nullable.
db::TableInfo items() {
    db::TableInfo table;
    table.schema = "app";
    table.name = "items";
    db::ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.nullable = false;
    id.key_position = 1;
    db::ColumnInfo qty;
    qty.name = "qty";
    qty.type = "integer";
    table.columns = {id, qty};
    table.row_estimate = 40;
    return table;
}

// Built anew on each call, so it shows the unchanged table however far a view's edit has gone.
db::SchemaSnapshot snapshot() {
    db::SchemaSnapshot s;
    s.tables = {items()};
    return s;
}

// A view with the editor open on app.items.
db::SchemaEditing changing() {
    db::SchemaEditing view;
    db::open_table_action(view, db::ChangeTableAction{"app", "items"}, snapshot());
    return view;
}

// Leaves open and cancelled at their defaults, so the report stands for a press of a button and
// not for a closed dialog.
db::DialogReport pressed(db::DialogChoice choice, std::string task = {}) {
    db::DialogReport report;
    report.choice = choice;
    report.task_text = std::move(task);
    return report;
}

// Queues, sends and starts the editor's change; the job id it runs as.
std::uint32_t run_editor(db::SchemaEditing& view, std::uint32_t job_id) {
    // The view must already hold a valid change that loses no data. With no change nothing is
    // queued, and a lossy one would stop at the confirmation.
    const auto frame = db::editor_frame(view, snapshot());
    db::apply_editor_report(view, frame, pressed(db::DialogChoice::apply_now));
    EXPECT_TRUE(std::holds_alternative<db::ApplyQueued>(view.editor.apply_state));
    EXPECT_EQ(db::take_queued_sql(view), frame.sql);
    // Taking the SQL already counts as running, though the job has no id yet: false and 0 say so.
    // This keeps the same SQL from being taken twice before set_running_job is called.
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyRunning{false, 0})});
    db::set_running_job(view, job_id);
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyRunning{true, job_id})});
    return job_id;
}

}  // namespace

TEST(EditorFrame, titles_buttons_and_refusals) {
    struct Case {
        std::string what;
        db::SchemaEditing view;
        std::string title, subtitle, button;
        float width;
        std::optional<std::string> refusal;
    };
    db::SchemaEditing fresh;
    // The action names no schema, so the "app" expected in the subtitle has to come from the
    // snapshot.
    db::open_table_action(fresh, db::NewTableAction{}, snapshot());
    db::SchemaEditing adding;
    db::open_table_action(adding, db::AddColumnAction{"app", "items"}, snapshot());
    db::SchemaEditing prod = changing();
    prod.staging_or_prod = true;
    db::SchemaEditing view_kind = changing();
    // The kind is changed in the edit's stored table, while the snapshot passed below keeps its
    // ordinary one. The refusal is therefore decided by what the edit was opened on.
    view_kind.editor.edit.stored->kind = db::table_kind_materialized_view;
    db::SchemaEditing partitioned = changing();
    partitioned.editor.edit.stored->kind = db::table_kind_partitioned;
    for (const Case& c : std::vector<Case>{
             {"new", fresh, "New table", "Schema app", "Create table", 800, std::nullopt},
             {"change", changing(), "Change items", "Schema app", "Apply changes", 800, std::nullopt},
             {"add", adding, "Add a column to items", "Schema app", "Add column", 560, std::nullopt},
             {"prod", prod, "Change items", "Schema app", "Apply changes", 800,
              "Schema changes are refused on Staging and Prod"},
             {"view", view_kind, "Change items", "Schema app", "Apply changes", 800,
              "Views are changed with SQL, not here"},
             {"partitioned", partitioned, "Change items", "Schema app", "Apply changes", 800,
              "Partitioned tables are changed with SQL, not here"},
         }) {
        const auto frame = db::editor_frame(c.view, snapshot());
        EXPECT_EQ(frame.title, c.title) << c.what;
        EXPECT_EQ(frame.subtitle, c.subtitle) << c.what;
        EXPECT_EQ(frame.button, c.button) << c.what;
        EXPECT_EQ(frame.width, c.width) << c.what;
        EXPECT_EQ(frame.refusal, c.refusal) << c.what;
    }
}

TEST(EditorFrame, the_primary_button_names_its_way_and_why_it_is_off) {
    db::SchemaEditing view = changing();
    auto frame = db::editor_frame(view, snapshot());
    EXPECT_EQ(db::primary_button_reason(frame), "Nothing to change");
    EXPECT_EQ(db::primary_button_text(view, frame), "Apply changes");
    // Only the Review tab, where the way is chosen, hands the change over.
    struct Case {
        std::optional<std::string> tool;
        db::EditorTab tab;
        db::ApplyHow how;
        std::string label;
    };
    // Handing over needs all three at once: a migration tool, the Review tab and the agent way.
    // Each later row breaks one of them, and the label falls back to the frame's own button text.
    for (const Case& c : {Case{"Prisma", db::EditorTab::review, db::ApplyHow::agent, "Hand to an agent"},
                          Case{"Prisma", db::EditorTab::review, db::ApplyHow::directly, "Apply changes"},
                          Case{"Prisma", db::EditorTab::columns, db::ApplyHow::agent, "Apply changes"},
                          Case{"Prisma", db::EditorTab::foreign_keys, db::ApplyHow::agent, "Apply changes"},
                          Case{std::nullopt, db::EditorTab::review, db::ApplyHow::agent, "Apply changes"}}) {
        db::SchemaEditing asked = changing();
        asked.migration_tool = c.tool;
        asked.editor.tab = c.tab;
        asked.editor.how = c.how;
        // The frame of the unchanged view will do for each row, since the rows differ only in
        // tool, tab and way, which are read from asked.
        EXPECT_EQ(db::primary_button_text(asked, frame), c.label) << int(c.tab) << " " << int(c.how);
        // The label and the decision must agree in every row, or the button would say one thing
        // and do the other.
        EXPECT_EQ(db::designer_hands_to_agent(asked), c.label == "Hand to an agent");
    }

    // An edit whose only change is a bad name: the reason is now the name's fault and no longer
    // that nothing has changed.
    view.editor.edit.columns[1].name = "1qty";
    frame = db::editor_frame(view, snapshot());
    EXPECT_EQ(db::primary_button_reason(frame), "Start with a letter or an underscore");
    view.staging_or_prod = true;
    frame = db::editor_frame(view, snapshot());
    // The bad name is still there, but the refusal comes first, as mending the name would not turn
    // the button on.
    EXPECT_EQ(db::primary_button_reason(frame), "Schema changes are refused on Staging and Prod");
}

TEST(EditorApply, a_safe_change_queues_at_once_a_lossy_one_asks_first) {
    struct Case {
        std::string what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(db::TableEdit&);
        bool confirm;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"adds a column", [](db::TableEdit& e) { db::add_column(e); }, false, ""},
             {"changes a type", [](db::TableEdit& e) { e.columns[1].type = "bigint"; }, true,
              "A column's type changes. Values that cannot convert make it fail."},
             {"drops a column too",
              [](db::TableEdit& e) {
                  // Both a type change and a dropped column. Only one message is shown, and the
                  // drop wins because its loss is certain, while a type change may convert or
                  // fail.
                  e.columns[0].type = "bigint";
                  db::remove_column(e, 1);
              },
              true, "This drops a column. Its data is deleted for good."},
         }) {
        db::SchemaEditing view = changing();
        c.change(view.editor.edit);
        const auto frame = db::editor_frame(view, snapshot());
        EXPECT_TRUE(db::apply_editor_report(view, frame, pressed(db::DialogChoice::apply_now))) << c.what;
        if (!c.confirm) {
            // The queued text is the frame's SQL, so what runs is what the dialog showed.
            EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyQueued{frame.sql}}) << c.what;
            continue;
        }
        EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyNeedsConfirmation{}}) << c.what;
        const auto texts = db::editor_confirm_texts(view, frame);
        EXPECT_EQ(texts.title, "Apply changes that can lose data?");
        EXPECT_EQ(texts.subtitle, "app.items");
        EXPECT_EQ(texts.message, c.message) << c.what;
        EXPECT_EQ(texts.button, "Apply");
        // Cancelling keeps the editor and its edit.
        const db::TableEdit before = view.editor.edit;
        // Cancel only puts apply_state back to idle. The function gets no more than that state and
        // the SQL, so it cannot touch the edit.
        db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::cancel, frame.sql);
        EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyIdle{}});
        EXPECT_EQ(view.editor.mode, db::EditorMode::full);
        EXPECT_EQ(view.editor.edit, before);
        // The cancelled answer is not remembered: pressing again asks again. The old frame still
        // fits, as the edit has not changed since it was made.
        db::apply_editor_report(view, frame, pressed(db::DialogChoice::apply_now));
        EXPECT_TRUE(db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::confirm, frame.sql));
        EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyQueued{frame.sql}}) << c.what;
    }
}

TEST(EditorApply, a_disabled_button_queues_nothing) {
    db::SchemaEditing view = changing();
    const auto unchanged = db::editor_frame(view, snapshot());
    // The report is checked against the frame as well as the choice, so a press that arrives while
    // the button is off does nothing and returns false.
    EXPECT_FALSE(db::apply_editor_report(view, unchanged, pressed(db::DialogChoice::apply_now)));
    EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyIdle{}});
    // Adds a real change first, so that the refusal is the only thing left to keep the button off.
    db::add_column(view.editor.edit);
    view.staging_or_prod = true;
    const auto refused = db::editor_frame(view, snapshot());
    db::apply_editor_report(view, refused, pressed(db::DialogChoice::apply_now));
    // The refusal covers the agent's way too. Otherwise a change refused on Staging or Prod could
    // still leave as a task.
    db::apply_editor_report(view, refused, pressed(db::DialogChoice::hand_to_agent, "task"));
    EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyIdle{}});
    EXPECT_FALSE(view.migration_task);
    EXPECT_EQ(view.editor.mode, db::EditorMode::full);
}

TEST(EditorApply, handing_to_an_agent_leaves_the_task_and_sends_nothing) {
    db::SchemaEditing view = changing();
    view.migration_tool = "Prisma";
    db::add_column(view.editor.edit);
    const auto frame = db::editor_frame(view, snapshot());
    const std::string task = db::migration_task_text(view.editor.edit, "Prisma", frame.sql);
    // The text travels in the report and is stored as it came. Applying the report does not build
    // it again.
    EXPECT_TRUE(db::apply_editor_report(view, frame, pressed(db::DialogChoice::hand_to_agent, task)));
    EXPECT_EQ(view.migration_task, task);
    EXPECT_EQ(view.notice, "Migration task added to the backlog");
    EXPECT_EQ(view.editor.mode, db::EditorMode::closed);
    // With nothing queued, the change leaves only as the task's text, and the editor closes at
    // once because there is no job to wait for.
    EXPECT_EQ(db::take_queued_sql(view), std::nullopt);
}

TEST(EditorApply, closing_waits_while_the_change_is_under_way) {
    db::SchemaEditing view = changing();
    db::add_column(view.editor.edit);
    run_editor(view, 7);
    db::DialogReport closed;
    // What a closed dialog reports: no longer open, cancelled, and with the choice at its default.
    closed.open = false;
    closed.cancelled = true;
    // The report is ignored while a job runs. Closing would throw away the state that its result
    // must be matched with.
    db::apply_editor_report(view, db::editor_frame(view, snapshot()), closed);
    EXPECT_EQ(view.editor.mode, db::EditorMode::full);
    // Also keeps an editor whose job is under way. The idle view below shows the other side: there
    // the same call closes it.
    db::settle_without_schema(view);
    EXPECT_EQ(view.editor.mode, db::EditorMode::full);
    // Running: neither cancel nor back stops it.
    db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::cancel, "");
    // A cancel belongs to the confirmation and a back to a failure, so in the running state both
    // leave the job and its id as they are.
    db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::back, "");
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyRunning{true, 7})});

    db::SchemaEditing idle = changing();
    db::settle_without_schema(idle);
    EXPECT_EQ(idle.editor.mode, db::EditorMode::closed);
    // Closing clears the edit as well, so the next opening does not start from old columns.
    EXPECT_EQ(idle.editor.edit, db::TableEdit{});
    idle = changing();
    db::apply_editor_report(idle, db::editor_frame(idle, snapshot()), closed);
    EXPECT_EQ(idle.editor.mode, db::EditorMode::closed);
}

TEST(EditorResult, success_closes_and_names_the_table_to_select) {
    db::SchemaEditing view;
    db::open_table_action(view, db::NewTableAction{}, snapshot());
    // A name is all that a new table needs here before its change can be queued.
    view.editor.edit.name = "orders";
    run_editor(view, 3);
    // Another job's answer changes nothing.
    EXPECT_EQ(db::apply_result(view, 4, db::SchemaJobSuccess{}), db::SchemaJobResult{});
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyRunning{true, 3})});
    // The pair is the table to select, built from the edit's schema and its new name. The last
    // field is false because there is no selection to clear, unlike after a drop.
    EXPECT_EQ(db::apply_result(view, 3, db::SchemaJobSuccess{}),
              (db::SchemaJobResult{db::SchemaJobOwner::editor, std::pair<std::string, std::string>{"app", "orders"},
                                   false}));
    EXPECT_EQ(view.notice, "Created table orders");
    EXPECT_EQ(view.editor.mode, db::EditorMode::closed);

    db::SchemaEditing changed = changing();
    db::add_column(changed.editor.edit);
    run_editor(changed, 9);
    // The same success on a table that already existed gives "Changed" instead of "Created".
    db::apply_result(changed, 9, db::SchemaJobSuccess{});
    EXPECT_EQ(changed.notice, "Changed table items");
}

TEST(EditorResult, a_failure_is_explained_and_a_cancel_goes_back_to_editing) {
    db::SchemaEditing view = changing();
    db::add_column(view.editor.edit);
    run_editor(view, 5);
    // 42P07 is PostgreSQL's code for a table or other relation that exists already. The plain
    // sentence is chosen by this code, not by the wording of the server's message.
    EXPECT_EQ(db::apply_result(view, 5, db::SchemaJobFailure{"relation \"x\" already exists\nDETAIL", "42P07", false}).owner,
              db::SchemaJobOwner::editor);
    // The first text is for reading at a glance. The second keeps the server's whole message and
    // adds the code after an empty line.
    EXPECT_EQ(view.editor.apply_state,
              ApplyState{(db::ApplyFailed{"Something with that name already exists in this schema. Pick another name.",
                                          "relation \"x\" already exists\nDETAIL\n\nSQLSTATE 42P07"})});
    EXPECT_EQ(view.editor.mode, db::EditorMode::full);
    const db::TableEdit before = view.editor.edit;
    // Back leaves the failure but keeps the edit, so the user can mend the name and apply again.
    db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::back, "");
    EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyIdle{}});
    EXPECT_EQ(view.editor.edit, before);

    run_editor(view, 6);
    // With no SQLSTATE there is nothing to pick a sentence by, so the raw message serves as both
    // texts and no code line is added.
    db::apply_result(view, 6, db::SchemaJobFailure{"lost", std::nullopt, false});
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyFailed{"lost", "lost"})});
    db::apply_confirm_choice(view.editor.apply_state, db::ConfirmChoice::back, "");
    run_editor(view, 8);
    // A cancel by the user is not a failure to explain: the true in the last field leads straight
    // back to idle, with the editor still open.
    db::apply_result(view, 8, db::SchemaJobFailure{"canceling statement", "57014", true});
    EXPECT_EQ(view.editor.apply_state, ApplyState{db::ApplyIdle{}});
}

TEST(DropApply, needs_the_typed_name_and_clears_the_selection_when_done) {
    db::SchemaEditing view;
    db::open_table_action(view, db::DropTableAction{"app", "items"}, snapshot());
    auto frame = db::drop_frame(view, snapshot());
    EXPECT_EQ(frame.title, "Drop table items?");
    EXPECT_EQ(frame.subtitle, "app.items");
    EXPECT_EQ(frame.sql, "DROP TABLE \"app\".\"items\";");
    EXPECT_FALSE(frame.typed_matches);
    // Nothing has been typed yet, so the press is ignored and the state stays idle.
    db::apply_drop_report(view, frame, pressed(db::DialogChoice::apply_now));
    EXPECT_EQ(view.drop->apply_state, ApplyState{db::ApplyIdle{}});
    view.drop->typed = "Items";
    // The comparison minds upper and lower case: "Items" does not match items.
    EXPECT_FALSE(db::drop_frame(view, snapshot()).typed_matches);
    view.drop->typed = "items";
    view.drop->cascade = true;
    // Built again because both the typed name and the cascade tick have changed. The earlier frame
    // still holds the SQL without CASCADE.
    frame = db::drop_frame(view, snapshot());
    EXPECT_TRUE(frame.typed_matches);
    EXPECT_TRUE(db::apply_drop_report(view, frame, pressed(db::DialogChoice::apply_now)));
    EXPECT_EQ(db::take_queued_sql(view), "DROP TABLE \"app\".\"items\" CASCADE;");
    db::set_running_job(view, 11);
    EXPECT_EQ(view.drop->apply_state, ApplyState{(db::ApplyRunning{true, 11})});
    // After a drop there is no table to select, so the pair is empty and the last field asks for
    // the selection to be cleared.
    EXPECT_EQ(db::apply_result(view, 11, db::SchemaJobSuccess{}),
              (db::SchemaJobResult{db::SchemaJobOwner::drop, std::nullopt, true}));
    EXPECT_EQ(view.notice, "Dropped table items");
    // The whole drop state goes away on success, the typed name included, so a later drop has to
    // be typed anew.
    EXPECT_FALSE(view.drop);
}

TEST(DropApply, a_refused_drop_stays_open_and_a_task_closes_it) {
    db::SchemaEditing view;
    db::open_table_action(view, db::DropTableAction{"app", "items"}, snapshot());
    view.drop->typed = "items";
    db::apply_drop_report(view, db::drop_frame(view, snapshot()), pressed(db::DialogChoice::apply_now));
    db::take_queued_sql(view);
    db::set_running_job(view, 2);
    // 2BP01 is PostgreSQL's code for objects that still depend on the one being dropped. Its
    // sentence points to the cascade tick, the dialog's own way out.
    db::apply_result(view, 2, db::SchemaJobFailure{"cannot drop table items because other objects depend on it", "2BP01"});
    // ASSERT, since the lines after it look into the drop state and could not go on without it.
    ASSERT_TRUE(view.drop);
    const auto* failed = std::get_if<db::ApplyFailed>(&view.drop->apply_state);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->sentence,
              "Other tables, views or keys depend on this. Tick \"Also drop what depends on it\", or remove them first.");
    db::DialogReport closed;
    closed.open = false;
    db::apply_drop_report(view, db::drop_frame(view, snapshot()), closed);
    EXPECT_TRUE(view.drop) << "a failed drop stays until Back";
    // Back returns the dialog to idle with "items" still typed, which is why the hand-over below
    // needs no new typing.
    db::apply_confirm_choice(view.drop->apply_state, db::ConfirmChoice::back, "");

    view.migration_tool = "dbmate";
    const auto frame = db::drop_frame(view, snapshot());
    const std::string task = db::drop_task_text(*view.drop, "dbmate", frame.sql);
    EXPECT_TRUE(db::apply_drop_report(view, frame, pressed(db::DialogChoice::hand_to_agent, task)));
    // Handing over closes the dialog although nothing was dropped. The table goes only when the
    // migration is run.
    EXPECT_FALSE(view.drop);
    EXPECT_EQ(view.migration_task, task);
    EXPECT_NE(task.find("that drops the table \"app\".\"items\"."), std::string::npos) << task;
}

TEST(SchemaJobs, the_editors_queued_sql_goes_before_the_drops) {
    db::SchemaEditing view = changing();
    // Both states are set by hand so that the editor and the drop dialog are queued at the same
    // moment.
    view.editor.apply_state = db::ApplyQueued{"EDITOR"};
    view.drop = db::DropTableState{};
    view.drop->apply_state = db::ApplyQueued{"DROP"};
    EXPECT_EQ(db::take_queued_sql(view), "EDITOR");
    EXPECT_EQ(db::take_queued_sql(view), "DROP");
    EXPECT_EQ(db::take_queued_sql(view), std::nullopt);
    // Each call gives its id to the next change that was taken and has none yet, the editor's
    // first. Ids must therefore be set in the order in which the SQL was taken, or a result would
    // settle the wrong dialog.
    db::set_running_job(view, 1);
    db::set_running_job(view, 2);
    EXPECT_EQ(view.editor.apply_state, ApplyState{(db::ApplyRunning{true, 1})});
    EXPECT_EQ(view.drop->apply_state, ApplyState{(db::ApplyRunning{true, 2})});
    // A closed editor's state is not taken.
    db::SchemaEditing closed;
    // The editor's mode is still closed here, so its queued text must be passed over and not sent.
    closed.editor.apply_state = db::ApplyQueued{"STALE"};
    EXPECT_EQ(db::take_queued_sql(closed), std::nullopt);
}

TEST(MigrationTask, names_the_table_quoted_and_fences_the_sql_past_its_backquotes) {
    db::TableEdit edit = db::new_table_edit("public", {});
    edit.name = "notes";
    const std::string sql = "CREATE TABLE \"public\".\"notes\" (\n  \"id\" bigint\n);";
    // The whole text is compared, because an agent acts on it word for word. The schema and table
    // stand in double quotes, as they do in the SQL.
    EXPECT_EQ(db::migration_task_text(edit, "Alembic", sql),
              "Write a database migration with Alembic that creates the table \"public\".\"notes\".\n\n"
              "The change was designed in tessaloo's table editor as this SQL (PostgreSQL). Make the migration do "
              "exactly this, named after the change, in the place Alembic keeps its migrations, with a down step if "
              "Alembic has one. Then apply it to the local database, and check the schema matches. If the project's "
              "own schema files or models describe this table, update them to match.\n\n"
              "```sql\n" + sql + "\n```");
    // A name or a default holding backquotes cannot close the fence early.
    const std::string tricky = "ALTER TABLE \"public\".\"a```b\" ADD COLUMN \"c\" text DEFAULT '````';";
    const std::string text = db::migration_task_text("changes", "public", "a```b", "Alembic", tricky);
    // The longest run of backquotes in the SQL is the four in the default, so the fence needs
    // five. The three in the table's name would have asked for only four.
    EXPECT_TRUE(text.ends_with("\n`````sql\n" + tricky + "\n`````")) << text;
    EXPECT_NE(text.find("changes the table \"public\".\"a```b\"."), std::string::npos);
    EXPECT_EQ(db::code_fence(""), "```");
    // The longest run here is two, so the usual three are enough. The fence grows only from a run
    // of three on, as the next line shows with four.
    EXPECT_EQ(db::code_fence("a`b``c"), "```");
    EXPECT_EQ(db::code_fence("```"), "````");
    // The table's stored name is the one the task speaks of.
    db::TableEdit renamed = db::edit_from_table(items(), {});
    // Until the migration has run, the database knows the table as items. A task that spoke of
    // things would name a table that doesn't exist yet.
    renamed.name = "things";
    EXPECT_NE(db::migration_task_text(renamed, "", "x").find("changes the table \"app\".\"items\""), std::string::npos);
}
