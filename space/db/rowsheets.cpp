/*
 * Draws the sheets over the Data tab and acts on their buttons. A sheet is shown while its state
 * in DbPage is set, be it an optional record, a delete job or the columns_open flag, and closing
 * it clears that state or stops the job. Sheet bodies note clicks such as Save and Cancel in local
 * flags, which are acted on once the sheet call has returned. Saves and confirmed deletes go
 * through the single page.job, so the edit and insert sheets are locked while one exists, and a
 * refusal kept in page.write_error is shown in the sheet that is still open. The free functions
 * below the sheets work out texts, column choices and the value viewer.
 */
#include "space/db/rowsheets.h"

#include <algorithm>
#include <utility>

#include "core/json.h"
#include "core/text.h"
#include "space/db/columns.h"
#include "space/db/datatab.h"
#include "space/db/pump.h"
#include "space/db/valueeditor.h"
#include "ui/scroll.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/field.h"
#include "ui/widgets/jsonview.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/timeline.h"
#include "ui/widgets/toasts.h"

namespace db {
namespace {

constexpr std::string_view glyph_delete = "\xEE\x86\x8E";  // U+E18E
constexpr std::string_view glyph_copy = "\xEE\x82\x9E";    // U+E09E
constexpr std::string_view glyph_reload = "\xEE\x85\x85";  // U+E145
constexpr float edit_area_height = 340;
// A finished delete lists at most this many failures, each cut to failure_characters, and gives
// the rest as a number.
constexpr std::size_t shown_failures = 5;
constexpr std::size_t failure_characters = 120;

// A row across the panel for a sheet's buttons.
void button_row(quorl::Ctx& ctx) {
    quorl::spacer(ctx, 8);
    quorl::Style row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    // The row is left open on return: the caller adds its buttons and must call end_container
    // itself.
    quorl::row(ctx, row);
}

void refused_callout(quorl::Ctx& ctx, std::string_view detail) {
    quorl::AlertOptions alert;
    alert.kind = quorl::kToneDanger;
    alert.body = detail;
    quorl::alert(ctx, "The database refused this", alert);
}

// Beside a failed write's buttons: the rows behind the sheet are read
// again, and the sheet with what it holds stays.
void reload_button(quorl::Ctx& ctx, TabFrame& frame, bool busy) {
    quorl::ButtonOptions reload;
    reload.icon = glyph_reload;
    reload.variant = quorl::kButtonSecondary;
    reload.disabled = busy;
    reload.tooltip = "Read the rows again";
    if (quorl::label_button(ctx, "Reload##db-sheet", reload)) reload_rows(frame.page, frame.client, frame.connection);
}

void hint(quorl::Ctx& ctx, std::string_view text) { quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), true); }

void busy_row(quorl::Ctx& ctx, std::string_view text) {
    quorl::Style row;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::spinner(ctx, 16, quorl::theme_marker(7));
    quorl::text(ctx, text, 0, 13, quorl::theme_marker(7), false);
    // Unlike button_row, this closes its own row, so the caller has nothing to end.
    quorl::end_container(ctx);
}

std::string table_subtitle(const DbPage& page) {
    // With no table loaded the subtitle is empty, so the sheets can call this without checking
    // first.
    return page.table ? page.table->schema + "." + page.table->name : std::string();
}

// The check line of a cell edit: why its value cannot be saved, if it can't.
std::optional<std::string> edit_problem(const CellEdit& edit) {
    // NULL in a NOT NULL column is answered here, before check_cell looks at the value by its
    // kind.
    if (edit.value.null && !edit.column.nullable) return std::string("This column cannot be NULL");
    return check_cell(edit.kind, edit.value);
}

