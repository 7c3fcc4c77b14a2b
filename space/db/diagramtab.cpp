// The database page's Diagram tab: the engine's diagram on the page's
// schema; a box's open button shows that table in the Tables tab.
#include "space/db/diagram.h"
#include "space/db/pageframe.h"

namespace db {

void diagram_tab(quorl::Ctx& ctx, TabFrame& frame) {
    const DbConnection* link = frame.client.connection(frame.connection);
    DiagramInput input;
    input.db_key = frame.db_key;
    input.schema = frame.schema;
    input.generation = link ? link->schema_generation : 0;
    input.project = frame.project;
    input.reading = frame.link.state == LinkState::Connecting;
    input.wake = frame.wake;
    quorl::Style tab;
    tab.label = "db-diagram-tab";
    tab.width = quorl::fill();
    tab.height = quorl::fill();
    tab.gap = 10;
    quorl::column(ctx, tab);
    std::optional<TableName> open = diagram_view(ctx, frame.page.diagram, input);
    quorl::end_container(ctx);
    if (open) frame.open_table = TablePick{open->first, open->second};
}

}  // namespace db
