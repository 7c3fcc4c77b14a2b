/*
 * Draws the page's table tab for one frame and turns what the user does there into changes of the
 * page's state or write jobs. The toolbar runs first and may change the filters and the header
 * sort; data_tab then derives the sort keys, drops cached rows and ticks when the request differs
 * from the last one, draws the edit bar and the grid, and asks the client for the rows in sight.
 * Rows are known by their position in the sorted and filtered result, so whatever changes that
 * result must also let go of the positions and the count kept from before. Edits and deletes are
 * started outside the drawing of the grid, and while a job runs no other is started here. The
 * small functions between the drawing code compute labels, orders and positions from their
 * arguments.
 */
#include "space/db/datatab.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "core/text.h"
#include "space/db/columns.h"
#include "space/db/gridcells.h"
#include "space/db/pageframe.h"
#include "space/db/pump.h"
#include "space/db/rowsheets.h"
#include "space/db/valueeditor.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/select.h"

namespace db {
namespace {

// The glyphs are single private-use characters written out as UTF-8 bytes. Where text() draws one
// directly it gets 4 as its third argument, unlike the names and messages, which get 0 or 1.
constexpr std::string_view glyph_tables = "\xEE\x83\xA9";  // U+E0E9
constexpr std::string_view glyph_edit = "\xEE\x87\xB9";    // U+E1F9
constexpr std::string_view glyph_lock = "\xEE\x84\x8B";    // U+E10B
constexpr std::string_view glyph_warning = "\xEE\x81\xB7"; // U+E077
constexpr std::string_view glyph_delete = "\xEE\x86\x8E";  // U+E18E
constexpr std::string_view glyph_filter = "\xEE\x83\x9C";  // U+E0DC
constexpr std::string_view glyph_close = "\xEE\x86\xB2";   // U+E1B2
constexpr std::string_view glyph_sort = "\xEE\x88\x91";    // U+E211
constexpr std::string_view glyph_columns = "\xEE\x87\x90"; // U+E1D0
// Mixed into the grid's id, so that data_tab's EditSeen state has a key other than the grid's own
// id.
constexpr std::uint32_t edit_seen_key = 0xED17;
constexpr std::string_view glyph_reload = "\xEE\x85\x85";  // U+E145

std::string hex(std::uint64_t value) {
    // Sixteen digits for 64 bits and the closing zero.
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Nothing to show: says why.
void no_table(quorl::Ctx& ctx, const TabFrame& frame) {
    // These texts stay when the database is connected and its schema has tables or isn't known
    // yet. The link's state is tested first, so "No tables yet" appears only for a connected
    // database whose schema was read and is empty.
    std::string_view title = "No table", detail = "Pick a table above.";
    if (frame.link.state == LinkState::Connecting) detail = "Reading the schema…";
    else if (frame.link.state != LinkState::Connected) detail = "The database is not connected.";
    else if (frame.schema && frame.schema->tables.empty()) title = "No tables yet", detail = "Create one with +.";
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    column.align = quorl::Align::Center;
    quorl::column(ctx, column);
    quorl::EmptyStateOptions empty;
    empty.icon = glyph_tables;
    empty.description = detail;
    quorl::empty_state(ctx, title, empty);
    quorl::end_container(ctx);
}

// Needs page.table. The grid, ticked_deletes and F2 all build their query here, so a row number
// means the same row in each of them. shown_names is empty when no columns were chosen, which asks
// for every column.
TableQuery row_query(const DbPage& page) {
    TableQuery query;
    query.table = TableRef{page.table->schema, page.table->name};
    query.columns = page.shown_names;
    query.order = row_order(*page.table, page.sort);
    query.filters = page.filters;
    return query;
}

// Declared ahead because toolbar calls them, while their bodies need the operator table further
// down.
void filter_controls(quorl::Ctx& ctx, DbPage& page, bool& esc_used);
void sort_controls(quorl::Ctx& ctx, DbPage& page);

// The table picker, and the delete button while rows are ticked.
void toolbar(quorl::Ctx& ctx, TabFrame& frame, const std::optional<std::string>& guard, std::size_t ticked,
             bool& delete_asked, bool& insert_asked) {
    DbPage& page = frame.page;
    quorl::Style row;
    row.label = "db-toolbar";
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    // labels holds views of the entries' labels, so entries has to outlive the select call below.
    const std::vector<TableEntry> entries = frame.schema ? table_list(*frame.schema) : std::vector<TableEntry>{};
    std::vector<std::string_view> labels;
    // Stays -1 when nothing is picked or the picked table is no longer in the schema; the picker
    // then has no choice to show.
    std::int32_t chosen = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        labels.push_back(entries[i].label);
        if (page.picked && entries[i].table == *page.picked) chosen = std::int32_t(i);
    }
    quorl::SelectOptions picker;
    picker.width = 240;
    picker.width_kind = 1;
    picker.placeholder = "Pick a table";
    picker.searchable = true;
    if (quorl::select(ctx, "db-table", labels, chosen, picker) && chosen >= 0 &&
        std::size_t(chosen) < entries.size()) {
        // Only the pick is recorded here. The rest of this frame still draws page.table, and the
        // zero delay asks for the next frame at once.
        page.picked = entries[std::size_t(chosen)].table;
        page.tab = PageTab::Tables;
        ctx.repaint_delay = 0;
    }
    // Both are needed: the filter and sort controls read page.table without testing it.
    if (page.shown && page.table) {
        filter_controls(ctx, page, frame.esc_used);
        sort_controls(ctx, page);
    }
    quorl::fill_spacer(ctx);
    if (page.shown && page.table) {
        quorl::ButtonOptions reload;
        reload.icon = glyph_reload;
        reload.size = quorl::kSizeSmall;
        reload.variant = quorl::kButtonOutline;
        reload.tooltip = "Read the rows again from the database (F5)";
        if (quorl::label_button(ctx, "Reload", reload)) reload_rows(page, frame.client, frame.connection);
    }
    if (page.table && !guard && ticked > 0) {
        quorl::ButtonOptions remove;
        remove.icon = glyph_delete;
        remove.size = quorl::kSizeSmall;
        remove.tooltip = "Delete the ticked rows (at most 1,000 at a time)";
        remove.disabled = page.job.has_value();
        const std::string label = delete_label(ticked);
        // The click is only noted. data_tab starts the delete after the grid is drawn, when it has
        // the window of rows from which ticked_deletes reads the keys.
        if (quorl::label_button(ctx, label, remove)) delete_asked = true;
    }
    insert_menu(ctx, frame, guard, insert_asked);
    if (page.shown && page.table) table_actions(ctx, frame);
    quorl::end_container(ctx);
}

// What the edit bar was asked in this frame. data_tab acts on it after the bar is drawn, because
// ending the edit inside cell_edit_bar would destroy the CellEdit that the function is still
// using.
struct EditBarAsks {
    bool cancel = false;
    bool save = false;
};

EditBarAsks cell_edit_bar(quorl::Ctx& ctx, CellEdit& edit, bool busy) {
    EditBarAsks asks;
    quorl::Style row;
    row.label = "db-edit-bar";
    row.width = quorl::fill();
    row.height = quorl::fixed(edit_bar_height);
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, glyph_edit, 4, 14, quorl::theme_marker(6), false);
    quorl::text(ctx, edit.column.name, 1, 12, quorl::theme_marker(5), false);
    quorl::text(ctx, cut_text(edit.column.type, edit_bar_type_characters), 0, 11, quorl::theme_marker(7), false);
    std::optional<std::string> problem;
    // A NULL in a column that doesn't allow it is reported first; anything else goes to
    // check_cell. A problem disables Save and becomes its tooltip, while Cancel stays usable.
    if (edit.value.null && !edit.column.nullable) problem = "This column cannot be NULL";
    else problem = check_cell(edit.kind, edit.value);
    quorl::begin_disabled(ctx, busy);
    quorl::Style editor;
    editor.width = quorl::fill();
    quorl::row(ctx, editor);
    // Another cell's edit is a field of its own, which takes the keys and
    // selects its text anew.
    const std::string field_label = "edit:" + std::to_string(edit.row) + ":" + edit.column.name;
    const EditorAnswer typed =
        value_editor(ctx, field_label, edit.kind, edit.labels, edit.column.nullable, edit.value, 0, true, true);
    quorl::end_container(ctx, true);
    // Offered only where it would change something: the column allows NULL and the value isn't
    // NULL yet. Bool cells don't get the button.
    if (edit.column.nullable && !edit.value.null && edit.kind != CellKind::Bool) {
        quorl::ButtonOptions null_button;
        null_button.disabled = busy;
        null_button.size = quorl::kSizeSmall;
        if (quorl::label_button(ctx, "Set NULL", null_button)) {
            edit.value.null = true;
            // The typed text goes too, so a NULL value carries no leftover text.
            edit.value.text.clear();
        }
    }
    quorl::ButtonOptions cancel;
    cancel.disabled = busy;
    cancel.size = quorl::kSizeSmall;
    asks.cancel = quorl::label_button(ctx, "Cancel", cancel);
    quorl::ButtonOptions save;
    save.disabled = busy || problem.has_value();
    save.size = quorl::kSizeSmall;
    if (problem) save.tooltip = *problem;
    // Submitting from the field counts as Save, but only while the button is enabled: a value with
    // a problem, or a running job, holds back both ways.
    asks.save = quorl::label_button(ctx, "Save", save) || (typed.submitted && !save.disabled);
    quorl::end_container(ctx);
    return asks;
}

// A grey bar where a row not read yet will show: its width varies by row and
// column, but not between frames.
void placeholder_bar(quorl::Ctx& ctx, std::int32_t row, std::size_t column) {
    // An empty container with a background serves as the bar; nothing is drawn inside it.
    quorl::Style bar;
    bar.width = quorl::fixed(placeholder_width(row, column));
    bar.height = quorl::fixed(8);
    bar.corner_radius = 4;
    bar.background = quorl::theme_marker(4);
    quorl::row(ctx, bar);
    quorl::end_container(ctx);
}

// Holds the edit bar's place while no cell is edited, so that opening one
// does not move the rows under the pointer: it names the selected cell's
// column.
void edit_bar_place(quorl::Ctx& ctx, const DbPage& page, const std::vector<const ColumnInfo*>& shown) {
    quorl::Style row;
    row.label = "db-edit-place";
    row.width = quorl::fill();
    // The same height as cell_edit_bar, which is what keeps the grid still when one replaces the
    // other.
    row.height = quorl::fixed(edit_bar_height);
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    // -1 means no selection. The column is also checked against the shown ones, because fewer
    // columns may be shown now than when it was selected.
    if (page.selected_row >= 0 && page.selected_column >= 0 && std::size_t(page.selected_column) < shown.size()) {
        const ColumnInfo& column = *shown[std::size_t(page.selected_column)];
        quorl::text(ctx, glyph_edit, 4, 14, quorl::theme_marker(7), false);
        quorl::text(ctx, column.name, 1, 12, quorl::theme_marker(7), false);
        quorl::text(ctx, cut_text(column.type, edit_bar_type_characters), 0, 11, quorl::theme_marker(7), false);
    }
    quorl::end_container(ctx);
}

// A failed save's message, with a Reload beside it: the edit stays while
// the rows are read again.
void write_error_line(quorl::Ctx& ctx, TabFrame& frame, std::string_view message) {
    quorl::Style row;
    row.label = "db-write-error";
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::Style words;
    words.width = quorl::fill();
    quorl::column(ctx, words);
    quorl::text(ctx, message, 0, 12, quorl::theme_marker(17), true);
    quorl::end_container(ctx);
    quorl::ButtonOptions reload;
    reload.icon = glyph_reload;
    reload.size = quorl::kSizeSmall;
    reload.tooltip = "Read the rows again; the edit stays";
    // The label differs from the toolbar's Reload because both buttons can be drawn in one frame.
    if (quorl::label_button(ctx, "Reload##db-write-error", reload)) reload_rows(frame.page, frame.client, frame.connection);
    quorl::end_container(ctx);
}

// Needs page.table, so data_tab calls it only after its early return. An error takes the place of
// both the guard's reason and the editing hint until it is cleared, as ask_edit does when an edit
// opens.
void status_line(quorl::Ctx& ctx, const DbPage& page, const std::optional<std::string>& guard) {
    quorl::Style row;
    row.label = "db-status";
    row.width = quorl::fill();
    row.height = quorl::fixed(24);
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, row_count_text(page.count_known, page.row_count, page.table->row_estimate), 0, 12,
                quorl::theme_marker(7), false);
    quorl::fill_spacer(ctx);
    if (page.status_error) {
        quorl::text(ctx, glyph_warning, 4, 12, quorl::theme_marker(16), false);
        quorl::text(ctx, *page.status_error, 0, 12, quorl::theme_marker(16), false);
    } else {
        quorl::text(ctx, guard ? glyph_lock : glyph_edit, 4, 12, quorl::theme_marker(7), false);
        quorl::text(ctx, guard ? std::string_view(*guard)
                               : std::string_view("Double-click a cell to edit it, or press F2 on the selected row."),
                    0, 12, quorl::theme_marker(7), false);
    }
    quorl::end_container(ctx);
}

