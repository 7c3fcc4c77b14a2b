// The node editor's input: wheel zoom, keys, fit, the gesture state machine
// (pan, node drag with snapping, box selection, wiring, minimap, bend and
// label drags), presses on nodes and ports, and the two routines that turn
// gestures into requests. Every decision is made on the previous frame's
// geometry and hit results.
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/widgets/nodegraph.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kMovedSquared = 9; // the pointer moved more than 3 pixels
constexpr float kWheelNotch = 44;  // scroll units of one wheel step
constexpr float kWheelZoomBase = 1.12f;
constexpr float kWheelPanStep = 40;
constexpr float kKeyZoomFactor = 1.25f;
constexpr float kDropDistance = 18;
constexpr float kFitMargin = 80;
constexpr float kEase = 0.14f;
constexpr std::uint32_t kHoverSalt = 0x51, kFocusSalt = 0x52, kPortsSalt = 0x53, kPortHoverSalt = 1;

Point pointer(const Ctx& ctx) { return {ctx.mouse_x, ctx.mouse_y}; }

float distance_squared(Point a, Point b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool moved(const NodeEditorState& st, Point p) { return distance_squared(p, st.press) > kMovedSquared; }

Point to_graph(const NodeEditorFrame& f, Point p) {
    return {(p.x - f.pan_origin.x) / f.zoom, (p.y - f.pan_origin.y) / f.zoom};
}

bool modifier_held(const Ctx& ctx) { return (ctx.modifiers & (kShift | kCtrl)) != 0; }

void add_once(std::vector<std::uint32_t>& list, std::uint32_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// Removes an id; the last entry takes its place.
void remove_swap(std::vector<std::uint32_t>& list, std::uint32_t id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void sync_view(NodeEditorFrame& f, const NodeEditorView& view) {
    f.zoom = view.zoom;
    f.pan_origin = {f.origin.x + view.pan_x, f.origin.y + view.pan_y};
}

// Zooms keeping the graph point under p where it is.
void zoom_about(NodeEditorFrame& f, NodeEditorView& view, float zoom, Point p) {
    const float z = std::clamp(zoom, f.min_zoom, f.max_zoom);
    view.pan_x = p.x - f.origin.x - z * (p.x - f.pan_origin.x) / f.zoom;
    view.pan_y = p.y - f.origin.y - z * (p.y - f.pan_origin.y) / f.zoom;
    view.zoom = z;
    sync_view(f, view);
}

Point editor_centre(const NodeEditorFrame& f) { return {f.rect.x + f.rect.width / 2, f.rect.y + f.rect.height / 2}; }

Point bend_middle(const EdgeRoute& route) {
    return {(route.bend_start.x + route.bend_end.x) / 2, (route.bend_start.y + route.bend_end.y) / 2};
}

float bend_reach(const NodeEditorFrame& f) { return std::max(8.0f, 8 * f.zoom); }

const EdgeGeometry* find_edge(const GraphFrame& g, std::uint32_t edge_id) {
    for (const EdgeGeometry& e : g.edges)
        if (e.edge_id == edge_id) return &e;
    return nullptr;
}

void delete_selection(NodeEditorState& st) {
    const GraphFrame& g = st.last_frame();
    for (std::uint32_t id : st.selection)
        if (find_node(g, id)) add_once(st.deleted_nodes, id);
    for (const EdgeGeometry& e : g.edges) {
        const PortGeometry* out = find_port(g, e.from_port);
        const PortGeometry* in = find_port(g, e.to_port);
        const bool touches = (out && st.is_selected(out->node_id)) || (in && st.is_selected(in->node_id));
        if (touches || (st.edge_selected && e.edge_id == st.selected_edge)) add_once(st.removed_edges, e.edge_id);
    }
    st.selection.clear();
    st.edge_selected = false;
}

void connect_to(NodeEditorState& st, const PortGeometry& candidate) {
    const std::uint32_t output = st.origin_is_output ? st.origin_port : candidate.port_id;
    const std::uint32_t input = st.origin_is_output ? candidate.port_id : st.origin_port;
    bool exists = false;
    for (const EdgeGeometry& e : st.last_frame().edges) {
        if (st.detaching && e.edge_id == st.detached_edge) continue;
        if (e.to_port != input) continue;
        if (e.from_port == output)
            exists = true;
        else
            add_once(st.removed_edges, e.edge_id); // an input takes one edge
    }
    if (!exists) {
        st.connections.push_back(output);
        st.connections.push_back(input);
    }
}

void finish_connection(NodeEditorState& st, Point p) {
    if (distance_squared(p, st.press) < kMovedSquared) return; // a click on a port connects nothing
    const PortGeometry* candidate = st.has_candidate ? find_port(st.last_frame(), st.drop_candidate) : nullptr;
    if (candidate && port_absent(*candidate)) candidate = nullptr;
    if (candidate) {
        if (st.detaching && candidate->port_id == st.detached_port) return; // put back where it was
        if (st.detaching) add_once(st.removed_edges, st.detached_edge);
        connect_to(st, *candidate);
    } else if (st.detaching) {
        add_once(st.removed_edges, st.detached_edge); // dropped in empty space
    }
}

void find_drop_candidate(NodeEditorFrame& f, NodeEditorState& st, Point p) {
    st.has_candidate = false;
    float best = kDropDistance;
    for (const PortGeometry& port : st.last_frame().ports) {
        if (port.connect_mode != kPortAccepts) continue;
        if ((port.is_output != 0) == st.origin_is_output || port.node_id == st.origin_node) continue;
        if (!types_compatible(port.type, st.origin_type)) continue;
        const float d = std::sqrt(distance_squared(f.to_screen(port.x, port.y), p));
        if (d < best) {
            best = d;
            st.has_candidate = true;
            st.drop_candidate = port.port_id;
        }
    }
}

void box_select(NodeEditorState& st) {
    const float x0 = std::min(st.box_start.x, st.box_end.x), x1 = std::max(st.box_start.x, st.box_end.x);
    const float y0 = std::min(st.box_start.y, st.box_end.y), y1 = std::max(st.box_start.y, st.box_end.y);
    st.selection = st.base_selection;
    for (const NodeGeometry& n : st.last_frame().nodes)
        if (n.x < x1 && n.x + n.width > x0 && n.y < y1 && n.y + n.height > y0) add_once(st.selection, n.node_id);
}

void drag_nodes(Ctx& ctx, NodeEditorFrame& f, NodeEditorState& st, Point p) {
    const Point delta{(p.x - st.last.x) / f.zoom, (p.y - st.last.y) / f.zoom};
    if (f.grid > 0) {
        st.drag_total.x += delta.x;
        st.drag_total.y += delta.y;
        const Point snapped{std::round((st.drag_anchor.x + st.drag_total.x) / f.grid) * f.grid - st.drag_anchor.x,
                            std::round((st.drag_anchor.y + st.drag_total.y) / f.grid) * f.grid - st.drag_anchor.y};
        st.pending_move.x += snapped.x - st.drag_applied.x;
        st.pending_move.y += snapped.y - st.drag_applied.y;
        st.drag_applied = snapped;
    } else {
        st.pending_move.x += delta.x;
        st.pending_move.y += delta.y;
    }
    st.last = p;
    set_cursor(ctx, kCursorMove);
    ctx.repaint_requested = true;
}

void run_mode(Ctx& ctx, NodeEditorFrame& f, NodeEditorState& st, NodeEditorView& view, Point p) {
    const bool down = ctx.buttons_down[0];
    switch (st.mode) {
    case NodeEditorMode::idle: break;
    case NodeEditorMode::panning:
        if (ctx.buttons_down[0] || ctx.buttons_down[2]) {
            view.pan_x += p.x - st.last.x;
            view.pan_y += p.y - st.last.y;
            sync_view(f, view);
            st.last = p;
            ctx.active_id = f.editor_id;
            set_cursor(ctx, kCursorMove);
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::node_pressed:
        if (down) {
            if (moved(st, p)) {
                st.mode = NodeEditorMode::dragging_nodes;
                drag_nodes(ctx, f, st, p);
            } else {
                st.last = p;
            }
        } else {
            // A plain click on a node of a group selects that node alone.
            if (!st.modifier_click && st.pressed_was_selected) {
                st.selection.assign(1, st.pressed_node);
                st.edge_selected = false;
            }
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::dragging_nodes:
        if (down)
            drag_nodes(ctx, f, st, p);
        else
            st.mode = NodeEditorMode::idle;
        break;
    case NodeEditorMode::box_pending:
        if (down) {
            st.box_end = to_graph(f, p);
            if (moved(st, p)) {
                st.mode = NodeEditorMode::box_selecting;
                box_select(st);
                ctx.repaint_requested = true;
            }
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::box_selecting:
        if (down) {
            st.box_end = to_graph(f, p);
            box_select(st);
            ctx.repaint_requested = true;
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::connecting:
        if (down) {
            st.last = p;
            find_drop_candidate(f, st, p);
            ctx.repaint_requested = true;
        } else {
            finish_connection(st, p);
            st.mode = NodeEditorMode::idle;
            st.has_candidate = false;
        }
        break;
    case NodeEditorMode::minimap:
        if (down) {
            if (st.minimap_visible && st.minimap_scale > 0) {
                const Point g{(p.x - st.minimap_offset.x) / st.minimap_scale + st.minimap_origin.x,
                              (p.y - st.minimap_offset.y) / st.minimap_scale + st.minimap_origin.y};
                view.pan_x = f.rect.width / 2 - f.zoom * g.x;
                view.pan_y = f.rect.height / 2 - f.zoom * g.y;
                sync_view(f, view);
            }
            ctx.active_id = minimap_id(f.editor_id);
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::dragging_bend:
        if (down) {
            set_cursor(ctx, st.bend_horizontal ? kCursorResizeX : kCursorResizeY);
            if (st.edge_drag_moved || moved(st, p)) {
                float value = st.bend_horizontal ? (p.x - f.pan_origin.x) / f.zoom : (p.y - f.pan_origin.y) / f.zoom;
                if (f.grid > 0) value = std::round(value / f.grid) * f.grid;
                st.dragged_bend = value;
                st.edge_drag_moved = true;
            }
            ctx.repaint_requested = true;
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    case NodeEditorMode::dragging_label:
        if (down) {
            set_cursor(ctx, kCursorMove);
            if (st.edge_drag_moved || moved(st, p)) {
                const GraphFrame& g = st.last_frame();
                const EdgeGeometry* e = find_edge(g, st.dragged_edge);
                const PortGeometry *out = nullptr, *in = nullptr;
                if (e && edge_ports(g, *e, out, in)) {
                    const EdgeRoute route = route_edge(f.zoom, f.pan_origin, *e, *out, *in);
                    const float length = polyline_length(route.points);
                    if (length > 1) {
                        st.dragged_label = std::clamp(nearest_arc_length(route.points, p) / length, 0.05f, 0.95f);
                        st.edge_drag_moved = true;
                    }
                }
            }
            ctx.repaint_requested = true;
        } else {
            st.mode = NodeEditorMode::idle;
        }
        break;
    }
}

// A press on the background: an edge's bend handle or label, an edge, or
// the start of a box selection.
void press_background(Ctx& ctx, NodeEditorFrame& f, NodeEditorState& st, Point p) {
    const GraphFrame& g = st.last_frame();
    const EdgeGeometry* picked = nullptr;
    NodeEditorMode drag = NodeEditorMode::idle;
    float best = f.pick_distance;
    for (const EdgeGeometry& e : g.edges) {
        const PortGeometry *out = nullptr, *in = nullptr;
        if (!edge_ports(g, e, out, in)) continue;
        const EdgeRoute route = route_edge(f.zoom, f.pan_origin, e, *out, *in);
        if (st.edge_selected && st.selected_edge == e.edge_id && route.bend != BendOrientation::none &&
            std::sqrt(distance_squared(p, bend_middle(route))) <= bend_reach(f)) {
            picked = &e;
            drag = NodeEditorMode::dragging_bend;
            st.bend_horizontal = e.orthogonal && std::fabs(out->dir_x) > 0.5f;
            break;
        }
        const EdgeLabelBox box = edge_label_box(ctx, f.zoom, e, route.points);
        if (box.present && p.x >= box.x && p.x < box.x + box.width && p.y >= box.y && p.y < box.y + box.height) {
            picked = &e;
            drag = NodeEditorMode::dragging_label;
            break;
        }
        const float d = polyline_distance(route.points, p);
        if (d < best) {
            best = d;
            picked = &e;
        }
    }
    if (!picked) {
        st.edge_selected = false;
        if (modifier_held(ctx))
            st.base_selection = st.selection;
        else {
            st.selection.clear();
            st.base_selection.clear();
        }
        st.mode = NodeEditorMode::box_pending;
        st.press = p;
        st.box_start = st.box_end = to_graph(f, p);
        return;
    }
    if (!modifier_held(ctx)) st.selection.clear();
    st.edge_selected = true;
    st.selected_edge = picked->edge_id;
    if (drag != NodeEditorMode::idle) {
        st.dragged_edge = picked->edge_id;
        st.edge_drag_moved = false;
        st.press = p;
        st.mode = drag;
    }
}

void bend_hover_cursor(Ctx& ctx, const NodeEditorFrame& f, const NodeEditorState& st, Point p) {
    const GraphFrame& g = st.last_frame();
    const EdgeGeometry* e = find_edge(g, st.selected_edge);
    const PortGeometry *out = nullptr, *in = nullptr;
    if (!e || !edge_ports(g, *e, out, in)) return;
    const EdgeRoute route = route_edge(f.zoom, f.pan_origin, *e, *out, *in);
    if (route.bend == BendOrientation::none) return;
    if (std::sqrt(distance_squared(p, bend_middle(route))) > bend_reach(f)) return;
    const bool horizontal = e->orthogonal && std::fabs(out->dir_x) > 0.5f;
    set_cursor(ctx, horizontal ? kCursorResizeX : kCursorResizeY);
}

void handle_keys(Ctx& ctx, NodeEditorFrame& f, NodeEditorState& st, NodeEditorView& view) {
    auto& keys = ctx.key_presses;
    if (keys[kKeyDelete] || keys[kKeyBackspace]) {
        delete_selection(st);
        keys[kKeyDelete] = keys[kKeyBackspace] = 0;
    }
    const bool ctrl = (ctx.modifiers & kCtrl) != 0;
    if (keys[kKeyA] && ctrl) {
        st.selection.clear();
        for (const NodeGeometry& n : st.last_frame().nodes) add_once(st.selection, n.node_id);
        keys[kKeyA] = 0;
    }
    if (keys[kKeyF] && !ctrl) { // letters come only with Ctrl or Alt: this is Alt+F
        st.fit_requested = true;
        keys[kKeyF] = 0;
    }
    if (keys[kKeyEscape]) {
        if (st.mode == NodeEditorMode::connecting || st.mode == NodeEditorMode::box_selecting) {
            st.mode = NodeEditorMode::idle;
            st.has_candidate = false;
            keys[kKeyEscape] = 0;
        } else if (!st.selection.empty() || st.edge_selected) {
            st.selection.clear();
            st.edge_selected = false;
            keys[kKeyEscape] = 0;
        }
    }
    if (!st.selection.empty()) {
        const float step = (ctx.modifiers & kShift) ? 1.0f : f.grid > 0 ? f.grid : 10.0f;
        const struct {
            Key key;
            float dx, dy;
        } arrows[] = {{kKeyLeft, -1, 0}, {kKeyRight, 1, 0}, {kKeyUp, 0, -1}, {kKeyDown, 0, 1}};
        for (const auto& a : arrows) {
            if (!keys[a.key]) continue;
            st.pending_move.x += a.dx * step * float(keys[a.key]);
            st.pending_move.y += a.dy * step * float(keys[a.key]);
            keys[a.key] = 0;
        }
    }
    // No key code names zoom in and out: "+" (or "=", its unshifted key)
    // and "-" typed while the editor holds the keyboard do.
    const Point centre = editor_centre(f);
    std::string& typed = ctx.text_input;
    const auto zoom_in = std::count_if(typed.begin(), typed.end(), [](char c) { return c == '+' || c == '='; });
    const auto zoom_out = std::count(typed.begin(), typed.end(), '-');
    if (zoom_in + zoom_out > 0)
        std::erase_if(typed, [](char c) { return c == '+' || c == '=' || c == '-'; });
    for (auto i = zoom_in; i > 0; --i) zoom_about(f, view, f.zoom * kKeyZoomFactor, centre);
    for (auto i = zoom_out; i > 0; --i) zoom_about(f, view, f.zoom / kKeyZoomFactor, centre);
    if (keys[kKey0]) {
        zoom_about(f, view, 1, centre);
        keys[kKey0] = 0;
    }
}

void fit_view(NodeEditorFrame& f, NodeEditorState& st, NodeEditorView& view) {
    st.fit_requested = false;
    const std::vector<NodeGeometry>& nodes = st.last_frame().nodes;
    if (nodes.empty()) return;
    float x0 = nodes[0].x, y0 = nodes[0].y, x1 = x0 + nodes[0].width, y1 = y0 + nodes[0].height;
    for (const NodeGeometry& n : nodes) {
        x0 = std::min(x0, n.x);
        y0 = std::min(y0, n.y);
        x1 = std::max(x1, n.x + n.width);
        y1 = std::max(y1, n.y + n.height);
    }
    float z = std::min((f.rect.width - kFitMargin) / std::max(1.0f, x1 - x0),
                       (f.rect.height - kFitMargin) / std::max(1.0f, y1 - y0));
    z = std::clamp(std::min(z, 1.0f), f.min_zoom, f.max_zoom);
    view.zoom = z;
    view.pan_x = f.rect.width / 2 - z * (x0 + x1) / 2;
    view.pan_y = f.rect.height / 2 - z * (y0 + y1) / 2;
    sync_view(f, view);
}

} // namespace

void editor_input(Ctx& ctx, NodeEditorFrame& f, NodeEditorView& view) {
    NodeEditorState& st = *f.state;
    const std::uint32_t id = f.editor_id, minimap = minimap_id(id);
    const Response editor = interact(ctx, id, kFocusable | kDrag);
    interact(ctx, minimap, kDrag | kKeepFocus);
    const Point p = pointer(ctx);
    const GraphFrame& last = st.last_frame();

    bool has_focus = ctx.focused_id != 0 && ctx.focused_id == id;
    bool over = ctx.hovered_id != 0 && (ctx.hovered_id == id || ctx.hovered_id == minimap);
    for (const NodeGeometry& n : last.nodes) {
        const std::uint32_t w = node_widget_id(id, n.node_id);
        has_focus = has_focus || (ctx.focused_id != 0 && ctx.focused_id == w);
        over = over || (ctx.hovered_id != 0 && ctx.hovered_id == w);
    }
    for (const PortGeometry& port : last.ports)
        over = over || (ctx.hovered_id != 0 && ctx.hovered_id == port_widget_id(id, port.port_id));
    f.focus_visible = editor.focus_visible;
    const bool keyboard_free = !ctx.caret_shown_previous;

    if (f.rect_known && ctx.scroll_target == wheel_region_id(id) && (ctx.scroll_dx != 0 || ctx.scroll_dy != 0)) {
        const float w = ctx.scroll_dy / kWheelNotch, h = ctx.scroll_dx / kWheelNotch;
        ctx.scroll_dx = ctx.scroll_dy = 0; // the editor takes the whole wheel input
        if (w != 0) zoom_about(f, view, f.zoom * std::pow(kWheelZoomBase, w), p);
        if (h != 0) {
            view.pan_x += kWheelPanStep * h;
            sync_view(f, view);
        }
    }

    if (has_focus && keyboard_free) handle_keys(ctx, f, st, view);
    if (st.fit_requested && f.rect_known) fit_view(f, st, view);

    const bool inside = p.x >= f.rect.x && p.x < f.rect.x + f.rect.width && p.y >= f.rect.y &&
                        p.y < f.rect.y + f.rect.height;
    if (f.rect_known && inside && ctx.hovered_layer == ctx.current_layer && (ctx.hovered_id != 0 || over) &&
        st.mode == NodeEditorMode::idle && keyboard_free &&
        (ctx.buttons_pressed[2] || (ctx.buttons_pressed[0] && ctx.keys_down[kKeySpace]))) {
        st.mode = NodeEditorMode::panning;
        st.last = p;
        f.press_handled = true;
    }

    run_mode(ctx, f, st, view, p);

    if (ctx.buttons_pressed[0] && !f.press_handled && st.mode == NodeEditorMode::idle) {
        if (ctx.hovered_id == minimap) {
            f.press_handled = true;
            st.mode = NodeEditorMode::minimap;
        } else if (ctx.hovered_id == id) {
            f.press_handled = true;
            press_background(ctx, f, st, p);
        }
    }
    if (ctx.hovered_id == id && st.mode == NodeEditorMode::idle && st.edge_selected) bend_hover_cursor(ctx, f, st, p);

    if (st.mode >= NodeEditorMode::node_pressed && st.mode != NodeEditorMode::minimap && ctx.buttons_down[0] &&
        ctx.active_id == 0)
        ctx.active_id = id;

    spring_step(ctx, st.lift, st.lift_velocity, st.mode == NodeEditorMode::dragging_nodes ? 1.0f : 0.0f, 0.26f,
                0.12f);
}

bool node_input(Ctx& ctx, NodeEditorFrame& f, std::uint32_t node_id, std::uint32_t widget, const Response& r,
                Point position, bool selected, NodePaint& paint) {
    NodeEditorState& st = *f.state;
    if (r.hovered && ctx.buttons_pressed[0] && !f.press_handled && st.mode == NodeEditorMode::idle) {
        f.press_handled = true;
        st.pressed_was_selected = selected;
        if (ctx.modifiers & kCtrl) {
            st.modifier_click = true;
            if (selected)
                remove_swap(st.selection, node_id);
            else
                st.selection.push_back(node_id);
        } else if (ctx.modifiers & kShift) {
            st.modifier_click = true;
            add_once(st.selection, node_id);
        } else {
            st.modifier_click = false;
            if (!selected) st.selection.assign(1, node_id); // a selected node keeps its group
        }
        st.edge_selected = false;
        selected = st.is_selected(node_id);
        if (selected) {
            st.mode = NodeEditorMode::node_pressed;
            st.pressed_node = node_id;
            st.drag_anchor = position;
            st.drag_total = st.drag_applied = {};
            st.press = st.last = pointer(ctx);
        }
    }

    // Focus moved here by the keyboard selects the node.
    if (r.focus_visible && !selected && !(st.node_focused && st.focused_node == node_id)) {
        st.selection.assign(1, node_id);
        selected = true;
    }
    if (r.focused) {
        st.focused_node = node_id;
        st.node_focused = true;
    } else if (st.node_focused && st.focused_node == node_id) {
        st.node_focused = false;
    }

    const bool idle = st.mode == NodeEditorMode::idle;
    if (!f.hovered_port_known) {
        f.hovered_port_known = true;
        if (ctx.hovered_id != 0)
            for (const PortGeometry& port : st.last_frame().ports)
                if (ctx.hovered_id == port_widget_id(f.editor_id, port.port_id)) {
                    f.hovered_port_node = port.node_id;
                    break;
                }
    }
    const bool port_hovered = f.hovered_port_node == node_id;
    const bool wiring = st.mode == NodeEditorMode::connecting;

    float& hover = state<HoverFade>(ctx, widget ^ kHoverSalt).value;
    fade_toward(ctx, hover, r.hovered && idle ? 1.0f : 0.0f, kEase);
    paint.hover = hover;
    float& focus = state<HoverFade>(ctx, widget ^ kFocusSalt).value;
    fade_toward(ctx, focus, r.focus_visible ? 1.0f : 0.0f, kEase);
    paint.focus = focus;
    float& ports = state<HoverFade>(ctx, widget ^ kPortsSalt).value;
    fade_toward(ctx, ports, r.hovered || selected || wiring || port_hovered ? 1.0f : 0.0f, kEase);
    paint.ports = ports;

    if (r.hovered || r.focused) {
        st.highlight_set = true;
        st.highlighted_node = node_id;
    }
    if (r.hovered && idle) set_cursor(ctx, kCursorHand);
    return selected;
}

float port_input(Ctx& ctx, NodeEditorFrame& f, std::uint32_t port_id, std::uint32_t widget, const Response& r,
                 bool is_output, std::int32_t type) {
    NodeEditorState& st = *f.state;
    if (r.hovered && ctx.buttons_pressed[0] && !f.press_handled && st.mode == NodeEditorMode::idle) {
        f.press_handled = true;
        st.origin_port = port_id;
        st.origin_is_output = is_output;
        st.origin_type = type;
        st.origin_node = f.node_id;
        st.detaching = false;
        if (!is_output) {
            // Pressing an input that has an edge picks that edge up by its free end.
            const GraphFrame& g = st.last_frame();
            for (const EdgeGeometry& e : g.edges) {
                if (e.to_port != port_id) continue;
                const PortGeometry* out = find_port(g, e.from_port);
                if (!out) continue;
                st.detaching = true;
                st.detached_edge = e.edge_id;
                st.detached_port = port_id;
                st.origin_port = out->port_id;
                st.origin_is_output = out->is_output != 0;
                st.origin_type = out->type;
                st.origin_node = out->node_id;
                break;
            }
        }
        st.mode = NodeEditorMode::connecting;
        st.has_candidate = false;
        st.press = st.last = pointer(ctx);
    }
    const bool idle = st.mode == NodeEditorMode::idle;
    const bool target = st.mode == NodeEditorMode::connecting && st.has_candidate && st.drop_candidate == port_id;
    float& hover = state<HoverFade>(ctx, widget ^ kPortHoverSalt).value;
    fade_toward(ctx, hover, (r.hovered && idle) || target ? 1.0f : 0.0f, kEase);
    if (r.hovered && idle) set_cursor(ctx, kCursorHand);
    return hover;
}

} // namespace quorl
