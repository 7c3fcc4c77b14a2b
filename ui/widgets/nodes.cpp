// The node editor's declaration calls: the editor's node, floating node
// boxes with their rows and side ports, content areas drawn at the zoom,
// edges, the layering of selected nodes and the request queues. Input is in
// nodeinput.cpp, drawing in nodepaint.cpp.
#include "ui/widgets/nodes.h"

#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/widgets/nodegraph.h"
#include "ui/widgets/spacing.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr std::uint32_t kEditorSlotId = 0x0DE5107Fu;
// Different salts keep a node, a port and a content area that carry the same number from seeding
// the same hash.
constexpr std::uint32_t kNodeSalt = 0x811CD3C8u;
constexpr std::uint32_t kPortSalt = 0x811C0CD6u;
constexpr std::uint32_t kAreaSalt = 0x811C5D22u;
constexpr std::uint32_t kFnvBasis = 0x811C9DC5u;
// Added to the area's index and pushed on the id stack while that content area is open.
constexpr std::uint32_t kAreaIdBase = 0x7000;

constexpr float kDefaultNodeWidth = 184;
constexpr float kTitleBarHeight = 40; // rows start below it
constexpr float kRowHeight = 26;
// Used for a node with no rows in place of the row cursor, which starts at kTitleBarHeight even
// when nothing follows it.
constexpr float kEmptyNodeHeight = 36;
constexpr float kAreaInset = 14;
constexpr float kDefaultHeight = 440;

// The editor being built and the one that ended last, per frame context.
struct EditorSlot {
    // Set by node_editor and cleared by end_node_editor. An editor that is never ended stays here
    // into later frames, which is why readers compare its frame number with ctx.frame.
    std::shared_ptr<NodeEditorFrame> current;
    // Zero means that no editor has ended yet.
    std::uint32_t last_editor = 0;
    std::uint64_t last_frame = 0;
    // Node and content-area calls made out of place, still to be closed.
    std::uint64_t absorbed_frame = 0;
    // end_node and end_node_body consume these before they touch the real node or area. slot()
    // zeroes them in a new frame, so an unclosed call cannot swallow an end call of the next one.
    std::uint32_t absorbed_nodes = 0, absorbed_areas = 0;
};

EditorSlot& slot(Ctx& ctx) {
    EditorSlot& s = state<EditorSlot>(ctx, kEditorSlotId);
    if (s.absorbed_frame != ctx.frame) {
        s.absorbed_frame = ctx.frame;
        s.absorbed_nodes = s.absorbed_areas = 0;
    }
    return s;
}

// The open editor's frame record, or null.
NodeEditorFrame* open_frame(Ctx& ctx) {
    EditorSlot& s = slot(ctx);
    if (s.current && s.current->frame == ctx.frame) return s.current.get();
    return nullptr;
}

// The state call is made so that the object exists; the loop then fetches the owning pointer,
// which a frame record can hold. select_node and selected_nodes dereference the result untested,
// so they rely on the object being in the entry.
std::shared_ptr<NodeEditorState> editor_state(Ctx& ctx, std::uint32_t id) {
    state<NodeEditorState>(ctx, id);
    for (StateObject& o : state_entry(ctx, id).objects)
        if (o.tag == state_type_tag<NodeEditorState>()) return std::static_pointer_cast<NodeEditorState>(o.object);
    return nullptr;
}

// The editor whose request queues are reachable now.
std::shared_ptr<NodeEditorState> request_owner(Ctx& ctx) {
    // An open editor wins. Otherwise the editor that ended last in this same frame answers, so
    // requests can be taken inside the editor or after its end, but not in a later frame before
    // node_editor runs again.
    if (NodeEditorFrame* f = open_frame(ctx)) return f->state;
    EditorSlot& s = slot(ctx);
    if (s.last_editor != 0 && s.last_frame == ctx.frame) return editor_state(ctx, s.last_editor);
    return nullptr;
}

// The basis is XORed in here so that it cancels the one salted_hash applies: basis ^ (base ^ salt
// ^ basis) leaves base ^ salt as the seed.
std::uint32_t part_id(std::uint32_t base, std::uint32_t key, std::uint32_t salt) {
    // salted_hash seeds with the offset basis XOR its salt; this seeds with base XOR salt.
    return salted_hash(base ^ salt ^ kFnvBasis, {key});
}

// The stack stops growing at kMaxOpenContainers; past that the node exists but does not become a
// parent.
void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

// A plain container for calls made out of place, so that the caller's
// widgets still have a parent.
void open_absorbing_container(Ctx& ctx) { enter(ctx, new_node(ctx, 0)); }

