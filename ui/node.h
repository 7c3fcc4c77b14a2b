// Layout nodes and the Style record views open containers with. A frame's
// nodes form one tree per root (the frame root, each layer root); the solver
// fills in sizes and positions, the node painter draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ui/colour.h"

namespace quorl {

struct Ctx;

enum class SizeKind : std::uint8_t { Fit = 0, Fill = 1, Fixed = 2, Percent = 3 };
enum class Direction : std::uint8_t { Column = 0, Row = 1, Stack = 2, Grid = 3 };
// Cross-axis alignment; Natural keeps its own cross size where the container
// would stretch it.
enum class Align : std::uint8_t { Auto = 0, Start = 1, Center = 2, End = 3, Stretch = 4, Natural = 7 };
enum class Justify : std::uint8_t { Start = 0, Center = 1, End = 2, SpaceBetween = 3, SpaceAround = 4 };
enum class TextAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

struct Size {
    float value = 0;
    SizeKind kind = SizeKind::Fit;
};
constexpr Size fit() { return {0, SizeKind::Fit}; }
constexpr Size fill(float weight = 1) { return {weight, SizeKind::Fill}; }
constexpr Size fixed(float units) { return {units, SizeKind::Fixed}; }
constexpr Size percent(float value) { return {value, SizeKind::Percent}; }

// Node flags.
enum NodeFlag : std::uint32_t {
    kTextNode = 0x1,
    kClick = 0x2,
    kScrollX = 0x4,
    kScrollY = 0x8,
    kClip = 0x10,
    kLayerRoot = 0x20,
    kOpaque = 0x40,
    kWrapText = 0x80,
    kTabular = 0x100,
    kHoverArea = 0x800,
    kPaintAfter = 0x1000,
    kAbsolute = 0x2000,
    kOnTop = 0x4000,
    kWrap = 0x8000,
    kLineStart = 0x10000,
    kNoShrinkW = 0x20000,
    kNoMinContent = 0x40000,
    // Text drawn slanted: italic without an italic face.
    kSlanted = 0x80000,
    // Drawn with the disabled look: set on every node declared in a disabled
    // scope, and by widgets disabled on their own. The painter dims such a
    // subtree once, at its top node, so nested scopes do not dim again.
    kDisabledLook = 0x200,
};
constexpr float kDisabledOpacity = 0.45f;

enum SolverMark : std::uint8_t {
    // A column whose children were placed top to bottom, each with an area
    // and none drawn on top: past the clip's bottom edge the rest are hidden.
    kOrderedChildren = 0x1,
    // A column or stack of leaves whose heights need no width: they and its
    // own were measured with the widths, and the children take their widths
    // as they are placed.
    kWidthsWhilePlacing = 0x2,
};

// One line of a wrapped text: bytes [start, end) and its width.
struct WrappedLine {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    float width = 0;
};

// Custom painting of a node: called with the node's index.
using PaintFn = std::function<void(Ctx&, std::int32_t node)>;
// Per-glyph recolouring of a text node: (byte offset in the text arena, pen x,
// line y, dy out in logical units, colour) -> colour; alpha 0 hides the glyph.
using TextPaintFn =
    std::function<Colour(Ctx&, std::uint32_t byte, float x, float line_y, float& dy, Colour colour)>;

constexpr float kNoMaximum = 1e9f;

enum Padding : int { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

struct Node {
    // Ordered by use: the solver's passes walk every node several times a
    // frame, so the fields they read come first and share few cache lines;
    // painting, layers and transforms follow.
    std::int32_t parent = -1, first_child = -1, next_sibling = -1, first_absolute = -1;
    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    Size width, height;
    float x = 0, y = 0, w = 0, h = 0;  // rectangle, written by the solver
    float padding[4] = {0, 0, 0, 0};   // top, right, bottom, left
    float gap = 0;
    float min_w = 0, max_w = kNoMaximum, min_h = 0, max_h = kNoMaximum;
    // Measured by the solver.
    float pref_w = 0, pref_h = 0, measured_min_w = 0, measured_min_h = 0;
    float scroll_x = 0, scroll_y = 0;
    std::uint32_t text_start = 0, text_length = 0;
    std::int32_t font = 0;
    float font_size = 13;
    float line_height = 1.45f;
    std::uint32_t child_count = 0;
    std::uint32_t line_count = 0, computed_columns = 0;
    std::uint32_t grid_columns = 0;
    float grid_cell_width = 0;
    float width_hint = 0; // replaces the content width of a Fit node when above 0
    // Wrapped lines of a text node: a range of the frame's wrapped_lines.
    std::uint32_t lines_first = 0;
    std::uint32_t lines_count = 0;
    Direction direction = Direction::Column;
    Align align = Align::Auto;
    Justify justify = Justify::Start;
    Align align_self = Align::Auto;
    TextAlign text_align = TextAlign::Left;
    std::uint8_t placement = 0;
    std::uint8_t elevation = 0;
    // What the solver found of a node's children (SolverMark bits).
    std::uint8_t solver_marks = 0;