// Opens the edit of one cell of a loaded row; its reason in the status line when it cannot.
void ask_edit(DbPage& page, const SchemaSnapshot* schema, std::int32_t row, const ResultRow& cells,
              const std::vector<const ColumnInfo*>& shown, std::int32_t column) {
    // The column counts among the shown ones, not among all of the table's.
    if (column < 0 || std::size_t(column) >= shown.size()) return;
    // Names the cells in their order: the rows were read with the shown columns, so names[k]
    // belongs to cells[k].
    std::vector<std::string> names;
    for (const ColumnInfo* c : shown) names.push_back(c->name);
    static const std::vector<EnumType> no_enums;
    auto edit = open_cell_edit(*page.table, schema ? schema->enum_types : no_enums, names, row, cells,
                               shown[std::size_t(column)]->name);
    // A refused edit leaves an edit that is already open as it was.
    if (!edit) {
        page.status_error = edit.error();
        return;
    }
    // Copied before the edit is moved away in the next line; it keeps the value as it was when the
    // edit opened, beside the one being typed.
    page.cell_original = edit->value;
    page.cell_edit = std::move(*edit);
    page.status_error.reset();
    page.write_error.reset();
}

// The ticked rows' keys, at most 1000, as delete changes.
std::vector<JobRow> ticked_deletes(const DbPage& page, const RowsView& rows, std::uint64_t first_row,
                                   const std::vector<const ColumnInfo*>& shown, DbHelperClient& client,
                                   std::uint32_t connection) {
    std::vector<JobRow> changes;
    std::vector<std::string> names;
    for (const ColumnInfo* c : shown) names.push_back(c->name);
    // i is the row's position in the whole result. Rows that add no change don't count towards
    // max_job_rows, so the loop goes on past them.
    for (std::size_t i = 0; i < page.ticks.size() && changes.size() < max_job_rows; ++i) {
        if (!page.ticks[i]) continue;
        const ResultRow* cells = nullptr;
        // The window starts at first_row: with first_row 400, ticked row 412 is row 12 of the
        // window. Testing i >= first_row first keeps the unsigned subtraction from wrapping.
        if (i >= first_row && i - first_row < rows.size()) cells = rows.row(i - first_row);
        RowsView one;
        if (!cells) {
            // A ticked row may have been scrolled out of sight. It is looked up alone with the
            // same query, which also asks for its page when that isn't loaded.
            one = rows_window(&client, RowSource{connection, nullptr}, row_query(page), i, 1);
            cells = one.size() > 0 ? one.row(0) : nullptr;
        }
        // Without loaded cells, or without a key from row_key just below, there is nothing to name
        // the row by, so it adds no change.
        if (!cells) continue;
        std::optional<std::vector<KeyPart>> key = row_key(*page.table, names, *cells);
        if (!key) continue;
        JobRow change;
        change.kind = 2;
        for (KeyPart& part : *key)
            change.first.push_back(ColumnValue{std::move(part.column), std::move(part.type), std::move(part.value)});
        changes.push_back(std::move(change));
    }
    return changes;
}

