/*
 * Lets the views work on the App's panes by index: focus, close, open, read folders and take notes
 * to save. The callbacks read the App when called, so an index is good only until the list of
 * panes changes.
 */
#include "app/hosts/spaces.h"

#include <utility>

#include "app/spawn.h"
#include "app/app.h"
#include "app/panes/pane.h"
#include "app/route.h"
#include "app/uilayer.h"
#include "app/viewframe.h"
#include "space/notes/notestore.h"

namespace app {

views::SpacesHost spaces_host(App& app) {
    views::SpacesHost host;
    host.panes = [&app] { return space_panes(app.terminals.panes); };
    host.focused = [&app] { return app.terminals.focused; };
    host.focus = [&app](std::size_t index) {
        const std::size_t old = app.terminals.focused;
        // Programs that asked for focus reports hear of the change while the
        // window has the keyboard.
        if (index != old && app.window.focused) {
            if (old < app.terminals.panes.size() && app.terminals.panes[old].grid.modes.focus_reports)
                app.terminals.panes[old].program.input.write("\x1b[O");
            if (app.terminals.panes[index].grid.modes.focus_reports) app.terminals.panes[index].program.input.write("\x1b[I");
        }
        app.terminals.focused = index;
        // Cleared even when the focus stays on the same pane, since the user is now at it.
        app.terminals.panes[index].attention = false;
    };
    host.leave = [&app](std::size_t index) { focus_after_leave(app, index); };
    host.close_panes = [&app](std::uint64_t space) {
        // Panes are only marked here, not removed, so indexes held elsewhere stay good until the
        // fade ends.
        for (Pane& pane : app.terminals.panes)
            if (pane.group.space == space) {
                pane.closing = true;  // the frame animation fades the card out, then ends the pane
                retarget(pane.fade, 0);
            }
    };
    host.open_terminal = [&app](std::uint64_t space, std::string folder, std::optional<core::SpaceNote> note) {
        PaneSpec launch;
        launch.folder = std::move(folder);
        // Returns the failure before the note is placed; on failure the last pane would be some
        // other terminal.
        if (auto failed = spawn_terminal_pane(app, launch, PaneGroup{space}, true)) return failed;
        // The pane just spawned is taken to be the last in the list, so spawning must keep adding
        // at the end.
        if (note) app.terminals.panes.back().note = notes::note_from_space(*note);
        // Typed in full so that both returns of the lambda have the same type.
        return std::optional<std::string>();
    };
    host.folder = [&app](std::size_t index) { return pane_folder(app.terminals.panes[index]); };
    host.note = [&app](std::size_t index) { return notes::space_note(app.terminals.panes[index].note); };
    host.note_saved = [&app](std::size_t index) { notes::mark_note_saved(app.terminals.panes[index].note); };
    host.relayout = [&app] {
        app.terminals.layout_changed = true;
        app.screen.needs_frame = true;
    };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    host.project = [&app]() -> std::optional<core::Space> {
        if (!app.project.open) return std::nullopt;
        // Only name and folder are filled; the other fields keep their defaults.
        core::Space space;
        space.name = app.project.open->name;
        space.dir = app.project.open->folder;
        return space;
    };
    host.toast = [&app](std::string_view title, std::string_view detail, int kind) {
        show_toast(app, title, detail, kind);
    };
    return host;
}

}  // namespace app
