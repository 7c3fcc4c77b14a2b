#include "app/notes.h"

#include <algorithm>
#include <cctype>

#include "app/app.h"
#include "app/notestore.h"
#include "plat/clipboard.h"
#include "term/keys.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

NoteFaceCache& faces_of(App& app) {
    if (!app.notes.faces) app.notes.faces = std::make_unique<NoteFaceCache>();
    return *app.notes.faces;
}

// Pixels per size unit: the Size choice's percentage at the UI scale.
float note_zoom(const App& app) {
    const std::size_t choice = std::min<std::size_t>(app.choices[1], ui_size_percent.size() - 1);
    return ui_size_percent[choice] / 100 * app.ui_scale;
}

// The notes panel's share of the window: the area below the top bar.
core::Rect notes_area(const App& app) {
    const std::int32_t top = px(40, app.ui_scale);
    return {0, top, app.frame_width, std::max(0, app.frame_height - top)};
}

void open_on(App& app, std::optional<std::uint64_t> pane_id) {
    NotesPanel& notes = app.notes;
    if (!notes.open || notes.pane != pane_id) {
        notes.cache = NoteCardCache{};
        notes.drag = NotesPanel::Drag::none;
    }
    notes.open = true;
    notes.pane = pane_id;
    notes.focused = true;
    notes.warning = false;
    notes.cache.layout.scroll_to_caret = true;
    app.needs_frame = true;
}

void close_panel(App& app) {
    app.notes.open = false;
    app.notes.focused = false;
    app.notes.warning = false;
    app.notes.drag = NotesPanel::Drag::none;
    app.needs_frame = true;
}

// A change of the note's text or styles: the workspace note is saved a
// second later; a project pane's note goes with the workspace, whose
// change check sees it.
void note_changed(App& app) {
    if (!app.notes.pane && app.project.open) schedule_workspace_save(app.project, Clock::now());
    app.notes.warning = false;
    app.needs_frame = true;
}

bool is_ctrl_shift_letter(const std::variant<plat::KeyCode, std::string>& key, const term::KeyModifiers& mods, char letter) {
    const auto* text = std::get_if<std::string>(&key);
    return text && mods.control && mods.shift && !mods.alt && text->size() == 1 &&
           std::tolower(static_cast<unsigned char>((*text)[0])) == letter;
}

void drag_text_to(App& app, NoteText& note, std::int32_t x, std::int32_t y) {
    NoteCardCache& cache = app.notes.cache;
    const core::Rect area = cache.text_area;
    float edge = 0;
    if (y < area.y) edge = float(y - area.y);
    else if (y >= area.y + area.h) edge = float(y - (area.y + area.h - 1));
    if (edge != 0) cache.scroll = std::clamp(cache.scroll + edge * 0.5f, 0.0f, float(cache.scroll_range));
    if (auto offset = note_offset_at(note, cache, faces_of(app), x, y)) {
        note.caret = *offset;
        note.joinable = false;
    }
}

void drag_thumb_to(App& app, std::int32_t y) {
    NoteCardCache& cache = app.notes.cache;
    const float travel = float(std::max(cache.track.h - cache.thumb.h, 1));
    const float fraction = std::clamp(float(y - app.notes.grab - cache.track.y) / travel, 0.0f, 1.0f);
    cache.scroll = fraction * float(cache.scroll_range);
}

}  // namespace

NoteText* shown_note(App& app) {
    if (!app.notes.open) return nullptr;
    if (!app.notes.pane) return app.project.open ? &app.workspace_note : nullptr;
    auto index = pane_index(app, *app.notes.pane);
    return index ? &app.panes[*index].note : nullptr;
}

void toggle_note(App& app, std::optional<std::size_t> pane) {
    if (!pane) {
        if (!app.project.open || (app.notes.open && !app.notes.pane)) close_panel(app);
        else open_on(app, std::nullopt);
        return;
    }
    if (*pane >= app.panes.size() || app.panes[*pane].closing) return;
    const std::uint64_t id = app.panes[*pane].id;
    if (app.notes.open && app.notes.pane == id) {
        close_panel(app);
        return;
    }
    app.focused = *pane;
    open_on(app, id);
}

void show_note(App& app, std::optional<std::size_t> pane) {
    if (pane) {
        if (*pane >= app.panes.size()) return;
        app.focused = *pane;
        open_on(app, app.panes[*pane].id);
    } else if (app.project.open) {
        open_on(app, std::nullopt);
    }
}

void show_unsaved_note(App& app, std::size_t pane) {
    if (pane >= app.panes.size()) return;
    show_note(app, pane);
    app.notes.warning = true;
}

bool note_shown_with_warning(const App& app, std::uint64_t pane_id) {
    const NotesPanel& notes = app.notes;
    return notes.open && notes.pane == pane_id && notes.warning;
}