struct FilterOperator {
    std::string_view label;
    std::uint8_t code;  // the request's operator
    // Whether the operator takes a value. When false, the popover shows no value field and
    // make_filter leaves the value out.
    bool value;
};
// FilterInputs::op and the op of make_filter are positions in this table, while a Filter carries
// the code. The first entry is the popover's starting choice, so a new order here changes that
// default.
constexpr std::array<FilterOperator, filter_operator_count> filter_operators{{
    {"=", filter_equals, true},
    {"≠", filter_not_equals, true},
    {"<", filter_less, true},
    {"≤", filter_less_or_equal, true},
    {">", filter_greater, true},
    {"≥", filter_greater_or_equal, true},
    {"contains", filter_contains, true},
    {"is null", filter_is_null, false},
    {"is not null", filter_is_not_null, false},
}};

// The popover's inputs, kept under the table's own id: another table starts afresh.
struct FilterInputs {
    // Position among all the table's columns, hidden ones included; -1 until one is chosen.
    std::int32_t column = -1;
    // Position in filter_operators.
    std::int32_t op = 0;
    std::string value;
};

// The Filter and Sort buttons are filled while what they set is in force,
// and outlined otherwise.
std::uint8_t toolbar_button_variant(bool in_force) {
    return in_force ? quorl::kButtonSecondary : quorl::kButtonOutline;
}

