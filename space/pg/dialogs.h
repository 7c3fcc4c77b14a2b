#pragma once
// The Postgres dialogs: Install (which version), Connect (the URL and .env)
// and Remove (with or without the data). They raise PgActions and close
// themselves; the host applies what they raised.

#include <vector>

#include "space/pg/actions.h"
#include "ui/quorl.h"

namespace pg {

void draw_pg_dialog(quorl::Ctx& ctx, PgDialog& dialog, std::vector<PgAction>& actions);

}  // namespace pg