// A zero value with kind 0 means the option was not set. A zero with another kind is kept as a
// real size, and kinds above 3 are clamped to 3 before the cast.
Size size_option(float value, std::uint8_t kind, Size fallback) {
    if (value == 0 && kind == 0) return fallback;
    return Size{value, SizeKind(std::min<int>(kind, 3))};
}

// The previous frame's rectangle of an id: nothing when the id was never
// recorded, a zero rectangle when it was recorded without one.
std::optional<Rect> recorded_rect(const Ctx& ctx, std::uint32_t id) {
    auto it = ctx.memory.find(id);
    if (it == ctx.memory.end()) return std::nullopt;
    // The two empty results differ for callers: close_area reserves 36 for an area that was never
    // recorded, but only 6 for one recorded with no height.
    if (!it->second.rect_valid) return Rect{};
    return Rect{it->second.x, it->second.y, it->second.width, it->second.height};
}

// The low bit holds the direction, so an input and an output with the same number stay distinct:
// port 7 gives 15 as an output and 14 as an input. Widening to 64 bits first keeps the top bit of
// the id.
std::uint64_t port_key(std::uint32_t port_id, bool is_output) { return (std::uint64_t(port_id) << 1) | (is_output ? 1 : 0); }

// Answers from the previous frame's edges, because this frame's may not be declared yet; a new
// edge therefore shows on its ports one frame later. The list is built on the first query and
// reused for the rest of the editor's frame.
bool port_connected(NodeEditorFrame& f, std::uint32_t port_id, bool is_output) {
    if (!f.connected_known) {
        const NodeEditorState& st = *f.state;
        const bool skip_detached = st.mode == NodeEditorMode::connecting && st.detaching;
        f.connected_ports.clear();
        for (const EdgeGeometry& e : st.last_frame().edges) {
            // An edge being pulled off a port no longer counts, so its ports read as free unless
            // another edge also uses them.
            if (skip_detached && e.edge_id == st.detached_edge) continue;
            f.connected_ports.push_back(port_key(e.from_port, true));
            f.connected_ports.push_back(port_key(e.to_port, false));
        }
        // binary_search needs the sorted order. Ports shared by several edges leave duplicates,
        // which do no harm.
        std::sort(f.connected_ports.begin(), f.connected_ports.end());
        f.connected_known = true;
    }
    return std::binary_search(f.connected_ports.begin(), f.connected_ports.end(), port_key(port_id, is_output));
}

// Records one port three times: a layout box that takes the pointer, a PortGeometry in graph
// coordinates and a NodeRow for drawing. Returns whether the port is connected; false also comes
// back when no node is open or a content area is, and then nothing is recorded.
bool add_port(Ctx& ctx, std::uint32_t port_id, std::string_view label, const PortOptions& o, bool is_output) {
    NodeEditorFrame* fp = open_frame(ctx);
    if (!fp || !fp->node_open || fp->area_open) return false;
    NodeEditorFrame& f = *fp;
    NodeEditorState& st = *f.state;

    const bool connected = port_connected(f, port_id, is_output);
    const std::uint8_t side = o.side;
    // Offset from the node's top-left corner in graph units. Ports on a side keep (0, 0) for now,
    // since the node's height is unknown until close_node.
    Point local{}, dir{};
    if (side == kPortInRow) {
        // The port sits at the middle of its row, on the node's left or right edge. In the first
        // row that is 40 + 13 = 53 below the top.
        local = {is_output ? f.node_width : 0, f.row_cursor + kRowHeight / 2};
        dir = {is_output ? 1.0f : -1.0f, 0};
    } else if (side == kPortLeft) {
        dir = {-1, 0};
    } else if (side == kPortRight) {
        dir = {1, 0};
    } else if (side == kPortTop) {
        dir = {0, -1};
    } else {
        dir = {0, 1}; // sides past 4 point down and stay at the top-left corner
    }

    const std::uint32_t widget = port_widget_id(f.editor_id, port_id);
    // The hit box shrinks with the zoom but not below 14: it is 18 at zoom 1 and 14, not 9, at
    // zoom 0.5. place_side_ports repeats this formula and must agree with it, or moved ports would
    // be off centre.
    const float box = std::max(14.0f, 18 * f.zoom);
    std::int32_t node = absolute_box(ctx, widget, local.x * f.zoom - box / 2, local.y * f.zoom - box / 2, box, box);
    ctx.nodes[std::size_t(node)].flags |= kClick;
    Response r = interact(ctx, widget, kDrag | kKeepFocus);
    const float hover = port_input(ctx, f, port_id, widget, r, is_output, o.type);

    PortGeometry g;
    g.port_id = port_id;
    g.node_id = f.node_id;
    g.is_output = is_output ? 1 : 0;
    g.type = o.type;
    g.x = f.node_position.x + local.x;
    g.y = f.node_position.y + local.y;
    g.dir_x = dir.x;
    g.dir_y = dir.y;
    g.colour_kind = o.colour;
    g.connect_mode = o.connect;
    st.now().ports.push_back(g);

    NodeRow row;
    row.kind = is_output ? kRowOutput : kRowInput;
    row.port_id = port_id;
    row.type = o.type;
    row.y = f.row_cursor;
    row.hover = hover;
    row.side = side;
    row.connected = connected;
    row.is_output = is_output;
    row.colour = o.colour;
    if (side == kPortInRow) {
        row.label = std::string(visible_label(label));
        row.height = kRowHeight;
        f.row_cursor += kRowHeight;
        f.node_has_rows = true;
    } else {
        // A side port takes no height and leaves node_has_rows alone, so a node with nothing but
        // side ports still gets kEmptyNodeHeight.
        row.height = 0;
        // Positions are stored as indices because both vectors can still grow and move. The
        // geometry is already pushed, hence size() - 1, while the row is pushed just below, so its
        // index is the present size().
        if (side <= kPortBottom)
            f.side_ports.push_back({st.rows.size(), st.now().ports.size() - 1, node, side, o.side_position});
    }
    st.rows.push_back(std::move(row));
    return connected;
}

