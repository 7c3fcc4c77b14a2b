#pragma once
// The Postgres dialogs: Install (which version), Connect (the URL and .env),
// Copy (the user's data into the project's own) and Remove (with or without
// the data). They raise PgActions and close themselves; the host applies
// what they raised.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/pg/actions.h"
#include "ui/quorl.h"

namespace pg {

// The Install dialog's subtitle: where the server's programs come from, a
// download or the system's packages.
std::string_view install_subtitle(bool from_system);
// What a major takes on disk, shown under the version picker; none for a
// major without a bundle.
std::optional<std::string> disk_use_text(std::uint32_t major);

void draw_pg_dialog(quorl::Ctx& ctx, PgDialog& dialog, std::vector<PgAction>& actions);

}  // namespace pg