// The Filter button, its popover and the chips of the filters in force.
void filter_controls(quorl::Ctx& ctx, DbPage& page, bool& esc_used) {
    const std::uint32_t popup_id = quorl::id_from_label(ctx, "db-filter");
    // Read before the button is drawn, so that a click flips the state the button was showing.
    const bool open = quorl::popup_open(ctx, popup_id);
    const std::string label = page.filters.empty() ? std::string("Filter")
                                                   : "Filter · " + std::to_string(page.filters.size());
    quorl::ButtonOptions button;
    button.icon = glyph_filter;
    button.size = quorl::kSizeSmall;
    button.variant = toolbar_button_variant(!page.filters.empty());
    button.selected = open;
    if (quorl::label_button(ctx, label, button)) quorl::set_popup_open(ctx, popup_id, !open);
    // Taken right after the button: another widget drawn in between would become the popover's
    // anchor instead.
    const std::uint32_t anchor = ctx.last_interactive_id;
    quorl::PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = anchor;
    show.width = 620;
    show.padding = 16;
    show.gap = 10;
    // A popover that isn't visible has nothing to close, so end_popup is called only past this
    // line.
    if (!quorl::begin_popup(ctx, show).visible) return;
    FilterInputs& in = quorl::state<FilterInputs>(ctx, quorl::id_from_label(ctx, page.table->name) ^ popup_id);
    quorl::text(ctx, "Show rows where", 1, 13, quorl::theme_marker(5), false);
    quorl::Style row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    std::vector<std::string_view> names;
    for (const ColumnInfo& c : page.table->columns) names.push_back(c.name);
    quorl::SelectOptions column;
    column.width = 170;
    column.width_kind = 1;
    column.placeholder = "Column";
    column.searchable = true;
    quorl::select(ctx, "db-f-col", names, in.column, column);
    std::array<std::string_view, filter_operator_count> ops{};
    for (std::size_t i = 0; i < ops.size(); ++i) ops[i] = filter_operators[i].label;
    quorl::SelectOptions op;
    op.width = 120;
    op.width_kind = 1;
    quorl::select(ctx, "db-f-op", ops, in.op, op);
    // A negative choice becomes the first position past the table, which fails the range test here
    // and in make_filter.
    const std::size_t op_index = in.op < 0 ? filter_operator_count : std::size_t(in.op);
    bool submitted = false;
    if (op_index < filter_operator_count && filter_operators[op_index].value) {
        quorl::TextFieldOptions value;
        value.width = 190;
        value.width_kind = 1;
        value.placeholder = "Value";
        const std::uint32_t typed = quorl::text_input(ctx, "db-f-val", in.value, value);
        submitted = (typed & quorl::kFieldSubmitted) != 0;
        // Reports Esc as used through the frame while the value field is shown, in the same way as
        // the edit bar does.
        if (ctx.key_presses[quorl::kKeyEscape]) esc_used = true;
    }
    const std::optional<std::string> chosen =
        in.column >= 0 && std::size_t(in.column) < names.size() ? std::optional<std::string>(names[std::size_t(in.column)])
                                                                : std::nullopt;
    // Built on every frame, since an empty result is also what keeps Apply disabled and stops a
    // submit from the value field.
    std::optional<Filter> filter = make_filter(chosen, op_index, in.value);
    quorl::ButtonOptions apply;
    apply.size = quorl::kSizeSmall;
    apply.disabled = !filter;
    const bool applied = quorl::label_button(ctx, "Apply", apply);
    quorl::end_container(ctx);
    quorl::end_popup(ctx);
    if ((applied || submitted) && filter) {
        // The new filter joins those in force, even when an equal one is among them. The column
        // and operator stay chosen for the next filter; only the value is emptied.
        page.filters.push_back(std::move(*filter));
        in.value.clear();
        // The filtered result numbers its rows anew, so the old selection would point at another
        // row and the old count no longer holds.
        page.selected_row = -1;
        page.count_known = false;
        quorl::set_popup_open(ctx, popup_id, false);
        ctx.repaint_delay = 0;
    }
}

// The Sort button and its popover: one column and a direction, which become
// the header sort that the grid shows.
void sort_controls(quorl::Ctx& ctx, DbPage& page) {
    const std::uint32_t popup_id = quorl::id_from_label(ctx, "db-sort");
    const bool open = quorl::popup_open(ctx, popup_id);
    quorl::ButtonOptions button;
    button.icon = glyph_sort;
    button.size = quorl::kSizeSmall;
    button.variant = toolbar_button_variant(!page.sort.empty());
    button.selected = open;
    // Works like the Filter button: the click flips the popover, and the anchor is read before
    // another widget is drawn.
    if (quorl::label_button(ctx, "Sort", button)) quorl::set_popup_open(ctx, popup_id, !open);
    quorl::PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = ctx.last_interactive_id;
    show.width = 360;
    show.padding = 16;
    show.gap = 10;
    if (!quorl::begin_popup(ctx, show).visible) return;
    quorl::text(ctx, "Sort rows by", 1, 13, quorl::theme_marker(5), false);
    std::vector<std::string_view> names;
    // All the table's columns are listed, also those the grid doesn't show. Choosing a hidden one
    // is settled at Apply, where sort_position finds no place for it.
    for (const ColumnInfo& c : page.table->columns) names.push_back(c.name);
    quorl::SelectOptions column;
    column.placeholder = "Column";
    column.searchable = true;
    quorl::select(ctx, "db-s-col", names, page.sort_column_input, column);
    static constexpr std::array<std::string_view, 2> directions{"Ascending", "Descending"};
    quorl::OptionStripArgs strip;
    strip.size = quorl::kSizeSmall;
    quorl::option_strip(ctx, "db-s-dir", directions, page.sort_direction_input, strip);
    quorl::Style row;
    row.width = quorl::fill();
    row.gap = 8;
    quorl::row(ctx, row);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions clear;
    clear.size = quorl::kSizeSmall;
    clear.variant = quorl::kButtonGhost;
    clear.disabled = page.sort.empty();
    const bool cleared = quorl::label_button(ctx, "Clear", clear);
    const bool chosen = page.sort_column_input >= 0 && std::size_t(page.sort_column_input) < names.size();
    quorl::ButtonOptions apply;
    apply.size = quorl::kSizeSmall;
    apply.variant = quorl::kButtonPrimary;
    apply.disabled = !chosen;
    const bool applied = quorl::label_button(ctx, "Apply", apply);
    quorl::end_container(ctx);
    quorl::end_popup(ctx);
    if (cleared) {
        page.sort.clear();
        // header_sort has to go along with page.sort: data_tab builds the sort from the header
        // later in this same frame, and would bring the old one back.
        page.header_sort = -1;
        page.header_descending = false;
        page.count_known = false;
        quorl::set_popup_open(ctx, popup_id, false);
        ctx.repaint_delay = 0;
    } else if (applied && chosen) {
        const std::optional<std::int32_t> at =
            sort_position(*page.table, page.chosen_columns, names[std::size_t(page.sort_column_input)]);
        if (!at) return;  // not a shown column: the popover stays
        page.header_sort = *at;
        // Position 1 in directions is Descending.
        page.header_descending = page.sort_direction_input == 1;
        quorl::set_popup_open(ctx, popup_id, false);
        ctx.repaint_delay = 0;
    }
}

