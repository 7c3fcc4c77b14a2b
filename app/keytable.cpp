#include "app/keytable.h"

#include "app/hosts/tasks.h"
#include "app/hosts/zen.h"
#include "app/hosts/manager.h"
#include "app/panes/input.h"
#include "app/panes/route.h"
#include "app/project/pickers.h"
#include "app/popupframe.h"
#include "app/uilayer.h"
#include "space/agents/managerpanel.h"
#include "space/zen/floats.h"

namespace app {

namespace {

// The pane route is last and takes whatever reaches it.
bool pane_key(App& app, const Key& key) {
    route_key(app, key);
    return true;
}

bool float_key(App& app, const Key& key) { return zen::float_key(app.zen, key, zen_host(app)); }

// Ctrl+Shift+O asks for a folder to open as the project wherever the
// keyboard is, a text field's included.
bool open_project_key(App& app, const Key& key) {
    if (pane_shortcut(key, app.terminals.modifiers, false) != PaneShortcut::OpenProject) return false;
    pick_project_folder(app, app.project);
    return true;
}

// Ctrl+Shift+M opens or closes the chat while a project is open, whatever
// has the keyboard.
bool manager_key(App& app, const Key& key) {
    return agents::manager_key(app.manager, manager_host(app), key,
                               {app.terminals.modifiers.shift, app.terminals.modifiers.control, app.terminals.modifiers.alt});
}

bool task_page_key(App& app, const Key& key) {
    return tasks::task_page_key(app.tasks.page, key_event(app, key), app.project.open.has_value(), task_page_host(app));
}

// Highest priority first.
constexpr KeyHandler key_table[] = {
    {"float", float_key},
    {"popup", popup_key},
    {"open project", open_project_key},
    {"manager", manager_key},
    {"task page", task_page_key},
    {"UI layer", ui_layer_key},
    {"pane", pane_key},
};

}  // namespace

void dispatch_key(App& app, const Key& key) {
    for (const KeyHandler& handler : key_table)
        if (handler.take(app, key)) return;
}

}  // namespace app
