/*
 * Gives the notes panel its view of panes, project and window through callbacks that read the App
 * when called. Panes are looked up by id or by index, and an id that no longer matches gives an
 * empty answer. Saves run first and then tell the notes what was written, which they learn by
 * comparing against the project's last saved workspace.
 */
#include "app/hosts/notes.h"

#include <algorithm>

#include "app/app.h"
#include "app/choices.h"
#include "app/hosts/spaces.h"
#include "app/layout.h"
#include "app/panes/cards.h"
#include "app/panes/pane.h"
#include "app/project/project.h"
#include "plat/clipboard.h"

namespace app {

namespace {

// Pixels per size unit: the Size choice's percentage at the UI scale.
float note_zoom(const App& app) {
    // A stored choice past the end of the list takes the last size: with four sizes, 9 becomes 3.
    const std::size_t choice = std::min<std::size_t>(app.settings.choices[1], ui_size_percent.size() - 1);
    // A size of 100 on a window scaled 1.5 gives 1.5 pixels per unit.
    return ui_size_percent[choice] / 100 * app.window.scale;
}

}  // namespace

notes::NotesHost notes_host(App& app) {
    notes::NotesHost host;
    host.pane = [&app](std::uint64_t id) -> std::optional<notes::PaneNote> {
        const auto index = pane_index(app.terminals.panes, id);
        if (!index) return std::nullopt;
        Pane& pane = app.terminals.panes[*index];
        // Carries a pointer to the pane's own note, so it must not be kept across a change to the
        // list of panes.
        return notes::PaneNote{&pane.note, pane_title(pane), pane.closing, pane.group.space.has_value()};
    };
    host.pane_id = [&app](std::size_t index) -> std::optional<std::uint64_t> {
        if (index >= app.terminals.panes.size()) return std::nullopt;
        return app.terminals.panes[index].id;
    };
    host.focused = [&app] { return app.terminals.focused; };
    host.focus = [&app](std::size_t index) { app.terminals.focused = index; };
    // A pane can exist without a card on screen, so both the id and the cards now laid out are
    // checked.
    host.card_shown = [&app](std::uint64_t id) {
        const auto index = pane_index(app.terminals.panes, id);
        const std::vector<PaneCard> cards = app_pane_cards(app);
        return index && std::any_of(cards.begin(), cards.end(), [&](const PaneCard& c) { return c.pane == *index; });
    };
    host.project = [&app]() -> std::optional<std::string> {
        if (!app.project.open) return std::nullopt;
        return app.project.open->name;
    };
    host.saving_off = [&app] { return app.project.saving_off; };
    host.schedule_save = [&app] { schedule_workspace_save(app.project, Project::Clock::now()); };
    host.save_now = [&app] {
        save_workspace_now(workspace_sources(app), app.project);
        // Must follow the save: the fresh host's written callback reads last_saved, which before
        // the save would still describe the earlier write.
        notes::mark_written(app.notes, notes_host(app));
    };
    host.save_changes = [&app] {
        save_everything(workspace_sources(app), app.project);
        notes::mark_written(app.notes, notes_host(app));
    };
    // Pairs each pane's live note with the one in the last saved workspace. The path runs from the
    // pane's id to its project node, from that node's n to the saved node with the same n, then to
    // the saved member under pane_note_key. The results point into the App's panes and last_saved,
    // so they hold only until either changes.
    host.written = [&app]() -> std::optional<notes::WrittenNotes> {
        const Project& project = app.project;
        // A project not yet saved has nothing to compare with, which is told apart from a save
        // that held no notes.
        if (!project.open || !project.last_saved) return std::nullopt;
        const core::Workspace& saved = *project.last_saved;
        notes::WrittenNotes written;
        written.workspace = &saved.note;
        const std::vector<core::CanvasNode>& nodes = saved.sessions[saved.active_session].nodes;
        for (Pane& pane : app.terminals.panes) {
            if (pane.group.space) continue;  // saved with its space
            const PaneNode* entry = nullptr;
            for (const PaneNode& n : project.nodes)
                if (n.pane_id == pane.id) entry = &n;
            // A pane without a project node is left out of the list.
            if (!entry) continue;
            for (const core::CanvasNode& node : nodes) {
                if (node.n != entry->node.n) continue;
                // Stays null when the saved node carries no note; the pane is still listed, so a
                // note added since the save can be noticed.
                const core::Json* kept = nullptr;
                for (const core::JsonMember& member : node.extra)
                    if (member.key == pane_note_key) kept = &member.value;
                written.panes.push_back({&pane.note, kept});
            }
        }
        return written;
    };
    host.save_space = [&app](std::uint64_t id) {
        if (const auto index = pane_index(app.terminals.panes, id))
            if (const auto space = app.terminals.panes[*index].group.space)
                views::save_tab(app.views.open, app.views.saved, app.project.settings_dir, *space, false,
                                spaces_host(app));
    };
    host.space_panes = [&app](std::uint64_t space) {
        std::vector<std::size_t> panes;
        // Compares an optional with an id, so a pane in no space never matches, even for id 0.
        for (std::size_t i = 0; i < app.terminals.panes.size(); ++i)
            if (app.terminals.panes[i].group.space == space) panes.push_back(i);
        return panes;
    };
    host.show_pane = [&app](std::size_t index) {
        views::focus_pane(app.views.open, index, spaces_host(app));  // its space comes on screen
    };
    host.clipboard = [&app] { return plat::clipboard_text(app.window.handle); };
    host.copy = [&app](std::string text) { plat::set_clipboard_text(app.window.handle, text); };
    host.look = [&app] {
        const core::TerminalPalette& palette = app.settings.palettes[static_cast<std::size_t>(app.settings.theme)];
        notes::NotesLook look;
        look.area = notes_area(app);
        look.zoom = note_zoom(app);
        look.scale = app.window.scale;
        look.colours = {palette.ui_background, palette.ui_foreground, palette.border, palette.selection, palette.muted};
        return look;
    };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