void filter_chips(quorl::Ctx& ctx, DbPage& page) {
    if (page.filters.empty() && page.sort.empty()) return;
    quorl::Style row;
    row.label = "db-chips";
    row.width = quorl::fill();
    row.gap = 6;
    row.wrap = true;
    quorl::row(ctx, row);
    // Noted in the loop and erased after it: erasing while the chips are drawn would shift the
    // filters under the index.
    std::optional<std::size_t> removed;
    for (std::size_t i = 0; i < page.filters.size(); ++i) {
        // Two equal filters give two chips with the same label; the pushed index tells them apart.
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::ButtonOptions chip;
        chip.size = quorl::kSizeSmall;
        chip.trailing_icon = glyph_close;
        chip.tooltip = "Remove this filter";
        if (quorl::label_button(ctx, filter_label(page.filters[i]), chip)) removed = i;
        quorl::pop_id(ctx);
    }
    bool unsorted = false;
    if (!page.sort.empty()) {
        quorl::ButtonOptions chip;
        chip.size = quorl::kSizeSmall;
        chip.trailing_icon = glyph_close;
        chip.tooltip = "Clear the sort";
        // The front item is the whole sort, because data_tab puts at most one column in it. The
        // key columns that row_order adds for the query aren't in page.sort and so aren't named
        // here.
        const std::string label = "Sorted by " + page.sort.front().column + " " +
                                  (page.sort.front().direction == order_descending ? "↓" : "↑");
        unsorted = quorl::label_button(ctx, label, chip);
    }
    quorl::end_container(ctx);
    // data_tab has already compared this frame's request when the chips are drawn, so a removed
    // sort or filter is noticed by that test on the next frame, which the zero delay brings at
    // once.
    if (unsorted) {
        page.sort.clear();
        page.header_sort = -1;
        page.header_descending = false;
        ctx.repaint_delay = 0;
    }
    if (removed) {
        page.filters.erase(page.filters.begin() + std::ptrdiff_t(*removed));
        page.count_known = false;
        ctx.repaint_delay = 0;
    }
}

}  // namespace

// Gives nothing while the inputs don't make a filter: no column, an operator out of range, or no
// value where one is needed. "is null" at position 7 takes no value and ignores the text, so words
// left in the field do no harm.
std::optional<Filter> make_filter(const std::optional<std::string>& column, std::size_t op, const std::string& value) {
    if (!column || op >= filter_operator_count) return std::nullopt;
    const FilterOperator& chosen = filter_operators[op];
    if (!chosen.value) return Filter{*column, chosen.code, std::nullopt};
    if (value.empty()) return std::nullopt;
    return Filter{*column, chosen.code, value};
}

std::string filter_label(const Filter& filter) {
    std::string_view op = "is not null";
    for (const FilterOperator& o : filter_operators)
        if (o.code == filter.op) op = o.label;
    std::string label = filter.column + " " + std::string(op);
    // Long values are cut to 24 characters for the chip only; the filter keeps the whole value.
    if (filter.value) label += " " + cut_text(*filter.value, chip_value_characters);
    return label;
}

// Counts as the grid does: in a table of id, name and email with only id and email chosen, email
// is at 1, not 2. A column that isn't shown has no position.
std::optional<std::int32_t> sort_position(const TableInfo& table, const std::vector<std::string>& chosen,
                                          std::string_view column) {
    const std::vector<const ColumnInfo*> shown = shown_columns(table, chosen);
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->name == column) return std::int32_t(i);
    return std::nullopt;
}

// Keeps the table's order, whatever the order of the chosen names; an empty choice means all
// columns, and a chosen name the table lacks is passed over. The pointers lead into table.columns,
// so the table must stay in place and unchanged while they are used.
std::vector<const ColumnInfo*> shown_columns(const TableInfo& table, const std::vector<std::string>& chosen) {
    std::vector<const ColumnInfo*> shown;
    for (const ColumnInfo& column : table.columns)
        if (chosen.empty() || std::ranges::find(chosen, column.name) != chosen.end()) shown.push_back(&column);
    return shown;
}

// The shown columns' names go into the label, so another set of columns gives the grid another id.
std::string grid_label(const TableInfo& table, const std::vector<const ColumnInfo*>& shown) {
    std::uint64_t hash = 0;
    for (const ColumnInfo* column : shown) {
        // Marks where a name begins, so that the columns ab, c and a, bc give different hashes.
        // The unsigned sums may wrap, which is well defined.
        hash = hash * 31 + 7;
        for (const char c : column->name) hash = hash * 131 + static_cast<unsigned char>(c);
    }
    return "dbgrid:" + table.schema + "." + table.name + ":" + hex(hash);
}

std::int32_t grid_row_count(bool count_known, std::uint64_t count, std::int64_t estimate) {
    // Capped while still 64 bits wide, so a huge count can't turn into a wrong number when
    // narrowed.
    if (count_known) return std::int32_t(std::min<std::uint64_t>(count, std::uint64_t(max_grid_rows)));
    // An unknown estimate is negative and gives 0 rows; data_tab still asks for the first page
    // then.
    return std::int32_t(std::clamp<std::int64_t>(estimate, 0, max_grid_rows));
}

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits left are a multiple of three: 1234567 has 7 digits,
        // gets them before positions 1 and 4, and reads 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// An exact count of 1234 reads "1,234 rows" and an estimate of 34000 "about 34k rows". A negative
// estimate means that not even a guess is known.
std::string row_count_text(bool count_known, std::uint64_t count, std::int64_t estimate) {
    if (count_known) return count == 1 ? "1 row" : grouped(count) + " rows";
    if (estimate < 0) return "Counting rows…";
    return "about " + format_approx_count(estimate) + " rows";
}

float placeholder_width(std::int32_t row, std::size_t column) {
    // Gives one of five widths from 24 to 64. Row 1, column 2 has (7 + 26) % 5 = 3 and so 54; the
    // same cell gets the same width on each frame, which keeps the bars from flickering.
    const std::uint64_t spread = (std::uint64_t(std::max(row, 0)) * 7 + std::uint64_t(column) * 13) % 5;
    return float(spread) * 10 + 24;
}

