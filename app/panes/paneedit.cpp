/*
 * Renames a pane from user text, then schedules a workspace save and asks for a new frame; an
 * index out of range changes nothing.
 */
#include "app/panes/paneedit.h"

#include <string>

#include "app/app.h"
#include "app/panes/pane.h"
#include "app/project/project.h"
#include "core/names.h"

namespace app {

void rename_pane(Terminals& terminals, Screen& screen, Project& project, std::size_t index, std::string_view text) {
    if (index >= terminals.panes.size()) return;
    Pane& pane = terminals.panes[index];
    std::string title = core::clean_name(text);
    // A name that cleans to nothing lifts the custom title, so pane_title may follow the shell's
    // folder again.
    pane.custom_title = !title.empty();
    // Ids are shown one higher: id 0 becomes "Terminal 1".
    pane.title = pane.custom_title ? title : "Terminal " + std::to_string(pane.id + 1);
    schedule_workspace_save(project, Project::Clock::now());
    screen.needs_frame = true;
}

}  // namespace app
