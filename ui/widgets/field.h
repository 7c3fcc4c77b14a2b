// Text fields: the one widget for entering text, in its labelled single-line,
// multi-line and search forms, with password, read-only, icon, prefix,
// suffix, hint and error options; and the paint closure that draws the
// edited text, its selection and the blinking caret exactly where the
// editing engine measures them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/controls.h"
#include "ui/quorl.h"
#include "ui/textedit.h"

namespace quorl {

// ---- bounds ---------------------------------------------------------------------

constexpr float kFieldMinWidth = 80;
constexpr float kAreaDefaultHeight = 96;
constexpr float kAreaMinHeight = 80;
constexpr double kCaretPeriod = 1.06;  // seconds of one blink
constexpr double kCaretSteady = 0.5;   // seconds the caret stays lit after a change
constexpr float kCaretRepaint = 0.53f; // a focused field wakes the window this often
// Seconds without an edit or a move after which the caret stops blinking and
// stays lit, so a window left with a focused field comes to rest.
constexpr double kCaretBlinkStop = 10;

// Icons of the fields' buttons (built-in icon font).
constexpr std::string_view kIconSearch = "\xEE\x85\x91";   // U+E151
constexpr std::string_view kIconEye = "\xEE\x82\xBA";      // U+E0BA
constexpr std::string_view kIconEyeOff = "\xEE\x82\xBB";   // U+E0BB

// ---- options and response ------------------------------------------------------------

struct TextFieldOptions {
    std::optional<float> height;
    std::optional<float> padding_top, padding_right, padding_bottom, padding_left;
    float width = 0;
    std::uint8_t width_kind = 0; // 0: Fill 1, else a SizeKind + 1 with width as its value
    std::optional<std::string_view> label;
    std::optional<std::string_view> placeholder;
    std::optional<std::string_view> icon;
    std::optional<std::string_view> hint;
    std::optional<std::string_view> error;
    std::optional<std::string_view> prefix;
    std::optional<std::string_view> suffix;
    std::uint64_t max_length = 0; // bytes; 0 = no limit
    float area_height = 0;        // multi-line: > 0 fixed, 0 = 96, < 0 fills its parent
    bool password = false;
    bool disabled = false;
    bool clearable = false;
    bool autofocus = false;
    bool select_on_autofocus = false; // the text it takes the keyboard with is selected: typing replaces it
    bool read_only = false;
    std::uint8_t size = 0; // 0 medium, 1 small, 2 large
    std::uint8_t density = 255;
};

// Bits of a field's response.
enum FieldEvent : std::uint32_t {
    kFieldChanged = 1,
    kFieldSubmitted = 2,
    kFieldFocusGained = 4,
    kFieldFocusLost = 8,
};

// ---- fields ----------------------------------------------------------------------------

// The core routine. bare drops the label column and the frame's own look, for
// fields inside another widget's frame.
std::uint32_t text_field(Ctx& ctx, std::uint32_t id, std::string& buffer, std::int64_t capacity,
                         const TextFieldOptions& options, bool multiline, bool bare,
                         std::optional<std::string_view> icon);
// text_field on a string that is valid UTF-8 afterwards.
std::uint32_t string_field(Ctx& ctx, std::uint32_t id, std::string& text, const TextFieldOptions& options,
                           bool multiline, std::optional<std::string_view> icon);
// The label gives the id only; the shown label is the options' label.
std::uint32_t text_input(Ctx& ctx, std::string_view label, std::string& text, const TextFieldOptions& options);
std::uint32_t text_area(Ctx& ctx, std::string_view label, std::string& text, const TextFieldOptions& options);
// Clearable, with the search icon and the placeholder "Search" by default.
std::uint32_t search_input(Ctx& ctx, std::string_view label, std::string& text, TextFieldOptions options);

// ---- bound inputs ----------------------------------------------------------------------

// A switch bound to a bool: flips it and returns true in the frame it is clicked.
bool toggle(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options = {});
// One of several labelled options bound to an index; true when it changed.
bool choice(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
            const OptionStripArgs& options = {});

// ---- painting --------------------------------------------------------------------------

// What a field's paint closure owns for one frame.
struct EditPaint {
    std::string text;
    std::vector<EditRow> rows; // multi-line only
    std::optional<std::string> placeholder;
    std::size_t cursor = 0, anchor = 0;
    double since_reset = 0; // seconds since the caret was last reset
    float scroll_x = 0, scroll_y = 0;
    std::int32_t font = kFontRegular;
    float size = 13;
    Colour text_colour = 0, placeholder_colour = 0, caret_colour = 0, selection_colour = 0;
    float row_height = 16;
    bool focused = false, masked = false, multiline = false;
};

// The blink rule: lit for the first half second, then a 1.06 s cosine.
bool caret_visible(double since_reset);
// The seconds until the caret's look next changes, or none once it has stopped blinking.
std::optional<float> caret_repaint_delay(double since_reset);
// Caret and selection colours for the context's accent preset.
Colour caret_colour(const Ctx& ctx);
Colour selection_colour(const Ctx& ctx);
void paint_edit_text(Ctx& ctx, std::int32_t node, const EditPaint& paint);
PaintFn edit_paint_closure(std::shared_ptr<const EditPaint> paint);

} // namespace quorl