// Undoes begin_node_body in reverse order, then adds a row for the area so that later ports start
// beneath it.
void close_area(Ctx& ctx, NodeEditorFrame& f) {
    pop_id(ctx);
    end_container(ctx);
    // Ports and nodes declared after the area work in screen coordinates again, so the real
    // pointer has to come back first.
    ctx.mouse_x = f.saved_mouse_x;
    ctx.mouse_y = f.saved_mouse_y;
    ctx.previous_mouse_x = f.saved_previous_x;
    ctx.previous_mouse_y = f.saved_previous_y;
    f.area_open = false;
    // This frame's layout has not measured the area yet, so last frame's height stands in, or 30
    // the first time. The extra 6 is spacing; with 30 the row takes 36.
    std::optional<Rect> was = recorded_rect(ctx, f.area_id);
    NodeRow row;
    row.kind = kRowContent;
    row.y = f.row_cursor;
    row.height = (was ? was->height : 30) + 6;
    f.state->rows.push_back(row);
    f.row_cursor += row.height;
    f.node_has_rows = true;
}

// Places the node's side ports along their sides once its height is known.
void place_side_ports(Ctx& ctx, NodeEditorFrame& f, float width, float height) {
    NodeEditorState& st = *f.state;
    const float box = std::max(14.0f, 18 * f.zoom);
    for (std::uint8_t side = kPortLeft; side <= kPortBottom; ++side) {
        int spread = 0;
        // Ports without a position of their own are counted first, as their spacing depends on how
        // many share the side.
        for (const SidePort& s : f.side_ports) spread += (s.side == side && s.position <= 0) ? 1 : 0;
        int k = 0;
        for (const SidePort& s : f.side_ports) {
            if (s.side != side) continue;
            // Two unpositioned ports land at 1/3 and 2/3 of the side. A port with position 0.25
            // sits at a quarter and uses up no slot, because k advances only for unpositioned
            // ones; values above 1 are held at the far end.
            float t = s.position > 0 ? std::min(s.position, 1.0f) : float(++k) / float(spread + 1);
            Point local = side == kPortLeft    ? Point{0, t * height}
                          : side == kPortRight ? Point{width, t * height}
                          : side == kPortTop   ? Point{t * width, 0}
                                               : Point{t * width, height};
            // The drawn row, the geometry that edges attach to and the hit box must all move
            // together; the first is relative to the node, the second in graph coordinates and the
            // third zoomed.
            NodeRow& row = st.rows[s.row];
            row.outline_x = local.x;
            row.outline_y = local.y;
            PortGeometry& g = st.now().ports[s.port];
            g.x = f.node_position.x + local.x;
            g.y = f.node_position.y + local.y;
            Node& n = ctx.nodes[std::size_t(s.layout_node)];
            n.abs_x = local.x * f.zoom - box / 2;
            n.abs_y = local.y * f.zoom - box / 2;
        }
    }
    f.side_ports.clear();
}

