#pragma once
// The database page: the project's own database, opened from the App
// Manager, in one record (DbWorkspace with its DbPage) that lives in the
// feature's state between frames and is used only on the UI thread. The
// page draws a header with the connection's state, a side bar of three
// tabs and the chosen tab's body; each tab is one function of its own file.
// All database work goes through the helper client: requests are sent and
// their answers arrive on later frames, so the page never waits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/client.h"
#include "space/db/diagram.h"
#include "space/db/history.h"
#include "space/db/rowedit.h"
#include "space/db/schema.h"
#include "space/db/sheetframe.h"
#include "space/db/sqltab.h"
#include "space/db/tableedit.h"
#include "space/db/writejob.h"
#include "ui/quorl.h"

namespace db {

enum class PageTab : std::uint8_t { Tables = 0, Sql = 1, Diagram = 2 };

inline constexpr float side_bar_width = 168;
inline constexpr float header_height = 52;
// The most columns a table opens with; more are chosen in the Columns sheet.
inline constexpr std::size_t max_shown_columns = 32;

struct TablePick {
    std::string schema;
    std::string name;
    bool operator==(const TablePick&) const = default;
};

// One entry of the table picker.
struct TableEntry {
    TablePick table;
    std::string label;  // "schema.table" when the database has several schemas
    bool operator==(const TableEntry&) const = default;
};

// The connection as the header shows it; the two failures look alike.
enum class LinkState : std::uint8_t { Connecting, Connected, Failed, HelperFailed };
struct LinkStatus {
    LinkState state = LinkState::Connecting;
    std::string error;
    std::optional<std::string> version;
};

// A click on a grid cell, kept to tell a double click.
struct CellClick {
    std::int32_t row = -1;
    std::int32_t column = -1;
    double time = -1;  // seconds of the page's clock; negative: none
};

inline constexpr double double_click_seconds = 0.45;

// The Data tab's row request; a change drops the loaded rows and the ticks.
struct RowRequest {
    std::optional<TablePick> table;
    std::vector<std::string> chosen;
    std::vector<OrderItem> sort;
    std::vector<Filter> filters;
    std::vector<std::string> shown;
    bool operator==(const RowRequest&) const = default;
};

struct DbPage {
    PageTab tab = PageTab::Tables;
    bool writes_refused = false;  // the environment is Staging or Prod
    std::optional<TablePick> picked;
    std::optional<TableInfo> table;  // the shown table's description
    std::optional<TablePick> shown;
    std::vector<std::string> chosen_columns;  // empty: all
    std::vector<OrderItem> sort;
    std::vector<Filter> filters;
    std::vector<std::string> shown_names;
    bool count_known = false;
    std::uint64_t row_count = 0;
    // One tick per row the grid has fetched so far, never per estimated row.
    std::vector<std::uint8_t> ticks;
    std::int32_t selected_row = -1;
    std::int32_t selected_column = -1;
    std::int32_t header_sort = -1;
    bool header_descending = false;
    CellClick last_click;
    std::optional<std::string> status_error;
    std::optional<CellEdit> cell_edit;
    CellValue cell_original;  // the edited cell's value before the edit
    std::optional<std::string> write_error;
    std::optional<WriteJob> job;
    std::optional<std::vector<NewRowField>> insert_fields;  // the open insert sheet
    // A finished write, schema change or hand-off: taken and shown once as a toast.
    std::optional<std::string> notice;
    std::optional<ValueViewer> viewer;  // a cell's whole value in its sheet
    bool show_sql = false;              // the delete sheet shows its statement
    bool columns_open = false;          // the Columns sheet, with one tick per column
    std::vector<std::uint8_t> column_ticks;
    std::int32_t sort_column_input = -1;   // the Sort popover's column, by the table's order
    std::int32_t sort_direction_input = 0; // 0 ascending, 1 descending
    SheetCounts sheets;
    std::optional<RowRequest> last_request;
    std::optional<std::string> migration_tool;
    std::optional<std::string> hand_off;
    // The replies of this frame that no part of the Data tab took; the SQL
    // and Diagram tabs read theirs here. Emptied by the next pump.
    std::vector<DbEvent> replies;
    std::uint64_t refreshes = 0;  // schema re-reads and nudges counted
    SqlTabState sql;
    DiagramState diagram;
    SchemaEditing design;  // the table designer and the drop sheet
    std::optional<std::uint32_t> design_job;  // the request of their script while it runs
};

// The project's database: its address, the client's connection for it, the
// environment and the page.
struct DbWorkspace {
    std::string address;
    std::optional<std::uint32_t> connection;
    bool schema_asked = false;  // the connection's schema was asked for once it opened
    std::uint8_t environment = 0;  // 0 Local, 1 Staging, 2 Prod
    std::optional<std::string> migration_tool;
    std::optional<std::string> project;  // the project's folder: the diagram's layouts are kept there
    // The project's SQL history, lent by the owner for the frame.
    const SqlHistory* history = nullptr;
    // From any thread: wakes the UI thread for the page's own reads.
    std::function<void()> wake;
    DbPage page;
};

// What the page asks of its owner this frame.
struct PageAsks {
    bool close = false;
    bool retry = false;  // connect again on the project's connection as it reads now
    std::optional<std::string> hand_off;  // a migration task for an agent
    std::vector<HistoryEntry> runs;       // SQL runs answered, for the project's history
};

// The database named in an address: after "://", after the first "/" that
// follows, up to "?" or "#"; empty without such a "/".
std::string database_title(std::string_view address);
std::vector<std::string> schema_names(const SchemaSnapshot& schema);
std::vector<std::string> default_shown_columns(const std::vector<std::string>& names);
// The picker's entries: grouped by schema in sorted order, each schema's in
// the schema's order.
std::vector<TableEntry> table_list(const SchemaSnapshot& schema);
// The first table of the schema whose name sorts first.
std::optional<TablePick> first_table(const SchemaSnapshot& schema);
LinkStatus link_status(const DbHelperClient& client, std::optional<std::uint32_t> connection);

// Loads the picked table's description when it changed (picking one when
// none is); true when it did, and the page wants another frame.
bool load_picked_table(DbPage& page, const SchemaSnapshot& schema);
// Forgets the shown rows, the edit, the insert fields and the messages.
void reset_table_view(DbPage& page);
// Whether a sheet, an editor or a confirmation of the page is open: then
// Esc is theirs, not the page's.
bool page_holds_esc(const DbPage& page);

// The page's frame; `client` may be absent until the helper is wanted.
void draw_database_page(quorl::Ctx& ctx, DbWorkspace* workspace, DbHelperClient* client, PageAsks& asks);
// The same with the page's softer line colours.
void show_database_page(quorl::Ctx& ctx, DbWorkspace* workspace, DbHelperClient* client, PageAsks& asks);
void draw_no_database(quorl::Ctx& ctx);

}  // namespace db
