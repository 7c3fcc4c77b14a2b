/*
 * Draws the table editor, the drop dialog and the confirmation sheet anew on each frame, and turns
 * clicks into reports. table_editor_frame is the way in: it works out an EditorFrame or DropFrame
 * from the view and the snapshot, draws the matching sheet, then hands the result to the function
 * that applies it. Fields write straight into the edit or drop record, while closing, applying and
 * handing over come back as a DialogReport or ConfirmChoice. The rows work the same way: each
 * changes its own record, and its tab changes the list once the loop is over. The record's
 * apply_state decides which sheet shows and what is locked.
 */
#include "space/db/tableeditview.h"

#include <algorithm>
#include <array>
#include <functional>

#include "space/db/columns.h"
#include "space/db/ddl.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/select.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace db {

namespace {

// These code points lie in Unicode's private use area, so they show as icons only in a font that
// defines them. Each constant is the UTF-8 form of the code point beside it: change both together.
constexpr std::string_view glyph_columns = "\xEE\x83\xA9";  // U+E0E9
constexpr std::string_view glyph_keys = "\xEE\x82\x88";     // U+E088
constexpr std::string_view glyph_review = "\xEE\x82\xBA";   // U+E0BA
constexpr std::string_view glyph_hand_off = "\xEE\x90\x92";  // U+E412
constexpr std::string_view glyph_direct = "\xEE\x86\xB4";    // U+E1B4
constexpr std::string_view glyph_up = "\xEE\x81\x8A";       // U+E04A
constexpr std::string_view glyph_down = "\xEE\x81\x82";     // U+E042
constexpr std::string_view glyph_remove = "\xEE\x86\x8E";   // U+E18E
constexpr std::string_view glyph_key = "\xEE\x92\xA3";      // U+E4A3
constexpr std::string_view glyph_rename = "\xEE\x87\xB9";   // U+E1F9
constexpr std::string_view glyph_points = "\xEE\x81\x89";   // U+E049
constexpr std::string_view glyph_no_columns = "\xEE\x84\x86";  // U+E106
constexpr std::string_view glyph_no_keys = "\xEE\x84\x82";     // U+E102
constexpr std::string_view glyph_add_item = "\xEE\x84\xBD";    // U+E13D

// Both SQL heights are passed as max_height, so they cap the code box rather than set its size.
// The confirmation and drop sheets use the lower cap because the SQL shares the sheet with notices
// and, for a drop, the name field.
constexpr float sql_height = 340;
constexpr float confirm_sql_height = 200;
constexpr float confirm_width = 620;
constexpr float saving_spinner = 14;
constexpr float running_spinner = 16;
constexpr float min_body_height = 160;  // the designer's tab content, however low the window
// The name fields pass four times this as their max_length, 252, so a field accepts a name longer
// than 63. Such a name isn't cut off while it is typed, and whether it is acceptable has to be
// judged outside the field.
constexpr std::uint64_t max_name_bytes = 63;

quorl::ButtonOptions button_kind(std::uint8_t variant, bool disabled = false) {
    quorl::ButtonOptions options;
    options.variant = variant;
    options.disabled = disabled;
    return options;
}

quorl::ButtonOptions small_ghost(bool disabled) {
    quorl::ButtonOptions options = button_kind(quorl::kButtonGhost, disabled);
    options.size = quorl::kSizeSmall;
    return options;
}

void notice(quorl::Ctx& ctx, std::string_view title, std::string_view body, std::uint8_t tone) {
    quorl::AlertOptions options;
    options.body = body;
    options.kind = tone;
    quorl::alert(ctx, title, options);
}

void muted(quorl::Ctx& ctx, std::string_view text) { quorl::caption(ctx, text); }

// A centred sheet of the designer in the page's sheet frame: the body in a
// column, then the buttons.
struct SheetPlace {
    // The drop and confirmation sheets pass {} and so take level 0 and the 620 width. The editor
    // calls sheet() itself with level 1 and the width from its frame.
    int level = 0;
    float width = confirm_width;
};

// The body gets its own full-width column with a gap of 12, and the footer is drawn after that
// column is closed, so it stays outside the spacing. Each callback must close every container it
// opens: the footers here pair sheet_actions with end_container and begin_toolbar with
// end_toolbar. The close state comes back through `open`, which the caller sets to true before
// each draw.
void sheet_shell(quorl::Ctx& ctx, SheetCounts& sheets, std::string_view title, std::string_view subtitle, bool& open,
                 const SheetPlace& place, const std::function<void()>& draw_body,
                 const std::function<void()>& draw_footer) {
    sheet(ctx, sheets, place.level, title, subtitle, open, place.width, [&](const SheetBody&) {
        quorl::Style column;
        column.width = quorl::fill();
        column.gap = 12;
        quorl::open_node(ctx, column);
        draw_body();
        quorl::end_container(ctx);
        draw_footer();
    });
}

// The views point into the strings of `texts`, so that vector must outlive the result and stay
// unchanged while it is used. Callers therefore keep the strings in a named local; passing a
// temporary would leave the views dangling.
std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

// The column's type: the choice of the same type in another spelling
// (INTEGER, int4) is the one selected, and the column keeps its own text
// until another type is chosen; a type not among the choices comes first.
bool type_picker(quorl::Ctx& ctx, const std::vector<std::string>& items, std::string& value, bool disabled) {
    std::vector<std::string> offered = items;
    const std::string canonical = normalize_type(value);
    // The first item that matches wins, either by its exact text or by its normalized form. With
    // "int4" in the column and "integer" on offer, the second test selects "integer" if both
    // normalize alike, and `value` still says "int4".
    auto found = std::find_if(offered.begin(), offered.end(),
                              [&](const std::string& item) { return item == value || normalize_type(item) == canonical; });
    // Inserting can move the vector's storage, which makes the old iterator invalid, so `found` is
    // set again to the new first item. An empty value isn't inserted: it leaves the index at -1,
    // with nothing selected.
    if (!value.empty() && found == offered.end()) {
        offered.insert(offered.begin(), value);
        found = offered.begin();
    }
    std::int32_t chosen = found == offered.end() ? -1 : static_cast<std::int32_t>(found - offered.begin());
    quorl::SelectOptions options;
    options.width = 210;
    options.width_kind = 3;
    options.searchable = true;
    options.disabled = disabled;
    const auto list = views_of(offered);
    // False means `value` is untouched, so the caller can treat true as a real choice and run what
    // follows from a new type. The range tests guard the index below against -1 and against
    // anything past the end of the list.
    if (!quorl::select(ctx, "type", list, chosen, options) || chosen < 0 ||
        static_cast<std::size_t>(chosen) >= offered.size())
        return false;
    value = offered[static_cast<std::size_t>(chosen)];
    return true;
}

// Text made only of spaces, tabs and line breaks counts as empty, so a default of "  " still gets
// the suggestions in column_row.
bool trimmed_empty(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Narrower than is_busy, which also counts ApplyFailed. A refused edit is locked, but nothing is
// in progress, so it must not show the spinner and "Saving…".
bool busy_running(const ApplyState& state) {
    return std::holds_alternative<ApplyQueued>(state) || std::holds_alternative<ApplyRunning>(state);
}

// The database's own words, under a disclosure of their own.
void database_message(quorl::Ctx& ctx, std::string_view message, bool& open) {
    // end_section belongs inside the branch: it is called only when section() says the content is
    // open. The other disclosures in these dialogs follow the same pairing.
    if (quorl::section(ctx, "The database's own message", open)) {
        quorl::text(ctx, message, quorl::kFontMono, 12, quorl::theme_marker(6), true);
        quorl::end_section(ctx);
    }
}

// The readable sentence is always in view, while the database's raw text waits under a disclosure.
// The caller owns the open flag, so the disclosure keeps its state from one frame to the next.
void failure_box(quorl::Ctx& ctx, const ApplyFailed& failed, bool& show_detail) {
    notice(ctx, "The database refused this", failed.sentence, quorl::kToneDanger);
    database_message(ctx, failed.detail, show_detail);
}

void gap(quorl::Ctx& ctx, float height) {
    quorl::Style space;
    space.height = quorl::fixed(height);
    quorl::open_node(ctx, space);
    quorl::end_container(ctx);
}

}  // namespace

// Lists at most six entries, one to a line, and counts the others. Eight dependents give "8
// foreign keys point here:", six lines and "and 2 more"; exactly six give no last line. An empty
// list would read "0 foreign keys point here:", so drop_table_dialog calls this only when there
// are some.
std::string dependents_text(const std::vector<std::string>& dependents) {
    constexpr std::size_t listed = 6;
    std::string text = std::to_string(dependents.size()) + (dependents.size() == 1 ? " foreign key" : " foreign keys") +
                       " point here:";
    for (std::size_t i = 0; i < dependents.size() && i < listed; ++i) text += "\n" + dependents[i];
    if (dependents.size() > listed) text += "\nand " + std::to_string(dependents.size() - listed) + " more";
    return text;
}

// A refusal comes before the name check, because typing the name can't lift it. No value means the
// drop may go ahead. The text is shown beside the buttons and also disables the hand-off button,
// so both ways out of the dialog ask for the same things.
std::optional<std::string> drop_block_reason(const DropFrame& frame, const DropTableState& drop) {
    if (frame.refusal) return frame.refusal;
    if (!frame.typed_matches) return "Type " + drop.name + " exactly to enable this";
    return std::nullopt;
}

// Only exactly one takes the singular, so an edit with one column and no keys reads "1 column · 0
// foreign keys".
std::string designer_counts_text(std::size_t columns, std::size_t foreign_keys) {
    return std::to_string(columns) + (columns == 1 ? " column" : " columns") + " · " + std::to_string(foreign_keys) +
           (foreign_keys == 1 ? " foreign key" : " foreign keys");
}

void table_name_row(quorl::Ctx& ctx, TableEdit& edit, const EditorFrame& frame, bool locked) {
    quorl::Style line;
    line.width = quorl::fill();
    line.gap = 12;
    quorl::row(ctx, line);
    quorl::TextFieldOptions name;
    name.label = "Table name";
    name.placeholder = "orders";
    name.max_length = max_name_bytes * 4;
    name.disabled = locked;
    name.autofocus = frame.is_new;  // a new table starts with its name
    // The problem comes from the frame worked out before this draw, so an error caused or cured by
    // a keystroke here shows on the next draw.
    if (frame.problems.name_problem) name.error = *frame.problems.name_problem;
    quorl::text_input(ctx, "tbl-name", edit.name, name);
    quorl::Style counts;
    counts.gap = 4;
    quorl::column(ctx, counts);
    quorl::text(ctx, " ", 0, 12, quorl::theme_marker(7), false);  // level with the field below its caption
    quorl::text(ctx, designer_counts_text(edit.columns.size(), edit.foreign_keys.size()), 0, 12,
                quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// A type ending in "serial" (such as bigserial) or in " identity" fills itself and can't be NULL,
// so picking one clears Nullable. Changing to another type later doesn't set it back. The leading
// space in " identity" means the word must follow a type name. column_row uses the same two
// endings to lock the default field, so keep the tests alike.
void choose_type(EditColumn& column, std::string type) {
    column.type = std::move(type);
    if (column.type.ends_with("serial") || column.type.ends_with(" identity")) column.nullable = false;
}

// A negative estimate means the count is unknown, and DropTableState starts at -1. Zero counts as
// known and takes the second sentence.
std::string drop_rows_text(std::int64_t estimate) {
    if (estimate < 0) return "The row count isn't known yet. There is no undo.";
    return "About " + format_approx_count(estimate) + " rows are in it. There is no undo.";
}

namespace {

// The editor dialog's body and buttons; what the user chose. The name row,
// the tabs and a refusal stand above the scrolling tab content, so the
// buttons below it stay in view.
DialogReport table_editor_dialog(quorl::Ctx& ctx, SheetCounts& sheets, SchemaEditing& view,
                                 const SchemaSnapshot& snapshot, const EditorFrame& frame) {
    TableEditorState& state = view.editor;
    // is_busy is also true after a refusal, so the fields, Cancel and the primary button stay
    // locked until Back takes the edit out of the failed state.
    const bool busy = is_busy(state.apply_state);
    const bool locked = busy;
    const auto* failed = std::get_if<ApplyFailed>(&state.apply_state);
    DialogReport report;
    bool open = true;
    sheet(ctx, sheets, 1, frame.title, frame.subtitle, open, frame.width, [&](const SheetBody& at) {
        if (state.mode != EditorMode::add_column) {
            table_name_row(ctx, state.edit, frame, locked);
            // The position in this array is the value of EditorTab: 0 columns, 1 foreign keys, 2
            // review. A new or moved tab needs the enum, both arrays and the clamp below changed
            // together.
            const std::array<std::string_view, 3> tabs = {"Columns", "Foreign keys", "Review"};
            const std::array<std::string_view, 3> icons = {glyph_columns, glyph_keys, glyph_review};
            quorl::TabStripOptions strip;
            strip.icons = icons;
            auto tab = static_cast<std::int32_t>(state.tab);
            quorl::tab_strip(ctx, "tbl-tabs", tabs, tab, strip);
            // The strip works on a plain integer, so the value is clamped to 0..2 before the cast.
            // The switch further down then meets only tabs it has a case for. It reads the tab
            // after this line, so a click on the strip changes the content in the same frame.
            state.tab = static_cast<EditorTab>(std::clamp(tab, 0, 2));
            if (frame.problems.table_problem)
                quorl::text(ctx, *frame.problems.table_problem, 0, 12, quorl::theme_marker(17), true);
            gap(ctx, 4);
        }
        if (failed) failure_box(ctx, *failed, state.show_detail);
        if (state.mode == EditorMode::add_column) {
            // An index past the end draws no row instead of reading outside the vector. Neither
            // count nor stored_name is filled in for this row: it is a single new column, with no
            // order to change and no earlier name to show.
            if (state.focus_column < state.edit.columns.size()) {
                ColumnRowArgs args;
                args.index = state.focus_column;
                // args keeps only a pointer to this list, so it must be a local that lives until
                // column_row returns.
                const auto types = type_choices(state.edit);
                args.types = &types;
                if (state.focus_column < frame.problems.column_problems.size())
                    args.problem = frame.problems.column_problems[state.focus_column];
                args.locked = locked;
                column_row(ctx, state.edit.columns[state.focus_column], args);
            }
            quorl::fill_spacer(ctx);
        } else {
            quorl::Style body;
            body.label = "tbl-body";
            body.width = quorl::fill();
            body.gap = 12;
            body.scroll_y = true;
            // Its share of the window, but never more than the sheet has
            // left beside the name row and the tabs, nor below 160.
            body.height = quorl::fill();
            // The second argument takes the room of the failure box off the height, so that a
            // refusal drawn above the body doesn't push the buttons out of the sheet.
            body.max_height = designer_body_height(at.window_height, failed != nullptr);
            body.min_height = min_body_height;
            quorl::open_node(ctx, body);
            switch (state.tab) {
                case EditorTab::columns: columns_tab(ctx, state.edit, frame.problems, locked); break;
                case EditorTab::foreign_keys:
                    foreign_keys_tab(ctx, state.edit, frame.problems, snapshot.tables, locked);
                    break;
                case EditorTab::review: review_tab(ctx, state, frame, view.migration_tool); break;
            }
            quorl::end_container(ctx);
        }
        gap(ctx, 8);

        quorl::sheet_actions(ctx);
        quorl::begin_toolbar(ctx);
        if (busy_running(state.apply_state)) {
            quorl::spinner(ctx, saving_spinner, quorl::theme_marker(7));
            quorl::text(ctx, "Saving…", 0, 12, quorl::theme_marker(7), false);
        }
        // Cancel is disabled while a change is queued, running or refused. After a refusal Back is
        // the button to use, and it is drawn even in add_column mode, which has no Review tab.
        report.cancelled = quorl::label_button(ctx, "Cancel", button_kind(quorl::kButtonGhost, busy));
        const bool review = state.mode != EditorMode::add_column && state.tab == EditorTab::review;
        if (review || failed) {
            // Back leaves a refusal for the edit, or the Review tab for the columns.
            if (quorl::label_button(ctx, "Back", button_kind(quorl::kButtonSecondary))) {
                // A refusal is dealt with first and leaves the tab alone, so from a failed Review
                // it takes one Back to leave the refusal and another to reach the columns.
                if (failed)
                    apply_confirm_choice(state.apply_state, ConfirmChoice::back, frame.sql);
                else
                    state.tab = EditorTab::columns;
            }
        }
        if (!review && state.mode != EditorMode::add_column) {
            quorl::ButtonOptions show = button_kind(quorl::kButtonGhost);
            show.icon = glyph_review;
            show.tooltip = "The SQL this makes, and the migration tool's hand-off";
            if (quorl::label_button(ctx, "Show SQL", show)) state.tab = EditorTab::review;
        }
        // The reason both disables the button and becomes its tooltip, so a disabled button can
        // say why. When only a busy state disables it, there is no tooltip.
        const auto reason = primary_button_reason(frame);
        quorl::ButtonOptions primary = button_kind(quorl::kButtonPrimary, busy || reason.has_value());
        // Read after the tab content is drawn, so a choice just made on the Review tab already
        // decides this button's icon and what a click does. It may be true only when
        // migration_tool has a value, because the hand-off text below dereferences it.
        const bool agent = designer_hands_to_agent(view);
        if (agent) primary.icon = glyph_hand_off;
        if (reason) primary.tooltip = *reason;
        if (quorl::label_button(ctx, primary_button_text(view, frame), primary)) {
            // The click is only recorded here. table_editor_frame acts on it after the sheet is
            // drawn, so no state the sheet is still reading changes halfway through.
            report.choice = agent ? DialogChoice::hand_to_agent : DialogChoice::apply_now;
            if (agent) report.task_text = migration_task_text(state.edit, *view.migration_tool, frame.sql);
        }
        quorl::end_toolbar(ctx);
        quorl::end_container(ctx);
    });
    report.open = open;
    return report;
}

DialogReport drop_table_dialog(quorl::Ctx& ctx, SheetCounts& sheets, SchemaEditing& view, const DropFrame& frame) {
    // view.drop must hold a value. table_editor_frame checks that, and calls this only while the
    // drop's apply_state is ApplyIdle; in other states confirm_dialog takes its place.
    DropTableState& drop = *view.drop;
    DialogReport report;
    bool open = true;
    sheet_shell(
        ctx, sheets, frame.title, frame.subtitle, open, {},
        [&] {
            if (frame.refusal) notice(ctx, "Not here", *frame.refusal, quorl::kToneWarning);
            notice(ctx, "This deletes the table and all of its rows for good",
                   drop_rows_text(drop.row_estimate),
                   quorl::kToneDanger);
            // Whether anything points at this table decides two things: the list of foreign keys
            // here, and which explanation the cascade switch gets below.
            if (!frame.dependents.empty()) {
                quorl::heading(ctx, "Other tables depend on it", 3);
                quorl::text(ctx, dependents_text(frame.dependents), quorl::kFontRegular, 12,
                            quorl::theme_marker(quorl::kTextMuted), true);
            }
            // The switch writes to the record during the draw, while frame.sql was made before it,
            // so the SQL shown below follows on the next draw. For the report, table_editor_frame
            // works the drop frame out again.
            quorl::toggle_switch(ctx, "Also drop what depends on it", drop.cascade);
            quorl::tooltip(ctx, cascade_explanation(!frame.dependents.empty()));
            if (quorl::section(ctx, "Show SQL", drop.show_sql)) {
                quorl::CodeViewOptions code;
                code.language = "sql";
                code.title = "SQL";
                code.max_height = confirm_sql_height;
                quorl::code_view(ctx, "tbl-drop-sql", frame.sql, code);
                quorl::end_section(ctx);
            }
            const std::string label = "Type " + drop.name + " to confirm";
            quorl::TextFieldOptions typed;
            typed.label = label;
            typed.placeholder = drop.name;
            typed.max_length = max_name_bytes * 4;
            typed.autofocus = true;  // the name is what the sheet waits for
            quorl::text_input(ctx, "tbl-drop-typed", drop.typed, typed);
            // Without a migration tool there is nothing to choose between, so the cards are left
            // out.
            if (view.migration_tool) how_to_apply(ctx, "tbl-drop-how", *view.migration_tool, drop.how);
        },
        [&] {
            quorl::sheet_actions(ctx);
            quorl::begin_toolbar(ctx);
            report.cancelled = quorl::label_button(ctx, "Cancel", button_kind(quorl::kButtonGhost));
            // Handing the drop to an agent asks for the typed name as the drop itself does.
            const std::optional<std::string> reason = drop_block_reason(frame, drop);
            if (reason) quorl::text(ctx, *reason, quorl::kFontRegular, 12, quorl::theme_marker(quorl::kTextMuted), false);
            // Only one of the two buttons is drawn. The choice comes after the body, so picking a
            // card swaps the button in the same frame. The first branch dereferences
            // migration_tool and depends on hands_to_agent being false when there is none.
            if (hands_to_agent(view.migration_tool, drop.how)) {
                quorl::ButtonOptions hand = button_kind(quorl::kButtonPrimary, reason.has_value());
                hand.icon = glyph_hand_off;
                if (quorl::label_button(ctx, "Hand to an agent", hand)) {
                    report.choice = DialogChoice::hand_to_agent;
                    report.task_text = drop_task_text(drop, *view.migration_tool, frame.sql);
                }
            } else if (quorl::label_button(ctx, "Drop table",
                                           button_kind(quorl::kButtonDanger,
                                                       frame.refusal.has_value() || !frame.typed_matches))) {
                report.choice = DialogChoice::apply_now;
            }
            quorl::end_toolbar(ctx);
            quorl::end_container(ctx);
        });
    report.open = open;
    return report;
}

}  // namespace

// Draws one column and edits it in place: name, type, key, nullable and default are written to
// `column` at once. Moving and removing would change the list the caller is going through, so they
// are only returned as an action. A locked row returns none whatever was clicked.
ColumnRowAction column_row(quorl::Ctx& ctx, EditColumn& column, const ColumnRowArgs& args) {
    ColumnRowAction action = ColumnRowAction::none;
    // Taken before the type picker runs, so picking a generated type now locks the default field
    // from the next draw on. The default already typed isn't cleared here.
    const bool generated = column.type.ends_with("serial") || column.type.ends_with(" identity");
    quorl::Style card;
    card.width = quorl::fill();
    card.gap = 10;
    card.padding = 12;
    card.border_width = 1;
    card.border_colour = quorl::theme_marker(8);
    card.corner_radius = 8;
    quorl::column(ctx, card);

    quorl::Style first;
    first.width = quorl::fill();
    first.gap = 8;
    first.direction = quorl::Direction::Row;
    first.align = quorl::Align::Start;
    quorl::open_node(ctx, first);
    quorl::TextFieldOptions name;
    name.placeholder = "column name";
    name.max_length = max_name_bytes * 4;
    name.disabled = args.locked;
    if (args.problem) name.error = *args.problem;
    quorl::text_input(ctx, "name", column.name, name);
    static const std::vector<std::string> no_types;
    // The picker works on a copy, so that a new type reaches the column only through choose_type,
    // which also settles Nullable.
    std::string type = column.type;
    if (type_picker(ctx, args.types ? *args.types : no_types, type, args.locked)) choose_type(column, std::move(type));
    // A count of 0 leaves out the move and remove buttons; columns_tab passes the real number of
    // columns. At the ends a move is disabled: with three columns, index 0 can't go up, and index
    // 2 can't go down because 2 + 1 >= 3.
    if (args.count > 0) {
        quorl::Style moves;
        moves.gap = 2;
        quorl::row(ctx, moves);
        quorl::ButtonOptions up = small_ghost(args.locked || args.index == 0);
        up.tooltip = "Move up";
        if (quorl::icon_button(ctx, glyph_up, up)) action = ColumnRowAction::move_up;
        quorl::ButtonOptions down = small_ghost(args.locked || args.index + 1 >= args.count);
        down.tooltip = "Move down";
        if (quorl::icon_button(ctx, glyph_down, down)) action = ColumnRowAction::move_down;
        quorl::ButtonOptions remove = small_ghost(args.locked);
        // A stored name means the column already exists in the database, so removing it loses
        // data, and the tooltip says so. A column added in this edit has nothing to lose.
        remove.tooltip = args.stored_name ? std::string_view("Drop this column: its data is deleted")
                                          : std::string_view("Remove this column");
        if (quorl::icon_button(ctx, glyph_remove, remove)) action = ColumnRowAction::remove;
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);

    quorl::Style second;
    second.width = quorl::fill();
    second.gap = 14;
    second.align = quorl::Align::Center;
    quorl::row(ctx, second);
    quorl::ChipOptions key;
    key.icon = glyph_key;
    key.disabled = args.locked;
    // The state before the chip is kept to notice the moment the column joins the key. Only then
    // is Nullable cleared. Leaving the key doesn't set it back, but it unlocks the switch so the
    // user can.
    const bool was_key = column.primary_key;
    quorl::chip(ctx, "Primary key", &column.primary_key, key);
    quorl::tooltip(ctx, "Part of the table's primary key. A key column is never NULL.");
    if (column.primary_key && !was_key) column.nullable = false;
    quorl::ToggleOptions nullable;
    nullable.disabled = column.primary_key || args.locked;
    quorl::toggle_switch_with(ctx, "Nullable", column.nullable, nullable);
    if (column.primary_key) quorl::tooltip(ctx, "A primary key column is never NULL");
    quorl::TextFieldOptions default_value;
    default_value.placeholder = "SQL: now(), 0, ''";
    default_value.disabled = args.locked || generated;
    default_value.prefix = "DEFAULT";
    quorl::text_input(ctx, "default", column.default_value, default_value);
    quorl::end_container(ctx);

    const std::vector<std::string> suggestions = default_suggestions(column.type);
    // The chips are offered only while the default is blank, so they can't overwrite typed SQL.
    // They follow the type as it stands after the picker, and once one is clicked the field is
    // filled and they are gone on the next draw.
    if (!suggestions.empty() && trimmed_empty(column.default_value) && !args.locked) {
        quorl::Style chips;
        chips.width = quorl::fill();
        chips.gap = 6;
        chips.wrap = true;
        chips.align = quorl::Align::Center;
        quorl::row(ctx, chips);
        quorl::text(ctx, "Default to", 0, 11.5f, quorl::theme_marker(7), false);
        for (const std::string& suggestion : suggestions) {
            // Each chip gets its suggestion as an id scope, which keeps the chips of this row
            // apart.
            quorl::push_label_id(ctx, suggestion);
            if (quorl::chip(ctx, suggestion, nullptr)) column.default_value = suggestion;
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
    }
    // The note compares the stored name with the current text, so typing the old name back makes
    // it disappear.
    if (args.stored_name && *args.stored_name != column.name) {
        quorl::Style note;
        note.gap = 6;
        note.align = quorl::Align::Center;
        quorl::row(ctx, note);
        quorl::text(ctx, glyph_rename, 4, 12, quorl::theme_marker(7), false);
        quorl::text(ctx, "Renamed from " + *args.stored_name, 0, 11.5f, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
    return args.locked ? ColumnRowAction::none : action;
}

// Each action has its own case and there is no default, so a compiler that checks switches can
// point out a new action without a text. The empty string after the switch covers only a value
// outside the enum.
std::string_view on_delete_explanation(OnDelete action) {
    switch (action) {
        case OnDelete::unchanged: return "The action it has now stays.";
        case OnDelete::no_action: return "Deleting a referenced row fails (checked at the end of the statement).";
        case OnDelete::cascade: return "Deleting a referenced row deletes the rows that point to it.";
        case OnDelete::set_null: return "Deleting a referenced row sets the column to NULL here.";
        case OnDelete::restrict_: return "Deleting a referenced row fails at once.";
    }
    return "";
}

// Picks the column a foreign key points at when its table is chosen. With a key of tenant_id
// (position 1) and id (position 2) it gives tenant_id, wherever that stands in the list. A table
// with no key gives its first column, and one with no columns gives an empty list, which leaves
// the column unselected.
std::vector<std::string> first_key_column(const TableInfo& table) {
    for (const ColumnInfo& column : table.columns)
        if (column.key_position == 1u) return {column.name};
    if (!table.columns.empty()) return {table.columns.front().name};
    return {};
}

// Draws one foreign key and edits it in place; the return value says only that its removal was
// asked for. A key over several columns gets a line of text instead of pickers, because each
// picker holds a single column. The "On delete" choice below is shared by both forms.
bool foreign_key_row(quorl::Ctx& ctx, EditForeignKey& key, const ForeignKeyRowArgs& args) {
    static const std::vector<EditColumn> no_columns;
    static const std::vector<TableInfo> no_tables;
    const auto& columns = args.columns ? *args.columns : no_columns;
    const auto& tables = args.tables ? *args.tables : no_tables;
    const bool composite = key.columns.size() > 1;
    const bool stored = key.stored_name.has_value();
    bool remove = false;
    quorl::Style card;
    card.width = quorl::fill();
    card.gap = 10;
    card.padding = 12;
    card.border_width = 1;
    card.border_colour = quorl::theme_marker(8);
    card.corner_radius = 8;
    quorl::column(ctx, card);
    quorl::Style line;
    line.width = quorl::fill();
    line.gap = 8;
    line.align = quorl::Align::Center;
    quorl::row(ctx, line);
    if (composite) {
        quorl::badge(ctx, "composite");
        std::string names;
        // The key holds column ids, not names, so a column renamed in this edit shows under its
        // new name here. An id that matches no column is left out of the text.
        for (auto id : key.columns)
            for (const auto& c : columns)
                if (c.id == id) names += (names.empty() ? "" : ", ") + c.name;
        std::string refs;
        for (const auto& r : key.ref_columns) refs += (refs.empty() ? "" : ", ") + r;
        quorl::Style label;
        label.width = quorl::fill();
        quorl::row(ctx, label);
        quorl::text(ctx, "(" + names + ") → " + key.ref_schema + "." + key.ref_table + " (" + refs + ")", 3, 12,
                    quorl::theme_marker(5), false);
        quorl::end_container(ctx);
        quorl::ButtonOptions drop = small_ghost(args.locked);
        drop.tooltip = "Drop this foreign key";
        remove = quorl::icon_button(ctx, glyph_remove, drop);
        quorl::end_container(ctx);
        quorl::caption(ctx, "A key over several columns is kept as it is; drop it to replace it.");
    } else {
        std::vector<std::string_view> names;
        // Starts at -1, so a key whose column isn't in the list shows nothing selected. The match
        // is by id and survives a rename or a move of the column.
        std::int32_t local = -1;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names.push_back(columns[i].name);
            if (!key.columns.empty() && columns[i].id == key.columns[0]) local = std::int32_t(i);
        }
        quorl::SelectOptions local_list;
        local_list.width = 170;
        local_list.width_kind = 3;
        local_list.placeholder = "Column";
        local_list.disabled = args.locked;
        if (quorl::select(ctx, "local", names, local, local_list) && local >= 0 && std::size_t(local) < columns.size())
            key.columns = {columns[std::size_t(local)].id};
        quorl::text(ctx, glyph_points, 4, 14, quorl::theme_marker(7), false);

        const std::vector<const TableInfo*> targets = foreign_key_targets(tables);
        std::vector<std::string> labels;
        // The schema is part of the label, since two schemas may hold tables of the same name.
        // Labels and targets share their order, so the index picked in one is valid in the other.
        for (const TableInfo* t : targets) labels.push_back(t->schema + "." + t->name);
        std::int32_t target = -1;
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i]->schema == key.ref_schema && targets[i]->name == key.ref_table) target = std::int32_t(i);
        quorl::SelectOptions target_list;
        target_list.width = 250;
        target_list.width_kind = 3;
        target_list.placeholder = "Table";
        target_list.searchable = true;
        target_list.disabled = args.locked;
        const auto target_views = views_of(labels);
        if (quorl::select(ctx, "target", target_views, target, target_list) && target >= 0 &&
            std::size_t(target) < targets.size()) {
            const TableInfo& chosen = *targets[std::size_t(target)];
            // Picking the table that is already set changes nothing, so a referenced column chosen
            // earlier is kept. A different table resets it, because the old column name belongs to
            // the old table.
            if (chosen.schema != key.ref_schema || chosen.name != key.ref_table) {
                key.ref_schema = chosen.schema;
                key.ref_table = chosen.name;
                key.ref_columns = first_key_column(chosen);
            }
        }
        quorl::text(ctx, ".", 0, 14, quorl::theme_marker(7), false);
        // Looked up after the table picker, so a table chosen in this frame already fills the
        // column list beside it. It stays null when the key's table isn't among the targets, and
        // then the list is empty and disabled.
        const TableInfo* pointed = target >= 0 && std::size_t(target) < targets.size() ? targets[std::size_t(target)]
                                                                                        : nullptr;
        std::vector<std::string_view> ref_names;
        std::int32_t ref = -1;
        if (pointed)
            for (std::size_t i = 0; i < pointed->columns.size(); ++i) {
                ref_names.push_back(pointed->columns[i].name);
                if (!key.ref_columns.empty() && pointed->columns[i].name == key.ref_columns[0]) ref = std::int32_t(i);
            }
        quorl::SelectOptions ref_list;
        ref_list.width = 150;
        ref_list.width_kind = 3;
        ref_list.placeholder = "Column";
        ref_list.searchable = true;
        ref_list.disabled = args.locked || !pointed;
        if (quorl::select(ctx, "ref-col", ref_names, ref, ref_list) && pointed && ref >= 0 &&
            std::size_t(ref) < pointed->columns.size())
            key.ref_columns = {pointed->columns[std::size_t(ref)].name};
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions drop = small_ghost(args.locked);
        drop.tooltip = "Remove this foreign key";
        remove = quorl::icon_button(ctx, glyph_remove, drop);
        quorl::end_container(ctx);
    }

    quorl::Style second;
    second.width = quorl::fill();
    second.gap = 10;
    second.align = quorl::Align::Center;
    quorl::row(ctx, second);
    quorl::text(ctx, "On delete", 0, 12, quorl::theme_marker(7), false);
    std::vector<std::string_view> actions;
    std::vector<OnDelete> codes;
    // Only a key that exists in the database can be left as it is, so only then does the extra
    // choice come first. It moves the others down by one: Cascade is index 2 for a stored key and
    // 1 for a new one. Hence the index is always translated through `codes`, which must be filled
    // in step with `actions`.
    if (stored) {
        actions.push_back("Keep as it is");
        codes.push_back(OnDelete::unchanged);
    }
    for (auto [text, code] : {std::pair{"No action", OnDelete::no_action}, std::pair{"Cascade", OnDelete::cascade},
                              std::pair{"Set null", OnDelete::set_null}, std::pair{"Restrict", OnDelete::restrict_}}) {
        actions.push_back(text);
        codes.push_back(code);
    }
    const auto at = std::find(codes.begin(), codes.end(), key.on_delete);
    // An action missing from the list falls back to index 0. The line after the select writes the
    // choice back on each draw, clicked or not, so a new key that still says `unchanged` becomes
    // "No action" here.
    std::int32_t chosen = at == codes.end() ? 0 : static_cast<std::int32_t>(at - codes.begin());
    quorl::SelectOptions on_delete;
    on_delete.width = 170;
    on_delete.width_kind = 3;
    on_delete.disabled = args.locked;
    quorl::select(ctx, "on-delete", actions, chosen, on_delete);
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < codes.size()) key.on_delete = codes[static_cast<std::size_t>(chosen)];
    quorl::Style explanation;
    explanation.width = quorl::fill();
    quorl::row(ctx, explanation);
    quorl::text(ctx, on_delete_explanation(key.on_delete), 0, 12, quorl::theme_marker(7), true);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    if (args.problem) quorl::text(ctx, *args.problem, 0, 12, quorl::theme_marker(17), true);
    quorl::end_container(ctx);
    return remove && !args.locked;
}

// Nothing is added or removed while the rows are drawn: the loop holds references into
// edit.columns, and a change to the vector could invalidate them. An action asked for by a row
// waits in `asked` until the loop is done.
void columns_tab(quorl::Ctx& ctx, TableEdit& edit, const EditProblems& problems, bool locked) {
    if (edit.columns.empty()) {
        quorl::EmptyStateOptions empty;
        empty.icon = glyph_no_columns;
        empty.description = "A table needs at least one column.";
        empty.action = "Add a column";
        if (quorl::empty_state(ctx, "No columns", empty) && !locked) add_column(edit);
        return;
    }
    const auto types = type_choices(edit);
    std::optional<std::pair<ColumnRowAction, std::size_t>> asked;
    const std::size_t count = edit.columns.size();
    for (std::size_t i = 0; i < count; ++i) {
        EditColumn& column = edit.columns[i];
        // The id scope is the column's own id, not its place in the list, so what the fields
        // remember goes with the column when it moves up or down.
        quorl::push_id(ctx, column.id);
        ColumnRowArgs args;
        args.index = i;
        args.count = count;
        args.types = &types;
        if (i < problems.column_problems.size()) args.problem = problems.column_problems[i];
        args.locked = locked;
        // Only a column taken from the stored table has a stored_index. Its name is looked up in
        // edit.stored, which still has the name from before the edit, and the bounds test comes
        // before the lookup.
        if (edit.stored && column.stored_index && *column.stored_index < edit.stored->columns.size())
            args.stored_name = edit.stored->columns[*column.stored_index].name;
        const ColumnRowAction action = column_row(ctx, column, args);
        if (action != ColumnRowAction::none) asked = std::pair{action, i};
        quorl::pop_id(ctx);
    }
    quorl::ButtonOptions add = button_kind(quorl::kButtonSecondary, locked);
    add.icon = glyph_add_item;
    // The new column goes at the end, so the index kept in `asked` still names the same column
    // afterwards.
    if (quorl::label_button(ctx, "Add column", add)) add_column(edit);
    // The rows are drawn: now the one action of this frame may change the list.
    if (!asked || locked) return;
    switch (asked->first) {
        case ColumnRowAction::remove: remove_column(edit, asked->second); break;
        case ColumnRowAction::move_up: move_column(edit, asked->second, true); break;
        case ColumnRowAction::move_down: move_column(edit, asked->second, false); break;
        case ColumnRowAction::none: break;
    }
}

void foreign_keys_tab(quorl::Ctx& ctx, TableEdit& edit, const EditProblems& problems,
                      const std::vector<TableInfo>& tables, bool locked) {
    if (edit.foreign_keys.empty()) {
        if (edit.columns.empty()) {
            muted(ctx, "Add a column first.");
        } else {
            quorl::EmptyStateOptions empty;
            empty.icon = glyph_no_keys;
            empty.description = "A foreign key makes a column point at a row of another table, and keeps it true.";
            empty.action = "Add a foreign key";
            if (quorl::empty_state(ctx, "No foreign keys", empty) && !locked) add_foreign_key(edit);
        }
        return;
    }
    // As with the columns, the loop only notes which key to remove. Erasing it here would shift
    // the later keys under the index and invalidate the reference held by the row.
    std::optional<std::size_t> removed;
    for (std::size_t i = 0; i < edit.foreign_keys.size(); ++i) {
        EditForeignKey& key = edit.foreign_keys[i];
        quorl::push_id(ctx, key.id);
        ForeignKeyRowArgs args;
        if (i < problems.foreign_key_problems.size()) args.problem = problems.foreign_key_problems[i];
        args.locked = locked;
        args.columns = &edit.columns;
        args.tables = &tables;
        if (foreign_key_row(ctx, key, args)) removed = i;
        quorl::pop_id(ctx);
    }
    quorl::ButtonOptions add = button_kind(quorl::kButtonSecondary, locked || edit.columns.empty());
    add.icon = glyph_add_item;
    if (quorl::label_button(ctx, "Add foreign key", add)) add_foreign_key(edit);
    if (removed && !locked) remove_foreign_key(edit, *removed);
}

// Zero and every number above one take the plural: "1 statement", "3 statements".
std::string statement_count_text(std::size_t statements) {
    return std::to_string(statements) + (statements == 1 ? " statement" : " statements");
}

void statement_count_line(quorl::Ctx& ctx, std::size_t statements) {
    quorl::Style row;
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::badge(ctx, statement_count_text(statements));
    muted(ctx, "It runs as one transaction, in this order.");
    quorl::end_container(ctx);
}

std::string_view cascade_explanation(bool pointed_at) {
    return pointed_at ? "CASCADE removes those foreign keys (not those tables' rows)."
                      : "CASCADE: nothing points here now, but a view might.";
}

void review_tab(quorl::Ctx& ctx, TableEditorState& state, const EditorFrame& frame,
                const std::optional<std::string>& tool) {
    // The refusal and the first problem are drawn before the test for statements, so they show
    // even when there is no SQL to look at.
    if (frame.refusal) notice(ctx, "Not here", *frame.refusal, quorl::kToneWarning);
    if (const auto problem = first_problem(frame.problems)) notice(ctx, "Fix this first", *problem, quorl::kToneDanger);
    // Leaving here also leaves out the warnings and the cards for how to apply, which mean nothing
    // without a change.
    if (frame.statements.empty()) {
        quorl::EmptyStateOptions empty;
        empty.icon = glyph_review;
        empty.description = "The table is as the edit has it. Change a column or a foreign key and the SQL shows here.";
        quorl::empty_state(ctx, "Nothing to change", empty);
        return;
    }
    statement_count_line(ctx, frame.statements.size());
    quorl::CodeViewOptions code;
    code.language = "sql";
    code.title = "SQL";
    code.max_height = sql_height;
    quorl::code_view(ctx, "tbl-sql", frame.sql, code);
    // All the warnings go into one notice, one to a line. The line break is put before each one
    // but the first, so the text neither starts nor ends with an empty line.
    const auto warnings = edit_warnings(state.edit);
    if (!warnings.empty()) {
        std::string joined;
        for (const auto& warning : warnings) joined += (joined.empty() ? "" : "\n") + warning;
        notice(ctx, "Before you run it", joined, quorl::kToneWarning);
    }
    if (tool) {
        quorl::heading(ctx, "How to make the change", 3);
        how_to_apply(ctx, "tbl-how", *tool, state.how);
    }
}

// Draws the two ways as cards and writes the choice back to `how`. The cards' order is the order
// of ApplyHow, agent 0 and directly 1, because the enum value is used as the index. Any index but
// 1 is read as the agent, so the recommended way is also the fallback.
void how_to_apply(quorl::Ctx& ctx, std::string_view id, std::string_view tool, ApplyHow& how) {
    const std::string tool_text(tool);
    const std::string agent_text =
        "An agent writes it as a " + tool_text + " migration task and applies it, so the project keeps its history.";
    const std::string direct_text = "Runs now, on this database. " + tool_text + "'s migrations will not know about it.";
    const std::array<quorl::ChoiceCard, 2> cards = {
        quorl::ChoiceCard{"Hand to an agent", agent_text, glyph_hand_off, "Recommended"},
        quorl::ChoiceCard{"Apply directly", direct_text, glyph_direct, {}},
    };
    auto selected = static_cast<std::uint32_t>(how);
    quorl::choice_cards(ctx, id, cards, selected);
    how = selected == 1 ? ApplyHow::directly : ApplyHow::agent;
    // Tested after the cards have been read, so the warning appears or goes in the same frame as
    // the click.
    if (how == ApplyHow::directly)
        notice(ctx, "Migrations will be out of sync",
               tool_text + " will not have this change in its history. Anyone who runs the migrations on another "
                           "database ends up with a different schema.",
               quorl::kToneWarning);
}

// One sheet serves three situations, chosen by `state`: the question, the refusal, and, for any
// other state, the running spinner. It changes only the two disclosure flags and returns the
// user's choice; apply_confirm_choice does the rest. The editor calls it only for the question,
// whereas a drop uses it for every state but ApplyIdle.
ConfirmChoice confirm_dialog(quorl::Ctx& ctx, SheetCounts& sheets, const ConfirmTexts& texts,
                             const ApplyState& state, std::string_view sql, bool& show_sql, bool& show_detail) {
    ConfirmChoice choice = ConfirmChoice::nothing;
    const bool confirming = std::holds_alternative<ApplyNeedsConfirmation>(state);
    const auto* failed = std::get_if<ApplyFailed>(&state);
    // Nothing but Back leaves a running or failed change: a close then
    // changes nothing and the sheet is drawn again.
    bool open = true;
    sheet_shell(
        ctx, sheets, texts.title, texts.subtitle, open, {},
        [&] {
            if (confirming) {
                if (!texts.message.empty()) notice(ctx, texts.message, {}, quorl::kToneWarning);
                if (quorl::section(ctx, "Show SQL", show_sql)) {
                    quorl::CodeViewOptions code;
                    code.language = "sql";
                    code.title = "SQL";
                    code.max_height = confirm_sql_height;
                    quorl::code_view(ctx, "tbl-confirm-sql", sql, code);
                    quorl::end_section(ctx);
                }
                muted(ctx, "It runs as one transaction: all of it happens, or none of it.");
            } else if (failed) {
                notice(ctx, "The database refused this", failed->sentence, quorl::kToneDanger);
                muted(ctx, "Nothing was changed. Fix it and try again.");
                database_message(ctx, failed->detail, show_detail);
            } else {
                quorl::Style running;
                running.gap = 10;
                running.align = quorl::Align::Center;
                quorl::row(ctx, running);
                quorl::spinner(ctx, running_spinner, quorl::theme_marker(7));
                quorl::text(ctx, "Running…", 0, 13, quorl::theme_marker(7), false);
                quorl::end_container(ctx);
            }
        },
        [&] {
            quorl::sheet_actions(ctx);
            quorl::begin_toolbar(ctx);
            if (failed) {
                if (quorl::label_button(ctx, "Back", button_kind(quorl::kButtonOutline))) choice = ConfirmChoice::back;
            } else {
                quorl::ButtonOptions cancel = button_kind(quorl::kButtonGhost, !confirming);
                if (!confirming) cancel.tooltip = "It is running";
                if (quorl::label_button(ctx, "Cancel", cancel)) choice = ConfirmChoice::cancel;
                // `confirming` is tested first, so the button isn't drawn at all while the change
                // runs, and a second click can't send it again. Cancel stays in view but disabled,
                // with a tooltip that says why.
                if (confirming && quorl::label_button(ctx, texts.button, button_kind(quorl::kButtonDanger)))
                    choice = ConfirmChoice::confirm;
            }
            quorl::end_toolbar(ctx);
            quorl::end_container(ctx);
        });
    // Closing the sheet counts as Cancel, but only while the question is open and no button was
    // clicked in the same frame. Confirm therefore isn't overruled by a close.
    if (!open && choice == ConfirmChoice::nothing && confirming) choice = ConfirmChoice::cancel;
    return choice;
}

// What is left of the window after 285 for the parts around the body, and 110 more when a refusal
// is shown. A window of 900 gives 615, or 505 with a refusal. One of 400 would give 115, so the
// floor of 160 applies.
float designer_body_height(float window_height, bool refused) {
    return std::max(window_height - 285 - (refused ? 110.0f : 0.0f), min_body_height);
}

void table_editor_frame(quorl::Ctx& ctx, SheetCounts& sheets, SchemaEditing& view, const SchemaSnapshot* snapshot) {
    if (view.editor.mode != EditorMode::closed) {
        if (!snapshot) {
            // The editor can't be drawn without the schema, so its state is settled instead. An
            // open drop dialog isn't touched: it is just not drawn until a snapshot is there
            // again.
            settle_without_schema(view);
        } else {
            const EditorFrame frame = editor_frame(view, *snapshot);
            const DialogReport report = table_editor_dialog(ctx, sheets, view, *snapshot, frame);
            // The dialog edits the record as it draws: what it applies is worked out again.
            const EditorFrame now = editor_frame(view, *snapshot);
            // The report is applied before the state is tested below, so if the change now needs a
            // confirmation its sheet is drawn in this same frame. The mode is tested again as
            // well, since the confirmation belongs only to an editor that is still open.
            if (apply_editor_report(view, now, report)) ctx.repaint_requested = true;
            if (view.editor.mode != EditorMode::closed &&
                std::holds_alternative<ApplyNeedsConfirmation>(view.editor.apply_state)) {
                const ConfirmChoice choice =
                    confirm_dialog(ctx, sheets, editor_confirm_texts(view, now), view.editor.apply_state, now.sql,
                                   view.editor.show_sql, view.editor.show_detail);
                if (apply_confirm_choice(view.editor.apply_state, choice, now.sql)) ctx.repaint_requested = true;
            }
        }
    }
    // This point is reached whether or not the editor is open, so the drop needs its own test.
    // Everything below may dereference both view.drop and snapshot.
    if (!view.drop || !snapshot) return;
    const DropFrame frame = drop_frame(view, *snapshot);
    if (std::holds_alternative<ApplyIdle>(view.drop->apply_state)) {
        const DialogReport report = drop_table_dialog(ctx, sheets, view, frame);
        // The drop frame is worked out again, because the dialog may just have changed the typed
        // name, the cascade switch or the way to apply. The report is then judged by what the
        // record says now, not by what was drawn.
        if (apply_drop_report(view, drop_frame(view, *snapshot), report)) ctx.repaint_requested = true;
        // Ends the frame here, so that the confirmation sheet isn't drawn on top of the dialog in
        // the frame where the state changes; it follows on the next draw.
        return;
    }
    bool show_sql = view.drop->show_sql;
    bool show_detail = view.drop->show_detail;
    // The message is empty, which leaves out the warning box: the drop dialog has already shown
    // its warnings and asked for the name. With ApplyIdle handled above, the sheet mostly reports
    // progress or a refusal here.
    const ConfirmChoice choice = confirm_dialog(ctx, sheets, {frame.title, frame.subtitle, {}, "Drop"},
                                                view.drop->apply_state, frame.sql, show_sql, show_detail);
    view.drop->show_sql = show_sql;
    view.drop->show_detail = show_detail;
    if (apply_confirm_choice(view.drop->apply_state, choice, frame.sql)) ctx.repaint_requested = true;
}

}  // namespace db
