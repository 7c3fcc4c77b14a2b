#include "app/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <utility>

#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/layout.h"
#include "app/canvaslayout.h"
#include "app/animate.h"
#include "app/hosts/git.h"
#include "app/hosts/spaces.h"
#include "app/spaceopen.h"
#include "app/accent.h"
#include "app/panes/cardpaint.h"
#include "app/panes/cards.h"
#include "app/panes/closeguard.h"
#include "app/dispatch.h"
#include "app/fade.h"
#include "app/hosts/notes.h"
#include "app/hosts/manager.h"
#include "app/features.h"
#include "app/board/minimap.h"
#include "app/hosts/zen.h"
#include "app/windowhooks.h"
#include "app/panes/pane.h"
#include "app/hosts/codemap.h"
#include "app/project/pickers.h"
#include "app/popupframe.h"
#include "app/quit.h"
#include "app/record.h"
#include "app/route.h"
#include "app/panes/termpaint.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "app/hosts/scan.h"
#include "app/hosts/tasks.h"
#include "app/hosts/views.h"
#include "app/startpage.h"
#include "app/hosts/wizard.h"
#include "app/project/work.h"
#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "plat/detached.h"
#include "plat/paths.h"
#include "plat/threadname.h"
#include "space/services/run.h"
#include "plat/clipboard.h"
#include "plat/present.h"
#include "plat/pty.h"
#include "plat/window.h"
#include "render/canvas.h"
#include "render/paint.h"
#include "space/agents/managertools.h"
#include "space/agents/toolsearch.h"
#include "space/views/mainbuild.h"
#include "space/zen/alertwindow.h"
#include "space/zen/floats.h"
#include "space/zen/hooks.h"
#include "space/zen/notchmode.h"
#include "space/zen/pillwindow.h"
#include "space/zen/pipe.h"
#include "space/zen/state.h"
#include "space/zen/traywindow.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/prompt.h"
#include "term/selection.h"
#include "term/uireply.h"

