// The database page's table designer and drop sheet: the Data tab's
// buttons that open them, and each frame the engine's dialogs, the SQL they
// queue sent as one script, and the script's answer applied (the schema is
// read again, the new table picked or the dropped one let go).
#include "space/db/pageframe.h"
#include "space/db/pump.h"
#include "space/db/tableedit.h"
#include "space/db/tableeditview.h"
#include "ui/widgets/button.h"

namespace db {
namespace {

constexpr std::string_view glyph_add = "\xEE\x84\xBD";     // U+E13D
constexpr std::string_view glyph_design = "\xEE\x87\xB9";  // U+E1F9
constexpr std::string_view glyph_delete = "\xEE\x86\x8E";  // U+E18E

const TableInfo* shown_table(const TabFrame& frame) {
    if (!frame.schema || !frame.page.table) return nullptr;
    for (const TableInfo& table : frame.schema->tables)
        if (table.schema == frame.page.table->schema && table.name == frame.page.table->name) return &table;
    return nullptr;
}

SchemaJobOutcome outcome_of(const DbEvent& event) {
    if (const auto* error = std::get_if<ErrorAnswer>(&event))
        return SchemaJobFailure{error->message, error->code, error->cancelled};
    return SchemaJobSuccess{};
}

}  // namespace

std::optional<std::string> table_action_refusal(bool writes_refused, const TableInfo* table) {
    if (writes_refused) return "Schema changes are refused on Staging and Prod";
    if (!table) return "Pick a table first";
    if (is_view(*table)) return "Views are changed with SQL, not here";
    if (table->kind == table_kind_partitioned) return "Partitioned tables are changed with SQL, not here";
    return std::nullopt;
}

void table_actions(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    if (!frame.schema) return;
    const bool busy = page.design.editor.mode != EditorMode::closed || page.design.drop.has_value();
    const TableInfo* table = shown_table(frame);
    std::optional<TableAction> action;

    quorl::ButtonOptions add;
    add.size = quorl::kSizeSmall;
    add.variant = quorl::kButtonSecondary;
    add.icon = glyph_add;
    add.disabled = page.writes_refused || busy;
    add.tooltip = page.writes_refused ? std::string_view("Schema changes are refused on Staging and Prod")
                                      : std::string_view("Design a new table");
    if (quorl::label_button(ctx, "New table", add)) action = NewTableAction{};

    const std::optional<std::string> refusal = table_action_refusal(page.writes_refused, table);
    quorl::ButtonOptions design = add;
    design.icon = glyph_design;
    design.disabled = refusal.has_value() || busy;
    design.tooltip = refusal ? std::string_view(*refusal) : std::string_view("Change this table's columns and keys");
    if (quorl::label_button(ctx, "Edit table", design) && table) action = ChangeTableAction{table->schema, table->name};

    quorl::ButtonOptions drop = design;
    drop.icon = glyph_delete;
    drop.variant = quorl::kButtonGhost;
    drop.tooltip = refusal ? std::string_view(*refusal) : std::string_view("Delete this table and its rows");
    if (quorl::label_button(ctx, "Drop table…", drop) && table) action = DropTableAction{table->schema, table->name};

    if (action) {
        open_table_action(page.design, *action, *frame.schema);
        ctx.repaint_delay = 0;
    }
}

void table_designer(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    SchemaEditing& design = page.design;
    design.staging_or_prod = page.writes_refused;
    design.migration_tool = page.migration_tool;

    // The answer to the script sent on an earlier frame.
    if (page.design_job) {
        for (const DbEvent& event : page.replies) {
            if (answered_request(event) != *page.design_job) continue;
            const std::uint32_t job = *std::exchange(page.design_job, std::nullopt);
            const SchemaJobOutcome outcome = outcome_of(event);
            const SchemaJobResult result = apply_result(design, job, outcome);
            if (std::holds_alternative<SchemaJobSuccess>(outcome)) {
                clear_rows_cache(frame.client, frame.connection);
                frame.client.read_schema(frame.connection);
                if (result.select) frame.open_table = TablePick{result.select->first, result.select->second};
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
        table_editor_frame(ctx, design, frame.schema);
    }

    if (!page.design_job) {
        if (std::optional<std::string> sql = take_queued_sql(design)) {
            // The engine's dialogs refuse Staging and Prod; the page holds to it as well.
            const std::uint32_t id = page.writes_refused ? 0 : frame.client.run_script(frame.connection, *sql);
            set_running_job(design, id);
            if (page.writes_refused)
                apply_result(design, id, SchemaJobFailure{"Schema changes are refused on Staging and Prod", std::nullopt, false});
            else
                page.design_job = id;
        }
    }
    if (design.notice) page.notice = std::exchange(design.notice, std::nullopt);
    if (design.migration_task) page.hand_off = std::exchange(design.migration_task, std::nullopt);
}

}  // namespace db
