// The frame context's record: everything quorl keeps for one window, between
// frames and during one. Views do not touch these fields directly but go
// through the operations of ui/quorl.h; the window that owns the context
// writes the window fields and reads the published draw data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/colour.h"
#include "ui/drawlist.h"
#include "ui/wheel.h"
#include "ui/node.h"
#include "ui/rect.h"
#include "ui/theme.h"
#include "ui/truetype.h"

namespace quorl {

struct Ctx;

// ---- bounds of the context's stacks ---------------------------------------
constexpr int kMaxIds = 64;
constexpr int kMaxOpenContainers = 256;
constexpr int kMaxLayerIds = 32;
constexpr int kMaxClips = 64;
constexpr int kMaxLayers = 32;
constexpr int kMaxDisabledScopes = 32;
constexpr int kMaxShownPopups = 16;
constexpr int kMaxPopups = 32;
constexpr std::size_t kMaxTextInput = 255;
constexpr std::size_t kTextArenaCapacity = 65536;

// ---- input -----------------------------------------------------------------

enum Key : std::uint8_t {
    kKeyNone = 0,
    kKeyTab = 1, kKeyEnter, kKeyEscape, kKeyBackspace, kKeyDelete, kKeySpace,
    kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown,
    kKeyA = 15, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL, kKeyM,
    kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ,
    kKey0 = 41, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9,
    kKeyF2 = 51, // edits the selected cell of a grid
    kKeyF5 = 52, // reads a view's data again
};
constexpr int kKeyCount = 53;
static_assert(kKeyZ == 40 && kKey9 == 50 && kKeyF5 == kKeyCount - 1);

enum Modifier : std::uint32_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// ---- hooks the window installs --------------------------------------------

// Texture store of the window's renderer; the frame end keeps the glyph
// atlas in it.
struct PlatformHook {
    virtual ~PlatformHook() = default;
    // Handles are never 0.
    virtual std::uint64_t create_texture(std::uint32_t width, std::uint32_t height,
                                         std::uint8_t bytes_per_pixel,
                                         const std::uint8_t* pixels) = 0;
    virtual void update_texture(std::uint64_t handle, std::uint32_t x, std::uint32_t y,
                                std::uint32_t w, std::uint32_t h, const std::uint8_t* pixels,
                                std::uint32_t stride) = 0;
    virtual void destroy_texture(std::uint64_t handle) = 0;
};

// The window's way to the system: clipboard, cursor, caret, window commands.
struct ClipboardHook {
    virtual ~ClipboardHook() = default;
    virtual void set_clipboard_text(const std::string& text) = 0;
    virtual std::optional<std::string> get_clipboard_text() = 0;
    virtual void set_cursor(std::uint8_t cursor_code) = 0;
    virtual void set_text_caret(float x, float y, float width, float height) = 0;
    virtual void window_command(std::uint8_t code) = 0;
    virtual bool is_maximized() = 0;
};

// Text that arrived while the frame's input buffer was full. Characters are
// never split and never dropped; they move into later frames in order.
struct TypedQueue {
    std::string pending;
};

// ---- per-id memory ----------------------------------------------------------

// One unique address per state type serves as its tag.
template <class T>
const void* state_type_tag() {
    static const char tag = 0;
    return &tag;
}

struct StateObject {
    const void* tag = nullptr;
    std::shared_ptr<void> object;
};

struct StateEntry {
    std::vector<StateObject> objects; // at most one per type, in creation order
    std::uint64_t last_seen = 0;
    float x = 0, y = 0, width = 0, height = 0;
    bool rect_valid = false;
};

// The state of a scroll container, kept under its id.
struct ScrollState {
    float offset_x = 0, offset_y = 0; // shown offsets
    float target_x = 0, target_y = 0;
    float content_width = 0, content_height = 0;
    float viewport_width = 0, viewport_height = 0;
    float bar_visibility = 0; // 0..1
    std::uint32_t fade_rgb = 0;
    std::uint8_t fade_alpha = 0;
    bool bar_hovered = false;
    bool bar_dragging = false;
    float drag_grab = 0; // pointer y minus thumb top when a drag began
    bool bar_x_pinned = false; // the horizontal bar stays shown while the content is wider
    bool bar_x_hovered = false, bar_x_dragging = false;
    float drag_grab_x = 0; // pointer x minus thumb left when a drag began
    double last_scroll = 0; // frame clock of the last wheel or drag scroll; 0 never
};

// A spring-animated value, kept under id XOR kSpringKey.
struct SpringState {
    float value = 0;
    float velocity = 0;
    bool initialised = false;
};

// Small per-widget values (toggles, hover fades, counters).
struct ValuePair {
    std::uint32_t a = 0, b = 0;
};
struct SingleValue {
    std::uint32_t v = 0;
};

// ---- tables ---------------------------------------------------------------------

// One column's layout as the table's cells take it.
struct TableColumnLayout {
    float width = 0;
    std::uint8_t width_kind = 0; // 0 fill with weight 1, else the width kind byte
    std::uint8_t align = 0;      // Justify of the cell's content
};

// An open table, innermost last on the context's table stack: pushed by
// table_begin, read by the row and cell steps, popped when the table ends.
struct TableRecord {
    std::vector<TableColumnLayout> columns;
    std::uint32_t id = 0;
    std::uint32_t cell_index = 0; // next cell of the open row
    std::uint32_t row_count = 0;
    std::int32_t last_row_node = -1;
    bool row_open = false;
    bool compact = false;
    bool striped = false;
    std::uint8_t row_sense = 0;
    bool fixed_height = false; // the body has its own scroll container to close
};

// ---- interaction -------------------------------------------------------------

struct HitRect {
    float x = 0, y = 0, width = 0, height = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t layer = 0;
};

// Where a text node was painted in the last frame: its box in window
// logical units after every scale and move of the layers around it, cut to
// what its clips let show. Texts the frame built but did not paint (cut
// away, off the window) have none.
struct PaintedText {
    float x = 0, y = 0, width = 0, height = 0;
    std::uint32_t text_start = 0, text_length = 0;  // in the frame's text arena, or in painted_own_text when own
    bool own = false;  // drawn by a paint callback (a log's lines), not by a text node
    // Above 0: the text was wider than its box and was cut with "…"; this
    // is the width its whole text needs, in logical units.
    float cut_width = 0;
};

// A one-line text the last paint cut with "…": its box as the layout placed
// it (where the pointer finds it), its layer and its whole text, for the
// tooltip that shows what the box could not.
struct CutText {
    float x = 0, y = 0, width = 0, height = 0;
    std::uint32_t layer = 0;
    std::uint32_t text_start = 0, text_length = 0;  // in the context's cut_text_store
};

struct Response {
    bool hovered = false;
    bool held = false;
    bool clicked = false;
    bool secondary_clicked = false;
    bool double_clicked = false;
    bool focused = false;
    bool active = false;
    bool released = false;
    bool key_activated = false;
    bool focus_visible = false;
};

// Sense flags of interact.
enum Sense : std::uint32_t {
    kFocusable = 1,
    kDrag = 2,
    kKeepFocus = 4,
    kNoKeyActivate = 8,
};

// The open/closed switch of a label-keyed popup; its drawing is the popup
// widget's concern.
struct PopupRecord {
    std::uint32_t id = 0;
    bool open = false;
    float animation = 0;
    std::uint64_t last_seen = 0;
    std::uint64_t opened_frame = 0;
    std::uint32_t anchor = 0;
};

struct ShownPopup {
    std::uint32_t id = 0;
    std::uint32_t item_counter = 0;
    bool closing = false;
};

struct TooltipState {
    std::uint32_t target = 0;
    double hover_start = 0;
    double last_visible = -1e9;
    std::uint32_t shown_id = 0;
    std::string text;
    std::uint64_t shown_frame = 0;
    std::uint64_t asked_frame = 0;  // a widget asked for its own tooltip under the pointer
};

// ---- text --------------------------------------------------------------------

constexpr int kAsciiKerningPairs = 95 * 95;
constexpr int kMaxFallbacks = 4;

// Widths of ASCII texts measured before in one font, so that the same
// labels are not measured again every frame. Direct-mapped by a hash of
// the text; an entry keeps its text, so a hit is always the same text.
constexpr std::size_t kWidthMemoEntries = 8192;
constexpr std::size_t kWidthMemoMinLength = 12;  // shorter texts measure faster than they hash
struct WidthMemoEntry {
    std::string text;
    float size = -1;
    bool tabular = false;
    float width = 0;
};
using WidthMemo = std::array<WidthMemoEntry, kWidthMemoEntries>;

// The width a text node was measured at, kept by node index for one frame:
// a view that builds the same nodes again finds its texts at the same
// indices, and a byte comparison against the last frame's text arena is
// cheaper than measuring or hashing. Only widths from the ASCII fast path,
// which depend on nothing but the font record, the size and the text.
struct MeasuredText {
    std::uint32_t start = 0, length = 0;  // in the frame's text arena
    std::int32_t font = -1;               // resolved font index; -1: none
    float size = 0;
    bool tabular = false;
    float width = 0;
};

struct FontRecord {
    FontInfo font;
    std::unique_ptr<WidthMemo> width_memo; // made on first use
    std::vector<std::int32_t> fallbacks;
    std::unique_ptr<std::array<float, kAsciiKerningPairs>> ascii_kerning; // built on first use
    std::array<std::uint32_t, 128> ascii_glyph{};
    std::array<float, 128> ascii_advance{}; // per em
    float units_per_em = 1000;
    float ascent = 0.8f;
    float descent = -0.2f;
    float cap_height = 0.7f;
    float digit_advance = 0;
    bool is_icon = false;
};

// Role slots of the five built-in fonts; font handles 0..4 name them.
enum FontRole : std::uint8_t { kFontRegular, kFontMedium, kFontDisplay, kFontMono, kFontIcons };
constexpr int kFontRoles = 5;
constexpr std::int32_t kFirstDirectFont = 16; // handle 16 + i names font i

// ---- glyph atlas -------------------------------------------------------------

constexpr int kAtlasStartSide = 1024;
constexpr int kAtlasMaxSide = 4096;
constexpr int kGlyphBuckets = 4096;

struct GlyphEntry {
    std::uint32_t glyph = 0;
    std::int32_t next = -1;
    std::uint16_t font = 0;
    std::uint16_t size_q = 0; // pixel size in quarter pixels
    std::int16_t x0 = 0, y0 = 0;
    std::uint16_t w = 0, h = 0;
    std::uint16_t ax = 0, ay = 0;
    std::uint8_t subpixel = 0; // thirds of a pixel
};

struct GlyphAtlas {
    std::vector<std::uint8_t> image; // 8-bit coverage, stride = width
    int width = kAtlasStartSide;
    int height = kAtlasStartSide;
    int cursor_x = 1, cursor_y = 1, shelf_height = 0;
    bool changed = false;
    int changed_x0 = 0, changed_y0 = 0, changed_x1 = 0, changed_y1 = 0;
    bool full = false;
    std::vector<GlyphEntry> entries;
    std::array<std::int32_t, kGlyphBuckets> buckets{};
    // Entries of printable ASCII glyphs for one font, pixel size and slant,
    // by character and third-pixel position, so that a plain text finds its
    // glyphs without a hash a glyph; emptied with the entries.
    struct AsciiSet {
        std::int32_t font = -1;
        std::uint16_t size_q = 0;
        std::uint8_t slant = 0;
        std::array<std::int32_t, 95 * 3> entry; // index into entries; -1: not looked up
        // Texture coordinates of each entry found (u0, v0, u1, v1) for an
        // atlas of uv_width x uv_height.
        std::array<std::array<float, 4>, 95 * 3> uv;
        int uv_width = 0, uv_height = 0;
    };
    std::vector<AsciiSet> ascii_sets;
};

// ---- painter -------------------------------------------------------------------

struct LayerEntry {
    float scale = 1, offset_x = 0, offset_y = 0, opacity = 1;
};

// ---- the record ----------------------------------------------------------------

struct CtxConfig {
    bool dark = false;
    bool skip_fonts = false; // load no built-in font
    std::uint8_t accent_preset = 0;
};

struct Ctx {
    explicit Ctx(CtxConfig config = {});
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;

