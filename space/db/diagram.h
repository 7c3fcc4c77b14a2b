#pragma once
// The schema diagram's model: one box per table of the schema the database
// view holds, one line per foreign-key column pair, the boxes' positions and
// the canvas's pan and zoom, which are remembered per database in the
// project's saved layouts file. diagram_view drives it once per frame while
// the Diagram section is shown; the canvas (diagramcanvas.h) reads and
// changes the same state.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/db/diagramfile.h"
#include "space/db/schema.h"
#include "ui/quorl.h"

namespace db {

// (schema name, table name).
using TableName = std::pair<std::string, std::string>;

// What the database view passes each frame; everything is borrowed.
struct DiagramInput {
    std::string_view filter;
    std::string_view db_key;  // the saved layout is kept under it
    const SchemaSnapshot* schema = nullptr;  // absent while no schema is known
    std::uint64_t generation = 0;            // changes with every new schema
    const TableName* selected = nullptr;     // the table selected in the database view
    std::optional<std::string_view> project; // the project folder
    bool reading = false;                    // the schema is being read
    // Wakes the UI thread from the thread that reads the saved layouts;
    // without it the view asks for a frame now and then until they are in.
    std::function<void()> wake;
};

inline constexpr float kDiagramBoxWidth = 240;
inline constexpr std::size_t kDiagramMaxRows = 30;

struct ColumnRow {
    std::string name;
    std::string type;  // cut to 16 characters and "…"
    bool primary_key = false;
    bool foreign_key = false;
};

struct DiagramTable {
    std::string key;    // schema "." name
    std::string title;  // the name alone in the schema "public"
    std::string schema, name;
    std::vector<ColumnRow> rows;  // the first 30 columns
    std::uint32_t column_count = 0;
    std::int64_t row_estimate = -1;
    std::uint32_t hidden_columns = 0;
    std::uint32_t id = 0;  // stable across rebuilds
    float height = 0;
    float x = 0, y = 0;
    bool is_view = false;
};

struct DiagramLink {
    std::uint32_t from = 0, to = 0;  // box indices: the referring table, the referenced one
    std::int32_t number = 0;         // 1, 2, 3, ... in build order
    std::uint32_t from_port = 0;
    float from_anchor = 0;  // fraction of the from box's height
    std::uint32_t to_port = 0;
    float to_anchor = 0;
};

// One port of a box, made fresh every frame by the canvas.
struct DiagramPort {
    std::int32_t id = 0;
    float anchor = 0;
    bool input = false;      // the referenced end
    std::uint8_t side = 0;   // 1 right edge, 0 left edge
    bool operator==(const DiagramPort&) const = default;
};

struct DiagramWire {
    std::int32_t number = 0;
    std::int32_t output = 0, input = 0;
    bool operator==(const DiagramWire&) const = default;
};

struct DiagramState {
    bool built = false;
    std::uint64_t generation = 0;
    bool select_request = false;
    std::size_t select_index = 0;
    std::vector<DiagramTable> tables;
    std::vector<DiagramLink> links;
    std::vector<bool> hidden;  // per table: it does not match the filter
    std::vector<std::pair<float, float>> position_snapshot;
    std::vector<std::vector<DiagramPort>> ports;  // per box, this frame's
    std::vector<DiagramWire> wires;               // this frame's
    std::optional<std::string> loaded_key;
    std::optional<std::string> last_filter;
    std::optional<TableName> synced_selection;
    std::optional<double> changed_at;  // frame time of the last change of positions or view
    std::map<std::string, std::uint32_t> node_ids;
    std::map<std::string, std::uint32_t> port_numbers;  // box key, NUL, column name
    std::set<std::int32_t> port_set;                    // this frame's
    SavedDiagrams saved;
    std::shared_ptr<DiagramFileRead> file_read;  // the saved layouts on their way in
    std::optional<std::string> file_notice;      // why the saved layouts could not be read
    Viewport view;
    Viewport view_snapshot;
    bool fit_pending = false;
    bool dirty = false;
};

// True when the filter (already trimmed and lower-cased) is empty or is in
// the lower-cased table name, schema "." name, or any column's name.
bool table_matches_filter(const TableInfo& table, std::string_view filter);

// The anchor of the row at `row` on a box of `height`: the middle of that
// row under the 73-unit header, as a fraction of the height.
float column_anchor(std::size_t row, float height);

// A change of db key: starts reading the saved layouts (none without a
// project folder) off this thread and empties the model.
void load_diagram(DiagramState& state, const DiagramInput& input);
// True while the saved layouts are still being read; once they are in,
// takes them into the state (and the model is built anew).
bool diagram_file_pending(DiagramState& state);
// Waits for the saved layouts and takes them (tests).
void wait_for_diagram_file(DiagramState& state);
// Rebuilds the boxes and lines from the schema and places them: saved
// positions where the loaded layout has them, the automatic layout for the
// rest.
void build_diagram(DiagramState& state, const SchemaSnapshot& schema);
// Recomputes the hidden flags when the filter changed; the trimmed,
// lower-cased filter. The schema is the one the boxes were built from.
std::string apply_diagram_filter(DiagramState& state, std::string_view filter, const SchemaSnapshot& schema);
// Lays out every box anew and asks for a fit.
void rearrange_diagram(DiagramState& state, double now);
// Marks the state dirty when a box moved or the view changed since the
// last snapshot.
void note_diagram_changes(DiagramState& state, double now);
// Saves once 0.3 seconds passed since the last change and no pointer
// button is held; true while a save waits (another frame is wanted).
bool save_diagram_when_due(DiagramState& state, const DiagramInput& input, double now, bool button_held);
// The whole saved map with this database's current layout in it.
void store_current_layout(DiagramState& state);

// One frame of the Diagram section; a table to open in the Tables section.
std::optional<TableName> diagram_view(quorl::Ctx& ctx, DiagramState& state, const DiagramInput& input);

}  // namespace db
