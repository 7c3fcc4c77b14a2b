// The database page's table designer and drop sheet: the Data tab's
// buttons that open them, and each frame the engine's dialogs, the SQL they
// queue sent as one script, and the script's answer applied (the schema is
// read again, the new table picked or the dropped one let go).
#include <algorithm>
#include <string>

#include "space/db/pageframe.h"
#include "space/db/rowsheets.h"
#include "space/db/pump.h"
#include "space/db/tableedit.h"
#include "space/db/tableeditview.h"
#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"

namespace db {
namespace {

constexpr std::string_view glyph_add = "\xEE\x84\xBD";      // U+E13D
constexpr std::string_view glyph_column = "\xEE\x84\x86";   // U+E106
constexpr std::string_view glyph_table = "\xEE\x83\xA9";    // U+E0E9
constexpr std::string_view glyph_change = "\xEE\x85\xB2";   // U+E172
constexpr std::string_view glyph_delete = "\xEE\x86\x8E";   // U+E18E
constexpr std::string_view glyph_actions = "\xEE\x82\xB6";  // U+E0B6
constexpr std::string_view glyph_columns = "\xEE\x87\x90";  // U+E1D0

// Whatever is not an ErrorAnswer counts as success, so the caller must first make sure that the
// event answers the script's own request.
SchemaJobOutcome outcome_of(const DbEvent& event) {
    if (const auto* error = std::get_if<ErrorAnswer>(&event))
        return SchemaJobFailure{error->message, error->code, error->cancelled};
    return SchemaJobSuccess{};
}

}  // namespace

// The order of the tests decides which reason is given: refused writes win even when no table is
// picked, and the table is read only after the null test. An empty result means the action is
// allowed.
std::optional<std::string> table_action_refusal(bool writes_refused, const TableInfo* table) {
    if (writes_refused) return "Schema changes are refused on Staging and Prod";
    if (!table) return "Pick a table first";
    if (is_view(*table)) return "Views are changed with SQL, not here";
    if (table->kind == table_kind_partitioned) return "Partitioned tables are changed with SQL, not here";
    return std::nullopt;
}

// A null table gives false before its kind is read. Kinds from 4 up pass along with the ordinary
// one, so a new kind numbered in that range is allowed without a change here.
bool column_insert_allowed(bool writes_refused, const TableInfo* table) {
    return table && !writes_refused && (table->kind == table_kind_ordinary || table->kind >= 4);
}

// `insert_row` is only set to true here and never cleared, so the caller has to start it at false.
void insert_menu(quorl::Ctx& ctx, TabFrame& frame, const std::optional<std::string>& guard, bool& insert_row) {
    DbPage& page = frame.page;
    const TableInfo* table = page.shown && page.table ? &*page.table : nullptr;
    std::optional<TableAction> action;
    quorl::MenuButtonOptions button;
    button.icon = glyph_add;
    button.size = quorl::kSizeSmall;
    button.variant = quorl::kButtonSecondary;
    if (quorl::menu_button(ctx, "Insert##db-insert-menu", button).visible) {
        quorl::MenuItemOptions row;
        row.icon = glyph_add;
        row.disabled = !table || guard.has_value() || page.job.has_value() || page.insert_fields.has_value();
        // The shortcut slot carries the reason for the refusal. Without a table it stays empty,
        // although the item is disabled then too.
        if (table && guard) row.shortcut = "Read-only";
        if (quorl::menu_item(ctx, "Insert row", row)) insert_row = true;

        quorl::MenuItemOptions column;
        column.icon = glyph_column;
        column.disabled = !column_insert_allowed(page.writes_refused, table);
        // On Local the column is refused only for views and partitioned
        // tables, which SQL changes.
        if (table && column.disabled) column.shortcut = page.writes_refused ? "Local only" : "SQL only";
        // menu_item is called before the table test, so the item is drawn even without a table;
        // the test then guards the dereference below.
        if (quorl::menu_item(ctx, "Insert column", column) && table)
            action = AddColumnAction{table->schema, table->name};

        quorl::MenuItemOptions create;
        create.icon = glyph_table;
        // Creating needs no picked table, but it does need a live connection.
        create.disabled = page.writes_refused || frame.link.state != LinkState::Connected;
        if (page.writes_refused) create.shortcut = "Local only";
        if (quorl::menu_item(ctx, "Create table", create)) action = NewTableAction{};
        quorl::end_popup(ctx);
    }
    // The choice is acted on after the popup is closed, and dropped when there is no schema to
    // pass by reference. The zero delay asks for another frame at once, so the dialog does not
    // wait for the next input.
    if (action && frame.schema) {
        open_table_action(page.design, *action, *frame.schema);
        ctx.repaint_delay = 0;
    }
}

// Without a shown table this returns before the row is opened, which keeps the row and
// end_container calls paired.
void add_column_button(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    const TableInfo* table = page.shown && page.table ? &*page.table : nullptr;
    if (!table) return;
    const std::optional<std::string> guard = schema_guard(page.writes_refused, *table);
    quorl::ButtonOptions add;
    add.size = quorl::kSizeSmall;
    add.variant = quorl::kButtonGhost;
    // The tooltip is a view into `guard`, so that string must live until the button has been
    // drawn.
    add.tooltip = guard ? std::string_view(*guard) : std::string_view("Add a column");
    add.disabled = guard.has_value();
    quorl::Style row;
    row.gap = 6;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    // The guard is tested again on the click, so a refused table is never opened for change,
    // whatever the button returns.
    if (quorl::icon_button(ctx, glyph_add, add) && !guard && frame.schema) {
        open_table_action(page.design, AddColumnAction{table->schema, table->name}, *frame.schema);
        ctx.repaint_delay = 0;
    }
    // A disabled button shows no tooltip: the reason stands beside it.
    if (guard) quorl::text(ctx, *guard, 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
}

// Unlike the insert menu, this takes page.table without asking for page.shown.
void table_actions(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    const TableInfo* table = page.table ? &*page.table : nullptr;
    std::optional<TableAction> action;
    quorl::MenuButtonOptions button;
    button.icon = glyph_actions;
    button.icon_only = true;
    button.size = quorl::kSizeSmall;
    button.variant = quorl::kButtonGhost;
    if (quorl::menu_button(ctx, "Table actions##db-table-menu", button).visible) {
        if (table && table->columns.size() > max_shown_columns) {
            quorl::MenuItemOptions columns;
            columns.icon = glyph_columns;
            // An empty choice is counted as all columns. In a table of 200 columns that gets this
            // item, no choice reads "200 of 200" and 12 chosen read "12 of 200"; std::min keeps a
            // choice longer than the table from reading above the total.
            const std::size_t chosen = page.chosen_columns.empty()
                                           ? table->columns.size()
                                           : std::min(page.chosen_columns.size(), table->columns.size());
            const std::string label = "Columns shown (" + std::to_string(chosen) + " of " +
                                      std::to_string(table->columns.size()) + ")…";
            if (quorl::menu_item(ctx, label, columns)) open_columns_sheet(page);
        }
        // Only the presence of a refusal is used, to disable both items below; its text is not
        // shown in this menu.
        const std::optional<std::string> refusal = table_action_refusal(page.writes_refused, table);
        quorl::MenuItemOptions change;
        change.icon = glyph_change;
        change.disabled = refusal.has_value();
        if (page.writes_refused) change.shortcut = "Local only";
        if (quorl::menu_item(ctx, "Change table…", change) && table)
            action = ChangeTableAction{table->schema, table->name};
        // Copied after `change` is complete, so dropping is disabled under the same conditions and
        // with the same hint.
        quorl::MenuItemOptions drop = change;
        drop.icon = glyph_delete;
        drop.danger = true;
        if (quorl::menu_item(ctx, "Drop table…", drop) && table) action = DropTableAction{table->schema, table->name};
        quorl::end_popup(ctx);
    }
    if (action && frame.schema) {
        open_table_action(page.design, *action, *frame.schema);
        ctx.repaint_delay = 0;
    }
}

// The order matters: first the answer to the earlier script, then the dialogs, then the SQL
// waiting to go out. SQL that a dialog queues in this frame can thus be sent in the same frame,
// while its answer is looked for from the next one.
void table_designer(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    SchemaEditing& design = page.design;
    // Copied each frame before the dialogs run, so they follow a change of connection.
    design.staging_or_prod = page.writes_refused;
    design.migration_tool = page.migration_tool;

    // The answer to the script sent on an earlier frame.
    if (page.design_job) {
        for (const DbEvent& event : page.replies) {
            if (answered_request(event) != *page.design_job) continue;
            // The id is cleared before the result is applied, so the sending step below is free to
            // send the next script in this same frame.
            const std::uint32_t job = *std::exchange(page.design_job, std::nullopt);
            const SchemaJobOutcome outcome = outcome_of(event);
            const SchemaJobResult result = apply_result(design, job, outcome);
            // A failed script leaves the cached rows, the schema and the selection as they are;
            // apply_result alone deals with the failure.
            if (std::holds_alternative<SchemaJobSuccess>(outcome)) {
                clear_rows_cache(frame.client, frame.connection);
                frame.client.read_schema(frame.connection);
                // Picked now: the schema read again holds it, and the page
                // loads it when that answer comes.
                if (result.select) {
                    page.picked = TablePick{result.select->first, result.select->second};
                    page.tab = PageTab::Tables;
                }
                // The picked name is let go here, so it does not point at a dropped table when the
                // new schema arrives.
                if (result.clear_selection) {
                    page.picked.reset();
                    page.tab = PageTab::Tables;
                }
            }
            break;
        }
    }

    if (design.editor.mode != EditorMode::closed || design.drop) {
        frame.esc_used = true;  // Esc is the dialog's
        table_editor_frame(ctx, page.sheets, design, frame.schema);
    }

    // One script runs at a time. While an answer is outstanding the queued SQL is not taken, so it
    // stays in `design` for a later frame.
    if (!page.design_job) {
        if (std::optional<std::string> sql = take_queued_sql(design)) {
            // The engine's dialogs refuse Staging and Prod; the page holds to it as well.
            const std::uint32_t id = page.writes_refused ? 0 : frame.client.run_script(frame.connection, *sql);
            // On a refusal the job gets id 0 and its failure is applied at once under that id.
            // page.design_job stays empty then, since no reply will come for it and waiting would
            // block later scripts.
            set_running_job(design, id);
            if (page.writes_refused)
                apply_result(design, id, SchemaJobFailure{"Schema changes are refused on Staging and Prod", std::nullopt, false});
            else
                page.design_job = id;
        }
    }
    // Taken out of `design`, so each notice is handed over once, and a frame without one leaves
    // the page's earlier notice standing.
    if (design.notice) page.notice = std::exchange(design.notice, std::nullopt);
    if (design.migration_task) page.hand_off = std::exchange(design.migration_task, std::nullopt);
}

}  // namespace db