    // -- window (written by the window before begin_frame) --
    float window_width = 800;
    float window_height = 600;
    float ui_scale = 1.0f; // physical pixels per logical unit

    // -- repaint control (read by the window after end_frame) --
    std::int32_t repaint_frames = 2;
    float repaint_delay = -1;
    bool repaint_requested = false;

    // -- published draw data --
    DrawLists draw;
    std::uint64_t atlas_texture = 0;
    std::uint32_t pixel_width = 0, pixel_height = 0;
    Colour clear_colour = 0;

    // -- per-frame arenas --
    std::string text_arena;
    std::vector<Node, NodeAllocator<Node>> nodes;
    std::vector<MeasuredText> measured_texts; // by node index
    // The last frame's text arena and text widths, read by the width pass.
    std::string previous_text_arena;
    std::vector<MeasuredText> previous_measured_texts;
    std::vector<WrappedLine> wrapped_lines; // lines of wrapped text nodes
    std::vector<PaintFn> paint_callbacks;
    std::vector<TextPaintFn> text_paint_callbacks;
    std::vector<std::int32_t> parent_stack;
    std::vector<std::int32_t> layer_roots;
    std::vector<HitRect> hits, previous_hits;
    std::vector<PaintedText> painted_texts;  // this frame's, in paint order
    std::vector<CutText> cut_texts;          // the last paint's, in paint order
    std::string cut_text_store;              // their whole texts, one after another
    std::string painted_own_text;            // the texts paint callbacks noted this frame
    std::vector<std::uint32_t> focusables, previous_focusables;
    std::vector<std::uint32_t> focusable_layers, previous_focusable_layers;
    std::vector<std::uint32_t> layer_id_stack;
    std::uint32_t current_layer = 0;
    std::vector<ShownPopup> shown_popups;
    std::vector<bool> disabled_scopes;
    std::int32_t disabled_depth = 0;
    std::int32_t dimmed_paint_depth = 0; // painting inside a subtree drawn with the disabled look
    std::int32_t toolbar_depth = 0; // above 0 inside a toolbar scope
    std::vector<TableRecord> tables;
    std::vector<PopupRecord> popups;
    std::vector<Rect> clip_stack;
    std::vector<LayerEntry> layer_stack;
    std::uint64_t current_texture = 0;
    std::string text_input;
    TypedQueue typed_queue;  // typed text waiting for room in text_input
    bool caret_shown = false;
    bool caret_shown_previous = false;
    double caret_reset_time = 0;
    std::uint8_t cursor_code = 0;

