/*
 * Gives the start page its callbacks and runs its file dialogs on a detached thread. Browsing
 * turns the target into a dialog, starts the thread and marks the picker as open; the answer comes
 * back as a DialogChosen event carrying its purpose. The mark is not cleared here, so the code
 * that takes the event has to clear it before another dialog can open.
 */
#include "app/hosts/views.h"

#include <system_error>
#include <utility>

#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/app.h"
#include "app/panes/pane.h"
#include "app/project/pickers.h"
#include "app/project/project.h"
#include "core/path.h"
#include "plat/detached.h"
#include "plat/dialogs.h"
#include "plat/paths.h"
#include "plat/threadname.h"

namespace app {

namespace {

DialogPurpose purpose_of(git::BrowseTarget target) {
    switch (target) {
    case git::BrowseTarget::NewProjectFolder: return DialogPurpose::NewProjectFolder;
    case git::BrowseTarget::CloneFolder: return DialogPurpose::CloneFolder;
    case git::BrowseTarget::SshKey: return DialogPurpose::SshKey;
    }
    // Reached only by a value outside the enumeration, since each listed target returns above.
    return DialogPurpose::CloneFolder;
}

// The dialog blocks its own thread; its answer, a cancel included, is the
// thread's one event.
bool pick_start_path(App& app, git::BrowseTarget target) {
    plat::FileDialogKind kind = plat::PickFolder{};
    std::string title = "Choose a folder";
    std::optional<std::string> start;
    if (target == git::BrowseTarget::SshKey) {
        kind = plat::OpenFile{"Private key", "*"};
        title = "Choose the SSH key file";
        // Without a home folder the start stays empty, and the dialog is given no place to open
        // at.
        if (std::string home = plat::home_dir(); !home.empty())
            start = core::path_to_utf8(core::path_from_utf8(home) / ".ssh");
    }
    try {
        // The function returns while the dialog is still open, so the thread works on copies and
        // does not touch the App.
        plat::start_detached([wake = app.wake, owner = app.window.handle, kind, title, start, purpose = purpose_of(target)] {
            plat::name_this_thread("file-dialog");
            auto chosen = plat::run_file_dialog(owner, kind, title, start);
            // A path, a cancel and a failure all fit in one event: a cancel has neither path nor
            // problem, a failure only the problem.
            wake_app(wake, DialogChosen{purpose, chosen ? *chosen : std::nullopt,
                                        chosen ? std::nullopt : std::optional<std::string>(chosen.error())});
        });
    } catch (const std::system_error& error) {
        // Starting a thread can throw. Answering false keeps the picker unmarked, so the user can
        // try again.
        app.project.toasts.push_back({"Couldn't open the file dialog", error.what(), 4});
        return false;
    }
    return true;
}

}  // namespace

git::StartHost start_host(App& app) {
    git::StartHost host;
    host.open_project = [&app](std::string_view folder) { open_project_folder(app, app.project, folder, true); };
    host.project_folder = [&app]() -> std::optional<std::string> {
        if (!app.project.open) return std::nullopt;
        return app.project.open->folder;
    };
    host.has_terminal = [&app] {
        // A pane on its way out does not count as a terminal.
        for (const Pane& pane : app.terminals.panes)
            if (!pane.closing) return true;
        return false;
    };
    host.start_shell = [&app](std::string folder) {
        PaneSpec shell_pane;
        shell_pane.folder = std::move(folder);
        return spawn_terminal_pane(app, std::move(shell_pane), {}, false);
    };
    host.browse = [&app](git::BrowseTarget target) {
        if (app.project.picker_open) return;  // one dialog at a time
        if (pick_start_path(app, target)) app.project.picker_open = true;
    };
    host.post_clone = [wake = app.wake](git::CloneReport report) { return wake_app(wake, std::move(report)); };
    host.settings_dir = [&app] { return app.project.settings_dir; };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.redraw = [&app] { app.ui.overlay.dirty = true; };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

}  // namespace app