// Ends the open node, first closing an area left open so that its row counts towards the height.
// The height must be settled before the side ports are placed, and the id and container are popped
// in the reverse order of begin_node.
void close_node(Ctx& ctx, NodeEditorFrame& f) {
    if (f.area_open) close_area(ctx, f);
    pop_id(ctx);
    NodeEditorState& st = *f.state;
    // Two port rows give 40 + 52 + 8 = 100. A minimum height of 120 raises the node to 120, but
    // the natural 100 is recorded beside it.
    const float natural = f.node_has_rows ? f.row_cursor + 8 : kEmptyNodeHeight;
    const float height = std::max(natural, f.node_min_height);
    ctx.nodes[std::size_t(f.node_layout)].height = fixed(height * f.zoom);
    // Nodes do not nest, so all rows added since first_row belong to this one.
    f.node_paint->row_count = st.rows.size() - f.first_row;
    place_side_ports(ctx, f, f.node_width, height);
    st.now().nodes.push_back({f.node_id, f.node_position.x, f.node_position.y, f.node_width, height, natural});
    end_container(ctx);
    f.node_open = false;
    // begin_node gave the paint the frame, and the frame holds the paint; letting go here means
    // the two cannot keep each other alive.
    f.node_paint.reset();
}

// Absolute children of the editor in three layers: everything but selected
// nodes, then the selected nodes, then the overlay and the minimap.
void layer_children(Ctx& ctx, NodeEditorFrame& f, std::int32_t overlay, std::int32_t minimap) {
    // Only sibling links change below and no node is created, so this reference stays valid.
    Node& editor = ctx.nodes[std::size_t(f.layout_node)];
    std::vector<std::int32_t> base, raised, top;
    auto selected_node = [&](std::int32_t c) {
        for (const auto& [node, selected] : f.layering)
            if (node == c) return selected;
        // Children that begin_node did not record count as unselected.
        return false;
    };
    for (std::int32_t c = editor.first_absolute; c >= 0; c = ctx.nodes[std::size_t(c)].next_sibling) {
        if (c == overlay || c == minimap)
            top.push_back(c);
        else if (selected_node(c))
            raised.push_back(c);
        else
            base.push_back(c);
    }
    // Order within a layer is kept: A, B (selected), C, overlay becomes A, C, B, overlay.
    base.insert(base.end(), raised.begin(), raised.end());
    base.insert(base.end(), top.begin(), top.end());
    editor.first_absolute = base.empty() ? -1 : base.front();
    editor.last_absolute = base.empty() ? -1 : base.back();
    // Every link is rewritten, including the last one to -1; a stale link would make the list skip
    // children or loop.
    for (std::size_t i = 0; i < base.size(); ++i)
        ctx.nodes[std::size_t(base[i])].next_sibling = i + 1 < base.size() ? base[i + 1] : -1;
}

// Drops selection and drag state that refers to nodes, ports or edges not declared this frame. It
// must run after all declarations, or things still to come would look deleted.
void trim_to_frame(NodeEditorState& st) {
    const GraphFrame& g = st.now();
    // Walking backwards makes the swap with the last element correct, since that element has
    // already been checked. The order of the selection is not preserved.
    for (std::size_t i = st.selection.size(); i-- > 0;) {
        if (find_node(g, st.selection[i])) continue;
        st.selection[i] = st.selection.back();
        st.selection.pop_back();
    }
    auto edge_exists = [&](std::uint32_t id) {
        return std::any_of(g.edges.begin(), g.edges.end(), [&](const EdgeGeometry& e) { return e.edge_id == id; });
    };
    if (st.edge_selected && !edge_exists(st.selected_edge)) st.edge_selected = false;
    if (st.mode == NodeEditorMode::connecting) {
        const PortGeometry* origin = find_port(g, st.origin_port);
        if (!origin || port_absent(*origin)) st.mode = NodeEditorMode::idle;
    }
    if ((st.mode == NodeEditorMode::dragging_bend || st.mode == NodeEditorMode::dragging_label) &&
        !edge_exists(st.dragged_edge))
        st.mode = NodeEditorMode::idle;
}

} // namespace

// ---- ids ---------------------------------------------------------------------------

std::uint32_t node_editor_id(const Ctx& ctx, std::string_view label) {
    return id_from_label(ctx, label.empty() ? std::string_view("node-editor") : label);
}
std::uint32_t node_widget_id(std::uint32_t editor_id, std::uint32_t node_id) {
    return part_id(editor_id, node_id, kNodeSalt);
}
std::uint32_t port_widget_id(std::uint32_t editor_id, std::uint32_t port_id) {
    return part_id(editor_id, port_id, kPortSalt);
}
// Seeded with the node's widget id, not the editor's, so area 0 of two nodes gets different ids.
std::uint32_t node_area_id(std::uint32_t node_widget, std::uint32_t area) { return part_id(node_widget, area, kAreaSalt); }

// ---- shared lookups --------------------------------------------------------------