    // -- text drawing state --
    const TextPaintFn* text_paint = nullptr;
    std::uint32_t text_paint_base = 0;
    float text_paint_line_y = 0;
    bool text_slanted = false; // draw_text leans its glyphs (an italic node)
    // While a text node paints, its own record in painted_texts says what
    // it shows; draw_text_fit notes the texts of paint callbacks only.
    bool painting_node_text = false;

    // -- fonts and glyphs --
    std::vector<FontRecord> fonts;
    std::array<std::int32_t, kFontRoles> font_roles{-1, -1, -1, -1, -1};
    GlyphAtlas atlas;
    std::uint32_t atlas_texture_width = 0, atlas_texture_height = 0;

    // -- per-id memory --
    std::unordered_map<std::uint32_t, StateEntry> memory;

    // -- hooks --
    std::unique_ptr<PlatformHook> platform_hook;
    std::unique_ptr<ClipboardHook> clipboard_hook;

    // -- ids --
    std::array<std::uint32_t, kMaxIds> id_stack{};
    int id_count = 0;
    std::array<std::uint32_t, kMaxIds> auto_id_counters{};

    // -- theme --
    Theme theme, theme_target, theme_start;
    float theme_fade = 1.0f; // 1 = no fade
    bool dark = false;
    std::uint8_t accent_preset = 0;