void edit_sheet(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    // A cell edit that is not multi_line also lives in page.cell_edit, but this sheet leaves it
    // alone.
    if (!page.cell_edit || !page.cell_edit->multi_line) return;
    // A reference into the page, so what is typed stays in the record from frame to frame. It must
    // not be used after cell_edit is reset.
    CellEdit& edit = *page.cell_edit;
    // Any job on the page counts, not just an update, since there is one job slot.
    const bool busy = page.job.has_value();
    bool open = true, cancel = false, save = false;
    const std::string title = edit.column.name;
    const std::string type = edit.column.type;
    sheet(ctx, page.sheets, 1, title, std::string_view(type), open, 520, [&](const SheetBody&) {
        quorl::begin_disabled(ctx, busy);
        quorl::Style body;
        body.width = quorl::fill();
        body.gap = 8;
        quorl::column(ctx, body);
        value_editor(ctx, "edit-sheet", edit.kind, edit.labels, edit.column.nullable, edit.value, edit_area_height,
                     false, true);
        quorl::end_container(ctx, true);
        // Worked out after the editor has run, so the message and the Save button follow this
        // frame's input.
        const std::optional<std::string> problem = edit_problem(edit);
        if (problem) quorl::text(ctx, *problem, 0, 12, quorl::theme_marker(17), true);
        if (page.write_error) refused_callout(ctx, *page.write_error);
        button_row(ctx);
        if (page.write_error) reload_button(ctx, frame, busy);
        // Offered only where NULL is allowed and not yet set. It changes the record and leaves the
        // sheet open, so the NULL still has to be saved.
        if (edit.column.nullable && !edit.value.null) {
            quorl::ButtonOptions null_button;
            null_button.variant = quorl::kButtonSecondary;
            null_button.disabled = busy;
            if (quorl::label_button(ctx, "Set NULL", null_button)) edit.value = {"", true};
        }
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions ghost;
        ghost.variant = quorl::kButtonGhost;
        ghost.disabled = busy;
        cancel = quorl::label_button(ctx, "Cancel", ghost);
        quorl::ButtonOptions primary;
        primary.variant = quorl::kButtonPrimary;
        primary.disabled = busy || problem.has_value();
        if (problem) primary.tooltip = *problem;
        save = quorl::label_button(ctx, "Save", primary);
        quorl::end_container(ctx);
    });
    if (busy) return;  // a running write holds the sheet open
    // The error goes together with the record, otherwise an old refusal would appear in the next
    // sheet opened.
    if (!open || cancel) {
        page.cell_edit.reset();
        page.write_error.reset();
        return;
    }
    // The value is checked again because Set NULL may have changed it after problem was worked
    // out.
    if (!save || edit_problem(edit)) return;
    std::optional<JobRow> change = cell_update(page);
    // With no change to send, Save closes the sheet just as Cancel does and starts no job.
    if (!change) {
        page.cell_edit.reset();
        page.write_error.reset();
        return;
    }
    std::vector<JobRow> rows;
    rows.push_back(std::move(*change));
    // The old refusal is cleared before the new write starts. cell_edit is kept, so the text is
    // still there if this write is refused too.
    page.write_error.reset();
    start_write(page, job_update, std::move(rows));
}

JobRow insert_change(const std::vector<NewRowField>& fields) {
    JobRow change;
    change.kind = row_insert;
    for (const NewRowField& field : fields) {
        // A column left out of the insert gets its default from the database. For example, id on
        // UseDefault, name set to "Ann" and note on SetNull give two entries: name with "Ann" and
        // note with no value.
        if (field.mode == NewRowMode::UseDefault) continue;
        // NULL can come from the mode or from the value's own flag, and both are sent as an absent
        // value.
        const bool null = field.mode == NewRowMode::SetNull || field.value.null;
        change.second.push_back(ColumnValue{field.column.name, field.column.type,
                                            null ? std::nullopt : std::optional<std::string>(field.value.text)});
    }
    return change;
}

