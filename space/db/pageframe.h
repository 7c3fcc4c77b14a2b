#pragma once
// What one frame of the database page hands each of its tabs: the page
// record, the client with the page's connection, the connection's state and
// its schema (absent until read), and what a tab reports back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/db/client.h"
#include "space/db/page.h"
#include "space/db/schema.h"

namespace db {

struct TabFrame {
    DbPage& page;
    DbHelperClient& client;
    std::uint32_t connection = 0;
    LinkStatus link;
    const SchemaSnapshot* schema = nullptr;
    // Out: the tab used Esc (cancelled an edit, closed a popover), so the
    // page stays open.
    bool esc_used = false;
    // Out: a table to show in the Data tab (the diagram opens one).
    std::optional<TablePick> open_table;
    const SqlHistory* history = nullptr;
    std::optional<std::string_view> project;
    std::string_view db_key;  // the diagram's layout is kept under it
    std::function<void()> wake;  // from any thread: a frame soon
};

// The Data tab: the toolbar over the rows.
void data_tab(quorl::Ctx& ctx, TabFrame& frame);
// The Table actions menu of the Data tab's toolbar: the Columns sheet for a
// wide table, the table designer and the drop sheet.
void table_actions(quorl::Ctx& ctx, TabFrame& frame);
// The Insert menu: a new row (sets `insert_row`), a column of the shown
// table, or a new table.
void insert_menu(quorl::Ctx& ctx, TabFrame& frame, const std::optional<std::string>& guard, bool& insert_row);
// The "Add a column" button under the grid: it opens the designer on one new
// column of the shown table; disabled, with the reason beside it, where the
// table's columns are not changed here.
void add_column_button(quorl::Ctx& ctx, TabFrame& frame);
// Whether the Insert menu may add a column: on Local, to an ordinary table.
bool column_insert_allowed(bool writes_refused, const TableInfo* table);
// Why the shown table cannot be changed or dropped here, or nothing.
std::optional<std::string> table_action_refusal(bool writes_refused, const TableInfo* table);
// The designer's and the drop sheet's frame, their SQL and its answer; each
// frame after the tab, before the pump.
void table_designer(quorl::Ctx& ctx, TabFrame& frame);
// The Diagram tab: the schema's tables and links on the node editor.
void diagram_tab(quorl::Ctx& ctx, TabFrame& frame);

}  // namespace db
