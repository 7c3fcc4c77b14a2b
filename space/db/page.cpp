#include "space/db/page.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "space/db/columns.h"
#include "space/db/pageframe.h"
#include "space/db/pump.h"
#include "space/db/rowsheets.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/progress.h"

namespace db {
namespace {

constexpr std::string_view glyph_database = "\xEE\x82\xAD";  // U+E0AD
constexpr std::string_view glyph_tables = "\xEE\x83\xA9";    // U+E0E9
constexpr std::string_view glyph_sql = "\xEE\x88\x8A";       // U+E20A
constexpr std::string_view glyph_diagram = "\xEE\x83\xA2";   // U+E0E2
constexpr std::string_view glyph_warning = "\xEE\x81\xB7";   // U+E077
constexpr std::string_view glyph_retry = "\xEE\x85\x85";     // U+E145
constexpr std::string_view glyph_close = "\xEE\x86\xB2";     // U+E1B2

struct HeaderAsks {
    bool retry = false;
    bool cancel = false;  // give up connecting
    bool close = false;
};

HeaderAsks database_header(quorl::Ctx& ctx, std::string_view title, const LinkStatus& link) {
    HeaderAsks asks;
    quorl::Style row;
    row.label = "db-header";
    row.width = quorl::fill();
    row.height = quorl::fixed(header_height);
    row.padding_left = 16;
    row.padding_right = 16;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, glyph_database, 4, 16, quorl::theme_marker(6), false);
    quorl::text(ctx, title.empty() ? std::string_view("Database") : title, 1, 14, quorl::theme_marker(5), false);
    quorl::fill_spacer(ctx);
    if (link.version) quorl::text(ctx, "PostgreSQL " + *link.version, 0, 12, quorl::theme_marker(7), false);
    switch (link.state) {
        case LinkState::Connecting:
            quorl::spinner(ctx, 14, quorl::theme_marker(7));
            quorl::text(ctx, "Connecting…", 0, 12, quorl::theme_marker(7), false);
            asks.cancel = quorl::label_button(ctx, "Cancel", {});
            break;
        case LinkState::Connected: quorl::badge(ctx, "Connected"); break;
        case LinkState::Failed:
        case LinkState::HelperFailed: {
            quorl::text(ctx, glyph_warning, 4, 14, quorl::theme_marker(17), false);
            quorl::text(ctx, cut_text(link.error, header_error_characters), 0, 12, quorl::theme_marker(17), false);
            quorl::ButtonOptions retry;
            retry.icon = glyph_retry;
            asks.retry = quorl::label_button(ctx, "Retry", retry);
            break;
        }
    }
    quorl::ButtonOptions close;
    close.tooltip = "Close: back to the tasks (Esc)";
    asks.close = quorl::icon_button(ctx, glyph_close, close);
    quorl::end_container(ctx);
    return asks;
}

void database_side_bar(quorl::Ctx& ctx, PageTab& tab) {
    quorl::Style bar;
    bar.label = "db-side-bar";
    bar.width = quorl::fixed(side_bar_width);
    bar.height = quorl::fill();
    bar.padding = 10;
    bar.gap = 2;
    quorl::column(ctx, bar);
    struct Item {
        std::string_view label, icon;
        PageTab tab;
    };
    for (const Item& item : {Item{"Tables", glyph_tables, PageTab::Tables}, Item{"SQL", glyph_sql, PageTab::Sql},
                             Item{"Diagram", glyph_diagram, PageTab::Diagram}}) {
        quorl::NavItemOptions nav;
        nav.icon = item.icon;
        nav.list = "db-side";
        nav.selected = tab == item.tab;
        if (quorl::nav_item(ctx, item.label, nav)) tab = item.tab;
    }
    quorl::end_container(ctx);
    quorl::Style line;
    line.width = quorl::fixed(1);
    line.height = quorl::fill();
    line.background = quorl::theme_marker(8);
    quorl::open_node(ctx, line);
    quorl::end_container(ctx);
}

// One function per tab; each takes the frame's shared inputs.
void draw_tab_body(quorl::Ctx& ctx, TabFrame& frame) {
    take_sql_answers(frame, frame.page.sql);
    switch (frame.page.tab) {
        case PageTab::Tables: data_tab(ctx, frame); break;
        case PageTab::Sql: sql_tab(ctx, frame, frame.page.sql, frame.history); break;
        case PageTab::Diagram: diagram_tab(ctx, frame); break;
    }
}

bool holds_table(const SchemaSnapshot& schema, const TablePick& pick) {
    return std::ranges::any_of(schema.tables,
                               [&](const TableInfo& t) { return t.schema == pick.schema && t.name == pick.name; });
}

quorl::Colour soften(quorl::Colour colour, quorl::Colour ground) {
    if (quorl::alpha_of(colour) == 255) return quorl::mix(colour, ground, 0.5f);
    const float alpha = std::clamp(std::floor(float(quorl::alpha_of(colour)) * 0.5f + 0.5f), 0.0f, 255.0f);
    return quorl::with_alpha(colour, std::uint8_t(alpha));
}

}  // namespace

