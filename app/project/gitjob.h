#pragma once
// The open project's Git job: one background thread at a time runs a Git
// panel action, reads the repository's status and change history again and
// hands all of it back as a GitDone event.

#include <cstdint>

namespace app {

struct App;

// `mode` is a Git panel action code (2 only reads again). Nothing starts
// when no project is open, a Git job runs already, or the code is unknown.
void refresh_git(App& app, std::uint8_t mode);

}  // namespace app