    std::int32_t last_child = -1, last_absolute = -1;
    std::int32_t anchor = -1; // node an absolute child is placed against; -1: its parent
    float radii[4] = {0, 0, 0, 0}; // top-left, top-right, bottom-right, bottom-left
    std::int32_t paint_callback = -1;      // index into the frame's paint callbacks
    std::int32_t text_paint_callback = -1; // index into the frame's text paint callbacks
    float clip_outset_x = 0, clip_outset_y = 0;
    float clip_cut_left = 0; // the clip starts this far inside the left edge (something pinned covers it)
    Colour text_colour = 0;
    Colour background = 0, border_colour = 0;
    float border_width = 0, shadow_strength = 1;
    float blur_radius = 0;
    float opacity = 1, scale = 1, translate_x = 0, translate_y = 0;
    // Layers: set by open_layer, absolute_box and the code that opens a layer.
    std::uint32_t layer_id = 0;
    std::uint32_t layer_order = 0, layer_anchor = 0;
    float layer_gap = 0, abs_x = 0, abs_y = 0, layer_top_offset = 0;
    std::uint32_t layer_sequence = 0;
};

// The frame's node list copies a made node into each new slot in two
// halves: as one piece the compiler turns the copy into a string
// instruction that is slow to start, and a list of thousands of rows pays
// that start once a row.
template <class T> struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <class U> NodeAllocator(const NodeAllocator<U>&) {}
    T* allocate(std::size_t count) { return std::allocator<T>{}.allocate(count); }
    void deallocate(T* at, std::size_t count) { std::allocator<T>{}.deallocate(at, count); }
    void construct(Node* at, const Node& from) {
        constexpr std::size_t kHalf = sizeof(Node) / 2;
        auto* to = reinterpret_cast<unsigned char*>(at);
        std::memcpy(to, &from, kHalf);
        std::memcpy(to + kHalf, reinterpret_cast<const unsigned char*>(&from) + kHalf, sizeof(Node) - kHalf);
    }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const NodeAllocator<U>&) const { return true; }
};
static_assert(std::is_trivially_copyable_v<Node>);

// What a container is opened with. Zero means "not set" for the optional
// sizes, paddings and radii; padding per side: override, the side's own
// value, the axis value, the all-sides value, else 0.
struct Style {
    std::optional<float> padding_override[4]; // top, right, bottom, left; wins, also 0
    Size width, height;
    std::optional<std::string_view> label;
    float min_width = 0, max_width = 0, min_height = 0, max_height = 0;
    float padding = 0, padding_x = 0, padding_y = 0;
    float padding_top = 0, padding_right = 0, padding_bottom = 0, padding_left = 0;
    float gap = 0;
    std::uint32_t grid_columns = 0;
    float grid_cell_width = 0;
    Colour background = 0, border_colour = 0;
    float border_width = 0;
    float corner_radius = 0;
    float corner_radii[4] = {0, 0, 0, 0};
    float opacity = 0;
    bool wrap = false, scroll_x = false, scroll_y = false, clip = false;
    Direction direction = Direction::Column;
    std::uint8_t elevation = 0;
    Align align = Align::Auto;
    Justify justify = Justify::Start;
};

} // namespace quorl