void insert_sheet(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    if (!page.insert_fields) return;
    std::vector<NewRowField>& fields = *page.insert_fields;
    const bool busy = page.job.has_value();
    bool open = true, cancel = false, save = false, ready = true;
    const std::string subtitle = table_subtitle(page);
    sheet(ctx, page.sheets, 1, "Insert row", std::string_view(subtitle), open, 480, [&](const SheetBody&) {
        quorl::ScrollAreaOptions scroll;
        scroll.id_label = "db-insert";
        scroll.width_kind = 1;
        scroll.width = 1;
        scroll.gap = 14;
        quorl::scroll_area(ctx, scroll);
        // The first column that needs a value takes the keyboard.
        std::size_t first_value = fields.size();
        // fields.size() stands for "none found" and also ends the loop at the first hit: modes
        // UseDefault, SetValue, SetValue give 1. If all fields use their default, no row matches
        // and none is told to take the keyboard.
        for (std::size_t i = 0; i < fields.size() && first_value == fields.size(); ++i)
            if (fields[i].mode != NewRowMode::UseDefault) first_value = i;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // The index keeps the same controls in different fields apart.
            quorl::push_id(ctx, std::uint32_t(i));
            quorl::Style column;
            column.width = quorl::fill();
            column.gap = 6;
            quorl::column(ctx, column);
            insert_field_row(ctx, fields[i], busy, i == first_value);
            quorl::end_container(ctx);
            quorl::pop_id(ctx);
            // Checked after the field is drawn, so ready covers this frame's input. One field that
            // fails is enough to disable Save.
            if (check_new_row_field(fields[i])) ready = false;
        }
        quorl::end_container(ctx);
        if (page.write_error) refused_callout(ctx, *page.write_error);
        button_row(ctx);
        if (page.write_error) reload_button(ctx, frame, busy);
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions ghost;
        ghost.variant = quorl::kButtonGhost;
        ghost.disabled = busy;
        cancel = quorl::label_button(ctx, "Cancel", ghost);
        quorl::ButtonOptions primary;
        primary.variant = quorl::kButtonPrimary;
        primary.disabled = busy || !ready;
        if (!ready) primary.tooltip = "Fill the required columns first";
        save = quorl::label_button(ctx, "Save", primary);
        quorl::end_container(ctx);
    });
    if (busy) return;
    if (!open || cancel) {
        page.insert_fields.reset();
        page.write_error.reset();
        return;
    }
    // Here ready holds this frame's result for all fields, so they need not be checked again.
    if (!save || !ready) return;
    std::vector<JobRow> rows;
    rows.push_back(insert_change(fields));
    page.write_error.reset();
    start_write(page, job_insert, std::move(rows));
}