bool NodeEditorState::is_selected(std::uint32_t node) const {
    return std::find(selection.begin(), selection.end(), node) != selection.end();
}

// The first match wins when an id is declared twice, and direction is not compared. The pointer
// goes into g.ports, so it lasts only until that vector changes.
const PortGeometry* find_port(const GraphFrame& g, std::uint32_t port_id) {
    for (const PortGeometry& p : g.ports)
        if (p.port_id == port_id) return &p;
    return nullptr;
}

const NodeGeometry* find_node(const GraphFrame& g, std::uint32_t node_id) {
    for (const NodeGeometry& n : g.nodes)
        if (n.node_id == node_id) return &n;
    return nullptr;
}

// Both pointers are written even when the result is false, and either may then be null.
bool edge_ports(const GraphFrame& g, const EdgeGeometry& e, const PortGeometry*& output, const PortGeometry*& input) {
    output = find_port(g, e.from_port);
    input = find_port(g, e.to_port);
    return output && input && !port_absent(*output) && !port_absent(*input);
}

// Zero and negative types match anything: 0 with 5 and 3 with 3 are compatible, 3 with 5 is not.
bool types_compatible(std::int32_t a, std::int32_t b) { return a <= 0 || b <= 0 || a == b; }

// ---- the editor --------------------------------------------------------------------

bool node_editor(Ctx& ctx, std::string_view label, NodeEditorView& view, const NodeEditorOptions& o) {
    // Opens an editor and makes it current. After a false return nothing was opened, so the caller
    // must not call end_node_editor: that would close the outer editor.
    EditorSlot& s = slot(ctx);
    if (s.current && s.current->frame == ctx.frame) return false; // editors do not nest
    if (s.current) s.current->node_paint.reset(); // an editor left open in an earlier frame
    s.current.reset();

    auto frame = std::make_shared<NodeEditorFrame>();
    NodeEditorFrame& f = *frame;
    f.frame = ctx.frame;
    f.editor_id = node_editor_id(ctx, label);
    f.state = editor_state(ctx, f.editor_id);
    f.options = o;
    f.min_zoom = o.min_zoom > 0 ? o.min_zoom : 0.25f;
    // A maximum not above the minimum becomes 2, or the minimum itself when that is already 2 or
    // more. With min 3 and max 1 both end as 3, so the clamp below always gets an ordered range.
    f.max_zoom = o.max_zoom > f.min_zoom ? o.max_zoom : (f.min_zoom < 2 ? 2.0f : f.min_zoom);
    f.grid = std::max(0.0f, o.grid);
    f.pick_distance = o.pick_distance > 0 ? o.pick_distance : 10;

    NodeEditorState& st = *f.state;
    // The buffers swap before the clear, so the frame just finished becomes last_frame() and only
    // the older one is erased. port_connected depends on that.
    st.current ^= 1;
    st.now().clear();
    st.rows.clear();
    // Requests the caller did not take are dropped here, and the read positions return to zero
    // along with their queues.
    st.connections.clear();
    st.removed_edges.clear();
    st.deleted_nodes.clear();
    st.read_connection = st.read_removed = st.read_deleted = 0;
    st.highlight_set = false;
    st.highlighted_node = 0;
    st.pending_move = {};

    // Written as a negation so that NaN, for which every comparison is false, is also replaced by
    // 1.
    if (!(view.zoom > 0)) view.zoom = 1;
    view.zoom = std::clamp(view.zoom, f.min_zoom, f.max_zoom);
    f.zoom = view.zoom;

    // The rectangle comes from the previous layout. On an editor's first frame there is none, so
    // rect_known is not set.
    if (std::optional<Rect> r = recorded_rect(ctx, f.editor_id); r && (r->width > 0 || r->height > 0)) {
        f.rect = *r;
        f.rect_known = true;
        f.origin = {r->x, r->y};
    }
    f.pan_origin = {f.origin.x + view.pan_x, f.origin.y + view.pan_y};

    editor_input(ctx, f, view);

    std::int32_t node = new_node(ctx, f.editor_id);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.width = size_option(o.width, o.width_kind, fill(1));
        n.height = size_option(o.height, o.height_kind, fixed(kDefaultHeight));
        const std::uint8_t density = effective_density(ctx, o.density);
        // Padding for the sides the options leave unset: 8, 12 or 15 by density.
        const float step = density == 0 ? 8.0f : density >= 2 ? 15.0f : 12.0f;
        const int sides[4] = {kLeft, kTop, kRight, kBottom};
        for (int i = 0; i < 4; ++i) n.padding[sides[i]] = o.padding[i].set ? o.padding[i].value : step;
        const auto& pal = ctx.theme.palette;
        n.background = ctx.dark ? mix(pal[kBg], pal[kSurface], 0.45f) : pal[kSunken];
        // Choosing own radii also leaves out the default border, which is set only in the other
        // branch.
        if (o.own_radii) {
            for (int i = 0; i < 4; ++i) n.radii[i] = o.corner_radii[i];
        } else {
            for (float& r : n.radii) r = ctx.theme.sizes[kRadiusMd];
            n.border_colour = pal[kBorder];
            n.border_width = 1;
        }
        n.flags |= kClip | kClick;
        n.gap = 8;
        n.align = Align::Start;
    }
    f.layout_node = node;
    const bool space_held = ctx.keys_down[kKeySpace];
    const bool over = ctx.hovered_id == f.editor_id || ctx.hovered_id == minimap_id(f.editor_id);
    if (over && st.mode == NodeEditorMode::idle && space_held) set_cursor(ctx, kCursorMove);

    enter(ctx, node);
    push_id(ctx, f.editor_id);
    // The paint receives the shared record now, although end_node_editor fills in its nodes, edges
    // and rows only later.
    set_paint(ctx, node, graph_background_paint(frame));
    s.current = frame;
    return true;
}

