/*
 * Routes the window's wheel, pointer and key events either into the overlay's UI context or
 * straight into the folder search. The overlay functions first decide whether an event belongs to
 * the overlay; a false answer leaves it to the caller. Taken events mark the overlay dirty, and
 * those fed to the context mostly also ask for frames, since typed text and clicks take effect
 * only when a frame is built. The folder search handles its own navigation keys at once and passes
 * the rest on, so an Enter that overtakes typed text is held and replayed later.
 */
#include "space/views/input.h"

#include <algorithm>
#include <cmath>

#include "plat/paths.h"
#include "ui/quorl.h"

namespace views {

namespace {

void ask_frames(quorl::Ctx& ctx) {
    // Raises the count to at least 2 and never lowers it: 0 becomes 2, while 5 frames already
    // asked for stay 5.
    ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
    ctx.input_received = true;
}

std::uint32_t modifiers_of(const KeyEvent& key) {
    return (key.shift ? quorl::kShift : 0u) | (key.ctrl ? quorl::kCtrl : 0u) | (key.alt ? quorl::kAlt : 0u);
}

// The window's key events carry no releases: a key counts as pressed in its
// frame and never as held, so that a Space typed earlier does not make every
// later click on the code map a pan.
void press(quorl::Ctx& ctx, quorl::Key key, std::uint32_t modifiers) {
    quorl::key_press(ctx, key, modifiers);
    quorl::key_release(ctx, key, modifiers);
}

void scroll_folder_list(FolderSearchState& search, float dy) {
    // A turn of direction drops the unfinished part of a row, so the first movement the other way
    // is not spent cancelling it.
    if ((search.wheel_rest > 0 && dy < 0) || (search.wheel_rest < 0 && dy > 0)) search.wheel_rest = 0;
    search.wheel_rest += dy;
    FolderPicker& picker = search.picker;
    const auto count = static_cast<std::int64_t>(visible_entries(picker).size());
    // Signed arithmetic, because a short list would wrap round: 20 entries with 7 rows give a last
    // scroll of 13, and 5 entries give 0 instead of -2.
    const std::int64_t last = std::max<std::int64_t>(0, count - static_cast<std::int64_t>(picker.visible_rows));
    // Moves whole rows and keeps the remainder: 2.5 rows' worth of wheel moves two and leaves
    // half. The units are used up even when the clamp stops the list at an end, so the loop
    // finishes and no hidden scroll builds up there.
    while (std::fabs(search.wheel_rest) >= wheel_units_per_row) {
        const bool up = search.wheel_rest > 0;
        const std::int64_t next = static_cast<std::int64_t>(picker.scroll) + (up ? -1 : 1);
        picker.scroll = static_cast<std::uint64_t>(std::clamp<std::int64_t>(next, 0, last));
        search.wheel_rest += up ? -wheel_units_per_row : wheel_units_per_row;
    }
}

}  // namespace

bool overlay_modal_open(const Overlay& overlay) {
    // A rename kind of 2 stands for no rename in progress.
    return overlay.popup_open || overlay.folder_search || overlay.settings_open || overlay.rename.kind != 2 ||
           overlay.api_key || overlay.project_files || overlay.feature_dialog_open || overlay.wizard_open ||
           overlay.palette.open || overlay.palette.card_open;
}

bool overlay_takes_point(const Overlay& overlay, std::int32_t x, std::int32_t y) {
    // While a button pressed on the overlay is held, every point belongs to it, so a drag that
    // leaves the regions still delivers its release.
    if (overlay_modal_open(overlay) || overlay.press_capture) return true;
    return std::any_of(overlay.input_regions.begin(), overlay.input_regions.end(),
                       [&](const core::Rect& r) { return r.contains(x, y); });
}

bool overlay_wheel(Overlay& overlay, quorl::Ctx& ctx, float dx, float dy, std::int32_t x, std::int32_t y) {
    if (!overlay_takes_point(overlay, x, y)) return false;
    // The list scrolls by changing the picker directly; the context sees no wheel event and dx is
    // ignored.
    if (overlay.folder_search) {
        scroll_folder_list(*overlay.folder_search, dy);
    } else {
        // quorl counts notches; the wheel's own smoothing tells fine input from steps.
        quorl::mouse_wheel(ctx, dx / wheel_units_per_row, dy / wheel_units_per_row);
        ask_frames(ctx);
    }
    overlay.dirty = true;
    return true;
}

bool overlay_mouse_button(Overlay& overlay, quorl::Ctx& ctx, int button, bool pressed, std::int32_t x,
                          std::int32_t y, float scale) {
    if (!overlay_takes_point(overlay, x, y)) return false;
    if (button < 0 || button > 2) return false;
    // Remembers where the last left press landed, for overlay_key to decide who gets the typing.
    // An open dialog clears it, since it takes the keys anyway.
    if (button == 0 && pressed)
        overlay.press_in_keyboard_region =
            !overlay_modal_open(overlay) && overlay.keyboard_region && overlay.keyboard_region->contains(x, y);
    overlay.press_capture = pressed;
    quorl::mouse_button(ctx, button, pressed, x, y, scale > 0 ? scale : 1.0f);
    ask_frames(ctx);
    overlay.dirty = true;
    return true;
}

void overlay_pointer_move(Overlay& overlay, quorl::Ctx& ctx, std::int32_t x, std::int32_t y, float scale) {
    // No region test here: the context also hears of positions outside the overlay, which lets a
    // hover end. A scale of 0 or less is passed as 1.
    quorl::mouse_move(ctx, x, y, scale > 0 ? scale : 1.0f);
    overlay.dirty = true;
}

void feed_key(quorl::Ctx& ctx, const KeyEvent& key) {
    const std::uint32_t mods = modifiers_of(key);
    ctx.modifiers = mods;
    ask_frames(ctx);
    if (const auto* text = std::get_if<std::string>(&key.key)) {
        if (text->empty()) return;
        // With Ctrl or Alt the text becomes a key press instead of typing. Only the first
        // character counts and case is folded, so Ctrl with "C" or "c" presses kKeyA + 2. Anything
        // but a letter or digit is dropped. This relies on the library numbering its letter keys
        // and its digit keys consecutively.
        if (key.ctrl || key.alt) {
            char c = (*text)[0];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c >= 'a' && c <= 'z') press(ctx, static_cast<quorl::Key>(quorl::kKeyA + (c - 'a')), mods);
            else if (c >= '0' && c <= '9') press(ctx, static_cast<quorl::Key>(quorl::kKey0 + (c - '0')), mods);
            return;
        }
        quorl::text_typed(ctx, *text, mods);  // " " also counts as a press of Space
        return;
    }
    const PickerKey named = std::get<PickerKey>(key.key);
    if (named == PickerKey::Space && !key.ctrl && !key.alt) {
        press(ctx, quorl::kKeySpace, key.shift ? quorl::kShift : 0u);  // the press types the space
        return;
    }
    quorl::Key mapped = quorl::kKeyNone;
    switch (named) {
        case PickerKey::Enter: mapped = quorl::kKeyEnter; break;
        case PickerKey::Backspace: mapped = quorl::kKeyBackspace; break;
        case PickerKey::Tab: mapped = quorl::kKeyTab; break;
        case PickerKey::Escape: mapped = quorl::kKeyEscape; break;
        case PickerKey::Space: mapped = quorl::kKeySpace; break;
        case PickerKey::Up: mapped = quorl::kKeyUp; break;
        case PickerKey::Down: mapped = quorl::kKeyDown; break;
        case PickerKey::Left: mapped = quorl::kKeyLeft; break;
        case PickerKey::Right: mapped = quorl::kKeyRight; break;
        case PickerKey::Home: mapped = quorl::kKeyHome; break;
        case PickerKey::End: mapped = quorl::kKeyEnd; break;
        case PickerKey::Delete: mapped = quorl::kKeyDelete; break;
        case PickerKey::PageUp: mapped = quorl::kKeyPageUp; break;
        case PickerKey::PageDown: mapped = quorl::kKeyPageDown; break;
        case PickerKey::F2: mapped = quorl::kKeyF2; break;
        case PickerKey::F5: mapped = quorl::kKeyF5; break;
        // No press is sent for Insert.
        case PickerKey::Insert: return;
    }
    press(ctx, mapped, mods);
}

