// The records the node editor's declaration calls, its input handling and
// its painters share: the per-editor state kept in the state store, the
// geometry recorded each frame, and the per-frame record that lives until
// the frame is painted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets/edges.h"
#include "ui/widgets/nodes.h"

namespace quorl {

struct NodeGeometry {
    std::uint32_t node_id = 0;
    float x = 0, y = 0;        // graph
    float width = 0, height = 0;
    float natural_height = 0;  // before the minimum height applied
};

enum NodeRowKind : std::int32_t { kRowInput = 0, kRowOutput = 1, kRowContent = 2 };

// One in-row port, side port or content area of a node, in declaration order.
struct NodeRow {
    std::string label;
    std::int32_t kind = kRowInput;
    std::uint32_t port_id = 0;
    std::int32_t type = 0;
    float y = 0;       // from the node's top, graph units
    float height = 0;  // 26 in a row, 0 for a side port, measured for content
    float hover = 0;
    std::int32_t side = kPortInRow;
    float outline_x = 0, outline_y = 0; // side ports: local centre on the outline
    bool connected = false;
    bool is_output = false;
    std::uint8_t colour = 0;
};

enum class NodeEditorMode : std::uint32_t {
    idle, panning, node_pressed, dragging_nodes, box_pending, box_selecting, connecting, minimap,
    dragging_bend, dragging_label,
};

struct GraphFrame {
    std::vector<NodeGeometry> nodes;
    std::vector<PortGeometry> ports;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> port_index;  // (port id, index in ports), sorted
    std::vector<EdgeGeometry> edges;
    void clear() {
        nodes.clear();
        ports.clear();
        edges.clear();
    }
};

struct NodeEditorState {
    std::array<GraphFrame, 2> frames; // one written this frame, the other the last
    std::uint32_t current = 0;
    std::vector<NodeRow> rows;
    std::vector<std::uint32_t> selection, base_selection;
    std::vector<std::uint32_t> connections; // pairs (output, input)
    std::vector<std::uint32_t> removed_edges, deleted_nodes;
    std::size_t read_connection = 0, read_removed = 0, read_deleted = 0;
    bool highlight_set = false;
    std::uint32_t highlighted_node = 0;

    float lift = 0, lift_velocity = 0;
    Rect minimap_rect;
    Point minimap_offset;
    float minimap_scale = 0;
    Point minimap_origin;
    bool minimap_visible = false;

    NodeEditorMode mode = NodeEditorMode::idle;
    Point press, last;
    std::uint32_t pressed_node = 0;
    bool modifier_click = false, pressed_was_selected = false;
    Point drag_total, drag_applied, drag_anchor;
    Point pending_move;

    Point box_start, box_end;

    std::uint32_t origin_port = 0, origin_node = 0;
    bool origin_is_output = false;
    std::int32_t origin_type = 0;
    bool detaching = false;
    std::uint32_t detached_edge = 0, detached_port = 0;
    bool has_candidate = false;
    std::uint32_t drop_candidate = 0;

    bool edge_selected = false;
    std::uint32_t selected_edge = 0;
    std::uint32_t dragged_edge = 0;
    float dragged_bend = 0, dragged_label = 0;
    bool edge_drag_moved = false, bend_horizontal = false;

    bool node_focused = false;
    std::uint32_t focused_node = 0;
    bool fit_requested = false;