// Returns whether the node is selected, not whether it was opened. A container and an id are
// pushed on both paths, so end_node is due whatever the result. x and y belong to the caller and
// are changed when the node is moved.
bool begin_node(Ctx& ctx, std::uint32_t node_id, float& x, float& y, std::string_view title, const NodeOptions& o) {
    NodeEditorFrame* fp = open_frame(ctx);
    if (!fp || fp->node_open) {
        open_absorbing_container(ctx);
        push_id(ctx, node_id);
        ++slot(ctx).absorbed_nodes;
        return false;
    }
    NodeEditorFrame& f = *fp;
    NodeEditorState& st = *f.state;
    bool selected = st.is_selected(node_id);
    // Every selected node takes the same shift, which is how a group moves together. node_editor
    // zeroes pending_move each frame, so a shift is not applied twice.
    if (selected && (st.pending_move.x != 0 || st.pending_move.y != 0)) {
        x += st.pending_move.x;
        y += st.pending_move.y;
    }

    const std::uint32_t widget = node_widget_id(f.editor_id, node_id);
    Response r = interact(ctx, widget, kFocusable | kDrag);
    auto paint = std::make_shared<NodePaint>();
    // Input can change the selection, so the paint and the layering below use the returned value
    // and not the earlier one.
    selected = node_input(ctx, f, node_id, widget, r, {x, y}, selected, *paint);

    f.node_open = true;
    f.node_has_rows = false;
    f.node_id = node_id;
    f.node_widget = widget;
    f.node_position = {x, y};
    f.node_width = o.width > 0 ? o.width : kDefaultNodeWidth;
    f.node_min_height = std::max(0.0f, o.min_height);
    f.row_cursor = kTitleBarHeight;
    f.first_row = st.rows.size();
    f.side_ports.clear();
    f.area_counter = 0;
    f.node_screen = f.to_screen(x, y);

    // Child boxes are placed relative to the editor, hence the subtraction of its origin. The
    // height stays 0 until close_node knows the rows.
    std::int32_t node = absolute_box(ctx, widget, f.node_screen.x - f.origin.x, f.node_screen.y - f.origin.y,
                                     f.node_width * f.zoom, 0);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        for (float& radius : n.radii) radius = f.zoom * ctx.theme.sizes[kRadiusSm];
        // Opacity applies only strictly between 0 and 1, so 0 leaves the node as it is and does
        // not hide it.
        if (o.opacity > 0 && o.opacity < 1) n.opacity = o.opacity;
        n.flags |= kClick;
    }
    paint->title = std::string(visible_label(title));
    if (o.icon) paint->icon = std::string(*o.icon);
    if (o.trailing) paint->trailing = std::string(*o.trailing);
    paint->frame = slot(ctx).current;
    paint->first_row = f.first_row;
    paint->lift = selected && st.lift > 0.01f ? st.lift : 0;
    paint->selected = selected;
    paint->ports_on_hover = o.ports_on_hover;
    paint->dashed = o.dashed_outline;
    paint->colour = o.colour;
    set_paint(ctx, node, graph_node_paint(paint));
    f.node_paint = paint;
    f.node_layout = node;
    f.layering.emplace_back(node, selected);
    enter(ctx, node);
    push_id(ctx, node_id);
    return selected;
}

bool input_port(Ctx& ctx, std::uint32_t port_id, std::string_view label, const PortOptions& options) {
    return add_port(ctx, port_id, label, options, false);
}

