#pragma once
// The schema diagram's drawing: the toolbar above the canvas, the canvas
// on the node editor with one node per table and one line per foreign-key
// column pair, and the body of each box. The node editor drags boxes, pans,
// zooms and selects, writing positions and the view straight into the
// DiagramState, where diagram_view notices and saves them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/db/diagram.h"
#include "ui/quorl.h"

namespace db {

inline constexpr std::string_view kDiagramEditor = "db-diagram";
inline constexpr std::string_view kDiagramWrap = "dg-wrap";

// Fills the state's per-box port lists and its wires from the links and
// the boxes' current x: each line leaves and enters on the facing edges.
void diagram_ports(DiagramState& state);

// Zoom (0.5 to 1) and pan that show the whole diagram in a canvas of this
// size, centred on the most referenced table as far as the edges allow.
void fit_diagram(DiagramState& state, float width, float height);

// The canvas, in a container of the previous frame's size; `open` gets the
// table whose box was opened (its button, or Enter on one selected box).
void draw_diagram_canvas(quorl::Ctx& ctx, DiagramState& state, const DiagramInput& input, float width,
                         float height, std::optional<TableName>& open);

// One box's body: a header with the column count, the row estimate and the
// open button, then a row per shown column and "+N more".
void diagram_box_body(quorl::Ctx& ctx, const DiagramTable& table, std::optional<TableName>& open);

// The counts, the filter's matches, "Re-arrange" (sets `rearrange` once
// confirmed) and the canvas under them.
void diagram_toolbar(quorl::Ctx& ctx, DiagramState& state, std::string_view filter, const DiagramInput& input,
                     bool& rearrange, std::optional<TableName>& open);

// The empty state of a schema without tables.
void no_tables_state(quorl::Ctx& ctx);

// Texts the toolbar shows.
std::string diagram_counts_text(const DiagramState& state);
// A box's header: its columns and, when the database estimates it, "~" and
// its rows in short form.
std::string diagram_box_counts_text(const DiagramTable& table);
std::string diagram_matches_text(const DiagramState& state, std::string_view trimmed_filter);

}  // namespace db
