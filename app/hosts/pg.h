#pragma once
// The host of the project's own Postgres: the open project, the jobs' way
// back through the wake queue, the clipboard and the window's toasts.

#include "space/services/pgactions.h"

namespace app {

struct App;

services::PgHost pg_host(App& app);

}  // namespace app