bool output_port(Ctx& ctx, std::uint32_t port_id, std::string_view label, const PortOptions& options) {
    return add_port(ctx, port_id, label, options, true);
}

void begin_node_body(Ctx& ctx) {
    NodeEditorFrame* fp = open_frame(ctx);
    if (!fp || !fp->node_open || fp->area_open) {
        // No id is pushed here, unlike in begin_node, and end_node_body accordingly pops none for
        // an absorbed area.
        open_absorbing_container(ctx);
        ++slot(ctx).absorbed_areas;
        return;
    }
    NodeEditorFrame& f = *fp;
    const std::uint32_t index = f.area_counter++;
    f.area_id = node_area_id(f.node_widget, index);
    std::optional<Rect> was = recorded_rect(ctx, f.area_id);
    // Half of last frame's height; 15 matches the fallback of 30 in close_area.
    const float half = was ? was->height / 2 : 15;
    const float z = f.zoom;
    // Left unzoomed, because the content is laid out at its natural size and scaled as a whole: a
    // default node gives 184 - 28 = 156.
    const float width = f.node_width - 2 * kAreaInset;
    const Point at{kAreaInset * z, (f.row_cursor + 3) * z};

    std::int32_t node = absolute_box(ctx, f.area_id, at.x, at.y, width, 0);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.height = fit();
        n.gap = 6;
        if (std::fabs(z - 1) > 0.0001f) {
            // The core scales about the centre; move it back to the top-left corner.
            n.scale = z;
            // At zoom 2 a width of 156 grows by 78 on each side; shifting by 1 * 156 / 2 = 78
            // brings the left edge back.
            n.translate_x = (z - 1) * width / 2;
            n.translate_y = (z - 1) * half;
        }
    }
    const Point origin{f.node_screen.x + at.x, f.node_screen.y + at.y};
    f.saved_mouse_x = ctx.mouse_x;
    f.saved_mouse_y = ctx.mouse_y;
    f.saved_previous_x = ctx.previous_mouse_x;
    f.saved_previous_y = ctx.previous_mouse_y;
    // Widgets inside are laid out unscaled, so the pointer is mapped to match: with the origin at
    // 100 and zoom 2, a pointer at 140 becomes 120. The previous position gets the same mapping,
    // so movement is in unscaled units too.
    ctx.mouse_x = (ctx.mouse_x - origin.x) / z + origin.x;
    ctx.mouse_y = (ctx.mouse_y - origin.y) / z + origin.y;
    ctx.previous_mouse_x = (ctx.previous_mouse_x - origin.x) / z + origin.x;
    ctx.previous_mouse_y = (ctx.previous_mouse_y - origin.y) / z + origin.y;
    f.area_open = true;
    enter(ctx, node);
    push_id(ctx, kAreaIdBase + index);
}

void end_node_body(Ctx& ctx) {
    EditorSlot& s = slot(ctx);
    // An absorbed area was opened inside whatever is open now, so it has to close first.
    if (s.absorbed_areas > 0) {
        --s.absorbed_areas;
        end_container(ctx);
        return;
    }
    NodeEditorFrame* f = open_frame(ctx);
    if (f && f->node_open && f->area_open) close_area(ctx, *f);
}

void end_node(Ctx& ctx) {
    EditorSlot& s = slot(ctx);
    // An absorbed node opened within a real one is the inner of the two, so the first end_node
    // belongs to it.
    if (s.absorbed_nodes > 0) {
        --s.absorbed_nodes;
        pop_id(ctx);
        end_container(ctx);
        return;
    }
    NodeEditorFrame* f = open_frame(ctx);
    if (f && f->node_open) close_node(ctx, *f);
}

// Records an edge and returns whether it is selected. It is refused while a node is open, and its
// ports are not looked up here, so edges may come before their nodes. During a drag the new bend
// or label position is written into the caller's options, which must be kept for the change to
// last.
bool edge(Ctx& ctx, std::uint32_t edge_id, std::uint32_t from_port, std::uint32_t to_port, std::string_view label,
          EdgeOptions& o) {
    NodeEditorFrame* fp = open_frame(ctx);
    if (!fp || fp->node_open) return false;
    NodeEditorState& st = *fp->state;
    // Waiting for edge_drag_moved keeps a press without movement from giving the edge a bend.
    if (st.dragged_edge == edge_id && st.edge_drag_moved) {
        if (st.mode == NodeEditorMode::dragging_bend) {
            o.has_bend = 1;
            o.bend_position = st.dragged_bend;
        } else if (st.mode == NodeEditorMode::dragging_label) {
            o.label_position = st.dragged_label;
        }
    }
    EdgeGeometry e;
    e.label = std::string(visible_label(label));
    e.has_bend = o.has_bend;
    e.bend_position = o.bend_position;
    e.edge_id = edge_id;
    e.from_port = from_port;
    e.to_port = to_port;
    e.label_position = o.label_position;
    e.orthogonal = o.orthogonal;
    e.dashed = o.dashed;
    e.start_marker = o.start_marker;
    e.end_marker = o.end_marker;
    st.now().edges.push_back(std::move(e));
    return st.edge_selected && st.selected_edge == edge_id;
}

