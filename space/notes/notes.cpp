/*
 * Runs the single notes card: which note it is on, the keys, presses and wheel turns it takes, its
 * painting, and the check that holds back a close while a note has unsaved words. The panel keeps
 * a pane's id rather than a pointer to its note, so handlers look the note up again through
 * shown_note, and paint closes the panel once that lookup fails. A text or style change ends in
 * note_changed, which arranges the workspace save and takes back the warning. The warning and
 * droppable flags outlive the call that set them: they let a second close pass where the first was
 * refused.
 */
#include "space/notes/notes.h"

#include <algorithm>
#include <cctype>

#include "space/notes/notestore.h"

namespace notes {

namespace {

using Clock = std::chrono::steady_clock;

NoteFaceCache& faces_of(NotesPanel& panel) {
    if (!panel.faces) panel.faces = std::make_unique<NoteFaceCache>();
    return *panel.faces;
}

// Puts the panel on a note with the keyboard. Scroll, layout and a running drag are reset when the
// panel was closed or on another note; reopening the note already shown keeps its scroll. The
// warning is cleared here, so a caller that wants one must set it afterwards.
void open_on(NotesState& state, std::optional<std::uint64_t> pane_id, const NotesHost& host) {
    NotesPanel& panel = state.panel;
    if (!panel.open || panel.pane != pane_id) {
        panel.cache = NoteCardCache{};
        panel.drag = NotesPanel::Drag::none;
    }
    panel.open = true;
    panel.pane = pane_id;
    panel.focused = true;
    panel.warning = false;
    panel.cache.layout.scroll_to_caret = true;
    host.repaint();
}

// Leaves panel.pane as it was: shown_with_warning still compares it after the card is gone.
void close_panel(NotesState& state, const NotesHost& host) {
    state.panel.open = false;
    state.panel.focused = false;
    state.panel.warning = false;
    state.panel.drag = NotesPanel::Drag::none;
    host.repaint();
}

// A change of the note's text or styles: the workspace note is saved a
// second later; a project pane's note goes with the workspace, whose
// change check sees it.
void note_changed(NotesState& state, const NotesHost& host) {
    if (!state.panel.pane && host.project()) host.schedule_save();
    state.panel.warning = false;
    host.repaint();
}

// The letter must be given in lower case; a key arriving as "E" or "e" matches 'e'. Key codes and
// text longer than one byte never match. The cast is needed because tolower is undefined for
// negative char values.
bool is_ctrl_shift_letter(const NoteKey& key, const term::KeyModifiers& mods, char letter) {
    const auto* text = std::get_if<std::string>(&key);
    return text && mods.control && mods.shift && !mods.alt && text->size() == 1 &&
           std::tolower(static_cast<unsigned char>((*text)[0])) == letter;
}

// Moves the caret and leaves the anchor, so the selection grows or shrinks with the pointer.
// Outside the text the scroll first moves by half the overshoot: with the area at y 100 and 200
// high, a pointer at 90 scrolls by -5 and one at 305 by +3. Scrolling comes before the lookup, so
// the offset is sought with the new scroll.
void drag_text_to(NotesPanel& panel, NoteText& note, std::int32_t x, std::int32_t y) {
    NoteCardCache& cache = panel.cache;
    const core::Rect area = cache.text_area;
    float edge = 0;
    if (y < area.y) edge = float(y - area.y);
    else if (y >= area.y + area.h) edge = float(y - (area.y + area.h - 1));
    if (edge != 0) cache.scroll = std::clamp(cache.scroll + edge * 0.5f, 0.0f, float(cache.scroll_range));
    if (auto offset = note_offset_at(note, cache, faces_of(panel), x, y)) {
        note.caret = *offset;
        note.joinable = false;
    }
}

// Maps the thumb's top to the scroll range. With a track at y 50, 200 high, a thumb of 40 and a
// grab of 10, a pointer at 140 gives (140 - 10 - 50) / 160 = 0.5, half the range. The lower bound
// of 1 on the travel avoids a division by zero when the thumb fills the track.
void drag_thumb_to(NotesPanel& panel, std::int32_t y) {
    NoteCardCache& cache = panel.cache;
    const float travel = float(std::max(cache.track.h - cache.thumb.h, 1));
    const float fraction = std::clamp(float(y - panel.grab - cache.track.y) / travel, 0.0f, 1.0f);
    cache.scroll = fraction * float(cache.scroll_range);
}

}  // namespace

// The PaneNote is a temporary, but its pointer leads to the note the pane owns, so it may be
// returned. Use it within the current call and don't store it, since the pane can go away.
NoteText* shown_note(NotesState& state, const NotesHost& host) {
    if (!state.panel.open) return nullptr;
    if (!state.panel.pane) return host.project() ? &state.workspace_note : nullptr;
    const std::optional<PaneNote> pane = host.pane(*state.panel.pane);
    return pane ? pane->note : nullptr;
}

bool shows_pane(const NotesState& state, std::uint64_t pane_id) {
    return state.panel.open && state.panel.pane == pane_id;
}

void toggle(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host) {
    if (!pane) {
        // Without a project this request closes the panel whichever note it shows.
        if (!host.project() || (state.panel.open && !state.panel.pane)) close_panel(state, host);
        else open_on(state, std::nullopt, host);
        return;
    }
    const std::optional<std::uint64_t> id = host.pane_id(*pane);
    if (!id) return;
    const std::optional<PaneNote> found = host.pane(*id);
    // Checked before shows_pane, so for a closing pane the request neither opens nor closes the
    // panel.
    if (!found || found->closing) return;
    if (shows_pane(state, *id)) {
        close_panel(state, host);
        return;
    }
    host.focus(*pane);
    open_on(state, id, host);
}

void show(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host) {
    if (pane) {
        const std::optional<std::uint64_t> id = host.pane_id(*pane);
        if (!id) return;
        host.focus(*pane);
        open_on(state, id, host);
    } else if (host.project()) {
        open_on(state, std::nullopt, host);
    }
}

void show_unsaved(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host) {
    const std::optional<std::uint64_t> id = pane ? host.pane_id(*pane) : std::nullopt;
    if (pane && !id) return;
    show(state, pane, host);
    // Must follow show, whose open_on clears the warning.
    state.panel.warning = true;
    const std::optional<PaneNote> shown = id ? host.pane(*id) : std::nullopt;
    // True for the workspace note and for a project pane's note, false for a space pane's, which
    // is what keeps a second close from passing there.
    state.panel.droppable = !shown || !shown->in_space;
}

// Leaves out whether the panel is open, so a warning put away with Escape still counts as seen.
bool shown_with_warning(const NotesState& state, std::uint64_t pane_id) {
    return state.panel.pane == pane_id && state.panel.warning && state.panel.droppable;
}

bool stops_close(NotesState& state, std::size_t pane, const NotesHost& host) {
    const std::optional<std::uint64_t> id = host.pane_id(pane);
    const std::optional<PaneNote> closing = id ? host.pane(*id) : std::nullopt;
    if (!closing) return false;
    const NoteText& note = *closing->note;
    // Saving comes first because it can clear dirty, and then the close goes on with no warning.
    // The checks below read the note again after it.
    if (note.dirty && !closing->in_space && host.project()) host.save_changes();
    if (!note.dirty || note_is_blank(note.text)) return false;
    // For a project pane whose save fails, the first close shows the note and returns true, the
    // second finds the warning and returns false. An edit in between clears the warning through
    // note_changed, so the next close stops again.
    if (shown_with_warning(state, *id)) return false;
    show_unsaved(state, pane, host);
    return true;
}

// Unlike stops_close it tries no save and has no pass for a second attempt: it stops as long as a
// live pane of the space has a dirty note that isn't blank.
bool space_stops_close(NotesState& state, std::uint64_t space, const NotesHost& host) {
    for (const std::size_t index : host.space_panes(space)) {
        const std::optional<std::uint64_t> id = host.pane_id(index);
        const std::optional<PaneNote> pane = id ? host.pane(*id) : std::nullopt;
        if (!pane || pane->closing || !pane->note->dirty || note_is_blank(pane->note->text)) continue;
        host.show_pane(index);
        show_unsaved(state, index, host);
        return true;
    }
    return false;
}

void mark_written(NotesState& state, const NotesHost& host) {
    const std::optional<WrittenNotes> written = host.written();
    if (!written) return;
    // The workspace pointer is followed without a check, so a host that returns a record must set
    // it. A card's written value may be null, which means the card holds no note.
    mark_workspace_note_written(state.workspace_note, *written->workspace);
    for (const WrittenNotes::PaneCard& card : written->panes) mark_pane_note_written(*card.note, card.written);
}

void format(NotesState& state, NoteFormat command, std::uint8_t value, const NotesHost& host) {
    NoteText* note = shown_note(state, host);
    if (!note) return;
    // format_notepad reports nothing back, so copies taken before it tell whether the styles
    // changed. A command that leaves runs and spacing alone repaints but schedules no save and
    // keeps the warning.
    const core::SpanList runs = note->runs;
    const std::uint8_t spacing = note->spacing;
    format_notepad(*note, state.panel.cache.layout, command, value);
    if (note->runs != runs || note->spacing != spacing) note_changed(state, host);
    host.repaint();
}

void save(NotesState& state, const NotesHost& host) {
    const std::optional<PaneNote> pane = state.panel.pane ? host.pane(*state.panel.pane) : std::nullopt;
    if (pane && pane->in_space) host.save_space(*state.panel.pane);
    else if (host.project()) host.save_now();
    // The note is looked up after the save, and the warning goes only if the save cleared dirty.
    // The keyboard is given up either way.
    if (const NoteText* note = shown_note(state, host); note && !note->dirty) state.panel.warning = false;
    state.panel.focused = false;
    host.repaint();
}

void keep_focus(NotesState& state, const NotesHost& host) {
    if (!state.panel.focused || !state.panel.pane) return;
    if (!host.card_shown(*state.panel.pane)) state.panel.focused = false;
}

// The two shortcuts come before the focus check, so they work with the panel closed or unfocused.
// While the note has the keyboard, every other key counts as taken, even one that changes nothing.
bool key(NotesState& state, const NoteKey& key, term::KeyModifiers mods, const NotesHost& host) {
    if (is_ctrl_shift_letter(key, mods, 'e')) {
        toggle(state, std::nullopt, host);
        return true;
    }
    if (is_ctrl_shift_letter(key, mods, 'j')) {
        const std::size_t focused = host.focused();
        if (host.pane_id(focused)) toggle(state, focused, host);
        return true;
    }
    NoteText* note = state.panel.focused ? shown_note(state, host) : nullptr;
    if (!note) return false;
    const NotepadKeyResult result =
        notepad_key(*note, state.panel.cache.layout, faces_of(state.panel), key, mods, host.clipboard);
    if (result.copy) host.copy(*result.copy);
    // Before the save below, so that a key reporting both has its change announced first.
    if (result.edited) note_changed(state, host);
    if (result.save) save(state, host);
    if (result.leave) {
        // Escape puts the note away; its save goes on as after any change. A
        // warning it showed stays seen: closing or quitting again drops it.
        const bool warned = state.panel.warning;
        close_panel(state, host);
        state.panel.warning = warned;
        return true;
    }
    host.repaint();
    return true;
}

bool release(NotesState& state) {
    if (state.panel.drag == NotesPanel::Drag::none) return false;
    state.panel.drag = NotesPanel::Drag::none;
    return true;
}

bool press(NotesState& state, std::int32_t x, std::int32_t y, bool shift, const NotesHost& host) {
    NotesPanel& panel = state.panel;
    NoteText* note = shown_note(state, host);
    if (!note) return false;
    NoteCardCache& cache = panel.cache;
    if (!cache.card.contains(x, y)) {
        // A press elsewhere hands the keyboard back to the panes.
        if (!panel.focused) return false;
        panel.focused = false;
        host.repaint();
        return false;
    }
    panel.focused = true;
    host.repaint();
    if (cache.has_scrollbar && cache.track.contains(x, y)) {
        panel.drag = NotesPanel::Drag::thumb;
        // A press on the thumb keeps its grip: thumb top 80, press at 90, grab 10. A press
        // elsewhere on the track takes half the thumb's height, which centres the thumb on the
        // pointer as far as the track allows.
        panel.grab = cache.thumb.contains(x, y) ? y - cache.thumb.y : cache.thumb.h / 2;
        drag_thumb_to(panel, y);
        return true;
    }
    if (!cache.text_area.contains(x, y)) return true;  // the card's bands take the press
    const std::optional<std::uint64_t> offset = note_offset_at(*note, cache, faces_of(panel), x, y);
    if (!offset) return true;
    const Clock::time_point now = Clock::now();
    // The second press selects the word and starts no drag, so later moves leave the selection
    // alone. Forgetting the press time makes a third press count as a first one again.
    if (panel.last_press && now - *panel.last_press < note_double_press && panel.press_x == x && panel.press_y == y) {
        auto [start, end] = word_at(note->text, *offset);
        note->anchor = start;
        note->caret = end;
        panel.last_press.reset();
        return true;
    }
    panel.last_press = now;
    panel.press_x = x;
    panel.press_y = y;
    note->caret = *offset;
    // With Shift the old anchor stays and the selection runs from there to the new caret.
    if (!shift) note->anchor = *offset;
    note->joinable = false;
    note->pending.reset();
    panel.drag = NotesPanel::Drag::text;
    return true;
}

bool drag(NotesState& state, std::int32_t x, std::int32_t y, const NotesHost& host) {
    NotesPanel& panel = state.panel;
    NoteText* note = shown_note(state, host);
    if (!note || panel.drag == NotesPanel::Drag::none) return false;
    if (panel.drag == NotesPanel::Drag::text) drag_text_to(panel, *note, x, y);
    else drag_thumb_to(panel, y);
    host.repaint();
    return true;
}

bool pointer_move(NotesState& state, std::int32_t x, std::int32_t y, const NotesHost& host) {
    NotesPanel& panel = state.panel;
    // The bar stays lit while the thumb is dragged, even with the pointer off the track.
    const bool hot = shown_note(state, host) && panel.cache.has_scrollbar &&
                     (panel.cache.track.contains(x, y) || panel.drag == NotesPanel::Drag::thumb);
    if (hot != panel.cache.scrollbar_hot) {
        panel.cache.scrollbar_hot = hot;
        host.repaint();
    }
    // A move that merely lights the bar isn't taken; the result is that of the drag.
    return drag(state, x, y, host);
}

bool wheel(NotesState& state, float vertical, bool control, const NotesHost& host) {
    NoteText* note = state.panel.focused ? shown_note(state, host) : nullptr;
    if (!note) return false;
    if (control) {
        format(state, vertical > 0 ? NoteFormat::larger : NoteFormat::smaller, 0, host);
        return true;
    }
    NoteCardCache& cache = state.panel.cache;
    const float line = float(std::max(cache.line_height, 1));
    // A positive turn scrolls towards the top, three lines a step: with lines of 20, one step from
    // 50 gives -10, clamped to 0. The minimum of 1 keeps the wheel working while the line height
    // is 0.
    cache.scroll = std::clamp(cache.scroll - 3.0f * vertical * line, 0.0f, float(cache.scroll_range));
    host.repaint();
    return true;
}

void paint(NotesState& state, render::Canvas& canvas, const NotesHost& host) {
    NoteText* note = shown_note(state, host);
    if (!note) {
        if (state.panel.open) close_panel(state, host);  // its pane or project is gone
        return;
    }
    // Done before the model is built, so a note that has just reached the file isn't painted as
    // unsaved.
    mark_written(state, host);
    const bool workspace = !state.panel.pane;
    std::string owner;
    // The workspace note and the project panes' notes are saved with the
    // workspace; a space pane's note goes with its space.
    bool with_workspace = workspace;
    if (workspace) {
        owner = host.project().value_or(std::string());
    } else if (const std::optional<PaneNote> pane = host.pane(*state.panel.pane)) {
        owner = pane->title;
        with_workspace = !pane->in_space;
    }
    const NotesLook look = host.look();
    // While the workspace file cannot be written its notes say so.
    const bool blocked = with_workspace && host.saving_off() && note->dirty && !note_is_blank(note->text);
    const NoteCardModel model =
        note_card_model(*note, owner, workspace ? -1 : std::int64_t(host.focused()), look.area,
                        state.panel.warning || blocked, with_workspace ? workspace_wording : space_wording);
    NoteCardInputs inputs;
    inputs.zoom = look.zoom;
    inputs.scale = look.scale;
    inputs.area = look.area;
    inputs.colours = look.colours;
    // Points at the local model, which must live until paint_note_card returns.
    inputs.header = &model;
    inputs.caret_shown = state.panel.focused;
    paint_note_card(canvas, faces_of(state.panel), inputs, *note, state.panel.cache);
}

void pane_note_changed(NotesState& state, std::uint64_t pane_id) {
    // Marks the layout without asking for a repaint. With the workspace note shown, pane is empty
    // and equals no id.
    if (state.panel.pane == pane_id) state.panel.cache.layout.stale = true;
}

// Turns each request into one edit. On the note "abc", "write" replaces bytes 0 to 3, "append"
// inserts at 3 and "clear" removes 3. An empty string means done and no value means an unknown
// operation, so callers must tell the two apart.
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
    // Clearing an empty note, or adding text that cleaning leaves empty, makes no edit yet still
    // reports success.
    if (removed > 0 || !inserted.empty()) edit_note(note, from, removed, inserted, edit_replace, {});
    return std::string();
}

}  // namespace notes
