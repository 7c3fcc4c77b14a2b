#pragma once
// What one frame of the database page hands each of its tabs: the page
// record, the client with the page's connection, the connection's state and
// its schema (absent until read), and what a tab reports back.

#include <cstdint>
#include <optional>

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
};

// The Data tab: the toolbar over the rows.
void data_tab(quorl::Ctx& ctx, TabFrame& frame);

}  // namespace db
