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
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace

std::string database_card_subtitle(const scan::ScanResult* scan, bool own_postgres) {
    if (!scan) return "Reading the project's manifests and config\xE2\x80\xA6";
    const std::size_t found = scan->dbs.size();
    if (found == 1) return "1 database found in the project.";
    if (found > 1) return std::to_string(found) + " databases found in the project.";
    if (own_postgres) return "tessaloo's own database for this project.";
    return "No database was found in the project. Add one here.";
}

DatabaseCardAsk database_card(quorl::Ctx& ctx, const DatabaseCardInputs& in, bool& open) {
    DatabaseCardAsk ask;
    const std::string subtitle = database_card_subtitle(in.scan, in.own_postgres);
    quorl::SheetOptions options;
    options.width = kDatabaseCardWidth;
    options.description = subtitle;
    if (!quorl::sheet(ctx, "Database", open, options)) return ask;
    if (in.scan)
        for (const scan::DatabaseUse& db : in.scan->dbs) {
            std::string from;
            for (const std::string& source : db.from) {
                if (!from.empty()) from += " \xC2\xB7 ";
                from += source;
            }
            database_line(ctx, database_name(db.kind), from);
        }
    if (in.own_postgres) database_line(ctx, "tessaloo's Postgres", "Runs on this PC for this project");
    quorl::Style footer = line_style(8);
    quorl::row(ctx, footer);
    quorl::fill_spacer(ctx);
    if (!in.own_postgres) {
        quorl::ButtonOptions add;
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