// The options are temporary, so a bend or label drag shows while it lasts but is not kept
// afterwards.
bool plain_edge(Ctx& ctx, std::uint32_t edge_id, std::uint32_t from_port, std::uint32_t to_port) {
    EdgeOptions none;
    return edge(ctx, edge_id, from_port, to_port, {}, none);
}

void end_node_editor(Ctx& ctx) {
    EditorSlot& s = slot(ctx);
    if (!s.current || s.current->frame != ctx.frame) return;
    // This copy keeps the record alive after s.current is reset below.
    std::shared_ptr<NodeEditorFrame> frame = s.current;
    NodeEditorFrame& f = *frame;
    NodeEditorState& st = *f.state;
    if (f.node_open) close_node(ctx, f);
    pop_id(ctx);

    // Created after all nodes are declared; layer_children then keeps it, and the minimap, last.
    std::int32_t overlay = absolute_box(ctx, 0, 0, 0, 0, 0);
    set_paint(ctx, overlay, graph_overlay_paint(frame));
    std::int32_t minimap = -1;
    if (f.options.minimap && st.minimap_visible) {
        const Rect m = st.minimap_rect;
        minimap = absolute_box(ctx, minimap_id(f.editor_id), m.x - f.origin.x, m.y - f.origin.y, m.width, m.height);
        ctx.nodes[std::size_t(minimap)].flags |= kClick;
    }
    layer_children(ctx, f, overlay, minimap);
    end_container(ctx);

    trim_to_frame(st);
    // The record gets its own copies, because the state's buffers are cleared and reused by later
    // frames.
    f.ports = st.now().ports;
    f.port_index.clear();
    for (std::size_t i = 0; i < f.ports.size(); ++i) f.port_index.emplace_back(f.ports[i].port_id, std::uint32_t(i));
    // Sorted by port id and then by index, so lookups can search it and the first declaration of a
    // repeated id comes first.
    std::sort(f.port_index.begin(), f.port_index.end());
    f.edges = st.now().edges;
    f.nodes = st.now().nodes;
    f.rows = st.rows;

    s.current.reset();
    s.last_editor = f.editor_id;
    s.last_frame = ctx.frame;
}

// ---- requests and selection --------------------------------------------------------

std::optional<std::pair<std::uint32_t, std::uint32_t>> take_connection(Ctx& ctx) {
    std::shared_ptr<NodeEditorState> st = request_owner(ctx);
    if (!st || st->read_connection + 2 > st->connections.size()) return std::nullopt;
    std::pair<std::uint32_t, std::uint32_t> pair{st->connections[st->read_connection],
                                                 st->connections[st->read_connection + 1]};
    st->read_connection += 2;
    return pair;
}

std::optional<std::uint32_t> take_removed_edge(Ctx& ctx) {
    std::shared_ptr<NodeEditorState> st = request_owner(ctx);
    if (!st || st->read_removed >= st->removed_edges.size()) return std::nullopt;
    return st->removed_edges[st->read_removed++];
}

std::optional<std::uint32_t> take_deleted_node(Ctx& ctx) {
    std::shared_ptr<NodeEditorState> st = request_owner(ctx);
    if (!st || st->read_deleted >= st->deleted_nodes.size()) return std::nullopt;
    return st->deleted_nodes[st->read_deleted++];
}

// Replaces the whole selection, or clears it when no node is given, and deselects any edge. The
// node need not exist yet, but if it is not declared by the editor's next end_node_editor,
// trim_to_frame removes it.
void select_node(Ctx& ctx, std::string_view label, std::optional<std::uint32_t> node_id) {
    std::shared_ptr<NodeEditorState> st = editor_state(ctx, node_editor_id(ctx, label));
    st->selection.clear();
    if (node_id) st->selection.push_back(*node_id);
    st->edge_selected = false;
}

// Returns a copy, so the caller can change nodes or the selection while walking it.
std::vector<std::uint32_t> selected_nodes(Ctx& ctx, std::string_view label) {
    return editor_state(ctx, node_editor_id(ctx, label))->selection;
}

} // namespace quorl
