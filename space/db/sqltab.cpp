/*
 * Draws the SQL tab anew each frame and turns clicks and keys into changes on one shared
 * SqlEditor. take_sql_answers feeds the page's replies into that editor, and sql_tab draws the
 * toolbar, the box and the results from it. The toolbar only reports what was pressed; sql_tab
 * acts once the layout is closed: stop or run first, then the sheets, then send_runs, so a run
 * started by a click or by a confirmed sheet reaches send_runs in the same frame. The helpers that
 * build titles, error texts and history matches change no editor state.
 */
#include "space/db/sqltab.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "space/db/columns.h"
#include "space/db/gridcells.h"
#include "space/db/pageframe.h"
#include "space/db/pump.h"
#include "space/db/sheetframe.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/field.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/panes.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/widget_kit.h"
#include "ui/scroll.h"

namespace db {
namespace {

// The icons are private use code points written as UTF-8 bytes, so they show only in a font that
// assigns them. Where text() draws one, its third argument is 4, against 0 for words and 3 for
// SQL.
constexpr std::string_view glyph_cancel = "\xEE\x85\xA7";  // U+E167
constexpr std::string_view glyph_run = "\xEE\x84\xBC";     // U+E13C
constexpr std::string_view glyph_lock = "\xEE\x84\x8B";    // U+E10B
constexpr std::string_view glyph_history = "\xEE\x87\xB5"; // U+E1F5
constexpr std::string_view glyph_query = "\xEE\x88\x8A";   // U+E20A
constexpr std::string_view glyph_warning = "\xEE\x81\xB7"; // U+E077
constexpr std::string_view glyph_done = "\xEE\x88\xA6";    // U+E226
constexpr std::string_view glyph_stopped = "\xEE\x82\x84"; // U+E084
// SQLSTATE read_only_sql_transaction: PostgreSQL refused a write because the transaction was read
// only.
constexpr std::string_view read_only_code = "25006";
// SQLSTATE active_sql_transaction: the statement may not run inside a transaction block.
constexpr std::string_view outside_transaction_code = "25001";

void repaint_within(quorl::Ctx& ctx, float seconds) {
    if (ctx.repaint_delay < 0 || ctx.repaint_delay > seconds) ctx.repaint_delay = seconds;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text
// made only of blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Changes the ASCII letters only. Bytes of multi-byte UTF-8 characters fall outside A to Z and
// pass through, so the text stays valid and keeps its length.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

quorl::Style centred_row(std::string_view label, float gap, float padding) {
    quorl::Style row;
    row.label = label;
    row.width = quorl::fill();
    row.gap = gap;
    row.padding_top = row.padding_bottom = padding;
    row.align = quorl::Align::Center;
    return row;
}

// What was pressed in the toolbar this frame. Run and Cancel take turns in one place, so at most
// one of the two is set.
struct ToolbarAsks {
    bool run = false, cancel = false, history = false;
};

ToolbarAsks sql_toolbar(quorl::Ctx& ctx, SqlTabState& state, bool refuses_writes) {
    ToolbarAsks asks;
    quorl::row(ctx, centred_row("sql-toolbar", 10, 0));
    quorl::ButtonOptions main;
    main.size = quorl::kSizeSmall;
    main.width = 84;
    main.width_kind = 1;
    // Both forms of the main button share the size and width set above, so the controls after it
    // stay put when a run starts or ends.
    if (state.editor.running) {
        main.variant = quorl::kButtonSecondary;
        main.icon = glyph_cancel;
        main.tooltip = "Stop the query (Esc)";
        if (quorl::label_button(ctx, "Cancel", main)) asks.cancel = true;
    } else {
        main.variant = quorl::kButtonPrimary;
        main.icon = glyph_run;
        main.tooltip = "Run the SQL (Ctrl+Enter)";
        main.disabled = !can_run(state.editor.text);
        if (quorl::label_button(ctx, "Run", main)) asks.run = true;
    }
    // Without the switch the user can't change allow_writes here, but a value already stored is
    // not cleared either. That is why the refusal is also handed on to press_run,
    // answer_confirmation and send_runs.
    if (refuses_writes) {
        quorl::text(ctx, glyph_lock, 4, 12, quorl::theme_marker(7), false);
        quorl::text(ctx, "Read only on Staging and Prod", 0, 12, quorl::theme_marker(7), false);
    } else {
        quorl::toggle_switch(ctx, "Allow writes", state.editor.allow_writes);
    }
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions history;
    history.size = quorl::kSizeSmall;
    history.variant = quorl::kButtonSecondary;
    history.icon = glyph_history;
    if (quorl::label_button(ctx, "History", history)) asks.history = true;
    quorl::end_container(ctx);
    return asks;
}

// Draws nothing when read_only_line has no text for the value, so callers need not check how the
// run was held.
void read_only_view(quorl::Ctx& ctx, const SqlResult& result) {
    const std::optional<ReadOnlyLine> line = read_only_line(result.read_only);
    if (!line) return;
    quorl::row(ctx, centred_row("sql-read-only", 6, 0));
    quorl::text(ctx, glyph_lock, 4, 12, quorl::theme_marker(7), false);
    quorl::text(ctx, line->text, 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    // The tooltip finds its row by label. The id is worked out after the row is closed, at the
    // level where the row was opened; the label must match the one given to centred_row.
    quorl::tooltip_for(ctx, quorl::id_from_label(ctx, "sql-read-only"), line->tooltip);
}

void status_line_view(quorl::Ctx& ctx, const SqlResult& result) {
    quorl::row(ctx, centred_row("sql-status", 8, 0));
    // Two separate cuts lead to the warning icon: the result itself was truncated, or it has more
    // columns than the grid shows. Only the second needs the extra words below, which status_line
    // does not get from here.
    const bool cut = result.truncated || result.columns.size() > max_result_columns;
    quorl::text(ctx, cut ? glyph_warning : glyph_done, 4, 13, quorl::theme_marker(cut ? 16 : 15), false);
    std::string line = status_line(result);
    if (result.columns.size() > max_result_columns)
        line += " · the first " + std::to_string(max_result_columns) + " columns are shown";
    quorl::text(ctx, line, 0, 12.5f, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
}

void notices_view(quorl::Ctx& ctx, const SqlResult& result) {
    // Bounds the lines drawn, however many notices a script raises. With three more than the
    // limit, the last line reads "and 3 more notices".
    const std::size_t shown = std::min(result.notices.size(), max_shown_notices);
    for (std::size_t i = 0; i < shown; ++i) {
        const bool warning = result.notices[i].starts_with("WARNING");
        quorl::text(ctx, result.notices[i], 0, 12, quorl::theme_marker(warning ? 16 : 7), true);
    }
    if (result.notices.size() > shown)
        quorl::text(ctx, "and " + std::to_string(result.notices.size() - shown) + " more notices", 0, 12,
                    quorl::theme_marker(7), false);
}

// Needs editor.result to be set; results_area calls it only after its running, empty, error and
// cancelled cases have returned. A result without columns draws no grid.
void results_grid(quorl::Ctx& ctx, SqlEditor& editor, std::optional<ValueViewer>& viewer) {
    const SqlResult& result = *editor.result;
    const std::size_t count = std::min(result.columns.size(), max_result_columns);
    if (count == 0) return;
    // Widths are measured once per result and kept in the editor. The column count alone would not
    // do: a second query with as many columns would inherit the first one's widths, so
    // result_count is compared as well.
    if (editor.widths.size() != count || editor.widths_for != editor.result_count) {
        editor.widths.clear();
        for (std::size_t k = 0; k < count; ++k)
            editor.widths.push_back(shown_column_width(ctx, result.columns[k], k, result.rows));
        editor.widths_for = editor.result_count;
    }
    // A fixed array, so count must stay clamped to max_result_columns; the grid is given a span
    // over the filled part only.
    std::array<quorl::GridColumn, max_result_columns> columns{};
    for (std::size_t k = 0; k < count; ++k) {
        columns[k].label = result.columns[k].name;
        columns[k].width = editor.widths[k];
        columns[k].alignment = is_numeric_type(result.columns[k].type) ? 2 : 0;
        columns[k].sortable = true;
    }
    // The grid gets a local copy of the sort to change, which is compared with the editor's after
    // the call.
    quorl::SortState sort{editor.sort_column, editor.sort_descending};
    quorl::GridOptions options;
    options.row_height = 30;
    options.sort = &sort;
    options.height = 1;
    options.height_kind = 0;
    // The number in the label gives each result a grid id of its own, so what the widget keeps by
    // id is not carried over from the result before.
    const std::string label = "sql-grid-" + std::to_string(editor.result_count);
    std::optional<ValueViewer> opened;
    sql_results_grid(ctx, label, std::span<const quorl::GridColumn>(columns.data(), count), options,
                     display_order(editor), result.rows, result.columns, opened);
    // A viewer opened by the grid replaces the page's, and a zero delay asks for the next frame at
    // once so that it shows without waiting for input.
    if (opened) {
        viewer = std::move(opened);
        ctx.repaint_delay = 0;
    }
    // display_order was worked out before the grid could report a change, so a new sort shows from
    // the next call on.
    if (sort.column != editor.sort_column || sort.descending != editor.sort_descending) {
        editor.sort_column = sort.column;
        editor.sort_descending = sort.descending;
    }
}

// The order of the checks decides what is seen. A run in progress comes first and hides the
// previous result; then comes the case of no result yet, then errors and cancelled runs, each
// returning early. What is left is drawn as status line, read-only line, notices and grid.
void results_area(quorl::Ctx& ctx, SqlEditor& editor, bool refuses_writes, std::optional<ValueViewer>& viewer) {
    if (editor.running) {
        quorl::row(ctx, centred_row("sql-running", 10, 8));
        quorl::SpinnerOptions spin;
        spin.size = 16;
        quorl::spinner(ctx, spin);
        quorl::text(ctx, running_text(*editor.running, editor.stop_sent, std::chrono::steady_clock::now()), 0, 13,
                    quorl::theme_marker(7), false);
        quorl::end_container(ctx);
        // Nothing else need happen while a query runs, so the tab asks for a frame itself to keep
        // the seconds counting.
        repaint_within(ctx, 0.5f);
        return;
    }
    if (!editor.result) {
        quorl::Style column;
        column.width = quorl::fill();
        column.height = quorl::fill();
        column.align = quorl::Align::Center;
        quorl::column(ctx, column);
        quorl::EmptyStateOptions empty;
        empty.icon = glyph_query;
        empty.description = "Type SQL above and press Ctrl+Enter.";
        quorl::empty_state(ctx, "Run a query", empty);
        quorl::end_container(ctx);
        return;
    }
    const SqlResult& result = *editor.result;
    if (result.kind == SqlResultKind::Error) {
        const ErrorView view = sql_error_view(result, refuses_writes);
        quorl::AlertOptions alert;
        // A write refused because writes are off is a warning, since the user can act on it or
        // expected it; other failures are shown as errors.
        alert.kind = view.read_only_refusal ? quorl::kToneWarning : quorl::kToneDanger;
        alert.body = view.detail;
        quorl::alert(ctx, view.title, alert);
        if (!view.note.empty()) quorl::text(ctx, view.note, 0, 12, quorl::theme_marker(7), true);
        read_only_view(ctx, result);
        return;
    }
    if (result.kind == SqlResultKind::Cancelled) {
        quorl::row(ctx, centred_row("sql-cancelled", 8, 6));
        quorl::text(ctx, glyph_stopped, 4, 14, quorl::theme_marker(7), false);
        quorl::text(ctx, "Cancelled", 0, 13, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
        return;
    }
    status_line_view(ctx, result);
    read_only_view(ctx, result);
    notices_view(ctx, result);
    results_grid(ctx, editor, viewer);
}

// The statement asked about, whole: its long lines wrap in the sheet's
// width rather than run off its edge, and a long script scrolls.
void confirm_statement(quorl::Ctx& ctx, std::string_view sql) {
    quorl::Style frame;
    frame.width = quorl::fill();
    frame.padding = 10;
    frame.corner_radius = 8;
    frame.border_width = 1;
    frame.border_colour = quorl::theme_marker(8);
    frame.background = quorl::theme_marker(2);
    quorl::column(ctx, frame);
    quorl::ScrollOptions scroll;
    scroll.height = quorl::fit();
    scroll.max_height = confirm_statement_height;
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "db-sql-confirm"), scroll);
    quorl::text(ctx, sql, 3, 12.5f, quorl::theme_marker(5), true);
    // Two containers are open here, the scroll area and the framed column around it, and each
    // needs its own end.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// The buttons only set flags inside the body. The answer is given after sheet() returns, because
// the body reads *editor.confirming and the answer may change it. Run wins over a close in the
// same frame, and any other way of closing counts as Cancel.
void confirm_sheet(quorl::Ctx& ctx, SheetCounts& sheets, SqlEditor& editor, bool refuses_writes, bool& used_esc) {
    if (!editor.confirming) return;
    used_esc = true;  // Esc closes the sheet, not the page
    bool open = true;
    bool run = false, cancel = false;
    sheet(ctx, sheets, 0, "Run this SQL?", std::string_view("It can change data."), open, confirm_sheet_width,
          [&](const SheetBody&) {
              confirm_statement(ctx, *editor.confirming);
              quorl::text(ctx, "It is committed when it ends. It is stopped after 5 minutes.", 0, 12,
                          quorl::theme_marker(7), true);
              quorl::sheet_actions(ctx);
              quorl::begin_toolbar(ctx);
              quorl::ButtonOptions ghost;
              ghost.variant = quorl::kButtonGhost;
              if (quorl::label_button(ctx, "Cancel", ghost)) cancel = true;
              quorl::ButtonOptions primary;
              primary.variant = quorl::kButtonPrimary;
              if (quorl::label_button(ctx, "Run", primary)) run = true;
              quorl::end_toolbar(ctx);
              quorl::end_container(ctx);
          });
    if (run) answer_confirmation(editor, true, refuses_writes);
    else if (cancel || !open) answer_confirmation(editor, false, refuses_writes);
}

// A pick is likewise kept until the sheet is drawn, so the list is not changed while it is being
// walked. When something was picked, closing is left to pick_history; otherwise a closed sheet
// clears history_open here.
void history_sheet(quorl::Ctx& ctx, SheetCounts& sheets, SqlTabState& state, const SqlHistory* history,
                   bool& used_esc) {
    SqlEditor& editor = state.editor;
    if (!editor.history_open) return;
    used_esc = true;
    // Stands in for a missing history, so the code below handles a null pointer and an empty list
    // the same way.
    static const SqlHistory none;
    const SqlHistory& kept = history ? *history : none;
    bool open = true;
    std::optional<std::size_t> picked;
    sheet(ctx, sheets, 1, "SQL history",
          std::string_view("The queries run in this project. Click one to put it in the box."), open,
          history_sheet_width, [&](const SheetBody&) {
              quorl::TextFieldOptions search;
              search.placeholder = "Search the history";
              search.clearable = true;
              quorl::text_input(ctx, "sql-hist-q", state.history_search, search);
              quorl::spacer(ctx, 6);
              // Runs after the search field, so a letter typed in this frame already narrows the
              // list drawn below it.
              const std::vector<std::size_t> matches = history_matches(kept.entries, state.history_search);
              if (matches.empty()) {
                  quorl::EmptyStateOptions empty;
                  empty.icon = glyph_history;
                  empty.description =
                      kept.entries.empty() ? "Nothing has been run in this project yet." : "No query matches.";
                  quorl::empty_state(ctx, "No history", empty);
                  return;
              }
              const auto now = static_cast<std::uint64_t>(std::time(nullptr));
              quorl::ScrollAreaOptions scroll;
              scroll.id_label = "sql-hist";
              scroll.width = 1;
              scroll.width_kind = 1;
              quorl::scroll_area(ctx, scroll);
              for (std::size_t i : matches) {
                  const HistoryEntry& entry = kept.entries[i];
                  // The id is the entry's position in the whole history, not in the matches. Two
                  // runs of the same SQL therefore stay distinct, and a row keeps its id while the
                  // search narrows the list.
                  quorl::push_id(ctx, std::uint32_t(i));
                  quorl::ListItemOptions item;
                  item.icon = entry.status == history_error       ? glyph_warning
                              : entry.status == history_cancelled ? glyph_stopped
                                                                  : glyph_query;
                  const std::string subtitle = history_summary(entry) + " · " + time_ago(now, entry.when);
                  item.description = subtitle;
                  if (quorl::list_item(ctx, history_title(entry.sql), item)) picked = i;
                  quorl::pop_id(ctx);
              }
              quorl::end_container(ctx);
          });
    if (picked) pick_history(editor, kept, *picked);
    else if (!open) editor.history_open = false;
}

}  // namespace

// Sorts a failure into one of two views. A refused write gets its own title with the server's
// message moved to the note; anything else keeps the message in the detail, followed by the
// server's detail, a hint and the SQLSTATE, in that order.
ErrorView sql_error_view(const SqlResult& result, bool refuses_writes) {
    ErrorView view;
    // Only for a run with writes off. With writes on, the same code came from something else, such
    // as a transaction the script made read only, and advice to turn on Allow writes would
    // mislead.
    if (result.code && *result.code == read_only_code && !result.write) {
        view.read_only_refusal = true;
        view.title = "This query changes data";
        view.detail = refuses_writes ? "Writes are refused on Staging and Prod."
                                     : "On Local, turn on Allow writes to run it.";
        view.note = result.message + "  ·  SQLSTATE " + *result.code;
        return view;
    }
    view.title = "The query failed";
    view.detail = result.message;
    // A detail of blanks only is dropped, so it can't leave an empty line in the alert.
    if (result.detail && !trimmed(*result.detail).empty()) view.detail += "\n" + std::string(trimmed(*result.detail));
    // A statement the server runs only outside a transaction (VACUUM and
    // the like) runs only with writes on, on its own.
    if (result.code && *result.code == outside_transaction_code && !result.write)
        view.detail += refuses_writes ? "\nIt runs only with writes on, which Staging and Prod refuse."
                                      : "\nOn Local, turn on Allow writes to run it.";
    // Message "no such table" with code 42P01 and no detail ends up as "no such table", an empty
    // line, then "SQLSTATE 42P01".
    if (result.code) view.detail += "\n\nSQLSTATE " + *result.code;
    return view;
}

// Maps the way a run was held to its line, from the strongest guard to the weakest. Any other
// value gives no line. The role's name is spliced into all three tooltips, so a longer name counts
// toward their limit.
std::optional<ReadOnlyLine> read_only_line(std::uint8_t read_only) {
    const std::string role(read_only_role);
    // Each tooltip fits the tooltip's 255 bytes whole.
    if (read_only == read_only_by_server)
        return ReadOnlyLine{"Read-only: held by the server",
                            "The query ran as " + role +
                                ", a role that may only read, so the server refuses what reads cannot do. "
                                "current_user is that role and row-level security applies to it. A SECURITY "
                                "DEFINER function still runs with its owner's rights."};
    if (read_only == read_only_by_server_superuser)
        return ReadOnlyLine{"Read-only: guarded (superuser login)",
                            "The query ran as " + role +
                                ", a role that may only read. Your login is a superuser, so a function's own code "
                                "can take the login's rights back: a guard, not a boundary. For a real one, connect with a "
                                "login that is not a superuser."};
    if (read_only == read_only_by_statement)
        return ReadOnlyLine{"Read-only: checked by statement",
                            "This login cannot take a role that may only read (" + role +
                                ", PostgreSQL 14 and later), so the statement was checked before it ran and "
                                "rolled back after; what the views and functions it calls do is not checked."};
    return std::nullopt;
}

// Looks for blanks only and does not parse: text holding nothing but an SQL comment still passes.
bool can_run(std::string_view sql) { return !trimmed(sql).empty(); }

// "\n  select 1\nfrom t" gives "select 1": the first pass finds an empty line and drops it, the
// second stops at the trimmed one. Text of blanks alone gives an empty title.
std::string history_title(std::string_view sql) {
    std::string_view line;
    while (!sql.empty()) {
        const std::size_t end = sql.find('\n');
        line = trimmed(sql.substr(0, end));
        // Stopping at the last line matters: npos + 1 wraps to 0, so remove_prefix would take
        // nothing off and the loop would never end.
        if (!line.empty() || end == std::string_view::npos) break;
        sql.remove_prefix(end + 1);
    }
    if (line.empty()) return {};
    return cut_text(line, history_title_characters);
}

// Compares lowered copies, made again for every entry on each call, which is once per frame while
// the sheet is open. Only ASCII letters match in either case, and blanks in the search count, as
// it is not trimmed.
std::vector<std::size_t> history_matches(const std::vector<HistoryEntry>& entries, std::string_view search) {
    const std::string needle = lower(search);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (needle.empty() || lower(entries[i].sql).find(needle) != std::string::npos) out.push_back(i);
    return out;
}

std::string running_text(const RunningRun& run, bool stop_sent, std::chrono::steady_clock::time_point now) {
    if (stop_sent) return "Cancelling…";
    // The cast drops the fraction, so 3.9 seconds reads "3 s". A start later than `now` would give
    // a negative count, which is held at 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - run.started).count();
    return "Running… " + std::to_string(std::max<long long>(0, seconds)) + " s";
}

// Replies for which apply_answer returns no entry are passed over. Finished entries are appended
// and not cleared here, so whoever takes them must empty the list.
void take_sql_answers(TabFrame& frame, SqlTabState& state) {
    SqlEditor& editor = state.editor;
    const auto now = std::chrono::steady_clock::now();
    for (const DbEvent& event : frame.page.replies)
        if (std::optional<HistoryEntry> entry =
                apply_answer(editor, event, now, static_cast<std::uint64_t>(std::time(nullptr)))) {
            state.finished.push_back(std::move(*entry));
            // A run with writes on may have made, changed or dropped tables
            // and rows, even one that failed part way (a script runs its
            // statements one by one): the page reads them again.
            if (editor.result && editor.result->write) renew_connection_entry(frame.page, frame.client, frame.connection);
        }
}

// Needs frame.page and frame.client for the whole call. Input is gathered while the widgets are
// drawn and acted on only after the last container is closed, which keeps this frame's layout in
// step with the state it began with.
void sql_tab(quorl::Ctx& ctx, TabFrame& frame, SqlTabState& state, const SqlHistory* history) {
    SqlEditor& editor = state.editor;
    const bool refuses = frame.page.writes_refused;
    const auto now = std::chrono::steady_clock::now();

    quorl::Style tab;
    tab.label = "sql-tab";
    tab.width = quorl::fill();
    tab.height = quorl::fill();
    tab.gap = 10;
    quorl::column(ctx, tab);
    const ToolbarAsks asks = sql_toolbar(ctx, state, refuses);

    quorl::SplitOptions split;
    split.stacked = true;
    split.min_first = 90;
    split.min_second = 140;
    // Clamped on the way in and again on the way out, so neither a stored value nor a drag can
    // leave a pane with no share at all.
    float fraction = std::clamp(state.split, 0.02f, 0.98f);
    quorl::begin_split(ctx, "sql-split", fraction, split);
    quorl::TextFieldOptions box;
    box.placeholder = "select * from …";
    box.max_length = max_sql_characters;
    box.area_height = -1;
    const bool esc = ctx.key_presses[quorl::kKeyEscape] != 0;
    // Taken here, at the level where the box is drawn, because the same label could give a
    // different id once the split is closed. The focus request at the end uses it.
    const std::uint32_t box_id = quorl::id_from_label(ctx, "sql-box");
    const std::uint32_t typed = quorl::text_area(ctx, "sql-box", editor.text, box);
    bool run = asks.run;
    // Ctrl+Enter does not go through the Run button, so its check for blank SQL is repeated here.
    if ((typed & quorl::kFieldSubmitted) && can_run(editor.text)) run = true;
    // The Esc that takes the focus out of the box is spent on that; marking it used tells the page
    // not to act on it too.
    if (esc && (typed & quorl::kFieldFocusLost)) frame.esc_used = true;
    quorl::split_next(ctx);
    quorl::Style results;
    results.label = "sql-results";
    results.width = quorl::fill();
    results.height = quorl::fill();
    results.padding_top = results.padding_bottom = 4;
    results.gap = 8;
    quorl::column(ctx, results);
    results_area(ctx, editor, refuses, frame.page.viewer);
    quorl::end_container(ctx);
    quorl::end_split(ctx);
    state.split = std::clamp(fraction, 0.02f, 0.98f);
    quorl::end_container(ctx);

    // Esc while a query runs stops it, and the page stays.
    const bool sheets_open = editor.confirming || editor.history_open;
    // With a sheet open Esc belongs to the sheet, so it closes that and leaves the query running.
    if (esc && editor.running && !sheets_open) {
        press_stop(editor);
        frame.esc_used = true;
    }
    if (asks.cancel) press_stop(editor);
    // One run at a time: Ctrl+Enter still arrives while a query is queued, running or waiting for
    // its confirmation, and is ignored then.
    if (run && !editor.running && !editor.queued && !editor.confirming) press_run(editor, refuses);
    if (asks.history) editor.history_open = true;

    // Read after the presses above, so a sheet opened in this frame counts and is drawn right
    // away, and compared below to notice the moment the last one closes.
    const bool sheet_was_open = editor.confirming || editor.history_open;
    confirm_sheet(ctx, frame.page.sheets, editor, refuses, frame.esc_used);
    history_sheet(ctx, frame.page.sheets, state, history, frame.esc_used);
    // A closed sheet hands the keyboard back to the box, so Ctrl+Enter runs
    // what it holds without a click.
    if (sheet_was_open && !editor.confirming && !editor.history_open) {
        quorl::request_focus(ctx, box_id);
        ctx.repaint_requested = true;
    }

    // Comes after the sheets, so that SQL confirmed in this frame is sent now and not a frame
    // later.
    send_runs(editor, frame.client, frame.connection, refuses, now);
    // The answer is picked up from a later frame's replies, so frames must keep coming while one
    // is awaited, even with no input.
    if (editor.queued || editor.running) repaint_within(ctx, 0.5f);
}

}  // namespace db