std::string database_title(std::string_view address) {
    const std::size_t scheme = address.find("://");
    std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    rest = rest.substr(slash + 1);
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

std::vector<std::string> schema_names(const SchemaSnapshot& schema) {
    std::vector<std::string> names;
    for (const TableInfo& table : schema.tables) names.push_back(table.schema);
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> default_shown_columns(const std::vector<std::string>& names) {
    if (names.size() <= max_shown_columns) return {};
    return {names.begin(), names.begin() + max_shown_columns};
}

std::vector<TableEntry> table_list(const SchemaSnapshot& schema) {
    const std::vector<std::string> schemas = schema_names(schema);
    std::vector<TableEntry> entries;
    for (const std::string& name : schemas)
        for (const TableInfo& table : schema.tables) {
            if (table.schema != name) continue;
            entries.push_back({{table.schema, table.name},
                               schemas.size() > 1 ? table.schema + "." + table.name : table.name});
        }
    return entries;
}

std::optional<TablePick> first_table(const SchemaSnapshot& schema) {
    const std::vector<std::string> schemas = schema_names(schema);
    if (schemas.empty()) return std::nullopt;
    for (const TableInfo& table : schema.tables)
        if (table.schema == schemas.front()) return TablePick{table.schema, table.name};
    return std::nullopt;
}

LinkStatus link_status(const DbHelperClient& client, std::optional<std::uint32_t> connection) {
    LinkStatus status;
    if (client.fatal_error()) {
        status.state = LinkState::HelperFailed;
        status.error = *client.fatal_error();
        return status;
    }
    const DbConnection* link = connection ? client.connection(*connection) : nullptr;
    if (!link) return status;
    if (link->error) {
        status.state = LinkState::Failed;
        status.error = *link->error;
    } else if (link->schema) {
        status.state = LinkState::Connected;
    }
    return status;
}

void reset_table_view(DbPage& page) {
    page.cell_edit.reset();
    page.insert_fields.reset();
    page.ticks.clear();
    page.last_request.reset();
    page.status_error.reset();
    page.write_error.reset();
}

bool load_picked_table(DbPage& page, const SchemaSnapshot& schema) {
    if (!page.picked) page.picked = first_table(schema);
    const TableInfo* found = nullptr;
    if (page.picked)
        for (const TableInfo& table : schema.tables)
            if (table.schema == page.picked->schema && table.name == page.picked->name) found = &table;
    if (found && page.table && *found == *page.table) return false;
    if (!found && !page.table) return false;
    const bool other = !found || !page.table || found->schema != page.table->schema || found->name != page.table->name;
    if (!other) {
        // The same table read again (a column added, a new estimate): its
        // description is renewed, the view kept.
        page.table = *found;
        return true;
    }
    page.header_sort = -1;
    page.header_descending = false;
    page.selected_row = -1;
    page.selected_column = -1;
    page.count_known = false;
    page.row_count = 0;
    page.last_click = {};
    reset_table_view(page);
    page.sort.clear();
    page.filters.clear();
    page.shown_names.clear();
    page.chosen_columns.clear();
    page.columns_open = false;
    page.column_ticks.clear();
    page.sort_column_input = -1;
    page.sort_direction_input = 0;
    if (found) {
        page.shown = TablePick{found->schema, found->name};
        std::vector<std::string> names;
        for (const ColumnInfo& column : found->columns) names.push_back(column.name);
        page.chosen_columns = default_shown_columns(names);
        page.table = *found;
    } else {
        page.shown.reset();
        page.table.reset();
    }
    return true;
}

bool page_holds_esc(const DbPage& page) {
    return page.cell_edit || page.insert_fields || page.job || page.viewer || page.columns_open;
}

void draw_no_database(quorl::Ctx& ctx) {
    quorl::Style column;
    column.width = quorl::fill();
    column.height = quorl::fill();
    column.align = quorl::Align::Center;
    quorl::column(ctx, column);
    quorl::EmptyStateOptions empty;
    empty.icon = glyph_database;
    empty.description = "Nothing is connected.";
    quorl::empty_state(ctx, "No database", empty);
    quorl::end_container(ctx);
}

void draw_database_page(quorl::Ctx& ctx, DbWorkspace* workspace, DbHelperClient* client, PageAsks& asks) {
    if (!workspace) return;
    DbPage& page = workspace->page;
    page.writes_refused = workspace->environment != 0;
    page.migration_tool = workspace->migration_tool;

    quorl::Style frame_style;
    frame_style.label = "db-page";
    frame_style.width = quorl::fill();
    frame_style.height = quorl::fill();
    frame_style.background = quorl::theme_marker(1);
    frame_style.corner_radius = 12;
    quorl::column(ctx, frame_style);
    if (!client || !workspace->connection) {
        HeaderAsks header = database_header(ctx, "", {LinkState::Failed, "No database address was found for this project.", {}});
        asks.close = header.close;
        draw_no_database(ctx);
        quorl::end_container(ctx);
        return;
    }

    const DbConnection* link = client->connection(*workspace->connection);
    if (link && link->opened && !link->schema && !workspace->schema_asked)
        workspace->schema_asked = client->read_schema(*workspace->connection).first;
    const SchemaSnapshot* schema = link && link->schema ? &*link->schema : nullptr;
    if (schema && load_picked_table(page, *schema)) ctx.repaint_delay = 0;

    const LinkStatus status = link_status(*client, workspace->connection);
    const HeaderAsks header = database_header(ctx, database_title(workspace->address), status);
    quorl::separator(ctx);

    quorl::Style body_row;
    body_row.width = quorl::fill();
    body_row.height = quorl::fill();
    quorl::row(ctx, body_row);
    database_side_bar(ctx, page.tab);
    quorl::Style body;
    body.label = "db-body";
    body.width = quorl::fill();
    body.height = quorl::fill();
    body.padding = 16;
    body.gap = 12;
    quorl::column(ctx, body);
    TabFrame frame{page, *client, *workspace->connection, status, schema, false, std::nullopt, nullptr, std::nullopt, {}, {}};
    frame.history = workspace->history;
    if (workspace->project) frame.project = *workspace->project;
    const std::string db_key = database_title(workspace->address);
    frame.db_key = db_key;
    frame.wake = workspace->wake;
    begin_sheets(page.sheets, ctx);  // before the tab: the SQL tab draws sheets too
    draw_tab_body(ctx, frame);
    table_designer(ctx, frame);
    draw_row_sheets(ctx, frame);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    if (frame.open_table && schema && holds_table(*schema, *frame.open_table)) {
        page.picked = frame.open_table;
        page.tab = PageTab::Tables;
        ctx.repaint_delay = 0;
    }

    const bool esc = ctx.key_presses[quorl::kKeyEscape] != 0;
    if (esc && !frame.esc_used && !quorl::any_popup_open(ctx) && !page_holds_esc(page)) asks.close = true;
    if (header.close) asks.close = true;

    pump_database_requests(page, *client, *workspace->connection);
    // The answers taken now are read by the tabs and sheets in the next frame.
    if (!page.replies.empty()) ctx.repaint_requested = true;

    if (header.cancel) client->cancel_open(*workspace->connection);
    if (header.retry) asks.retry = true;
    if (page.hand_off) asks.hand_off = std::exchange(page.hand_off, std::nullopt);
    for (HistoryEntry& entry : page.sql.finished) asks.runs.push_back(std::move(entry));
    page.sql.finished.clear();
}

void show_database_page(quorl::Ctx& ctx, DbWorkspace* workspace, DbHelperClient* client, PageAsks& asks) {
    auto& palette = ctx.theme.palette;
    const std::array<quorl::Colour, 3> kept{palette[8], palette[9], palette[10]};
    for (std::size_t i = 8; i <= 10; ++i) palette[i] = soften(palette[i], palette[1]);
    draw_database_page(ctx, workspace, client, asks);
    for (std::size_t i = 0; i < 3; ++i) palette[8 + i] = kept[i];
}

}  // namespace db
