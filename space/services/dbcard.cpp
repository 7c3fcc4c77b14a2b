/*
 * Turns the scan's result and the two possible Postgres rows into one list of lines, then draws
 * that list as a sheet with its buttons. The subtitle and the sheet both build the list through
 * database_card_lines, so the count in words agrees with the lines drawn. Nothing is kept between
 * frames: the buttons' answers go back to the caller, which acts on them.
 */
#include "space/services/dbcard.h"

#include "space/services/items.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace services {

namespace {

constexpr std::string_view kDatabaseGlyph = "\xEE\x82\xAD";  // U+E0AD
constexpr std::string_view kPlusGlyph = "\xEE\x84\xBD";      // U+E13D

quorl::Style line_style(float gap) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = gap;
    return row;
}

// One database of the scan: its kind over the texts that named it.
void database_line(quorl::Ctx& ctx, std::string_view name, std::string_view from) {
    quorl::Style row = line_style(10);
    row.padding_y = 4;
    quorl::row(ctx, row);
    quorl::text(ctx, kDatabaseGlyph, 4, 14, quorl::theme_marker(5), false);
    quorl::Style names;
    names.direction = quorl::Direction::Column;
    names.width = quorl::fill();
    names.gap = 2;
    quorl::column(ctx, names);
    quorl::text(ctx, name, 1, 13, quorl::theme_marker(5), false);
    if (!from.empty()) quorl::text(ctx, from, 0, 12, quorl::theme_marker(7), true);
    // Closes the column of names first, then the row around it.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

// Joins the sources with a middle dot between them; a database without sources gives an empty
// text, and database_line then leaves the second line out.
std::string joined_sources(const scan::DatabaseUse& db) {
    std::string from;
    for (const std::string& source : db.from) {
        if (!from.empty()) from += " \xC2\xB7 ";
        from += source;
    }
    return from;
}

constexpr std::string_view kOwnPostgres = "tessaloo's Postgres";

}  // namespace

// The order is fixed: the scan's databases, the user's Postgres, then the program's own. Without a
// scan the Postgres rows are still listed.
std::vector<DatabaseCardLine> database_card_lines(const DatabaseCardInputs& in) {
    std::vector<DatabaseCardLine> lines;
    const bool postgres_row = in.own_postgres || in.users_postgres;
    const scan::DatabaseUse* users_from = nullptr;
    if (in.scan)
        for (const scan::DatabaseUse& db : in.scan->dbs) {
            if (postgres_row && db.kind == scan::DatabaseKind::Postgres) {
                // The first Postgres entry lends its sources to the user's row below. Later ones
                // are dropped, so two Postgres entries in the scan still give one line.
                if (!users_from) users_from = &db;
                continue;
            }
            lines.push_back({std::string(database_name(db.kind)), joined_sources(db)});
        }
    if (in.users_postgres)
        lines.push_back({*in.users_postgres, users_from ? joined_sources(*users_from)
                                                        : std::string("Named by the project's files")});
    if (in.own_postgres) lines.push_back({std::string(kOwnPostgres), "Runs on this PC for this project"});
    return lines;
}

std::string database_card_subtitle(const DatabaseCardInputs& in) {
    // A missing scan is told apart from an empty one, so "No database" is said only after a scan
    // has been read.
    if (!in.scan) return "Reading the project's manifests and config\xE2\x80\xA6";
    const std::vector<DatabaseCardLine> lines = database_card_lines(in);
    if (lines.empty()) return "No database was found in the project. Add one here.";
    // The name alone doesn't settle it, since the user's row carries whatever name it was given;
    // the flag must agree.
    if (lines.size() == 1 && lines[0].name == kOwnPostgres && in.own_postgres)
        return "tessaloo's own database for this project.";
    if (lines.size() == 1) return "1 database found in the project.";
    return std::to_string(lines.size()) + " databases found in the project.";
}

DatabaseCardAsk database_card(quorl::Ctx& ctx, const DatabaseCardInputs& in, bool& open) {
    DatabaseCardAsk ask;
    const std::string subtitle = database_card_subtitle(in);
    quorl::SheetOptions options;
    options.width = kDatabaseCardWidth;
    options.description = subtitle;
    // When the sheet isn't showing, the default answer goes back with both requests false, and
    // end_sheet is not reached.
    if (!quorl::sheet(ctx, "Database", open, options)) return ask;
    for (const DatabaseCardLine& line : database_card_lines(in)) database_line(ctx, line.name, line.from);
    quorl::Style footer = line_style(8);
    quorl::row(ctx, footer);
    quorl::fill_spacer(ctx);
    if (!in.own_postgres) {
        quorl::ButtonOptions add;
        // Only one button is primary at a time: with a known connection, opening the database
        // takes that place and adding one steps back to an outline.
        add.variant = in.connection_known ? quorl::kButtonOutline : quorl::kButtonPrimary;
        add.tooltip = "Install a Postgres of the project's own on this PC";
        ask.add_postgres = quorl::button(ctx, "Add Postgres", kPlusGlyph, add);
    }
    if (in.connection_known) {
        quorl::ButtonOptions page;
        page.variant = quorl::kButtonPrimary;
        page.tooltip = "Its tables, rows and queries";
        ask.open_page = quorl::button(ctx, "Open the database", kDatabaseGlyph, page);
    }
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return ask;
}

}  // namespace services