    // -- time --
    double time = 0;
    std::uint64_t frame = 0;
    float dt = 0;

    // -- interaction --
    std::uint32_t hovered_id = 0, hovered_layer = 0, scroll_target = 0;
    std::uint32_t active_id = 0, focused_id = 0, focus_request = 0;
    std::uint32_t focus_scope = 0, previous_focus_scope = 0, hot_id = 0;
    std::int32_t last_node = -1;
    std::uint32_t last_interactive_id = 0;
    std::vector<std::uint32_t> disabled_ids; // widgets drawn disabled this frame: no tooltip
    bool focus_visible = false;
    bool frame_open = false;
    TooltipState tooltip;

    // -- input (written between frames) --
    float mouse_x = 0, mouse_y = 0;
    float previous_mouse_x = 0, previous_mouse_y = 0;
    bool mouse_inside = false;
    std::array<bool, 3> buttons_down{}, buttons_pressed{}, buttons_released{};
    std::int32_t click_count = 0;
    double last_press_time = -1e9;
    float last_press_x = 0, last_press_y = 0;
    float wheel_x = 0, wheel_y = 0;   // raw, since the last frame
    float scroll_dx = 0, scroll_dy = 0; // smoothed, for the scroll target
    WheelSmoother wheel_smoother_x, wheel_smoother_y;
    std::array<std::uint8_t, kKeyCount> key_presses{};
    std::array<bool, kKeyCount> keys_down{};
    std::uint32_t modifiers = 0;
    bool input_received = false;
};

} // namespace quorl
