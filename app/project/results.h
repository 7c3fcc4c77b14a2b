#pragma once
// Applying the project tools' results on the UI thread: each updates its
// feature's record in the App and may show a toast. A result for a project
// that is no longer open is dropped.

#include "app/events.h"

namespace app {

struct App;

// Each applies its feature's report to the feature's record.
void apply_deps_event(App& app, deps::Event& event);
void apply_checks_event(App& app, checks::Event& event);
void apply_db_event(App& app, db::Event& event);
void apply_pg_event(App& app, pg::Event& event);
void apply_pack_event(App& app, pack::Event& event);

// Any of the project tools' reports: the five above, Git's jobs, a
// service's run, the scan's steps and file index, the issues and the code
// map. False for an event of another kind.
bool apply_result_event(App& app, AppEvent& event);

}  // namespace app
