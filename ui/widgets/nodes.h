// The node editor: a graph of boxes joined by edges on a pannable, zoomable
// canvas. The caller owns the graph and declares it every frame:
//
//   if (node_editor(ctx, "flow", view, options)) {
//       for each node: begin_node, input_port / output_port, optional
//                      begin_node_body ... own widgets ... end_node_body, end_node
//       for each edge: edge or plain_edge
//       drain take_connection, take_removed_edge, take_deleted_node
//       end_node_editor(ctx);
//   }
//
// The editor keeps only interface state (selection, gesture, the geometry of
// the last two frames). It writes back the view, dragged node positions and
// dragged edge bends and label positions; connecting, disconnecting and
// deleting come back as requests the caller applies to its own graph.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/quorl.h"

namespace quorl {

struct NodeEditorView {
    float pan_x = 0, pan_y = 0; // pixels
    float zoom = 1;             // 0 or less becomes 1, then clamped to the limits
};

struct NodeEditorSide {
    bool set = false;
    float value = 0;
};

struct NodeEditorOptions {
    NodeEditorSide padding[4]; // left, top, right, bottom; unset: the density step
    float width = 0;
    std::uint8_t width_kind = 0;  // SizeKind; value and kind 0: fill 1
    float height = 0;
    std::uint8_t height_kind = 0; // value and kind 0: fixed 440
    float min_zoom = 0;           // 0 or less: 0.25
    float max_zoom = 0;           // not above min zoom: 2, or min zoom when that is 2 or more
    float grid = 0;               // snap step in graph units; also the dot spacing (24 when 0)
    float pick_distance = 0;      // pixels; 0 or less: 10
    float corner_radii[4] = {0, 0, 0, 0};
    bool hide_grid = false;
    bool minimap = false;
    bool dim_unrelated_edges = false;
    bool own_radii = false;        // the radii above and no border
    std::uint8_t density = 255;    // 0 compact, 1 normal, 2 comfortable, 255 the theme's
};

struct NodeOptions {
    std::optional<std::string_view> icon;     // icon-font glyph left of the title
    std::optional<std::string_view> trailing; // icon-font glyph at the title bar's right end
    float width = 0;          // graph units; 0 or less: 184
    float min_height = 0;     // graph units
    float opacity = 0;        // used only strictly between 0 and 1
    std::uint8_t colour = 0;  // 0 default frame, 1-8 a tag colour
    bool ports_on_hover = false;
    bool dashed_outline = false;
};

enum PortSide : std::uint8_t { kPortInRow = 0, kPortLeft, kPortRight, kPortTop, kPortBottom };
enum PortConnect : std::uint8_t { kPortAccepts = 0, kPortRefuses = 1, kPortAbsent = 2 };

struct PortOptions {
    std::int32_t type = 0;       // 0 or less: untyped
    float side_position = 0;     // fraction along the side; 0 or less: spread evenly
    std::uint8_t colour = 0;     // 0 default, 1-8 a tag colour
    std::uint8_t side = kPortInRow;
    std::uint8_t connect = kPortAccepts; // above 1: absent, its edges neither drawn nor picked
};

enum EdgeMarker : std::uint8_t { kMarkerNone = 0, kMarkerArrow = 1, kMarkerDot = 2 };

struct EdgeOptions {
    std::uint32_t has_bend = 0;
    float bend_position = 0;  // graph coordinate of an orthogonal route's middle segment
    float label_position = 0; // fraction of the route; 0 or less: the middle
    bool orthogonal = false;
    bool dashed = false;
    std::uint8_t start_marker = kMarkerNone; // at the output end
    std::uint8_t end_marker = kMarkerNone;   // at the input end
};

// False when another node editor is open in this frame: then build nothing.
bool node_editor(Ctx& ctx, std::string_view label, NodeEditorView& view, const NodeEditorOptions& options = {});
// True when the node is selected; x and y follow a drag.
bool begin_node(Ctx& ctx, std::uint32_t node_id, float& x, float& y, std::string_view title,
                const NodeOptions& options = {});
// True when an edge of the last frame ends at the port.
bool input_port(Ctx& ctx, std::uint32_t port_id, std::string_view label, const PortOptions& options = {});
bool output_port(Ctx& ctx, std::uint32_t port_id, std::string_view label, const PortOptions& options = {});
// A content area for the caller's widgets, laid out at zoom 1 and shown scaled.
void begin_node_body(Ctx& ctx);
void end_node_body(Ctx& ctx);
void end_node(Ctx& ctx);
// True when this edge is the selected edge.
bool edge(Ctx& ctx, std::uint32_t edge_id, std::uint32_t from_port, std::uint32_t to_port, std::string_view label,
          EdgeOptions& options);
bool plain_edge(Ctx& ctx, std::uint32_t edge_id, std::uint32_t from_port, std::uint32_t to_port);
void end_node_editor(Ctx& ctx);

// Requests of the editor open now, or of the one closed last in this frame,
// oldest first. Requests not taken in their frame are dropped.
std::optional<std::pair<std::uint32_t, std::uint32_t>> take_connection(Ctx& ctx); // (output, input)
std::optional<std::uint32_t> take_removed_edge(Ctx& ctx);
std::optional<std::uint32_t> take_deleted_node(Ctx& ctx);

// Selects one node (or none) and drops the edge selection.
void select_node(Ctx& ctx, std::string_view label, std::optional<std::uint32_t> node_id);
std::vector<std::uint32_t> selected_nodes(Ctx& ctx, std::string_view label);
// Widget ids of an editor's parts.
std::uint32_t node_editor_id(const Ctx& ctx, std::string_view label);
std::uint32_t node_widget_id(std::uint32_t editor_id, std::uint32_t node_id);
std::uint32_t port_widget_id(std::uint32_t editor_id, std::uint32_t port_id);
std::uint32_t node_area_id(std::uint32_t node_widget, std::uint32_t area);
constexpr std::uint32_t minimap_id(std::uint32_t editor_id) { return editor_id ^ 0x313A9u; }
constexpr std::uint32_t wheel_region_id(std::uint32_t editor_id) { return editor_id ^ 0x5C2E11u; }

} // namespace quorl