namespace app {

namespace {

constexpr auto stats_interval = std::chrono::seconds(1);
// How long the quit waits for the panes' programs before ending them.
constexpr auto pane_quit_wait = std::chrono::seconds(5);
// How long the quit waits for the services' trees to end (a stopped tree
// ends within its keeper's grace; a managed Postgres shuts down cleanly).
constexpr auto service_quit_wait = std::chrono::seconds(5);
// A relay note call waits this long for the window to answer.
constexpr auto note_answer_wait = std::chrono::seconds(5);
// Hook messages kept for the subsystems that read them; the oldest go first.
constexpr std::size_t max_kept_hooks = 256;
// A replacement is started for a last pane that ran at least this long, so
// a shell that ends at once does not restart without end.
constexpr auto replacement_min_life = std::chrono::seconds(2);
// One turn of the loop parses pane output for at most this long, then
// paints; the rest waits for the next turn, after the input that came in
// meanwhile. Parsing until no output is left would hold keys and frames
// back for as long as a program prints.
constexpr auto output_budget = std::chrono::milliseconds(5);
// The most bytes of one pane parsed between two looks at the clock.
constexpr std::size_t output_slice = 32 * 1024;
// How long a synchronised update may hold a pane's drawing back.
constexpr auto term_output_hold = std::chrono::milliseconds(150);
// A restored project's shells wait for its page to be drawn whole; views
// that keep asking for frames hold them back no longer than this.
constexpr auto waiting_pane_start_limit = std::chrono::milliseconds(250);
// The builds a project's first frame may take again while its page settles.
constexpr int first_frame_settles = 2;
constexpr auto animation_frame = std::chrono::nanoseconds(16'667'000);  // 60 per second
constexpr auto caret_frame = std::chrono::nanoseconds(66'666'670);      // 15 per second
// The top bar's text inset.
constexpr float header_inset = 12;
constexpr float ui_font_px = 13;

// Marks the pane's card for the next frame; a pane off screen needs none.
void repaint_pane(App& app, std::size_t index) {
    for (const PaneCard& card : app_pane_cards(app))
        if (card.pane == index) app.screen.dirty = core::union_rect(app.screen.dirty.value_or(core::Rect{}), card.card);
}

void pane_exited(App& app, const PaneExited& exited) {
    auto index = pane_index(app.terminals.panes, exited.pane);
    if (!index) return;
    const Pane& pane = app.terminals.panes[*index];
    const bool lived = std::chrono::steady_clock::now() - pane.created >= replacement_min_life;
    // A shell that ended at once says why before its card goes: what it
    // wrote is read first.
    if (!lived && !pane.closing && !app.ui.notice) {
        parse_waiting_output(app, std::chrono::steady_clock::now() + output_budget);
        index = pane_index(app.terminals.panes, exited.pane);
        if (!index) return;
        app.ui.notice = ended_at_once_notice(app.terminals.panes[*index], exited.exit_code);
    }
    remove_pane(app, *index, lived);
}

// A file or folder dialog's answer; a cancel only lets the next dialog open.
void apply_dialog_choice(App& app, const DialogChosen& chosen) {
    if (chosen.purpose == DialogPurpose::OpenLayout || chosen.purpose == DialogPurpose::SaveLayout) {
        apply_layout_choice(app, app.project, chosen);
    } else {
        app.project.picker_open = false;
        // A folder chosen for the project opens as the start page opens it;
        // one chosen for a space opens beside the project.
        const bool space = chosen.purpose == DialogPurpose::Folder;
        const bool folder = chosen.purpose == DialogPurpose::ProjectFolder || space;
        if (chosen.problem && folder) {
            // Without the system's chooser the window's own folder search
            // picks the folder, and says why it stands in.
            views::open_folder_search(app.ui.overlay, space ? views::new_space_target : views::project_folder_target,
                                      folder_search_start(app.project));
            show_toast(app, "Choose the folder here", *chosen.problem, 3);
        } else if (chosen.problem) {
            show_toast(app, file_dialog_failed, *chosen.problem, 4);
        } else if (chosen.path && space) {
            open_space_folder(app, *chosen.path);
        } else if (chosen.path && folder) {
            open_project(app, *chosen.path);
        }
    }
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

// What a pane's card shows of its grid before a piece of output, to find
// the rows the output changed: a key's echo repaints its row, not the card.
struct ShownGrid {
    std::vector<term::Cell> cells;
    int cols = 0, rows = 0, x = 0, y = 0;
    std::size_t scrollback = 0, view_offset = 0;
    bool alt_screen = false, cursor_visible = false;
    std::uint8_t cursor_shape = 0;
    term::PromptMark mark;
    std::string title;
};

void remember_grid(const Pane& pane, ShownGrid& shown) {
    const term::Terminal& g = pane.grid;
    shown.cols = g.cols;
    shown.rows = g.rows;
    shown.cells.resize(static_cast<std::size_t>(g.cols) * static_cast<std::size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y)
        std::copy_n(g.screen.row(y), g.cols, shown.cells.begin() + static_cast<std::ptrdiff_t>(y) * g.cols);
    shown.x = g.x;
    shown.y = g.y;
    shown.scrollback = g.scrollback.size();
    shown.view_offset = g.view_offset;
    shown.alt_screen = g.alt_screen();
    shown.cursor_visible = g.modes.cursor_visible;
    shown.cursor_shape = g.modes.cursor_shape;
    shown.mark = g.mark;
    shown.title = pane_title(pane);
}

bool same_mark(const term::PromptMark& a, const term::PromptMark& b) {
    return a.valid == b.valid && a.row == b.row && a.col == b.col && a.kind == b.kind && a.pinned_col == b.pinned_col;
}

// The part of the pane's card that differs from `before`: the rows whose
// cells changed and the rows the cursor left and reached; the whole card
// when the rows moved (a scroll, a resize, a scrolled-back view) or what
// the header shows changed. None when nothing did.
std::optional<core::Rect> changed_area(const App& app, std::size_t index, const ShownGrid& before) {
    const Pane& pane = app.terminals.panes[index];
    const term::Terminal& g = pane.grid;
    const render::SizedFont* font = app.terminals.pane_fonts.current.pane.get();
    for (const PaneCard& card : app_pane_cards(app)) {
        if (card.pane != index) continue;
        const bool moved = !font || font->line_height <= 0 || g.cols != before.cols || g.rows != before.rows ||
                           g.scrollback.size() != before.scrollback || g.view_offset != before.view_offset ||
                           pane.scroll != 0 || g.alt_screen() != before.alt_screen || !same_mark(g.mark, before.mark) ||
                           pane_title(pane) != before.title || pane.selection.has_value();
        if (moved) return card.card;
        const bool cursor_changed = g.x != before.x || g.y != before.y || g.modes.cursor_visible != before.cursor_visible ||
                                    g.modes.cursor_shape != before.cursor_shape;
        // Rows of proportional text move every column: they are repainted whole.
        const bool prose = app.settings.choices[6] == 1 && pane.agent != AgentCode::None;
        int first_row = g.rows, last_row = -1, first_col = g.cols, last_col = -1;
        auto add = [&](int y, int x0, int x1) {
            first_row = std::min(first_row, y);
            last_row = std::max(last_row, y);
            first_col = std::min(first_col, x0);
            last_col = std::max(last_col, x1);
        };
        for (int y = 0; y < g.rows; ++y) {
            const term::Cell* now = g.screen.row(y);
            const term::Cell* was = before.cells.data() + static_cast<std::ptrdiff_t>(y) * before.cols;
            int x0 = 0;
            while (x0 < g.cols && now[x0] == was[x0]) ++x0;
            if (x0 < g.cols) {
                int x1 = g.cols - 1;
                while (x1 > x0 && now[x1] == was[x1]) --x1;
                add(y, x0, x1);
            }
        }
        if (cursor_changed) {
            add(before.y, std::min(before.x, g.cols - 1), std::min(before.x, g.cols - 1));
            add(g.y, std::min(g.x, g.cols - 1), std::min(g.x, g.cols - 1));
        }
        if (last_row < 0) return std::nullopt;
        if (prose) {
            first_col = 0;
            last_col = g.cols - 1;
        }
        // A cell of margin on each side takes in wide characters and glyphs
        // that reach past their cell.
        const std::int32_t cw = font->cell_width, lh = font->line_height;
        const core::Rect band{card.text.x + (first_col - 1) * cw, card.text.y + first_row * lh, (last_col - first_col + 3) * cw,
                        (last_row - first_row + 1) * lh};
        const core::Rect cut = core::intersect(band, card.text);
        if (cut.w <= 0 || cut.h <= 0) return std::nullopt;
        return cut;
    }
    return std::nullopt;  // off screen
}

// Parses a piece of the pane's output and asks for what it changed.
void parse_pane_output(App& app, std::size_t index, std::string_view bytes) {
    ++app.screen.output_chunks;
    Pane& pane = app.terminals.panes[index];
    record_pane_output(pane.id, bytes);
    static ShownGrid before;  // UI thread only; its storage serves every piece
    remember_grid(pane, before);
    OutputEffects effects = apply_pane_output(pane, bytes);
    zen::mark_float_dirty(app.zen, pane.id);
    // The echo of what was typed is where a cd command shows; the list of
    // folders offered is drawn over the card.
    if (index == app.terminals.focused) {
        app.screen.caret_stirred = std::chrono::steady_clock::now();
        const std::optional<FolderSuggestions> offered = pane.suggestions;
        refresh_folder_suggestions(pane);
        if (pane.suggestions != offered) app.screen.needs_frame = true;
    }
    if (effects.bell && (!app.window.focused || index != app.terminals.focused)) {
        pane.attention = true;
        app.screen.needs_frame = true;
    }
    if (effects.clipboard_text) plat::set_clipboard_text(app.window.handle, *effects.clipboard_text);
    if (term::output_held(pane.grid)) {
        // A synchronised update is under way: draw it when it ends
        // or when the hold runs out, whichever is first.
        const auto until = *pane.grid.sync_started + term_output_hold;
        app.screen.held_until = app.screen.held_until ? std::min(*app.screen.held_until, until) : until;
    } else if (auto area = changed_area(app, index, before)) {
        app.screen.dirty = core::union_rect(app.screen.dirty.value_or(*area), *area);
    }
}

// The host's own events; the features' go down the feature table.
void apply(App& app, AppEvent& event) {
    if (auto* output = std::get_if<PaneOutput>(&event)) {
        // Bytes in the event are parsed now; a reader's bytes wait in its
        // pane's buffer for the next turn of the loop.
        if (auto index = pane_index(app.terminals.panes, output->pane); index && !output->bytes.empty())
            parse_pane_output(app, *index, output->bytes);
    } else if (auto* exited = std::get_if<PaneExited>(&event)) {
        pane_exited(app, *exited);
    } else if (auto* hook = std::get_if<HookArrived>(&event)) {
        if (auto read = read_hook_event(hook->message)) {
            const bool applied = apply_hook_event(app.terminals, app.screen, app.window.focused, *read);
            if (applied && (read->name == "Stop" || read->name == "Notification"))
                zen::apply_agent_hook_alert(app.zen, read->pane,
                                            read->name == "Stop" ? zen::AlertKind::Done : zen::AlertKind::NeedsYou,
                                            app.window.focused, zen_host(app));
            zen::consider_pill(app.zen, zen_host(app));
        }
        if (app.relay.hooks.size() >= max_kept_hooks) app.relay.hooks.erase(app.relay.hooks.begin());
        app.relay.hooks.push_back(std::move(hook->message));
    } else if (auto* note = std::get_if<NoteAsked>(&event)) {
        term::give_ui_answer(*note->answer, answer_note(app.terminals, app.notes, app.screen, note->request));
    } else if (auto* chosen = std::get_if<DialogChosen>(&event)) {
        // The start page's folders first, then the window's own.
        if (!apply_start_event(app, event)) apply_dialog_choice(app, *chosen);
    } else if (std::holds_alternative<CloneReport>(event)) {
        apply_start_event(app, event);
    } else {
        feature_event(feature_table(), app, event);
    }
}

}  // namespace

namespace {

// A space's frame around its terminals, its header strip (the grid header
// the views draw) ruled off at the bottom.
void paint_space_frame(const App& app, render::Canvas& canvas, const core::TerminalPalette& palette) {
    const core::Rect frame = content_rect(app.screen.frame_width, app.screen.frame_height, app.window.scale);
    const core::Rect strip = space_header_strip(app.screen.frame_width, app.screen.frame_height, app.window.scale);
    if (frame.w < 3 || frame.h < 3) return;
    const std::int32_t r = px(10, app.window.scale);  // as the cards' corners
    render::fill_rounded_rect(canvas, {frame.x, frame.y, frame.w, frame.h}, r, palette.border, 255);
    render::fill_rounded_rect(canvas, {frame.x + 1, frame.y + 1, frame.w - 2, frame.h - 2}, std::max(r - 1, 0),
                              palette.header_background, 255);
    render::fill_rect(canvas, {strip.x, strip.y + strip.h, strip.w, 1}, palette.border);
}

}  // namespace

void paint_frame(App& app, std::optional<core::Rect> region) {
    const core::TerminalPalette palette = shown_palette(app.settings);
    app.screen.caret_marker.reset();  // the cards below report it again
    const std::size_t count = static_cast<std::size_t>(app.screen.frame_width) * static_cast<std::size_t>(app.screen.frame_height);
    if (app.screen.frame.size() != count) {
        app.screen.frame.assign(count, 0);
        region.reset();  // a new buffer holds nothing yet
    }
    if (count == 0) return;
    render::Canvas canvas = render::canvas_over(app.screen.frame.data(), app.screen.frame_width, app.screen.frame_height);
    if (region) {
        const core::Rect r = core::clamp_rect(*region, app.screen.frame_width, app.screen.frame_height);
        if (r.w <= 0 || r.h <= 0) return;
        canvas.clip = {r.x, r.y, r.w, r.h};
    }
    render::fill_rect(canvas, canvas.area, palette.ui_background);
    const std::int32_t top = px(40, app.window.scale);
    render::fill_rect(canvas, {0, 0, app.screen.frame_width, top}, palette.header_background);
    // The views draw the title bar over this band; an App without them
    // (no window) shows its name and last message here.
    if (app.ui.font && !app.ui.view.ui) {
        const std::int32_t inset = px(header_inset, app.window.scale);
        const std::optional<std::string>& problem = app.project.save_problem;
        std::string line = app.ui.notice    ? *app.ui.notice
                           : problem     ? *problem
                           : app.project.open ? app.project.open->name
                                              : std::string("Tessaloo");
        render::draw_text(canvas, *app.ui.font, line, inset, (top - app.ui.font->line_height) / 2,
                          app.ui.notice || problem ? palette.accent : palette.ui_foreground, 0);
    }
    if (app_top_band(app) == TopBand::space_header) paint_space_frame(app, canvas, palette);
    std::vector<std::size_t> view;
    for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
        if (views::in_shown_view(app.views.open, app.terminals.panes[i].group.space)) view.push_back(i);
    const std::optional<std::size_t> target = drop_target(app);
    const std::vector<PaneCard> cards = app_pane_cards(app);
    const std::vector<std::optional<core::Rect>> bands = views_header_bands(app, cards);
    // Cards on the board lie anywhere: they are cut to the board's area,
    // never drawn under the bars above it or the Manager chat beside it.
    const core::Rect unclipped = canvas.clip;
    if (board_shown(app)) canvas.clip = render::clip_rect(canvas, board_area(app));
    const CardScene scene{app.terminals, app.pointer, app.screen, app.window, app.ui.font.get(),
                          app.settings.choices[6] == 1};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const PaneCard& card = cards[i];
        const auto at = std::find(view.begin(), view.end(), card.pane);
        paint_card(scene, canvas, card, static_cast<std::size_t>(at - view.begin()), palette, bands[i].has_value());
        if (card.pane == target) {
            // The card a dragged pane would take the place of is outlined inside.
            const std::int32_t t = std::max(1, px(2, app.window.scale));
            const core::Rect c = card.card;
            render::fill_rect(canvas, {c.x, c.y, c.w, t}, palette.accent);
            render::fill_rect(canvas, {c.x, c.y + c.h - t, c.w, t}, palette.accent);
            render::fill_rect(canvas, {c.x, c.y, t, c.h}, palette.accent);
            render::fill_rect(canvas, {c.x + c.w - t, c.y, t, c.h}, palette.accent);
        }
    }
    canvas.clip = unclipped;
    paint_minimap(app, canvas);
    notes::paint(app.notes, canvas, notes_host(app));
}

namespace {

// While TESSALOO_GRID_DUMP names a file, each presented frame rewrites it
// with where the focused pane's grid was drawn and what its screen holds,
// so that a test (or a person) can compare the picture with the grid.
void dump_focused_grid(const App& app) {
    static const std::optional<std::string> target = plat::env("TESSALOO_GRID_DUMP");
    if (!target || target->empty() || !app.terminals.pane_fonts.current.pane) return;
    std::string text = "window " + std::to_string(app.screen.frame_width) + " " + std::to_string(app.screen.frame_height) + "\n";
    for (const PaneCard& card : app_pane_cards(app)) {
        if (card.pane != app.terminals.focused) continue;
        const Pane& pane = app.terminals.panes[card.pane];
        text += "origin " + std::to_string(card.text.x) + " " + std::to_string(card.text.y) + "\n";
        text += "cell " + std::to_string(app.terminals.pane_fonts.current.pane->cell_width) + " " +
                std::to_string(app.terminals.pane_fonts.current.pane->line_height) + "\n";
        text += "grid " + std::to_string(pane.grid.cols) + " " + std::to_string(pane.grid.rows) + "\n";
        text += "background " + std::to_string(pane_background(pane, app.settings.palettes[static_cast<std::size_t>(app.settings.theme)])) + "\n";
        for (int y = 0; y < pane.grid.rows; ++y) text += "row " + term::row_text(pane.grid.screen.row_span(y)) + "\n";
    }
    if (auto written = core::write_file_atomic(*target, text); !written)
        std::fprintf(stderr, "tessaloo: %s\n", written.error().c_str());
}

// Why frames are drawn in software although the settings allow the GPU:
// always on the error output, and in the top bar when the user asked for
// any adapter (the default, hardware only, is silent on machines without).
void show_present_notice(App& app) {
    const std::string notice = take_present_notice(app.screen.presenter);
    if (notice.empty()) return;
    std::fprintf(stderr, "tessaloo: %s\n", notice.c_str());
    if (app.settings.derived.gpu == GpuUse::AnyAdapter) app.ui.notice = notice;
}

}  // namespace

void start_presenting(App& app) {
    app.screen.presenter = start_presenter(app.window.handle, app.settings.derived.gpu, app.ui.view.textures);
    show_present_notice(app);
}

namespace {

// The input method's windows open at the focused pane's text cursor.
void place_input_method(App& app) {
    const render::SizedFont* font = app.terminals.pane_fonts.current.pane.get();
    if (!font || app.terminals.focused >= app.terminals.panes.size()) return;
    for (const PaneCard& card : app_pane_cards(app)) {
        if (card.pane != app.terminals.focused) continue;
        const Pane& pane = app.terminals.panes[card.pane];
        const core::Rect cursor{card.text.x + font->cell_width * pane.grid.x, card.text.y + font->line_height * pane.grid.y,
                          font->cell_width, font->line_height};
        if (app.screen.ime_at && *app.screen.ime_at == cursor) return;
        app.screen.ime_at = cursor;
        plat::place_ime(app.window.handle, cursor.x, cursor.y, cursor.h);
    }
}

// Builds the main window's frame and puts it on the screen.
void paint_and_present(App& app) {
    plat::ClientSize size = plat::client_size(app.window.handle);
    if (size.width != app.screen.frame_width || size.height != app.screen.frame_height || app.terminals.layout_changed) {
        app.screen.frame_width = std::max(size.width, 0);
        app.screen.frame_height = std::max(size.height, 0);
        app.terminals.layout_changed = false;
        fit_terminals(app);
    }
    // Only what changed is painted and copied: the changed cards and what
    // the views' last frame changed, grown by 2 pixels, unless all is new.
    const auto now = std::chrono::steady_clock::now();
    if (auto moved = animate_panes(app, frame_step(app, now))) app.screen.dirty = core::union_rect(app.screen.dirty.value_or(*moved), *moved);
    app.ui.input_unseen = false;
    run_ui_layer(app, now);
    // A project's page settles in its first frames (its cards grow to what
    // they measured in the frame before): built again at once, the first
    // frame shown of it is the settled one.
    if (std::exchange(app.project.settle_first_frame, false))
        for (int again = 0; again < first_frame_settles && app.ui.overlay.dirty; ++again)
            run_ui_layer(app, std::chrono::steady_clock::now());
    close_popup_under_views(app);
    app.ui.next_frame = ui_layer_deadline(app, now);
    // The views' actions may have opened, closed or moved panes.
    if (app.terminals.layout_changed) {
        app.terminals.layout_changed = false;
        fit_terminals(app);
    }
    std::optional<core::Rect> region;
    if (!app.screen.needs_frame) {
        take_ui_damage(app);
        if (!app.screen.dirty) return;  // nothing changed on screen
        region = core::clamp_rect(*app.screen.dirty, app.screen.frame_width, app.screen.frame_height);
    }
    paint_frame(app, region);
    const core::Rect shown = region.value_or(core::Rect{0, 0, app.screen.frame_width, app.screen.frame_height});
    composite_ui_layer(app, shown);
    paint_popup_over_frame(app, shown);
    place_input_method(app);
    if (!app.screen.frame.empty() && shown.w > 0 && shown.h > 0 &&
        !present_frame(app.screen.presenter, app.window.handle, app.screen.frame, app.screen.frame_width, app.screen.frame_height, shown)) {
        // The GPU failed this frame; it was shown in software, which draws from now on.
        app.screen.needs_frame = true;
        show_present_notice(app);
    }
    ++app.screen.draws;
    app.screen.needs_frame = false;
    app.screen.dirty.reset();
    dump_focused_grid(app);
}

// A frame for the caret marker alone: nothing else changed, so the views'
// last frame is composited over the marker's cell as it stands, without
// building it again.
void paint_caret_marker_only(App& app) {
    if (!app.screen.dirty) return;
    const core::Rect region = core::clamp_rect(*app.screen.dirty, app.screen.frame_width, app.screen.frame_height);
    app.screen.dirty.reset();
    if (region.w <= 0 || region.h <= 0 || app.screen.frame.empty()) return;
    paint_frame(app, region);
    composite_ui_layer(app, region);
    paint_popup_over_frame(app, region);
    if (!present_frame(app.screen.presenter, app.window.handle, app.screen.frame, app.screen.frame_width,
                       app.screen.frame_height, region)) {
        app.screen.needs_frame = true;
        show_present_notice(app);
    }
    ++app.screen.draws;
}

// What the agents last said of a pane: its Zen pipe report, else its hooks.
std::optional<bool> zen_busy(const App& app, const Pane& pane) {
    if (auto state = app.zen.agent_busy.find(pane.id); state != app.zen.agent_busy.end()) return state->second;
    return pane.agent_session ? std::optional<bool>(pane.working) : std::nullopt;
}

// The quit request: the workspace is saved, and a note holding unsaved text
// or busy agents stop it with a message; programs still running in panes
// are named in one question. True when the program may end.
bool quit_allowed(App& app) {
    QuitFacts facts;
    facts.project_open = app.project.open.has_value();
    facts.zen = app.zen.mode;
    // Project panes' notes are saved with the workspace: saved first, only
    // the notes that stay unsaved stop the quit.
    if (facts.project_open) save_everything(workspace_sources(app), app.project);
    tasks::save_code_map_if_due(app.code_map, app.tasks.page.feature_map_save, std::chrono::steady_clock::time_point::max(), code_map_host(app));
    notes::mark_written(app.notes, notes_host(app));
    facts.workspace_note_shown = app.notes.panel.open && !app.notes.panel.pane && app.notes.panel.focused;
    for (const Pane& pane : app.terminals.panes)
        facts.panes.push_back({pane.closing, zen_busy(app, pane), pane.agent, pane.note.dirty, pane.note.text,
                               notes::shown_with_warning(app.notes, pane.id)});
    const auto save_workspace = [&app] {
        save_everything(workspace_sources(app), app.project);
        notes::mark_written(app.notes, notes_host(app));
        return app.notes.workspace_note.dirty && !app.notes.workspace_note.text.empty();
    };
    QuitOutcome outcome = decide_quit(facts, false, save_workspace);
    // Zen mode hides the window's notice line: busy agents are asked about
    // in a question of the system's own. Its yes has agreed to end the
    // terminals, so no second question follows.
    bool ends_terminals = false;
    if (outcome.action == QuitAction::AskFirst) {
        if (!plat::ask_yes_no(quit_question_title, outcome.question)) return false;
        outcome = decide_quit(facts, true, save_workspace);
        ends_terminals = true;
    }
    if (outcome.action == QuitAction::Quit) return ends_terminals || confirm_quit(app.terminals.panes);
    if (outcome.action == QuitAction::ShowPaneNote) {
        notes::show_unsaved(app.notes, outcome.pane, notes_host(app));
        return false;
    }
    if (outcome.action == QuitAction::ShowWorkspaceNote) {
        notes::show_unsaved(app.notes, std::nullopt, notes_host(app));
        return false;
    }
    app.ui.notice = outcome.question.empty() ? std::string("A note holds unsaved text; save it before quitting.")
                                          : outcome.question;
    app.screen.needs_frame = true;
    return false;
}

plat::LoopControl end_program(App& app) {
    agents::close_manager_chats(app.manager, manager_host(app));  // their run folders go with them
    close_all_panes(app.terminals);
    plat::wait_pane_job(pane_quit_wait);
    services::end_all_services(app.services.work.store, service_quit_wait);
    return plat::LoopControl::exit();
}

// Stepping aside brings up the notch; the window comes back from it.
WindowHooks notch_hooks(App& app, bool& quit) {
    WindowHooks hooks = notch_window_hooks(app);
    hooks.request_quit = [&quit] { quit = true; };
    return hooks;
}

// The window's close button and Alt+F4: the `close` setting chooses. "zen"
// steps aside to the notch; "tray" hides to the tray icon where there is
// one, else to the notch; it quits when neither can bring the window back.
std::optional<plat::LoopControl> close_requested(App& app) {
    // The output that has come in is read first: a shell whose command has
    // just ended is back at its prompt, not still running it.
    parse_waiting_output(app, std::chrono::steady_clock::now() + output_budget);
    auto choice = static_cast<CloseChoice>(std::min<std::uint64_t>(app.settings.choices[8], 2));
    if (choice == CloseChoice::Tray && !app.zen.has_tray) choice = CloseChoice::Zen;
    bool quit = false;
    const WindowHooks hooks = notch_hooks(app, quit);
    if (choice == CloseChoice::Zen && !app.zen.has_tray) {
        if (!step_aside(app, app.project, app.window.placement, hooks)) quit = true;
    } else {
        close_main_window(app, app.project, app.window.placement, choice, false, hooks);
    }
    if (quit && quit_allowed(app)) return end_program(app);
    return std::nullopt;
}

// After the project's last terminal closed: "quit" ends the program; "zen"
// and "tray" put the window aside (its replacement terminal waits there)
// where the notch or a tray icon can bring it back, and leave it shown
// where neither can.
std::optional<plat::LoopControl> last_terminal_closed(App& app) {
    app.window.last_terminal_closed = false;
    const auto choice = static_cast<CloseChoice>(std::min<std::uint64_t>(app.settings.choices[8], 2));
    if (choice == CloseChoice::Quit) {
        if (quit_allowed(app)) return end_program(app);
        return std::nullopt;
    }
    bool quit = false;
    const WindowHooks hooks = notch_hooks(app, quit);
    if (app.zen.has_tray) close_main_window(app, app.project, app.window.placement, choice, false, hooks);
    else step_aside(app, app.project, app.window.placement, hooks);
    return std::nullopt;
}

void take_project_toasts(App& app) {
    for (const ProjectToast& toast : app.project.toasts) show_toast(app, toast.title, toast.detail, toast.level);
    app.project.toasts.clear();
}

void write_stats_line(AppHost& host) {
    std::string line = "stats: " + std::to_string(host.app.screen.draws) + " draws, " +
                       std::to_string(host.app.screen.output_chunks) + " output chunks, animating=" +
                       (host.app.screen.animating ? "true" : "false") + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    host.app.screen.draws = 0;
    host.app.screen.output_chunks = 0;
}

// Writes the statistics line once a second is up; the wait until the
// App's `deadline` or the next line, whichever comes first.
plat::LoopControl stats_wait(AppHost& host, std::optional<std::chrono::steady_clock::time_point> deadline,
                             std::chrono::steady_clock::time_point now) {
    if (now - host.stats_stamp >= stats_interval) {
        write_stats_line(host);
        host.stats_stamp = now;
    }
    const auto next_stats = host.stats_stamp + stats_interval;
    return plat::LoopControl::wait_until(deadline ? std::min(*deadline, next_stats) : next_stats);
}

}  // namespace

void start_terminals(App& app) {
    const WakeHandle wake = app.wake;
    auto relay = term::Relay::start(
        [wake](term::HookMessage message) { wake_app(wake, HookArrived{std::move(message)}); },
        [wake](term::NoteRequest request, term::RelayStop& stop) -> term::NoteReply {
            auto reply = term::ask_ui_thread<term::NoteReply>(
                [&](std::shared_ptr<std::promise<term::NoteReply>> answer) {
                    return !wake_app(wake, NoteAsked{std::move(request), std::move(answer)});
                },
                stop, note_answer_wait);
            if (reply) return std::move(*reply);
            if (reply.error() == term::NoAnswer::TimedOut) return {false, "the window did not answer in time"};
            return {false, "the window has closed"};
        });
    if (relay) app.relay.server = std::move(*relay);
    else std::fprintf(stderr, "tessaloo: hooks and notes are off: %s\n", relay.error().c_str());
    agents::sweep_old_manager_runs(app.project.settings_dir);
    agents::start_tool_server(app.manager, manager_host(app));
    zen::start_zen_pipe_server(
        [wake](zen::AgentActivity activity) {
            return !wake_app(wake, zen::ZenPipeLine{activity.terminal, activity.busy, activity.needs_you});
        });

    rebuild_pane_fonts(app.terminals.pane_fonts, font_builders(app.settings.choices), app.window.scale, app.terminals.zoom_step);
    app.ui.font = std::make_unique<render::SizedFont>(render::load_ui_font(ui_font_px * app.window.scale, false, false));
    // Nothing opens by itself: without a project the window shows the start
    // page, whose recent list reopens a project with one click. A system
    // that cannot run a terminal says so now, not at that click.
    plat::require_pseudo_console();
}

void start_hook_install(const WakeHandle& wake) {
    plat::start_detached([wake] {
        plat::name_this_thread("hook-install");
        zen::HooksChecked checked{zen::strip_agent_hooks(true)};
        for (const std::string& problem : checked.problems) std::fprintf(stderr, "tessaloo: %s\n", problem.c_str());
        if (!checked.problems.empty()) wake_app(wake, std::move(checked));
    });
}

void drain_app_events(AppHost& host) {
    while (std::optional<AppEvent> event = host.events.try_receive()) apply(host.app, *event);
}

bool parse_waiting_output(App& app, std::chrono::steady_clock::time_point until) {
    std::string piece;
    for (;;) {
        bool left = false;
        // A slice of each pane in turn, so one busy pane leaves the others
        // their share of the time.
        for (std::size_t i = 0; i < app.terminals.panes.size(); ++i) {
            term::PaneOutputBuffer* buffer = app.terminals.panes[i].program.output.get();
            if (!buffer) continue;
            piece.clear();
            if (buffer->take(piece, output_slice) == 0) continue;
            parse_pane_output(app, i, piece);
            if (!buffer->empty()) left = true;
            if (std::chrono::steady_clock::now() >= until) {
                for (std::size_t k = i + 1; k < app.terminals.panes.size() && !left; ++k)
                    if (const auto* rest = app.terminals.panes[k].program.output.get(); rest && !rest->empty()) left = true;
                return left;
            }
        }
        if (!left) return false;
    }
}

namespace {

using Clock = std::chrono::steady_clock;

// The title bar's close button (as the window's own) and a quit asked for
// by the notch or a menu are handled in the turn that asked for them.
std::optional<plat::LoopControl> end_if_closed(App& app) {
    if (!app.window.close_requested) return std::nullopt;
    app.window.close_requested = false;
    return close_requested(app);
}

std::optional<plat::LoopControl> end_if_quit(App& app) {
    if (!app.window.quit_requested) return std::nullopt;
    app.window.quit_requested = false;
    if (quit_allowed(app)) return end_program(app);
    return std::nullopt;
}

// The main window's own requests: the session ending, a close, a second
// start or a click on the tray icon.
std::optional<plat::LoopControl> window_requests(App& app, const plat::WindowEvent& event) {
    if (std::holds_alternative<plat::ev::SessionEnding>(event)) {
        // The system is ending the session: nothing may be asked, only saved.
        save_everything(workspace_sources(app), app.project);
        tasks::save_code_map_if_due(app.code_map, app.tasks.page.feature_map_save, Clock::time_point::max(), code_map_host(app));
        return end_program(app);
    }
    if (std::holds_alternative<plat::ev::CloseRequested>(event))
        if (auto ended = close_requested(app)) return ended;
    if (auto ended = end_if_closed(app)) return ended;
    // A second start (or a double click on the tray icon) brings the window
    // back, out of Zen mode. A click on the tray icon is its menu's first
    // item, but while the notch stands in for the window, which brings it
    // back itself.
    const bool show = std::holds_alternative<plat::ev::ShowApp>(event);
    if (show) zen::end_zen_mode(app.zen);
    if (show || (std::holds_alternative<plat::ev::TrayClick>(event) && !app.window.placement.stepped_aside)) {
        bool quit = false;
        show_main_window(app, app.window.placement, notch_hooks(app, quit));
    }
    return std::nullopt;
}

// The pointer and the feature's own windows go down the feature table
// (Zen's windows first, whose row also keeps the alert up to date on every
// event), after a press or a key has settled the UI layer.
void take_pointer(App& app, const plat::WindowEvent& event) {
    const bool typed = std::holds_alternative<plat::ev::Input>(event) || std::holds_alternative<plat::ev::MouseButton>(event);
    if (typed) settle_ui_layer(app, Clock::now());
    if (typed || std::holds_alternative<plat::ev::Focus>(event) || std::holds_alternative<plat::ev::Preedit>(event))
        app.screen.caret_stirred = Clock::now();
    if (const auto* moved = std::get_if<plat::ev::PointerMoved>(&event)) {
        app.pointer.x = moved->x;
        app.pointer.y = moved->y;
    }
    feature_pointer(feature_table(), app, event);
}

// Focus, size, modifiers, keys (down the feature table) and the input method.
void take_keys(App& app, const plat::WindowEvent& event) {
    if (const auto* focus = std::get_if<plat::ev::Focus>(&event)) route_focus(app, focus->focused);
    if (std::holds_alternative<plat::ev::Resized>(event) || std::holds_alternative<plat::ev::RedrawRequested>(event))
        app.screen.needs_frame = true;
    if (const auto* mods = std::get_if<plat::ev::Modifiers>(&event))
        app.terminals.modifiers = {mods->shift, mods->control, mods->alt};
    if (const auto* input = std::get_if<plat::ev::Input>(&event)) dispatch_key(app, input->value);
    if (const auto* preedit = std::get_if<plat::ev::Preedit>(&event)) {
        app.terminals.composition = preedit->text;
        app.screen.needs_frame = true;
    }
}

// Panes whose synchronised update has ended, or whose hold ran out, are
// painted; when the earliest hold still standing ends.
Deadline release_held_output(App& app) {
    if (!app.screen.held_until) return std::nullopt;
    const auto now = Clock::now();
    if (now >= *app.screen.held_until) {
        app.screen.held_until.reset();
        for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
            if (!term::output_held(app.terminals.panes[i].grid, now)) repaint_pane(app, i);
        for (const Pane& pane : app.terminals.panes)
            if (term::output_held(pane.grid, now)) app.screen.held_until = *pane.grid.sync_started + term_output_hold;
    }
    return app.screen.held_until;
}

// Paints and shows what is due: the whole frame, or only the moving caret
// marker; when the views, a card's badge or the marker want the next frame.
Deadline paint_due(App& app, Clock::time_point now) {
    Deadline next;
    // The views' frames: at once after input, else when they asked.
    bool ui_due = app.ui.overlay.dirty && app.ui.view.ui;
    if (app.ui.next_frame) {
        if (now >= *app.ui.next_frame) {
            app.ui.next_frame.reset();
            ui_due = app.ui.view.ui != nullptr;
        } else {
            next = app.ui.next_frame;
        }
    }
    // A card's working badge goes off once its agent has been quiet a while.
    if (app.terminals.card_activity_at && now >= *app.terminals.card_activity_at) {
        app.terminals.card_activity_at.reset();
        ui_due = app.ui.view.ui != nullptr;
    }
    if (!app.terminals.card_activity_at) app.terminals.card_activity_at = next_card_activity_change(app, now);
    next = earliest(next, app.terminals.card_activity_at);
    // While something moves, frames come at the display's pace.
    bool frame_due = app.screen.needs_frame || app.screen.dirty.has_value() || ui_due;
    if (app.screen.animating && app.screen.last_frame_at && now >= *app.screen.last_frame_at + animation_frame) frame_due = true;
    // A moving caret marker is repainted on its own at 15 frames a
    // second, and once more when it comes to rest, drawn still.
    bool caret_due = false;
    if (app.screen.caret_marker) {
        const auto rest_at = app.screen.caret_stirred + caret_rest;
        if (!app.screen.caret_tick || now >= *app.screen.caret_tick || now >= rest_at) {
            app.screen.dirty = core::union_rect(app.screen.dirty.value_or(*app.screen.caret_marker), *app.screen.caret_marker);
            app.screen.caret_tick = now + caret_frame;
            caret_due = true;
        }
    } else {
        app.screen.caret_tick.reset();
    }
    if (frame_due) paint_and_present(app);
    else if (caret_due) paint_caret_marker_only(app);
    // The marker as this frame left it: moving, it wakes the loop for its next tick or its rest.
    if (app.screen.caret_marker) {
        if (!app.screen.caret_tick) app.screen.caret_tick = now + caret_frame;
        next = earliest(next, std::min(*app.screen.caret_tick, std::max(app.screen.caret_stirred + caret_rest, now)));
    }
    return next;
}

// A project's panes are on the screen: their shells start once the views
// have drawn its page whole (they ask for no frame at once), so that the
// page's first frames never wait on a dozen programs starting. While they
// wait: the time by which they start whatever the views ask.
Deadline start_panes_once_drawn(App& app, Clock::time_point now) {
    Deadline first_waiting;
    for (const Pane& pane : app.terminals.panes)
        if (pane.waiting_start) first_waiting = first_waiting ? std::min(*first_waiting, pane.created) : pane.created;
    if (!first_waiting) return std::nullopt;
    const bool views_settling = app.ui.view.ui && (app.ui.overlay.dirty || (app.ui.next_frame && *app.ui.next_frame <= now));
    const auto latest = *first_waiting + waiting_pane_start_limit;
    if (views_settling && now < latest) return latest;
    start_waiting_panes(app);
    return std::nullopt;
}

// The idle step: the output gets its share of time, the features tick,
// then what changed is painted and shown at once. Sets `deadline` to when
// the loop should wake next; the end of the program when it asked for it.
std::optional<plat::LoopControl> idle_step(App& app, Deadline& deadline) {
    const auto turn = Clock::now();
    if (parse_waiting_output(app, turn + output_budget)) deadline = turn;
    deadline = earliest(deadline, release_held_output(app));
    const auto now = Clock::now();
    deadline = earliest(deadline, feature_ticks(feature_table(), app, now));
    take_project_toasts(app);
    if (app.project.needs_redraw) {
        app.project.needs_redraw = false;
        app.screen.needs_frame = true;
    }
    deadline = earliest(deadline, paint_due(app, now));
    deadline = earliest(deadline, start_panes_once_drawn(app, now));
    deadline = earliest(deadline, app.ui.next_frame);
    // A close or a menu's "Quit tessaloo" chosen during this frame ends the program now.
    if (auto ended = end_if_closed(app)) return ended;
    if (auto ended = end_if_quit(app)) return ended;
    if (app.screen.animating && app.screen.last_frame_at)
        deadline = earliest(deadline, std::max(*app.screen.last_frame_at + animation_frame, Clock::now()));
    return std::nullopt;
}

}  // namespace

plat::LoopControl frame_driver(AppHost& host, const plat::WindowEvent& event) {
    App& app = host.app;
    const bool idle = std::holds_alternative<plat::ev::Idle>(event);
    if (idle && app.screen.rested && host.stats) {
        // Nothing happened since the last idle step and nothing of the App's
        // is due yet: the wake was the statistics line's alone, which costs
        // a line and no look at the App.
        const auto now = Clock::now();
        if (!app.screen.rest_deadline || now < *app.screen.rest_deadline) return stats_wait(host, app.screen.rest_deadline, now);
    }
    app.screen.rested = false;
    drain_app_events(host);
    if (auto ended = window_requests(app, event)) return *ended;
    take_pointer(app, event);
    // A quit asked for by the notch's or tray's menu is handled in the same turn.
    if (auto ended = end_if_quit(app)) return *ended;
    take_keys(app, event);
    dispatch_queued(app);
    // The page's host is built only while a build is watched: this runs for every event.
    if (!app.tasks.page.builds.empty()) tasks::watch_builds(app.tasks.page, app.code_map.board, task_page_host(app));
    tasks::feed_feature_map(app.tasks.page.feature_map, app.code_map.board);
    tasks::save_code_map_if_due(app.code_map, app.tasks.page.feature_map_save, Clock::now(), code_map_host(app));
    take_project_toasts(app);
    if (app.window.last_terminal_closed)
        if (auto ended = last_terminal_closed(app)) return *ended;

    Deadline deadline;
    if (idle) {
        if (auto ended = idle_step(app, deadline)) return *ended;
        app.screen.rested = true;
        app.screen.rest_deadline = deadline;
    }
    if (!host.stats) return deadline ? plat::LoopControl::wait_until(*deadline) : plat::LoopControl::wait();
    return stats_wait(host, deadline, Clock::now());
}

}  // namespace app
