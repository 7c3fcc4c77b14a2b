#pragma once
// The start page's host: opening projects and their first shell, the file
// dialogs and the clone thread's reports as App events.

#include "space/git/startpage.h"

namespace app {

struct App;

git::StartHost start_host(App& app);

}  // namespace app