std::string_view empty_grid_detail(std::size_t filters) {
    return filters == 0 ? "The table is empty." : "No row matches the filters.";
}

bool note_cell_click(CellClick& last, std::int32_t row, std::int32_t column, double now) {
    // Both clicks must hit the same cell within double_click_seconds. A negative stored time means
    // there is no earlier click, and a clock that went backwards doesn't pair either.
    const bool twice = last.time >= 0 && last.row == row && last.column == column && now - last.time >= 0 &&
                       now - last.time < double_click_seconds;
    if (twice) {
        // A found pair is used up, so its second click isn't kept as the first of another pair.
        last = {};
        return true;
    }
    // Any other click becomes the one that the next is measured against.
    last = {row, column, now};
    return false;
}

std::optional<std::int32_t> f2_column(std::int32_t selected, std::size_t shown) {
    // Also keeps the modulo below from dividing by zero.
    if (shown == 0) return std::nullopt;
    // No selection (-1) gives the first column, and column 5 with 3 shown gives 5 % 3 = 2.
    return std::int32_t(std::size_t(std::max(selected, 0)) % shown);
}

// Names the number that one job can take: 1,500 ticked rows read "Delete 1,000 rows", the same cap
// that ticked_deletes applies.
std::string delete_label(std::size_t ticked) {
    if (ticked == 1) return "Delete 1 row";
    return "Delete " + grouped(std::min(ticked, max_job_rows)) + " rows";
}

std::string shown_cell_text(std::string_view type, std::string_view value) {
    std::string lower(type);
    // The cast matters: tolower on a negative char, as in UTF-8 text, is undefined.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if ((lower == "bool" || lower == "boolean") && value.size() == 1) {
        if (value == "t") return "true";
        if (value == "f") return "false";
    }
    std::string shown = one_line(value, cell_characters);
    // A shorter text alone doesn't prove a cut, so the characters are counted as well. The size
    // test comes first and spares that count for values shown in full.
    if (shown.size() < value.size() && character_count(value) > cell_characters) shown += "…";
    return shown;
}

// True for values of more than 80 characters, for any non-empty value of a json type, and for
// values that look like an object or array, such as {1,2}.
bool is_long_cell(std::string_view type, std::string_view value) {
    std::size_t characters = 0;
    // Stops at the first character past the limit, so a very large value isn't read to its end on
    // each frame.
    for (std::size_t i = 0; i < value.size() && characters <= cell_characters; ++i)
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) ++characters;
    if (characters > cell_characters) return true;
    if (value.empty()) return false;
    std::string lower(type);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("json") != std::string::npos) return true;
    const std::string_view trimmed = core::trim(value);
    return trimmed.size() >= 2 && ((trimmed.front() == '{' && trimmed.back() == '}') ||
                                   (trimmed.front() == '[' && trimmed.back() == ']'));
}

// Adds the key's columns after the chosen sort, so that rows equal in the sorted column still have
// a fixed order. Pages are read by separate requests, and with ties left open a row could turn up
// on two pages or on none. A table without a key gets just the sort.
std::vector<OrderItem> row_order(const TableInfo& table, const std::vector<OrderItem>& sort) {
    std::vector<OrderItem> order = sort;
    std::vector<const ColumnInfo*> key;
    for (const ColumnInfo& column : table.columns)
        if (column.key_position) key.push_back(&column);
    // Key order, not table order. The dereference holds because only columns with a key_position
    // were collected.
    std::ranges::stable_sort(key, {}, [](const ColumnInfo* c) { return *c->key_position; });
    for (const ColumnInfo* column : key)
        if (std::ranges::none_of(sort, [&](const OrderItem& item) { return item.column == column->name; }))
            order.push_back(OrderItem{column->name, order_ascending});
    return order;
}

// The column the grid pins: among those the grid can draw, the one that comes first in the key,
// otherwise the first shown column, and -1 when there is none.
std::int32_t key_column(const std::vector<const ColumnInfo*>& shown) {
    std::int32_t best = shown.empty() ? -1 : 0;
    std::optional<std::uint32_t> best_position;
    for (std::size_t k = 0; k < shown.size() && k < quorl::kMaxGridColumns; ++k)
        if (shown[k]->key_position && (!best_position || *shown[k]->key_position < *best_position)) {
            best = std::int32_t(k);
            best_position = shown[k]->key_position;
        }
    return best;
}

std::string hidden_columns_text(std::size_t table_columns, std::size_t shown) {
    // Also keeps the unsigned subtraction below from wrapping. With 12 columns and 9 shown the
    // text is "3 more columns".
    if (shown >= table_columns) return {};
    const std::size_t hidden = table_columns - shown;
    return std::to_string(hidden) + (hidden == 1 ? " more column" : " more columns");
}

// Says how many of the table's columns the grid leaves out, beside the
// control that chooses them.
void hidden_columns_note(quorl::Ctx& ctx, DbPage& page, std::size_t shown) {
    // shown is the number the grid can draw, so columns beyond its limit count as left out even
    // when the user chose them.
    const std::size_t total = page.table->columns.size();
    const std::string note = hidden_columns_text(total, shown);
    if (note.empty()) return;
    quorl::Style line;
    line.label = "db-hidden-columns";
    line.width = quorl::fill();
    line.align = quorl::Align::Center;
    line.gap = 8;
    quorl::row(ctx, line);
    quorl::text(ctx, note, 0, 12, quorl::theme_marker(7), false);
    quorl::ButtonOptions choose;
    choose.icon = glyph_columns;
    choose.size = quorl::kSizeSmall;
    choose.variant = quorl::kButtonGhost;
    const std::string label = "Columns shown (" + std::to_string(shown) + " of " + std::to_string(total) + ")…";
    if (quorl::label_button(ctx, label, choose)) open_columns_sheet(page);
    quorl::end_container(ctx);
}

// Only grows, with new rows unticked: scrolling back up must not lose the ticks of rows further
// down. data_tab clears the ticks when the request changes.
void fit_ticks(std::vector<std::uint8_t>& ticks, std::size_t fetched) {
    if (ticks.size() < fetched) ticks.resize(fetched, 0);
}

