// Popups, menus and tooltips: the record that remembers which popups are
// open, the show call that draws an open popup as an animated layer hung from
// its anchor, the menu widgets that fill a menu with keyboard navigation, the
// tooltip request of the widget declared last, and the library's own layers
// that the frame end adds on top of everything (tooltip bubble, drag label).
//
// A popup is shown by a pair of calls in one frame: a show call that returns
// whether it is visible, then, only when it is, its content and end_popup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/spacing.h"

namespace quorl {

// ---- bounds and keys ---------------------------------------------------------

constexpr float kPopupGap = 6;           // between anchor and popup
constexpr float kPopupMaxHeight = 420;
constexpr float kMenuMinWidth = 180;
constexpr std::uint32_t kMenuButtonPopupKey = 0x3E40; // menu button id XOR this
constexpr std::uint32_t kTooltipStateKey = 0x07001717;
constexpr std::uint32_t kTooltipLayer = 0x7001718;
constexpr std::uint32_t kTooltipOrder = 0x7FFFFFF0;
constexpr std::uint32_t kDragLabelLayer = 0x7001719;
constexpr std::uint32_t kDragLabelOrder = 0x7FFFFFE0;
constexpr std::uint32_t kDragStateKey = 0x0D7A6D70;
constexpr float kTooltipMaxWidth = 280;
constexpr std::size_t kMaxTooltipText = 255;
// Between a label and its key caps in a tooltip text: two spaces, a middle
// dot, two spaces.
constexpr std::string_view kShortcutSeparator = "  \xC2\xB7  ";

// Icon glyphs of the built-in icon font.
constexpr std::string_view kIconCheck = "\xEE\x81\xAC";        // U+E06C
constexpr std::string_view kIconChevronDown = "\xEE\x81\xAD";  // U+E06D
constexpr std::string_view kIconEllipsis = "\xEE\x82\xB6";     // U+E0B6
constexpr std::string_view kIconClose = "\xEE\x86\xB2";        // U+E1B2

// ---- records -------------------------------------------------------------------

// Kept under popup id XOR kPopupNavKey.
struct MenuNav {
    std::int32_t selected = -1; // highlighted item among those shown, -1 none
    std::int32_t count = 0;     // items counted so far this frame
    std::int32_t last_count = 0;
    bool keyboard = false;      // the highlight was last moved by a key
    bool icons = false, last_icons = false; // an item has an icon (this frame, the last)
};

struct PopupShow {
    std::uint32_t popup_id = 0;
    std::uint32_t anchor_id = 0;
    std::uint8_t placement = kBelowLeft;
    float width = 0; // above 0: a fixed width
    float padding = 16;
    float gap = 10;
    bool menu = false;
    SideOverrides padding_overrides{};
    std::uint8_t density = 255;
};

struct PopupShown {
    bool visible = false;
    std::optional<MenuNav> nav; // menus only
};

struct PopupOptions {
    SideOverrides padding_overrides{};
    float width = 0;   // 0 = fit
    float padding = 0; // 0 = 6 for a menu, 16 otherwise
    float gap = 0;     // 0 = 0 for a menu, 10 otherwise
    bool menu = false;
    std::uint8_t density = 255;
    std::uint8_t placement = kBelowLeft;
};

struct MenuButtonOptions {
    SideOverrides padding_overrides{};
    std::optional<std::string_view> icon;
    float popup_width = 0;
    bool icon_only = false;
    std::uint8_t size = 0;
    std::uint8_t density = 255;
    std::uint8_t variant = 0;
    std::uint8_t placement = kBelowLeft;
};

struct MenuItemOptions {
    SideOverrides padding_overrides{};
    std::optional<std::string_view> icon;
    std::optional<std::string_view> shortcut;
    bool checked = false;
    bool disabled = false;
    bool danger = false;
    std::uint8_t density = 255;
};

// The frame context's tooltip bubble, kept under kTooltipStateKey.
struct TooltipBubble {
    std::string text;
    float value = 0, velocity = 0;
    float slide_x = 0, slide_x_velocity = 0;
    float slide_y = 0, slide_y_velocity = 0;
    double last_visible = -1e9;
    std::uint32_t target = 0;
    std::uint32_t previous_target = 0;
    bool requested = false;
    bool sticky = false;
};

// What a drag under way carries, kept under kDragStateKey.
struct DragState {
    std::string payload;
    std::string label;
    float press_x = 0, press_y = 0; // logical units
    std::uint32_t source = 0;
    bool dragging = false;
    bool cancelled = false;
};

// The modal surface that took this frame's focus scope and its stacking
// order (sheets compare orders; the command palette always wins). Kept
// under kModalKey; a record of another frame counts as none.
constexpr std::uint32_t kModalKey = 0x0D0DA1;
struct ModalRecord {
    std::uint64_t frame = 0;
    std::uint32_t order = 0;
};
// The order recorded in this frame, 0 when none.
std::uint32_t modal_order(Ctx& ctx);
void record_modal(Ctx& ctx, std::uint32_t scope, std::uint32_t order);

// ---- popups ---------------------------------------------------------------------

// The next stacking order of popups and sheets: 1001, 1002, ...
std::uint32_t next_layer_order(Ctx& ctx);

// Wants the popup open or closed; does nothing when all 32 records are busy.
void set_popup_open(Ctx& ctx, std::uint32_t popup_id, bool open);
bool popup_open(const Ctx& ctx, std::uint32_t popup_id);
// Closes every popup record: a chosen item ends the whole menu chain.
void close_all_popups(Ctx& ctx);
// When visible, declare the content and call end_popup.
PopupShown begin_popup(Ctx& ctx, const PopupShow& show);
// The popup opened by open_popup(label), hung from the anchor its record
// keeps; when true, declare the content and call end_popup.
bool popup(Ctx& ctx, std::string_view label, const PopupOptions& options);

// ---- menus -----------------------------------------------------------------------

// A button that toggles a menu below it; when visible, declare menu items
// and call end_popup.
PopupShown menu_button(Ctx& ctx, std::string_view label, const MenuButtonOptions& options);
// One row of the innermost shown popup; true in the frame it is chosen.
bool menu_item(Ctx& ctx, std::string_view label, const MenuItemOptions& options);
void menu_label(Ctx& ctx, std::string_view text);
void menu_separator(Ctx& ctx);

// ---- tooltips and drags -------------------------------------------------------------

// Asks for a tooltip over the widget declared just before; ask every frame.
void tooltip(Ctx& ctx, std::string_view text);
// While the pointer is over the widget (over the text itself when hovered is
// not given), shows the whole text of one of its one-line text nodes as the
// widget's tooltip when the last frame cut it. Gives the text node an id
// under the widget's (salt tells texts apart).
void tooltip_when_cut(Ctx& ctx, std::uint32_t widget_id, std::int32_t text_node, std::optional<bool> hovered,
                      std::uint32_t salt = 0);
DragState& drag_state(Ctx& ctx);

// Drag and drop without callbacks: a pressed widget offers a payload every
// frame; a drag starts once the pointer has moved 4 units; a target asks
// every frame whether the drag is over it or was dropped on it.
constexpr float kDragThreshold = 4;
void drag_source(Ctx& ctx, std::uint32_t id, std::string_view payload, std::string_view label);
struct Drop {
    enum Kind : std::uint8_t { kNone, kHovering, kDropped } kind = kNone;
    std::string payload; // kDropped only
};
Drop drop_target(Ctx& ctx, std::uint32_t id);

// The frame end's own layers, after the views' popups were closed.
void finish_toasts(Ctx& ctx); // ui/toaststack.cpp
void finish_tooltip(Ctx& ctx);
void finish_drag_label(Ctx& ctx);

} // namespace quorl