void delete_sheet(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    // This sheet has no record of its own: it follows the delete job through confirming, running
    // and ended. A job of another kind belongs to the sheet that started it.
    if (!page.job || page.job->kind != job_delete) return;
    WriteJob& job = *page.job;
    const bool asking = job.state == JobState::Confirming;
    const bool running = job.state == JobState::SendNext || job.state == JobState::Waiting;
    const bool ended = job.state == JobState::Finished || job.state == JobState::Failed;
    // In any other state the job exists without a sheet.
    if (!asking && !running && !ended) return;
    const std::size_t n = job.rows.size();
    bool open = true, close = false, confirm = false;
    const std::string title = delete_title(n);
    const std::string subtitle = table_subtitle(page);
    sheet(ctx, page.sheets, 0, title, std::string_view(subtitle), open, 440, [&](const SheetBody&) {
        if (asking) {
            hint(ctx, "This cannot be undone. At most " + grouped(max_job_rows) + " rows are deleted at a time.");
            // The statement is the helper's own preview of the first row.
            if (quorl::section(ctx, "Show SQL", page.show_sql)) {
                quorl::CodeViewOptions code;
                code.language = "sql";
                code.max_height = 160;
                quorl::code_view(ctx, "db-confirm-sql", statement_by_clause(job.preview), code);
                if (n > 1) hint(ctx, "and " + grouped(n - 1) + " more like it, one per row, run in order.");
                quorl::end_section(ctx);
            }
        } else if (running) {
            // next_row is held between 1 and n, so the text never reads "0 of 3" or "4 of 3": with
            // n = 3, a next_row of 0 shows 1 and one of 4 shows 3.
            busy_row(ctx, n == 1 ? std::string("Deleting…")
                                 : delete_progress(std::min(std::max<std::size_t>(job.next_row, 1), n), n));
        } else if (job.state == JobState::Finished) {
            quorl::text(ctx, describe_write_result(job), 1, 13, quorl::theme_marker(5), true);
            // With 7 failures, five are listed and the hint below says "and 2 more failed."
            for (std::size_t i = 0; i < job.failures.size() && i < shown_failures; ++i)
                quorl::text(ctx, cut_text(job.failures[i], failure_characters), 0, 12, quorl::theme_marker(17), true);
            if (job.failures.size() > shown_failures)
                hint(ctx, "and " + std::to_string(job.failures.size() - shown_failures) + " more failed.");
        } else {
            refused_callout(ctx, database_error_text(job.message, job.detail, job.code));
            hint(ctx, "Nothing was deleted.");
        }
        button_row(ctx);
        // Passes false instead of testing page.job as the other sheets do: an ended delete still
        // occupies page.job, and that test would keep Reload disabled.
        if (ended) reload_button(ctx, frame, false);
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions plain;
        plain.variant = ended ? quorl::kButtonPrimary : quorl::kButtonGhost;
        close = quorl::label_button(ctx, ended ? "Close" : "Cancel", plain);
        if (asking) {
            quorl::ButtonOptions remove;
            remove.variant = quorl::kButtonDanger;
            remove.icon = glyph_delete;
            const std::string label = n == 1 ? std::string("Delete row") : "Delete " + grouped(n) + " rows";
            confirm = quorl::label_button(ctx, label, remove);
        }
        quorl::end_container(ctx);
    });
    // Tested before closing, so a confirmation in this frame is not followed by stopping the job.
    // The zero delay asks for the next frame at once, to carry the delete on.
    if (confirm && asking) {
        confirm_delete(job);
        ctx.repaint_delay = 0;
        return;
    }
    // Cancel while asking or running, Close after the end and dismissing the sheet all come here.
    // show_sql is folded again so the next delete starts without the statement open.
    if (!open || close) {
        stop_database_work(page, &frame.client, frame.connection);
        page.show_sql = false;
    }
}

void value_sheet(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    if (!page.viewer) return;
    ValueViewer& viewer = *page.viewer;
    bool open = true;
    const std::string title = viewer.column;
    const std::string type = viewer.type;
    sheet(ctx, page.sheets, 1, title, std::string_view(type), open, 520, [&](const SheetBody&) {
        quorl::Style row;
        row.width = quorl::fill();
        row.gap = 8;
        row.align = quorl::Align::Center;
        quorl::row(ctx, row);
        const std::size_t characters = character_count(viewer.text);
        quorl::text(ctx, grouped(characters) + (characters == 1 ? " character" : " characters"), 0, 12,
                    quorl::theme_marker(7), false);
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions copy;
        copy.size = quorl::kSizeSmall;
        copy.variant = quorl::kButtonSecondary;
        copy.icon = glyph_copy;
        if (quorl::label_button(ctx, "Copy", copy)) quorl::copy_to_clipboard(ctx, viewer.text);
        quorl::end_container(ctx);
        quorl::spacer(ctx, 8);
        // The value takes the rest of the sheet and scrolls there, with the
        // wheel and a bar, however long it is.
        quorl::ScrollAreaOptions scroll;
        scroll.id_label = "db-sheet-value";
        scroll.width = 1;
        scroll.width_kind = 1;
        quorl::scroll_area(ctx, scroll);
        // json_view runs only for a viewer marked as JSON, and if it returns false the plain text
        // is drawn instead, so the value is shown either way.
        if (!viewer.json || !quorl::json_view(ctx, "dbjson:" + viewer.column, viewer.text))
            quorl::text(ctx, viewer.text, 3, 12.5f, quorl::theme_marker(5), true);
        quorl::end_container(ctx);
    });
    if (!open) page.viewer.reset();
}

