// The text engine behind every editable text: the per-field edit state, the
// byte-offset cursor and selection, grapheme-aware character steps, the word
// rule, insertion with a byte capacity, the grouped undo history, the rows of
// a multi-line field and scrolling.
//
// The engine works on plain values (an edit buffer, the frame's input, a
// measuring interface) so that it runs without a window; the last section
// binds it to a frame context for the text field widget.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ctx.h"

namespace quorl {

// ---- bounds -------------------------------------------------------------------

constexpr std::size_t kMaxUndoSnapshots = 48;
// Edits of one kind closer together than this share one undo step.
constexpr double kUndoGroupSeconds = 1.0;
// A masked field shows at most this many bullets (341 × 3 bytes stays below 1024).
constexpr std::size_t kMaxMaskBullets = 341;
// "No limit" for an edit buffer's capacity, in bytes.
constexpr std::int64_t kUnlimitedCapacity = std::numeric_limits<std::int64_t>::max() - 1;
// Logical units scrolled per unit of smoothed wheel delta over a multi-line field.
constexpr float kWheelStep = 40.0f;
// Room kept free at the right end of a single-line field's scroll window.
constexpr float kCaretMargin = 2.0f;
// Key of the inner text area's rectangle in the per-id store: field id XOR this.
constexpr std::uint32_t kTextAreaKey = 0xED17;

// ---- state ----------------------------------------------------------------------

enum EditKind : std::uint32_t {
    kEditTyping = 1,    // text typed with nothing selected
    kEditDeleting = 2,  // Backspace or Delete with nothing selected
    kEditReplacing = 3, // everything else; never merged with a neighbour
};

struct UndoSnapshot {
    std::string text;
    std::size_t cursor = 0;
};

// Kept per field in the per-id store; all positions are byte offsets on
// character boundaries of the buffer.
struct TextEditState {
    std::vector<UndoSnapshot> undo;
    std::size_t cursor = 0;
    std::size_t anchor = 0; // the selection runs between anchor and cursor
    std::size_t undo_position = 0; // snapshots behind the current state
    double last_edit_time = 0;
    std::size_t cursor_after_edit = 0;
    float scroll_x = 0, scroll_y = 0;
    float preferred_x = -1; // the column Up and Down aim at; negative: none
    float hover_amount = 0, focus_amount = 0;
    std::uint32_t last_edit_kind = 0;
    bool dragging = false;
    bool had_focus = false;
    std::uint64_t drawn_through = 0;  // one past the last frame that drew it: autofocus acts when it shows anew
    bool initialised = false;
    bool revealed = false;
};

// One visual row of a multi-line field: [start, end) of the buffer.
struct EditRow {
    std::int32_t start = 0, end = 0;
    float width = 0;
    bool operator==(const EditRow&) const = default;
};

// ---- text rules ---------------------------------------------------------------

// ASCII letters and digits, "_", and every byte of 0x80 and above.
bool is_word_byte(unsigned char byte);
std::size_t word_left(std::string_view text, std::size_t pos);
std::size_t word_right(std::string_view text, std::size_t pos);
// The double-click walk; called with the click position + 1.
std::size_t word_start_before(std::string_view text, std::size_t pos);

// One code point left or right (continuation bytes are skipped).
std::size_t char_left(std::string_view text, std::size_t pos);
std::size_t char_right(std::string_view text, std::size_t pos);
// One user-perceived character left or right: a base with its combining
// marks, variation selectors and emoji modifiers, a joined emoji sequence or
// a flag pair moves as one.
std::size_t grapheme_left(std::string_view text, std::size_t pos);
std::size_t grapheme_right(std::string_view text, std::size_t pos);

// Moves a position that lies past the end or inside a character back onto
// the character's first byte.
std::size_t repair_position(std::string_view text, std::size_t pos);

// Inserts `bytes` at `at` (a character boundary): carriage returns dropped;
// in a single-line field tabs and line feeds become spaces. Only the longest
// prefix that fits the capacity and ends on a character boundary is taken.
// Returns the number of bytes inserted.
std::size_t insert_text(std::string& buffer, std::int64_t capacity, std::size_t at,
                        std::string_view bytes, bool multiline);

// ---- undo ------------------------------------------------------------------------

// Records the text as it is before an edit of `kind` made at time `now`,
// or joins the edit to the previous group.
void push_undo(TextEditState& state, double now, std::string_view text, EditKind kind);
// Both return false when there was nothing to undo or redo.
bool undo(TextEditState& state, std::string& buffer, std::int64_t capacity);
bool redo(TextEditState& state, std::string& buffer, std::int64_t capacity);

// ---- measuring ---------------------------------------------------------------------

// How the engine measures and wraps displayed text; the frame context's
// fonts implement it, tests use a fixed-pitch stand-in.
struct EditMetrics {
    virtual ~EditMetrics() = default;
    // Width of one displayed line (no line feed inside).
    virtual float line_width(std::string_view line) = 0;
    // Start of the first glyph of `line` with x < pen x + advance / 2, or the
    // line's length when none; x > 0.
    virtual std::size_t offset_at(std::string_view line, float x) = 0;
    // Lines of the text wrapped at `width`, as the text layout breaks them.
    virtual std::vector<EditRow> wrap_lines(std::string_view text, float width) = 0;
};

// Width of text[0..end] as displayed: the widest line, or for a masked field
// one bullet per character (at most kMaxMaskBullets).
float measure_prefix(EditMetrics& metrics, bool masked, std::string_view text, std::size_t end);
// Rows of a multi-line field wrapped at `wrap_width` (≤ 0 counts as 1): they
// cover the text in order, soft-wrapped rows keep the spaces the wrap took
// away, and a text ending in a line feed gets an empty last row.
std::vector<EditRow> wrap_rows(EditMetrics& metrics, std::string_view text, float wrap_width);
std::size_t row_of(const std::vector<EditRow>& rows, std::size_t pos);

// ---- the editing step ----------------------------------------------------------------

// What one frame handed to the focused field.
struct EditInput {
    std::array<std::uint8_t, kKeyCount> key_presses{};
    std::uint32_t modifiers = 0;
    std::string_view typed;
    bool active = false;          // the field holds the pointer
    bool pointer_pressed = false; // left button went down this frame
    bool pointer_down = false;
    bool double_clicked = false;
    std::int32_t click_count = 0;
    float pointer_x = 0, pointer_y = 0;
    double now = 0;
};

struct EditOptions {
    std::int64_t capacity = kUnlimitedCapacity;
    bool multiline = false;
    bool password = false; // masked unless the state says revealed
    bool editable = true;  // neither read-only nor disabled
    Rect area;             // the text area as the previous frame laid it out
    float row_height = 16;
};

struct EditResult {
    bool changed = false;
    bool submitted = false;
    bool give_up_focus = false; // Escape with nothing selected
    bool caret_reset = false;   // the caret moved or the text changed
    std::vector<EditRow> rows;  // multi-line fields: the rows after the step
};

// Clamps cursor and anchor onto the buffer's character boundaries; run at
// the start of every frame, since the caller may change the text between frames.
void repair_state(TextEditState& state, std::string_view text);

// Pointer selection, keys, clipboard, undo, deletion, insertion and Escape
// of one frame of a focused field, then its scroll update. `clipboard` may
// be null: copy and paste then do nothing, cut only deletes.
EditResult edit_step(TextEditState& state, std::string& buffer, const EditOptions& options,
                     const EditInput& input, EditMetrics& metrics, ClipboardHook* clipboard);

// Wheel over a hovered multi-line field; returns true when it scrolled (the
// frame's scroll delta is then the field's alone).
bool wheel_scroll_rows(TextEditState& state, std::size_t row_count, float row_height,
                       float area_height, float delta);

// ---- frame context binding ----------------------------------------------------------

// The fonts of a frame context at one font handle and size.
struct FontEditMetrics final : EditMetrics {
    FontEditMetrics(Ctx& ctx, std::int32_t font, float size) : ctx(ctx), font(font), size(size) {}
    float line_width(std::string_view line) override;
    std::size_t offset_at(std::string_view line, float x) override;
    std::vector<EditRow> wrap_lines(std::string_view text, float width) override;

    Ctx& ctx;
    std::int32_t font;
    float size;
};

float measure_prefix(Ctx& ctx, std::int32_t font, float size, bool masked, std::string_view text,
                     std::size_t end);
std::vector<EditRow> wrap_rows(Ctx& ctx, std::int32_t font, float size, std::string_view text,
                               float wrap_width);

// The frame's input as the editing step reads it.
EditInput edit_input(const Ctx& ctx, const Response& response);

// One frame of a focused field of id `id`: runs edit_step on the frame's
// input with the text area's rectangle of the previous frame, resets the
// caret blink and gives up the focus as the step says.
EditResult edit_focused_field(Ctx& ctx, std::uint32_t id, const Response& response,
                              std::string& buffer, EditOptions options, std::int32_t font,
                              float size);

// The wheel over a hovered multi-line field of id `id`: scrolls its rows and
// takes the frame's vertical scroll delta so nothing behind it scrolls too.
bool edit_wheel(Ctx& ctx, std::uint32_t id, const Response& response, std::size_t row_count,
                float row_height);

} // namespace quorl
