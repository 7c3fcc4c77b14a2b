#pragma once
// The open project's Git job: one background thread at a time runs a Git
// panel action, reads the repository's status and change history again and
// hands all of it back as a GitDone event.

#include "space/git/actions.h"

namespace app {

struct App;

// ReadAgain only reads again. Nothing starts when no project is open or a
// Git job runs already.
void refresh_git(App& app, git::GitPanelAction action);

}  // namespace app