std::vector<std::string> column_names(const TableInfo& table) {
    std::vector<std::string> names;
    for (const ColumnInfo& column : table.columns) names.push_back(column.name);
    return names;
}

void columns_sheet(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    if (!page.columns_open) return;
    // Without a table there are no names to tick, so the request to open is dropped instead of
    // waiting for one.
    if (!page.table) {
        page.columns_open = false;
        return;
    }
    const std::vector<std::string> names = column_names(*page.table);
    // open_columns_sheet clears the ticks, and the differing size makes them be filled here on the
    // first frame. The same happens if the number of columns changes while the sheet is open. An
    // empty chosen list means all columns, so every box starts ticked.
    if (page.column_ticks.size() != names.size()) {
        page.column_ticks.assign(names.size(), 0);
        for (std::size_t i = 0; i < names.size(); ++i)
            page.column_ticks[i] = page.chosen_columns.empty() ||
                                   std::ranges::find(page.chosen_columns, names[i]) != page.chosen_columns.end();
    }
    bool open = true, done = false;
    const std::string subtitle = "Choose the columns to show: up to " + std::to_string(max_chosen_columns) + " of " +
                                 std::to_string(names.size()) + ".";
    sheet(ctx, page.sheets, 0, "Columns", std::string_view(subtitle), open, 420, [&](const SheetBody&) {
        quorl::ScrollAreaOptions scroll;
        scroll.id_label = "db-cols";
        scroll.width = 1;
        scroll.width_kind = 1;
        scroll.height = 320;
        scroll.height_kind = 2;
        scroll.gap = 2;
        quorl::scroll_area(ctx, scroll);
        for (std::size_t i = 0; i < names.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            // The checkbox works on a bool copy and the result is stored back as 0 or 1; the count
            // for the hint below looks for exactly 1.
            bool ticked = page.column_ticks[i] != 0;
            if (quorl::checkbox(ctx, names[i], ticked)) page.column_ticks[i] = ticked ? 1 : 0;
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
        hint(ctx, chosen_hint(std::size_t(std::ranges::count(page.column_ticks, std::uint8_t(1)))));
        button_row(ctx);
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions first;
        first.variant = quorl::kButtonGhost;
        // Replaces all ticks, whatever was set before; a table with fewer than 32 columns gets
        // every one ticked.
        if (quorl::label_button(ctx, "First 32", first))
            for (std::size_t i = 0; i < page.column_ticks.size(); ++i)
                page.column_ticks[i] = i < max_chosen_columns ? 1 : 0;
        quorl::ButtonOptions primary;
        primary.variant = quorl::kButtonPrimary;
        done = quorl::label_button(ctx, "Done", primary);
        quorl::end_container(ctx);
    });
    // There is no cancel here: dismissing the sheet applies the ticks just as Done does.
    if (open && !done) return;
    page.columns_open = false;
    std::vector<std::string> chosen = column_choice(names, page.column_ticks);
    // Cleared only after column_choice has read them.
    page.column_ticks.clear();
    // An unchanged choice leaves the page as it was. A new one also marks the count as not known
    // and asks for a frame at once.
    if (chosen != page.chosen_columns) {
        page.chosen_columns = std::move(chosen);
        page.count_known = false;
        ctx.repaint_delay = 0;
    }
}

}  // namespace

