#include "space/zen/notchmode.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/config.h"
#include "space/zen/floats.h"
#include "space/zen/state.h"
#include "term/selection.h"

namespace zen {

namespace {

using Clock = std::chrono::steady_clock;

bool notch_active(const ZenState& zen, const ZenHost& host) { return zen.notch && host.window_place().stepped_aside; }

// One capsule per terminal that is not closing; a terminal wants the user
// when it rang the bell while the user looked elsewhere, or when its
// agent's last report through the Zen pipe says it waits.
std::vector<NotchCapsule> notch_capsules(const ZenState& zen, const ZenHost& host) {
    std::vector<NotchCapsule> capsules;
    for (const TerminalFacts& terminal : host.terminals()) {
        if (terminal.closing) continue;
        const auto state = zen.agent_busy.find(terminal.id);
        const bool waiting = state != zen.agent_busy.end() && !state->second;
        // In Zen mode a terminal in a visible float is in view already.
        const bool shown = zen.mode && shown_in_float(zen, terminal.id);
        capsules.push_back({terminal.id, zen.mode ? waiting && !shown : terminal.attention || waiting, shown});
    }
    return capsules;
}

// The lower of the last line in use and the cursor's line, counted from 1.
std::int32_t used_lines(const term::Terminal& grid) {
    std::int32_t used = grid.y + 1;
    for (int y = grid.rows - 1; y >= used; --y)
        if (term::row_text(grid.screen.row_span(y)).find_first_not_of(' ') != std::string::npos) return y + 1;
    return used;
}

std::string last_component(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    const std::size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

std::optional<NotchPreview> card_preview(const ZenState& zen, const ZenHost& host) {
    const NotchState& state = zen.notch->state;
    const std::optional<std::uint64_t> target = state.card_target ? state.card_target : state.card_open;
    render::SizedFont* font = host.pane_font();
    if (!target || !font) return std::nullopt;
    const std::optional<TerminalView> view = host.terminal(*target);
    if (!view) return std::nullopt;
    // The pane's own colours where it has them, as its card shows it.
    core::TerminalPalette palette = host.palettes()[static_cast<std::size_t>(host.theme())];
    if (view->background) palette.background = *view->background;
    if (view->foreground) palette.foreground = *view->foreground;
    NotchPreview preview;
    if (auto folder = host.folder(*target)) preview.folder_name = last_component(*folder);
    const std::int32_t used = used_lines(view->grid);
    preview.size = {view->grid.cols, view->grid.rows, used, font->cell_width, font->line_height};
    preview.background = palette.background;
    preview.draw = [&host, terminal = *target, used, palette](render::Canvas& canvas, std::int32_t x, std::int32_t y,
                                                              std::int32_t lines) {
        render::SizedFont& face = *host.pane_font();
        host.paint(terminal, canvas, face, palette, GridPaint{x, y - (used - lines) * face.line_height, false, false});
    };
    return preview;
}

void update(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    const std::vector<NotchCapsule> capsules = notch_capsules(zen, host);
    const std::optional<NotchPreview> preview = card_preview(zen, host);
    update_notch(*zen.notch, capsules, preview ? &*preview : nullptr, host.main_window(), now);
}

void leave_notch(std::optional<std::uint64_t> to, const ZenHost& host) {
    host.ask(ShowWindow{});
    if (to) host.focus(*to);
}

// The first time Zen mode is entered (`zen_startup` not set yet), the
// program starts with the user's session from then on, and says so in
// config.toml, so that the settings show it and a later start asks nothing.
void first_zen_start_up(const ZenHost& host) {
    const std::string folder = host.settings_dir();
    if (folder.empty()) return;  // a host without a settings folder (a test's)
    if (core::load_config(folder).settings.zen_startup.has_value()) return;
    host.autostart(true);
    if (auto saved = core::set_config_keys(folder, {{"zen_startup", "true"}}); !saved)
        std::fprintf(stderr, "tessaloo: %s\n", saved.error().c_str());
    host.starts_with_system();
}

}  // namespace

bool show_notch(ZenState& zen, const ZenHost& host) {
    const Clock::time_point now = host.now();
    if (!zen.notch) {
        const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
        zen.notch = open_notch_window(now, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0x9E3779B9u);
        if (!zen.notch) return false;
    }
    zen.notch->state.zen = zen.mode;
    zen.notch->state.bottom = host.notch_at_bottom();
    zen.notch->state.per_page = zen.mode ? kZenCapsulesPerPage : kCapsulesPerPage;
    zen.notch->state.dirty = true;
    update(zen, now, host);
    return true;
}

void move_notch(ZenState& zen, bool bottom, const ZenHost& host) {
    if (!zen.notch || zen.notch->state.bottom == bottom) return;
    zen.notch->state.bottom = bottom;
    zen.notch->state.dirty = true;
    if (zen.notch->visible) update(zen, host.now(), host);
}

void hide_notch(ZenState& zen) {
    if (zen.notch) hide_notch(*zen.notch);
}

void toggle_zen_mode(ZenState& zen, const ZenHost& host) {
    if (zen.mode) {
        end_zen_mode(zen);
        leave_notch(std::nullopt, host);
        return;
    }
    zen.mode = true;
    first_zen_start_up(host);
    if (host.window_place().stepped_aside) {
        show_notch(zen, host);  // the notch changes its mode in place
        return;
    }
    if (!host.step_aside()) zen.mode = false;
}

void leave_compact_window(ZenState& zen, const ZenHost& host) {
    if (!host.window_place().compact) return;
    end_zen_mode(zen);
    leave_notch(std::nullopt, host);
}

bool apply_notch_pointer(ZenState& zen, const plat::ev::NotchPointer& pointer, const ZenHost& host) {
    if (!notch_active(zen, host)) return false;
    NotchPointerEvent event;
    switch (pointer.action) {
        case 0: event = {NotchPointerKind::Move, pointer.x, pointer.y, 0}; break;
        case 1: event = {NotchPointerKind::Leave, 0, 0, 0}; break;
        case 2: event = {NotchPointerKind::Click, pointer.x, pointer.y, 0}; break;
        case 3: event = {NotchPointerKind::RightClick, pointer.x, pointer.y, 0}; break;
        case 4: event = {NotchPointerKind::Wheel, 0, 0, std::bit_cast<float>(pointer.x)}; break;
        default: return true;
    }
    const Clock::time_point now = host.now();
    const std::size_t live = notch_capsules(zen, host).size();
    const NotchAction action = handle_notch_event(zen.notch->state, event, live, now);
    if (zen.mode) {
        switch (action.kind) {
            case NotchActionKind::Leave: host.ask(views::act::QuitApp{}); return true;
            case NotchActionKind::Float:
                float_terminal(zen, action.terminal, host);
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::NewTerminal:
                new_terminal_here(zen, host);
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::Close:
                close_float_terminal(zen, action.terminal, host);
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::CardOpened:
            case NotchActionKind::Redraw: zen.notch->state.dirty = true; return true;
            case NotchActionKind::TrayMenu: open_tray_menu(zen, action.at.x, action.at.y, host); return true;
            default: return true;
        }
    }
    switch (action.kind) {
        case NotchActionKind::Leave: leave_notch(std::nullopt, host); return true;
        case NotchActionKind::LeaveTo: leave_notch(action.terminal, host); return true;
        case NotchActionKind::CardOpened:
            host.seen(action.terminal);
            zen.notch->state.dirty = true;
            return true;
        case NotchActionKind::Redraw: zen.notch->state.dirty = true; return true;
        case NotchActionKind::TrayMenu: open_tray_menu(zen, action.at.x, action.at.y, host); return true;
        default: return true;
    }
}

std::optional<Clock::time_point> tick_notch(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    if (!notch_active(zen, host)) return std::nullopt;
    if (zen.notch->state.dirty || now >= notch_window_next_wake(*zen.notch)) update(zen, now, host);
    return notch_window_next_wake(*zen.notch);
}

}  // namespace zen
