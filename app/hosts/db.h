#pragma once
// The database feature's host: the open project, the program's local
// folder, the editor jobs' threads and their way back through the wake queue.

#include "space/db/dbstate.h"

namespace app {

struct App;

db::DbHost db_host(App& app);

}  // namespace app