// The order of the steps matters: the toolbar's changes come before the sort and the request are
// worked out, the request test comes before rows are asked for, and edits and deletes that need
// the rows come after the grid.
void data_tab(quorl::Ctx& ctx, TabFrame& frame) {
    DbPage& page = frame.page;
    // Holds the reason why the table can't be written, or nothing when it can. It is worked out
    // once, so that the toolbar, the grid and the status line agree within the frame.
    const std::optional<std::string> guard =
        page.table ? write_guard(page.writes_refused, *page.table) : std::optional<std::string>();
    const std::size_t ticked = std::size_t(std::ranges::count(page.ticks, std::uint8_t(1)));
    bool delete_asked = false, insert_asked = false;
    toolbar(ctx, frame, guard, ticked, delete_asked, insert_asked);
    if (ctx.key_presses[quorl::kKeyF5] && page.shown && page.table) reload_rows(page, frame.client, frame.connection);
    if (insert_asked && page.table && !guard && !page.job) {
        static const std::vector<EnumType> no_enums;
        // Every column of the table gets a field, also those the grid hides.
        std::vector<NewRowField> fields;
        for (const ColumnInfo& column : page.table->columns)
            fields.push_back(
                new_row_field(column, enum_labels(frame.schema ? frame.schema->enum_types : no_enums, column)));
        page.insert_fields = std::move(fields);
        page.write_error.reset();
    }
    // From here on page.table is used without a test.
    if (!page.shown || !page.table) {
        no_table(ctx, frame);
        return;
    }
    const std::vector<const ColumnInfo*> shown = shown_columns(*page.table, page.chosen_columns);
    std::vector<std::string> names;
    // Left empty when no columns were chosen, so the query asks for every column instead of
    // listing them all.
    if (!page.chosen_columns.empty())
        for (const ColumnInfo* c : shown) names.push_back(c->name);
    if (names != page.shown_names) page.shown_names = std::move(names);

    // Header sort becomes the sort keys.
    std::vector<OrderItem> sort;
    // header_sort counts among the shown columns. A position past them, as after columns were
    // hidden, gives no sort.
    if (page.header_sort >= 0 && std::size_t(page.header_sort) < shown.size())
        sort.push_back(OrderItem{shown[std::size_t(page.header_sort)]->name,
                                 page.header_descending ? order_descending : order_ascending});
    if (sort != page.sort) {
        page.sort = std::move(sort);
        page.count_known = false;
    }

    // Holds all that decides which rows appear and in what order. When any of it differs from the
    // last frame's, the cached rows are dropped, and the ticks with them: they are kept by row
    // number and would otherwise mark other rows for deletion.
    RowRequest request{page.shown, page.chosen_columns, page.sort, page.filters, page.shown_names};
    if (!page.last_request || !(*page.last_request == request)) {
        clear_rows_cache(frame.client, frame.connection);
        page.ticks.clear();
        page.last_request = std::move(request);
    }

    const bool writable = !guard;
    filter_chips(ctx, page);
    hidden_columns_note(ctx, page, std::min(shown.size(), quorl::kMaxGridColumns));
    // An edit of several lines isn't made in the bar, so the bar's place is kept for it as well.
    const bool edit_bar = page.cell_edit && !page.cell_edit->multi_line;
    if (writable && !edit_bar) edit_bar_place(ctx, page, shown);
    if (edit_bar) {
        const EditBarAsks edit = cell_edit_bar(ctx, *page.cell_edit, page.job.has_value());
        if (page.write_error) write_error_line(ctx, frame, *page.write_error);
        // While a popup is open, Esc is left to it. During a job the key still counts as used, but
        // the edit stays.
        if (ctx.key_presses[quorl::kKeyEscape] && !quorl::any_popup_open(ctx)) {
            frame.esc_used = true;
            if (!page.job) page.cell_edit.reset();
        } else if (edit.cancel && !page.job) {
            page.cell_edit.reset();
        } else if (edit.save && !page.job) {
            // When there is no change to write, saving just closes the edit and starts no job.
            if (std::optional<JobRow> change = cell_update(page)) {
                std::vector<JobRow> rows;
                rows.push_back(std::move(*change));
                start_write(page, job_update, std::move(rows));
            } else {
                page.cell_edit.reset();
            }
        }
    }

    // Grid columns: the shown ones, then a narrow end column.
    std::vector<std::string> headers;
    headers.reserve(shown.size());
    for (const ColumnInfo* c : shown)
        headers.push_back(c->name + "  " + short_type_name(c->type) + (shown_in_utc(c->type) ? "  · UTC" : "") +
                          (c->key_position ? "  · PK" : ""));
    std::array<quorl::GridColumn, quorl::kGridColumnSlots> columns{};
    // The array needs one more slot than the columns shown, for the end column that has neither
    // label nor sort.
    const std::size_t count = std::min(shown.size(), quorl::kMaxGridColumns);
    for (std::size_t k = 0; k < count; ++k) {
        columns[k].label = headers[k];
        columns[k].width = column_width_for_type(shown[k]->type, headers[k]);
        columns[k].alignment = is_numeric_type(shown[k]->type) ? 2 : 0;
        columns[k].sortable = true;
    }
    columns[count].width = 56;
    columns[count].fixed = true;

    const std::int32_t rows = grid_row_count(page.count_known, page.row_count, page.table->row_estimate);
    // A copy that the grid may change on a header click. It goes back to the page after the
    // drawing, and the next frame turns it into sort keys.
    quorl::SortState sort_state{page.header_sort, page.header_descending};
    quorl::GridOptions options;
    options.row_height = data_row_height;
    options.sort = &sort_state;
    options.current_row = &page.selected_row;
    options.current_column = &page.selected_column;
    // Without a place for ticks, the rows of a guarded table can't be marked for deletion.
    options.selection = writable ? &page.ticks : nullptr;
    options.height = 1;
    options.height_kind = 0;
    options.pinned_column = key_column(shown);

    auto& palette = ctx.theme.palette;
    // The palette belongs to the shared theme, so the change shows in everything drawn until it is
    // put back after the grid. A return added in between would leave the wrong colour in place.
    const quorl::Colour kept = palette[2];
    palette[2] = palette[1];
    const std::string label = grid_label(*page.table, shown);
    // A cell's edit that ends (saved, cancelled or Esc) gives the keys back
    // to the grid, to move on from the cell.
    {
        // Has to be made from the same label as data_grid gets below, or the focus would go
        // elsewhere.
        const std::uint32_t grid_id = quorl::id_from_label(ctx, label);
        struct EditSeen {
            bool open = false;
        };
        EditSeen& seen = quorl::state<EditSeen>(ctx, grid_id ^ edit_seen_key);
        // Compared before seen.open is updated: only the frame in which an open edit is first
        // found gone asks for the focus, so the grid doesn't keep taking it from other fields.
        if (seen.open && !page.cell_edit) quorl::request_focus(ctx, grid_id);
        seen.open = page.cell_edit.has_value();
    }
    const auto [first, end] =
        quorl::data_grid(ctx, label, std::span<const quorl::GridColumn>(columns.data(), count + 1), rows, options);
    // Until the exact count is known the first page is asked for even when
    // the estimate says there are no rows: its answer brings the count.
    const std::int32_t asked_end = page.count_known ? end : std::max(end, first + 1);
    // The window's row 0 is the grid's row first. Pages not held yet are asked for, and their rows
    // give no cells until they arrive.
    RowsView window = rows_window(&frame.client, RowSource{frame.connection, nullptr}, row_query(page),
                                  std::uint64_t(std::max(first, 0)), std::uint64_t(std::max(asked_end - first, 0)));
    // Also true when the count changed after it was first known.
    if (window.row_count && (!page.count_known || page.row_count != *window.row_count)) {
        page.count_known = true;
        page.row_count = *window.row_count;
        ctx.repaint_delay = 0;  // the grid takes the exact count on the next frame
    }
    // Follows data_grid, which gives the end, and comes before the rows are drawn. The grid was
    // given the vector's address, not its data, so growing it here is fine.
    if (writable) fit_ticks(page.ticks, std::size_t(std::max(end, 0)));
    std::optional<std::pair<std::int32_t, std::int32_t>> double_clicked;
    std::optional<ValueViewer> opened;
    // A plain click on a row selects it for editing; only its check box (or
    // Ctrl and Shift clicks) tick rows for deletion.
    const std::vector<std::uint8_t> ticks_before = writable ? page.ticks : std::vector<std::uint8_t>{};
    bool plain_click = false;
    for (std::int32_t r = first; r < end; ++r) {
        const bool clicked = quorl::grid_row(ctx, r);
        if (clicked && !(ctx.modifiers & (quorl::kCtrl | quorl::kShift))) plain_click = true;
        const ResultRow* cells = window.row(std::size_t(r - first));
        // The grid knows which cell the click hit, the pinned one included.
        if (const std::int32_t hit = clicked ? quorl::grid_clicked_column(ctx) : -1;
            hit >= 0 && std::size_t(hit) < count) {
            page.selected_column = hit;
            if (note_cell_click(page.last_click, r, hit, ctx.time)) double_clicked = std::pair{r, hit};
        }
        static const std::optional<std::string> null;
        for (std::size_t k = 0; k < count; ++k) {
            if (!cells) {
                if (quorl::grid_cell(ctx)) placeholder_bar(ctx, r, k);
                // Each row goes through all its cells even when it isn't loaded, so that the
                // grid's columns stay in step.
                continue;
            }
            // A row with fewer cells than columns shows NULL in the rest. A cell that asks for the
            // viewer puts its value in opened.
            draw_cell(ctx, k, shown[k]->name, shown[k]->type, k < cells->size() ? (*cells)[k] : null, writable, opened);
        }
        quorl::grid_cell(ctx);
    }
    quorl::grid_end(ctx, options);
    add_column_button(ctx, frame);
    // Waits for grid_end, so that every change the grid made to the ticks in this frame is undone.
    if (plain_click && writable) page.ticks = ticks_before;
    if (opened) {
        page.viewer = std::move(opened);
        // Opening a value wins over the edit that a double click on the same cell would start.
        double_clicked.reset();
        ctx.repaint_delay = 0;
    }
    palette[2] = kept;
    page.header_sort = sort_state.column;
    page.header_descending = sort_state.descending;

    // Waits for the exact count: an estimate of 0 alone would call a table empty before its rows
    // were read.
    if (!window.error && page.count_known && page.row_count == 0) {
        quorl::EmptyStateOptions empty;
        empty.icon = glyph_tables;
        empty.description = empty_grid_detail(page.filters.size());
        quorl::empty_state(ctx, "No rows", empty);
    }
    if (window.error) {
        quorl::EmptyStateOptions failed;
        failed.icon = glyph_warning;
        failed.description = *window.error;
        quorl::empty_state(ctx, "The rows could not be read", failed);
    }
    status_line(ctx, page, guard);

    // Runs after the grid, so the edit bar appears on the next frame. A row whose cells haven't
    // arrived can't be edited yet.
    if (double_clicked && writable && !page.job) {
        const ResultRow* cells = window.row(std::size_t(double_clicked->first - first));
        if (cells) ask_edit(page, frame.schema, double_clicked->first, *cells, shown, double_clicked->second);
    }
    // F2 edits the selected row in the selected column, wrapped into the shown ones.
    const std::optional<std::int32_t> f2_at = f2_column(page.selected_column, shown.size());
    if (ctx.key_presses[quorl::kKeyF2] && f2_at && writable && page.selected_row >= 0 && !page.cell_edit &&
        !page.job) {
        // The selected row may be scrolled out of the window, so it is looked up by itself. If it
        // isn't loaded, its page is asked for and this key press opens nothing.
        const RowsView selected = rows_window(&frame.client, RowSource{frame.connection, nullptr}, row_query(page),
                                              std::uint64_t(page.selected_row), 1);
        if (const ResultRow* cells = selected.row(0)) ask_edit(page, frame.schema, page.selected_row, *cells, shown, *f2_at);
    }
    // The job is tested again because an edit saved earlier in this frame may have started one
    // since the button was drawn.
    if (delete_asked && !page.job) {
        std::vector<JobRow> changes =
            ticked_deletes(page, window, std::uint64_t(std::max(first, 0)), shown, frame.client, frame.connection);
        start_write(page, job_delete, std::move(changes));
    }
}

}  // namespace db