    GraphFrame& now() { return frames[current]; }
    const GraphFrame& last_frame() const { return frames[current ^ 1]; }
    bool is_selected(std::uint32_t node) const;
};

struct NodeEditorFrame;

// What one node's painter needs; attached to the node's layout node.
struct NodePaint {
    std::string title;
    std::optional<std::string> icon, trailing;
    std::shared_ptr<NodeEditorFrame> frame;
    std::size_t first_row = 0, row_count = 0;
    float hover = 0, lift = 0, focus = 0, ports = 0;
    bool selected = false, ports_on_hover = false, dashed = false;
    std::uint8_t colour = 0;
};

struct SidePort {
    std::size_t row = 0, port = 0; // indices into this frame's rows and ports
    std::int32_t layout_node = -1;
    std::uint8_t side = 0;
    float position = 0;
};

struct NodeEditorFrame {
    std::shared_ptr<NodeEditorState> state;
    std::uint64_t frame = 0;
    std::uint32_t editor_id = 0;
    NodeEditorOptions options;
    Rect rect; // the editor's rectangle of the last frame
    bool rect_known = false;
    Point origin, pan_origin;
    float zoom = 1, min_zoom = 0.25f, max_zoom = 2, grid = 0, pick_distance = 10;
    std::int32_t layout_node = -1;
    bool press_handled = false, focus_visible = false;

    // Copies of this frame's geometry for the painters, made at the end.
    std::vector<PortGeometry> ports;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> port_index;  // (port id, index in ports), sorted
    std::vector<EdgeGeometry> edges;
    std::vector<NodeGeometry> nodes;
    std::vector<NodeRow> rows;
    std::vector<std::pair<std::int32_t, bool>> layering; // (layout node, selected)

    // The open node.
    bool node_open = false, node_has_rows = false;
    std::uint32_t node_id = 0, node_widget = 0;
    std::int32_t node_layout = -1;
    Point node_position, node_screen;
    float node_width = 184, node_min_height = 0, row_cursor = 0;
    std::size_t first_row = 0;
    std::shared_ptr<NodePaint> node_paint;
    std::vector<SidePort> side_ports;
    std::uint32_t area_counter = 0;

    // Looked up once per frame in the last frame's geometry, so that a
    // large graph does not search every edge for each port and every port
    // for each node: the ports with an edge ((port id << 1) | is output,
    // sorted) and the node of the port under the pointer.
    bool connected_known = false;
    std::vector<std::uint64_t> connected_ports;
    bool hovered_port_known = false;
    std::optional<std::uint32_t> hovered_port_node;

    // The open content area.
    bool area_open = false;
    std::uint32_t area_id = 0;
    float saved_mouse_x = 0, saved_mouse_y = 0, saved_previous_x = 0, saved_previous_y = 0;

    Point to_screen(float gx, float gy) const { return {gx * zoom + pan_origin.x, gy * zoom + pan_origin.y}; }
};

// ---- shared steps ------------------------------------------------------------------

const PortGeometry* find_port(const GraphFrame& g, std::uint32_t port_id);
const NodeGeometry* find_node(const GraphFrame& g, std::uint32_t node_id);
// A port with a connect mode above 1 counts as absent.
inline bool port_absent(const PortGeometry& p) { return p.connect_mode > kPortRefuses; }
// The two ports of an edge when both exist and neither is absent.
bool edge_ports(const GraphFrame& g, const EdgeGeometry& e, const PortGeometry*& output, const PortGeometry*& input);
bool types_compatible(std::int32_t a, std::int32_t b);

// ---- input (nodeinput.cpp) ---------------------------------------------------------

// Everything node_editor does with the frame's input before it opens its node.
void editor_input(Ctx& ctx, NodeEditorFrame& frame, NodeEditorView& view);
// Presses, focus and fades of one node; returns the node's selected state.
bool node_input(Ctx& ctx, NodeEditorFrame& frame, std::uint32_t node_id, std::uint32_t widget, const Response& r,
                Point position, bool selected, NodePaint& paint);
// Presses and the hover fade of one port; returns the hover amount.
float port_input(Ctx& ctx, NodeEditorFrame& frame, std::uint32_t port_id, std::uint32_t widget, const Response& r,
                 bool is_output, std::int32_t type);

// ---- painters (nodepaint.cpp) -------------------------------------------------------

PaintFn graph_background_paint(std::shared_ptr<NodeEditorFrame> frame);
PaintFn graph_node_paint(std::shared_ptr<NodePaint> paint);
PaintFn graph_overlay_paint(std::shared_ptr<NodeEditorFrame> frame);

} // namespace quorl
