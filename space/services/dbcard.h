#pragma once
// The project page's Database card: the databases the scan found in the
// project, or the program's own Postgres for it, and the ways on from
// there: the database page, or a Postgres of the project's own.

#include <string>

#include "space/scan/result.h"
#include "ui/quorl.h"

namespace services {

// Borrowed for one frame.
struct DatabaseCardInputs {
    const scan::ScanResult* scan = nullptr;  // none before the first scan is read
    bool own_postgres = false;               // a row of the store is the program's own Postgres
    bool connection_known = false;           // the project names a database the page can open
};

// What the card's buttons asked for this frame.
struct DatabaseCardAsk {
    bool open_page = false;     // open the database page on the project's database
    bool add_postgres = false;  // set up a Postgres of the project's own
};

inline constexpr float kDatabaseCardWidth = 540;

// The card's subtitle, by what the scan found.
std::string database_card_subtitle(const scan::ScanResult* scan, bool own_postgres);

// Draws the card as a modal sheet while `open`; the sheet's close clears it.
DatabaseCardAsk database_card(quorl::Ctx& ctx, const DatabaseCardInputs& in, bool& open);

}  // namespace services