namespace {

// Declared ahead of its body for the two callers below. may_hold says whether Enter and Tab may
// wait for typed text.
bool search_key(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx,
                const KeyEvent& key, bool may_hold);

}  // namespace

bool folder_search_key(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx,
                       const KeyEvent& key) {
    return search_key(search, actions, ctx, key, true);
}

void apply_held_search_keys(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx) {
    // The list is emptied before the replay, so the loop owns what it walks. Holding is off this
    // time: each key acts now, even if new text is waiting, and cannot be put off again. No
    // modifiers are restored; keys with Ctrl or Alt are never held.
    for (const PickerKey held : std::exchange(search.held_keys, {}))
        search_key(search, actions, ctx, KeyEvent{held}, false);
}

namespace {

bool search_key(FolderSearchState& search, std::vector<OverlayAction>& actions, quorl::Ctx& ctx,
                const KeyEvent& key, bool may_hold) {
    FolderPicker& picker = search.picker;
    const auto* named = std::get_if<PickerKey>(&key.key);
    // Text goes to the search field through the context, and the filter follows in a later frame.
    if (!named) {
        feed_key(ctx, key);
        return true;
    }
    // Enter and Tab act on what was typed: text that no frame has put into
    // the search field yet comes first, however fast the keys came.
    if (may_hold && (*named == PickerKey::Enter || *named == PickerKey::Tab) && !key.ctrl && !key.alt &&
        quorl::text_waiting(ctx)) {
        // If "src" and Enter arrive between two frames, the filter does not contain "src" yet;
        // acting now would open whatever was selected before it was typed.
        search.held_keys.push_back(*named);
        ask_frames(ctx);
        return true;
    }
    switch (*named) {
        case PickerKey::Enter: {
            if (key.ctrl || key.alt) break;
            // A typed path comes before the selection: when it is accepted, the list stays open
            // and no folder is reported.
            if (go_to_typed_path(picker, plat::home_dir())) return true;
            const std::vector<std::string> shown = visible_entries(picker);
            // The selection is an index into the filtered entries, which may be empty; then Enter
            // does nothing and the list stays open.
            if (picker.selected < shown.size()) {
                actions.push_back(act::OpenFolder{entry_path(picker, shown[picker.selected]), picker.target});
                // Only a request: the search is still in use by this call, so it is not destroyed
                // here.
                search.close_request = true;
            }
            return true;
        }
        case PickerKey::Escape: search.close_request = true; return true;
        case PickerKey::Tab:
            // Unlike Enter, Tab reports no folder and does not ask to close.
            if (!go_to_typed_path(picker, plat::home_dir())) open_entry(picker, picker.selected);
            return true;
        case PickerKey::Up: move_selection(picker, -1); return true;
        case PickerKey::Down: move_selection(picker, 1); return true;
        case PickerKey::Backspace:
        case PickerKey::Left:
            // With an empty filter these keys walk the folder tree; once there is text they fall
            // through to the field and edit it or move its caret.
            if (picker.filter.empty()) {
                go_up(picker);
                return true;
            }
            break;
        case PickerKey::Right:
            if (picker.filter.empty()) {
                open_entry(picker, picker.selected);
                return true;
            }
            break;
        default: break;
    }
    feed_key(ctx, key);
    return true;
}

}  // namespace

bool folder_search_key(Overlay& overlay, quorl::Ctx& ctx, const KeyEvent& key) {
    if (!overlay.folder_search) return false;
    overlay.dirty = true;
    return folder_search_key(*overlay.folder_search, overlay.actions, ctx, key);
}

bool overlay_key(Overlay& overlay, quorl::Ctx& ctx, const KeyEvent& key) {
    // The folder search comes before the tests below and takes every key, whatever has the focus.
    if (overlay.folder_search) return folder_search_key(overlay, ctx, key);
    const bool modal = overlay_modal_open(overlay);
    if (!key.ctrl) {
        if (!modal && !overlay.text_focus && !overlay.press_in_keyboard_region && !overlay.keys_to_overlay) return false;
    } else if (!modal && !overlay.text_focus && (key.shift || (!overlay.keys_to_overlay && !overlay.press_in_keyboard_region))) {
        return false;
    }
    overlay.dirty = true;
    feed_key(ctx, key);
    return true;
}

}  // namespace views