bool note_stops_close(App& app, std::size_t pane) {
    if (pane >= app.panes.size()) return false;
    if (app.panes[pane].note.dirty && !app.panes[pane].group.space && app.project.open) {
        save_everything(app, app.project);
        workspace_notes_saved(app);
    }
    const Pane& closing = app.panes[pane];
    if (!closing.note.dirty || note_is_blank(closing.note.text)) return false;
    if (note_shown_with_warning(app, closing.id)) return false;
    show_unsaved_note(app, pane);
    return true;
}

void note_command(App& app, NoteFormat command, std::uint8_t value) {
    NoteText* note = shown_note(app);
    if (!note) return;
    const core::SpanList runs = note->runs;
    const std::uint8_t spacing = note->spacing;
    format_notepad(*note, app.notes.cache.layout, command, value);
    if (note->runs != runs || note->spacing != spacing) note_changed(app);
    app.needs_frame = true;
}

void save_note(App& app) {
    if (app.project.open) {
        save_workspace_now(app, app.project);
        workspace_notes_saved(app);
    }
    app.notes.focused = false;
    app.needs_frame = true;
}

void keep_notes_focus(App& app) {
    if (!app.notes.focused || !app.notes.pane) return;
    const auto index = pane_index(app, *app.notes.pane);
    const std::vector<PaneCard> cards = app_pane_cards(app);
    const bool shown = index && std::any_of(cards.begin(), cards.end(), [&](const PaneCard& c) { return c.pane == *index; });
    if (!shown) app.notes.focused = false;
}

bool notes_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    if (is_ctrl_shift_letter(key, app.modifiers, 'e')) {
        toggle_note(app, std::nullopt);
        return true;
    }
    if (is_ctrl_shift_letter(key, app.modifiers, 'j')) {
        if (app.focused < app.panes.size()) toggle_note(app, app.focused);
        return true;
    }
    NoteText* note = app.notes.focused ? shown_note(app) : nullptr;
    if (!note) return false;
    const NotepadKeyResult result = notepad_key(*note, app.notes.cache.layout, faces_of(app), key, app.modifiers, [&app] {
        return plat::clipboard_text(app.main_window);
    });
    if (result.copy) plat::set_clipboard_text(app.main_window, *result.copy);
    if (result.edited) note_changed(app);
    if (result.save) save_note(app);
    if (result.leave) app.notes.focused = false;
    app.needs_frame = true;
    return true;
}

bool notes_release(App& app) {
    if (app.notes.drag == NotesPanel::Drag::none) return false;
    app.notes.drag = NotesPanel::Drag::none;
    return true;
}

bool note_editor_press(App& app, std::int32_t x, std::int32_t y) {
    NotesPanel& notes = app.notes;
    NoteText* note = shown_note(app);
    if (!note) return false;
    NoteCardCache& cache = notes.cache;
    if (!cache.card.contains(x, y)) {
        // A press elsewhere hands the keyboard back to the panes.
        if (!notes.focused) return false;
        notes.focused = false;
        app.needs_frame = true;
        return false;
    }
    notes.focused = true;
    app.needs_frame = true;
    if (cache.has_scrollbar && cache.track.contains(x, y)) {
        notes.drag = NotesPanel::Drag::thumb;
        notes.grab = cache.thumb.contains(x, y) ? y - cache.thumb.y : cache.thumb.h / 2;
        drag_thumb_to(app, y);
        return true;
    }
    if (!cache.text_area.contains(x, y)) return true;  // the card's bands take the press
    const std::optional<std::uint64_t> offset = note_offset_at(*note, cache, faces_of(app), x, y);
    if (!offset) return true;
    const Clock::time_point now = Clock::now();
    if (notes.last_press && now - *notes.last_press < note_double_press && notes.press_x == x && notes.press_y == y) {
        auto [start, end] = word_at(note->text, *offset);
        note->anchor = start;
        note->caret = end;
        notes.last_press.reset();
        return true;
    }
    notes.last_press = now;
    notes.press_x = x;
    notes.press_y = y;
    note->caret = *offset;
    if (!app.modifiers.shift) note->anchor = *offset;
    note->joinable = false;
    note->pending.reset();
    notes.drag = NotesPanel::Drag::text;
    return true;
}

bool drag_in_notepad(App& app, std::int32_t x, std::int32_t y) {
    NotesPanel& notes = app.notes;
    NoteText* note = shown_note(app);
    if (!note || notes.drag == NotesPanel::Drag::none) return false;
    if (notes.drag == NotesPanel::Drag::text) drag_text_to(app, *note, x, y);
    else drag_thumb_to(app, y);
    app.needs_frame = true;
    return true;
}

