/*
 * Moves a schema change through its apply states for two owners, the table editor and the drop
 * dialog. Each frame is computed afresh from the view and the snapshot, and the dialog's report is
 * then judged against that frame. An accepted change goes from idle, through a confirmation if the
 * editor's statements are destructive, to queued; take_queued_sql makes it running,
 * set_running_job gives it its job id, and apply_result matches the finished job by that id. A
 * change can instead leave as a migration task, which closes its dialog without queuing any SQL.
 */
#include "space/db/applyschema.h"

#include <algorithm>

namespace db {

namespace {

bool editor_open(const SchemaEditing& view) { return view.editor.mode != EditorMode::closed; }

std::optional<std::string> kind_refusal(const SchemaEditing& view, std::optional<std::uint8_t> kind) {
    // The environment is tested first, so its refusal wins over one for the table's kind. A new
    // table has no kind: an empty optional equals none of the constants below.
    if (view.staging_or_prod) return "Schema changes are refused on Staging and Prod";
    if (kind == table_kind_view || kind == table_kind_materialized_view) return "Views are changed with SQL, not here";
    if (kind == table_kind_partitioned) return "Partitioned tables are changed with SQL, not here";
    return std::nullopt;
}

void close_editor(SchemaEditing& view) {
    view.editor.mode = EditorMode::closed;
    // This discards the designed table, so callers must take any name or text they need from the
    // edit first.
    view.editor.edit = TableEdit{};
    view.editor.apply_state = ApplyIdle{};
}

bool running_with(const ApplyState& state, std::uint32_t job_id) {
    const auto* running = std::get_if<ApplyRunning>(&state);
    // Until the job id is recorded, the state holds 0 as a placeholder. The started test keeps a
    // finished job with id 0 from being taken for this one.
    return running && running->started && running->job_id == job_id;
}

// A failure: back to idle when cancelled, else failed with its sentence.
void fail(ApplyState& state, const SchemaJobFailure& failure) {
    if (failure.cancelled) {
        state = ApplyIdle{};
        return;
    }
    // The plain sentence is what explain_database_error makes of the failure; the database's own
    // message and its SQLSTATE are kept beside it as the detail.
    std::string detail = failure.message;
    if (failure.sqlstate) detail += "\n\nSQLSTATE " + *failure.sqlstate;
    state = ApplyFailed{explain_database_error(failure.sqlstate, failure.message), std::move(detail)};
}

void hand_over(SchemaEditing& view, std::string task) {
    view.migration_task = std::move(task);
    view.notice = "Migration task added to the backlog";
}

std::string replaced(std::string text, std::string_view mark, std::string_view value) {
    // The search goes on after the inserted value, so a value that itself contains the mark is not
    // expanded again and the loop ends. The mark must not be empty.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

EditorFrame editor_frame(const SchemaEditing& view, const SchemaSnapshot& snapshot) {
    const TableEdit& edit = view.editor.edit;
    EditorFrame frame;
    // Whether the edit carries a stored table decides between creating and altering, here and in
    // the task text.
    frame.is_new = !edit.stored;
    frame.refusal = kind_refusal(view, edit.stored ? std::optional(edit.stored->kind) : std::nullopt);
    frame.problems = check_edit(edit, snapshot.tables);
    frame.statements = frame.is_new ? create_table_sql(edit) : alter_table_sql(edit);
    frame.sql = join_statements(frame.statements);
    const bool add_column_mode = view.editor.mode == EditorMode::add_column;
    if (frame.is_new)
        frame.title = "New table";
    else
        frame.title = (add_column_mode ? "Add a column to " : "Change ") + edit.stored->name;
    frame.subtitle = "Schema " + edit.schema;
    frame.width = add_column_mode ? 560 : 800;
    frame.button = add_column_mode ? "Add column" : frame.is_new ? "Create table" : "Apply changes";
    return frame;
}

bool hands_to_agent(const std::optional<std::string>& tool, ApplyHow how) {
    return tool.has_value() && how == ApplyHow::agent;
}

bool designer_hands_to_agent(const SchemaEditing& view) {
    // Adding a column never goes to an agent by this button, even if a tool is known and the agent
    // way was chosen earlier.
    return view.editor.mode != EditorMode::add_column && view.editor.tab == EditorTab::review &&
           hands_to_agent(view.migration_tool, view.editor.how);
}

std::string primary_button_text(const SchemaEditing& view, const EditorFrame& frame) {
    return designer_hands_to_agent(view) ? "Hand to an agent" : frame.button;
}

std::optional<std::string> primary_button_reason(const EditorFrame& frame) {
    // The order sets which reason is shown: a refusal hides the edit's problems, and "Nothing to
    // change" appears only for an edit without problems.
    if (frame.refusal) return frame.refusal;
    if (auto problem = first_problem(frame.problems)) return problem;
    if (frame.statements.empty()) return "Nothing to change";
    return std::nullopt;
}

std::string code_fence(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char c : text) {
        // Only unbroken runs count. SQL holding three backquotes in a row gets a fence of four;
        // SQL with none gets the minimum of three.
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

std::string migration_task_text(std::string_view verb, std::string_view schema, std::string_view table,
                                std::string_view tool, std::string_view sql) {
    const std::string fence = code_fence(sql);
    std::string text =
        "Write a database migration with {0} that {1}.\n\nThe change was designed in tessaloo's table editor as "
        "this SQL (PostgreSQL). Make the migration do exactly this, named after the change, in the place {0} keeps "
        "its migrations, with a down step if {0} has one. Then apply it to the local database, and check the schema "
        "matches. If the project's own schema files or models describe this table, update them to match.\n\n";
    // The tool goes in before the table name, so a table called "{0}" keeps its name. The SQL is
    // appended after both replacements and is never searched for marks.
    text = replaced(std::move(text), "{0}", tool);
    // The name goes in quoted, so that a quote or a backquote in it reads as part of the name.
    text = replaced(std::move(text), "{1}", std::string(verb) + " the table " + quote_qualified(schema, table));
    return text + fence + "sql\n" + std::string(sql) + "\n" + fence;
}

std::string migration_task_text(const TableEdit& edit, std::string_view tool, std::string_view sql) {
    // An existing table is named as it was stored, since that is the name the database knows; a
    // rename shows up only in the SQL.
    if (edit.stored) return migration_task_text("changes", edit.stored->schema, edit.stored->name, tool, sql);
    return migration_task_text("creates", edit.schema, edit.name, tool, sql);
}

bool apply_editor_report(SchemaEditing& view, const EditorFrame& frame, const DialogReport& report) {
    bool wants_frame = false;
    if (report.choice == DialogChoice::apply_now && !is_busy(view.editor.apply_state) &&
        !primary_button_reason(frame)) {
        // The confirmation state carries no SQL. Whoever handles the confirmation passes the SQL
        // again to apply_confirm_choice.
        if (is_destructive(frame.statements))
            view.editor.apply_state = ApplyNeedsConfirmation{};
        else
            view.editor.apply_state = ApplyQueued{frame.sql};
        wants_frame = true;
    } else if (report.choice == DialogChoice::hand_to_agent && !is_busy(view.editor.apply_state) &&
               !primary_button_reason(frame)) {
        // The task comes from the report, not from the edit, so it is handed over exactly as the
        // dialog delivered it.
        hand_over(view, report.task_text);
        close_editor(view);
        return true;
    }
    // Nothing closes the editor while its change is under way: its answer would find no owner.
    if ((report.cancelled || !report.open) && !is_busy(view.editor.apply_state)) close_editor(view);
    // Stays false when the report only closes the editor; an accepted apply makes it true.
    return wants_frame;
}

void settle_without_schema(SchemaEditing& view) {
    if (editor_open(view) && !is_busy(view.editor.apply_state)) close_editor(view);
}

ConfirmTexts editor_confirm_texts(const SchemaEditing& view, const EditorFrame& frame) {
    // Compares an upper-case copy, so "drop column" is found too, and the statements stay as they
    // are. Only ASCII letters are changed, whatever the locale. If the statements both drop a
    // column and change a type, the message speaks of the drop.
    const bool drops_column = std::any_of(frame.statements.begin(), frame.statements.end(), [](const std::string& s) {
        std::string upper = s;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return upper.find("DROP COLUMN") != std::string::npos;
    });
    return {"Apply changes that can lose data?", view.editor.edit.schema + "." + view.editor.edit.name,
            drops_column ? "This drops a column. Its data is deleted for good."
                         : "A column's type changes. Values that cannot convert make it fail.",
            "Apply"};
}

bool apply_confirm_choice(ApplyState& state, ConfirmChoice choice, const std::string& sql) {
    switch (choice) {
        case ConfirmChoice::confirm:
            // Only a pending confirmation can be confirmed. A second press finds the state already
            // queued and does nothing, so the SQL is not queued twice.
            if (!std::holds_alternative<ApplyNeedsConfirmation>(state)) return false;
            state = ApplyQueued{sql};
            return true;
        case ConfirmChoice::cancel:
            // Cancel leaves a failed state alone, so its message stays until back clears it.
            if (std::holds_alternative<ApplyIdle>(state) || std::holds_alternative<ApplyNeedsConfirmation>(state))
                state = ApplyIdle{};
            return false;
        case ConfirmChoice::back:
            if (std::holds_alternative<ApplyFailed>(state)) state = ApplyIdle{};
            return false;
        case ConfirmChoice::nothing: return false;
    }
    return false;
}

DropFrame drop_frame(const SchemaEditing& view, const SchemaSnapshot& snapshot) {
    // The caller must make sure a drop is open; the optional is read without a test.
    const DropTableState& drop = *view.drop;
    DropFrame frame;
    frame.refusal = kind_refusal(view, drop.kind);
    frame.sql = drop_table_sql(drop.schema, drop.name, drop.cascade);
    frame.dependents = dependents_of(snapshot.tables, drop.schema, drop.name);
    frame.title = "Drop table " + drop.name + "?";
    frame.subtitle = drop.schema + "." + drop.name;
    // The comparison is exact, including case: typing "Orders" does not match a table named
    // "orders".
    frame.typed_matches = drop.typed == drop.name;
    return frame;
}

std::string drop_task_text(const DropTableState& drop, std::string_view tool, std::string_view sql) {
    return migration_task_text("drops", drop.schema, drop.name, tool, sql);
}

bool apply_drop_report(SchemaEditing& view, const DropFrame& frame, const DialogReport& report) {
    if (!view.drop) return false;
    DropTableState& drop = *view.drop;
    // Only idle allows a drop, so after a failure the state must first be brought back to idle.
    const bool allowed = !frame.refusal && frame.typed_matches && std::holds_alternative<ApplyIdle>(drop.apply_state);
    if (report.choice == DialogChoice::apply_now && allowed) {
        drop.apply_state = ApplyQueued{frame.sql};
        return true;
    }
    // Handing over does not need the typed name, because nothing is dropped from here.
    if (report.choice == DialogChoice::hand_to_agent && !frame.refusal &&
        std::holds_alternative<ApplyIdle>(drop.apply_state)) {
        hand_over(view, report.task_text);
        // The reference to the drop is dead after the reset, so the function returns at once
        // without reaching the test below.
        view.drop.reset();
        return true;
    }
    if ((report.cancelled || !report.open) && !is_busy(drop.apply_state)) view.drop.reset();
    return false;
}

std::optional<std::string> take_queued_sql(SchemaEditing& view) {
    auto take = [](ApplyState& state) -> std::optional<std::string> {
        auto* queued = std::get_if<ApplyQueued>(&state);
        if (!queued) return std::nullopt;
        // The text is moved out before the state is replaced, since the assignment destroys the
        // queued value. Once running, the same SQL cannot be taken a second time.
        std::string sql = std::move(queued->sql);
        state = ApplyRunning{false, 0};
        return sql;
    };
    // If both owners have SQL queued, the drop's stays queued until a later call.
    if (editor_open(view))
        if (auto sql = take(view.editor.apply_state)) return sql;
    if (view.drop) return take(view.drop->apply_state);
    return std::nullopt;
}

void set_running_job(SchemaEditing& view, std::uint32_t job_id) {
    auto record = [&](ApplyState& state) {
        auto* running = std::get_if<ApplyRunning>(&state);
        // An id is written only once, into a running state that has none yet; other states are
        // left alone. Call this after each take_queued_sql and before the next: with two changes
        // waiting for an id, the editor gets it first, even if the drop was sent first.
        if (!running || running->started) return false;
        *running = ApplyRunning{true, job_id};
        return true;
    };
    if (editor_open(view) && record(view.editor.apply_state)) return;
    if (view.drop) record(view.drop->apply_state);
}

SchemaJobResult apply_result(SchemaEditing& view, std::uint32_t job_id, const SchemaJobOutcome& outcome) {
    const auto* failure = std::get_if<SchemaJobFailure>(&outcome);
    if (editor_open(view) && running_with(view.editor.apply_state, job_id)) {
        SchemaJobResult result{SchemaJobOwner::editor, std::nullopt, false};
        if (failure) {
            // The editor stays open with its edit after a failure or a cancel, so the design is
            // not lost.
            fail(view.editor.apply_state, *failure);
            return result;
        }
        // This reference points into the state that close_editor clears, so the notice and the
        // selection are built before it. The selection uses the edited name, which after a rename
        // is the table's new one.
        const TableEdit& edit = view.editor.edit;
        view.notice = (edit.stored ? "Changed table " : "Created table ") + edit.name;
        result.select = std::pair{edit.schema, edit.name};
        close_editor(view);
        return result;
    }
    if (view.drop && running_with(view.drop->apply_state, job_id)) {
        SchemaJobResult result{SchemaJobOwner::drop, std::nullopt, false};
        if (failure) {
            fail(view.drop->apply_state, *failure);
            return result;
        }
        // The notice must be made before the reset, which destroys the name.
        view.notice = "Dropped table " + view.drop->name;
        result.clear_selection = true;
        view.drop.reset();
        return result;
    }
    // The job belongs to neither dialog: the owner is none and the view is untouched.
    return {};
}

}  // namespace db
