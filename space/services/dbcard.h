#pragma once
// The project page's Database card: the databases the scan found in the
// project, or the program's own Postgres for it, and the ways on from
// there: the database page, or a Postgres of the project's own.

#include <optional>
#include <string>
#include <vector>

#include "space/scan/result.h"
#include "ui/quorl.h"

namespace services {

// Borrowed for one frame.
struct DatabaseCardInputs {
    const scan::ScanResult* scan = nullptr;  // none before the first scan is read
    bool own_postgres = false;               // the program's own Postgres, installed or being set up
    // The App Manager's row for the user's own Postgres, by the name it shows.
    std::optional<std::string> users_postgres;
    bool connection_known = false;  // the project names a database the page can open
};

// One database the card lists: its name over the texts that named it.
struct DatabaseCardLine {
    std::string name;
    std::string from;
    bool operator==(const DatabaseCardLine&) const = default;
};

// What the card lists, as the App Manager does: the scan's databases, less
// its Postgres ones where a Postgres row stands for them, then the user's
// own Postgres and the program's own.
std::vector<DatabaseCardLine> database_card_lines(const DatabaseCardInputs& in);

inline constexpr float kDatabaseCardWidth = 540;

// The card's subtitle, which counts what the card lists.
std::string database_card_subtitle(const DatabaseCardInputs& in);

// What the card's buttons asked for this frame.
struct DatabaseCardAsk {
    bool open_page = false;     // open the database page on the project's database
    bool add_postgres = false;  // set up a Postgres of the project's own
};

// Draws the card as a modal sheet while `open`; the sheet's close clears it.
DatabaseCardAsk database_card(quorl::Ctx& ctx, const DatabaseCardInputs& in, bool& open);

}  // namespace services