std::vector<std::string> column_choice(const std::vector<std::string>& names, const std::vector<std::uint8_t>& ticks) {
    std::vector<std::string> chosen;
    std::size_t ticked = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A missing tick counts as not ticked, so a ticks list shorter than names is allowed.
        if (i >= ticks.size() || !ticks[i]) continue;
        // ticked counts past the limit while chosen stops at it: 35 ticks give ticked = 35 and 32
        // names.
        ++ticked;
        if (chosen.size() < max_chosen_columns) chosen.push_back(names[i]);
    }
    // No ticks never means an empty grid: 10 columns give the empty list, which stands for all,
    // and 40 columns give the first 32 by name.
    if (ticked == 0) {
        if (names.size() <= max_chosen_columns) return {};
        return {names.begin(), names.begin() + std::ptrdiff_t(max_chosen_columns)};
    }
    // The empty list can stand for all only within the limit. With 40 columns all ticked, the 32
    // collected names are returned instead.
    if (ticked == names.size() && names.size() <= max_chosen_columns) return {};
    return chosen;
}

std::string chosen_hint(std::size_t ticked) {
    if (ticked > max_chosen_columns)
        return std::to_string(ticked) + " chosen: the first " + std::to_string(max_chosen_columns) + " are shown.";
    return std::to_string(ticked) + " chosen.";
}

void open_columns_sheet(DbPage& page) {
    page.column_ticks.clear();  // drawn afresh from the chosen list
    page.columns_open = true;
}

ValueViewer view_whole_value(std::string column, std::string type, std::string text) {
    ValueViewer viewer{std::move(column), std::move(type), std::move(text), false};
    // Read from viewer.type because the parameters have been moved from by now.
    std::string lower = viewer.type;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view trimmed = core::trim(viewer.text);
    // The size test also keeps front and back from being called on empty text.
    const bool enclosed = trimmed.size() >= 2 && ((trimmed.front() == '{' && trimmed.back() == '}') ||
                                                  (trimmed.front() == '[' && trimmed.back() == ']'));
    // Parsing decides in both cases: "[1,2]" is shown as JSON even in a text column, "{1,2}" is
    // not because it does not parse, and a json column with text that fails to parse is shown as
    // plain text.
    if (lower.find("json") != std::string::npos || enclosed) viewer.json = core::json_parse(viewer.text).has_value();
    return viewer;
}

std::string delete_title(std::size_t rows) {
    return rows == 1 ? std::string("Delete this row?") : "Delete " + grouped(rows) + " rows?";
}

std::string statement_by_clause(std::string_view statement) {
    std::string out;
    char quote = 0;  // the quote a name or value is open in
    // Copies the statement byte by byte and breaks lines only outside quotes. For example, DELETE
    // FROM t WHERE "a" = 1 AND "b" = ' AND ' becomes three lines, and the AND inside the value
    // stays where it is.
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (quote) {
            // A doubled quote stands for itself and does not close.
            if (c == quote && !(i + 1 < statement.size() && statement[i + 1] == quote)) quote = 0;
            else if (c == quote) out += statement[i++];
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        const std::string_view rest = statement.substr(i);
        if (rest.starts_with(" WHERE ")) {
            out += "\nWHERE ";
            // " WHERE " has 7 characters: 6 are skipped here and the loop's own step takes the
            // last. " AND " below has 5 and skips 4 in the same way.
            i += 6;
            continue;
        }
        if (rest.starts_with(" AND ")) {
            out += "\n  AND ";
            i += 4;
            continue;
        }
        out += c;
    }
    return out;
}

std::string delete_progress(std::size_t at, std::size_t rows) {
    if (rows == 1) return "Deleting…";
    return "Deleting " + std::to_string(at) + " of " + grouped(rows) + "…";
}

void draw_row_sheets(quorl::Ctx& ctx, TabFrame& frame) {
    edit_sheet(ctx, frame);
    insert_sheet(ctx, frame);
    delete_sheet(ctx, frame);
    // What a finished write, schema change or hand-off left shows once.
    if (std::optional<std::string> notice = std::exchange(frame.page.notice, std::nullopt)) {
        quorl::ToastOptions toast;
        toast.kind = quorl::kToastSuccess;
        quorl::push_toast(ctx, *notice, toast);
    }
    value_sheet(ctx, frame);
    columns_sheet(ctx, frame);
}

}  // namespace db