bool notes_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    NotesPanel& notes = app.notes;
    const bool hot = shown_note(app) && notes.cache.has_scrollbar &&
                     (notes.cache.track.contains(x, y) || notes.drag == NotesPanel::Drag::thumb);
    if (hot != notes.cache.scrollbar_hot) {
        notes.cache.scrollbar_hot = hot;
        app.needs_frame = true;
    }
    return drag_in_notepad(app, x, y);
}

bool notes_wheel(App& app, float vertical) {
    NoteText* note = app.notes.focused ? shown_note(app) : nullptr;
    if (!note) return false;
    if (app.modifiers.control) {
        note_command(app, vertical > 0 ? NoteFormat::larger : NoteFormat::smaller, 0);
        return true;
    }
    NoteCardCache& cache = app.notes.cache;
    const float line = float(std::max(cache.line_height, 1));
    cache.scroll = std::clamp(cache.scroll - 3.0f * vertical * line, 0.0f, float(cache.scroll_range));
    app.needs_frame = true;
    return true;
}

void paint_notes(App& app, render::Canvas& canvas) {
    NoteText* note = shown_note(app);
    if (!note) {
        if (app.notes.open) close_panel(app);  // its pane or project is gone
        return;
    }
    workspace_notes_saved(app);
    const core::TerminalPalette& palette = app.palettes[static_cast<std::size_t>(app.theme)];
    const bool workspace = !app.notes.pane;
    std::string owner;
    // The workspace note and the project panes' notes are saved with the
    // workspace; a space pane's note goes with its space.
    bool with_workspace = workspace;
    if (workspace) {
        owner = app.project.open ? app.project.open->name : std::string();
    } else if (auto index = pane_index(app, *app.notes.pane)) {
        owner = pane_title(app.panes[*index]);
        with_workspace = !app.panes[*index].group.space;
    }
    const core::Rect area = notes_area(app);
    // While the workspace file cannot be written its notes say so.
    const bool blocked = with_workspace && app.project.saving_off && note->dirty && !note_is_blank(note->text);
    const NoteCardModel model = note_card_model(*note, owner, workspace ? -1 : std::int64_t(app.focused), area,
                                                app.notes.warning || blocked,
                                                with_workspace ? workspace_wording : space_wording);
    NoteCardInputs inputs;
    inputs.zoom = note_zoom(app);
    inputs.scale = app.ui_scale;
    inputs.area = area;
    inputs.colours = {palette.ui_background, palette.ui_foreground, palette.border, palette.selection, palette.muted};
    inputs.header = &model;
    inputs.caret_shown = app.notes.focused;
    paint_note_card(canvas, faces_of(app), inputs, *note, app.notes.cache);
}

void workspace_notes_saved(App& app) {
    const Project& project = app.project;
    if (!project.open || !project.last_saved) return;
    const core::Workspace& saved = *project.last_saved;
    if (app.workspace_note.dirty) {
        const auto record = workspace_note_record(app.workspace_note, saved.note);
        const bool same = record.has_value() == saved.note.has_value() &&
                          (!record || (record->text == saved.note->text && record->styles == saved.note->styles &&
                                       record->size == saved.note->size && record->line == saved.note->line));
        if (same) mark_note_saved(app.workspace_note);
    }
    const std::vector<core::CanvasNode>& nodes = saved.sessions[saved.active_session].nodes;
    for (Pane& pane : app.panes) {
        if (!pane.note.dirty || pane.group.space) continue;
        const PaneNode* entry = nullptr;
        for (const PaneNode& n : project.nodes)
            if (n.pane_id == pane.id) entry = &n;
        if (!entry) continue;
        const std::optional<core::Json> mine = pane_note_json(pane.note);
        for (const core::CanvasNode& node : nodes) {
            if (node.n != entry->node.n) continue;
            const core::Json* kept = nullptr;
            for (const core::JsonMember& member : node.extra)
                if (member.key == pane_note_key) kept = &member.value;
            const bool same = mine ? (kept && core::json_to_compact_text(*kept) == core::json_to_compact_text(*mine))
                                      : kept == nullptr;
            if (same) mark_note_saved(pane.note);
        }
    }
}

std::optional<std::string> apply_note_request(NoteText& note, std::string_view operation, std::string_view text) {
    if (operation == "read") return note.text;
    std::uint64_t from = 0, removed = 0;
    std::string inserted;
    if (operation == "write") {
        removed = note.text.size();
        inserted = clean_note_text(text);
    } else if (operation == "append") {
        from = note.text.size();
        inserted = clean_note_text(text);
    } else if (operation == "clear") {
        removed = note.text.size();
    } else {
        return std::nullopt;
    }
    if (removed > 0 || !inserted.empty()) edit_note(note, from, removed, inserted, edit_replace, {});
    return std::string();
}

}  // namespace app
