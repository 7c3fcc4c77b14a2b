#include "app/spaceopen.h"

#include <optional>
#include <string>

#include "app/app.h"
#include "app/hosts/spaces.h"
#include "app/panes/pane.h"
#include "app/project/pickers.h"
#include "app/uilayer.h"
#include "core/path.h"
#include "core/spaces.h"

namespace app {

void ask_space_folder(App& app) {
    std::optional<std::string> start;
    if (app.terminals.focused < app.terminals.panes.size()) start = pane_folder(app.terminals.panes[app.terminals.focused]);
    pick_space_folder(app.wake, app.window.handle, app.project, app.views.open.spaces.size(), std::move(start));
    app.screen.needs_frame = true;
}

void open_space_folder(App& app, std::string_view folder) {
    core::Space space;
    const auto path = core::path_from_utf8(folder);
    space.name = core::path_to_utf8(path.has_filename() ? path.filename() : path.parent_path().filename());
    if (space.name.empty()) space.name = std::string(folder);
    space.dir = std::string(folder);
    if (auto problem = views::open_saved_space(app.views.open, space, spaces_host(app)))
        show_toast(app, "The space did not open", *problem, 3);
    app.terminals.layout_changed = true;
    app.screen.needs_frame = true;
}

}  // namespace app
