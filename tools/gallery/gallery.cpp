#include "tools/gallery/gallery.h"

#include <array>
#include <string>
#include <vector>

#include "ui/widgets/actions.h"
#include "ui/widgets/agent_cards.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/calendar.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/card.h"
#include "ui/widgets/chrome.h"
#include "ui/widgets/code.h"
#include "ui/widgets/commands.h"
#include "ui/widgets/composer.h"
#include "ui/widgets/context_meter.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/field.h"
#include "ui/widgets/jsonview.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/logbuf.h"
#include "ui/widgets/logview.h"
#include "ui/widgets/markdown.h"
#include "ui/widgets/mdview.h"
#include "ui/widgets/model_picker.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/panes.h"
#include "ui/widgets/people.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/select.h"
#include "ui/widgets/status.h"
#include "ui/widgets/table.h"
#include "ui/widgets/time_picker.h"
#include "ui/widgets/timeline.h"

// The options records are written with designated initializers naming only
// what an entry sets; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorl::gallery {

struct GalleryData {
    bool check = true, check_long = false, on = true;
    bool chip_on = true, chip_long = false;
    std::int32_t option = 1, tab = 0, chosen = 0, chosen_long = 1;
    std::array<bool, 3> group{true, false, false};
    std::string field = "Hello", field_long{kLongText};
    std::string prompt;
    bool disabled = false; // the frame's scope: popups stay shut
    bool palette = true, open_section = true, closed_section = false;
    std::int32_t table_selected = 0;
    bool banner = true;
    std::int32_t hour = 9, minute = 30, model = 1;
    Date date{2026, 3, 14};
    // August 2026 takes six week rows, September five.
    DateRange range{2026, 8, 10, 2026, 9, 4};
    Colour colour = hex(0x2a78d6);
    std::vector<MarkdownBlock> markdown = parse_markdown(
        "## Notes\n\nA paragraph of body text under the heading, with *slanted words*, **bold** and `code`.\n\n"
        "| File | Size |\n|---|---|\n| notes.txt | 2 KB |\n");
    LogBuffer log{64, 4096};
    GalleryData() {
        log.push(LogLevel::info, "server started");
        log.push(LogLevel::warn, "slow response");
    }
};

std::shared_ptr<GalleryData> make_data() { return std::make_shared<GalleryData>(); }

namespace {

constexpr std::array<std::string_view, 3> kOptions = {"Day", "Week", "Month"};
constexpr std::array<std::string_view, 3> kLongOptions = {"Short", kLongText, "Other"};
constexpr std::string_view kIconFile = "\xEE\x83\x8C"; // U+E0CC, a page

constexpr std::array<std::string_view, 3> kCrumbs = {"Home", "Projects", "tessaloo"};

// Keeps a popup open from the frame it is first drawn, unless the page is
// disabled. `key` is the widget's popup key, XOR its id.
void keep_open(Ctx& ctx, const GalleryData& d, std::string_view label, std::uint32_t key) {
    if (!d.disabled) set_popup_open(ctx, id_from_label(ctx, label) ^ key, true);
}

// A row of fixed width, so that long texts have a bound to fit.
void fixed_row(Ctx& ctx, float width, const std::function<void()>& inside) {
    Style s;
    s.direction = Direction::Row;
    s.width = fixed(width);
    s.gap = 8;
    s.align = Align::Center;
    row(ctx, s);
    inside();
    end_container(ctx);
}

const std::vector<Family>& all() {
    static const std::vector<Family> list = {
        {"label", [](Ctx& ctx, GalleryData&) {
             label(ctx, "Label");
             fixed_row(ctx, 160, [&] { label(ctx, kLongText, {.width = 160, .width_kind = std::uint8_t(SizeKind::Fixed) , .truncate = true}); });
             link(ctx, "A link");
         }, true},
        {"button", [](Ctx& ctx, GalleryData&) {
             label_button(ctx, "Save", {.variant = kButtonPrimary});
             label_button(ctx, "Cancel");
             label_button(ctx, "Learn more", {.variant = kButtonLink});
             label_button(ctx, kLongText, {.width = 120, .width_kind = std::uint8_t(SizeKind::Fixed)});
         }},
        {"checkbox", [](Ctx& ctx, GalleryData& d) {
             checkbox(ctx, "Check me", d.check);
             fixed_row(ctx, 200, [&] { checkbox(ctx, kLongText, d.check_long); });
         }},
        {"switch", [](Ctx& ctx, GalleryData& d) { toggle_switch(ctx, "Wi-Fi", d.on); }},
        {"option strip", [](Ctx& ctx, GalleryData& d) { option_strip(ctx, "##strip", kOptions, d.option); }},
        {"tabs", [](Ctx& ctx, GalleryData& d) { tab_strip(ctx, "##tabs", kOptions, d.tab); }},
        {"chip", [](Ctx& ctx, GalleryData& d) {
             chip(ctx, "Filter", &d.chip_on);
             fixed_row(ctx, 160, [&] { chip(ctx, kLongText, &d.chip_long); });
         }},
        {"navigation", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 200, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 nav_item(ctx, "Inbox", {.trailing = "12", .selected = true});
                 nav_item(ctx, kLongText, {.trailing = "3"});
                 end_container(ctx);
             });
         }},
        {"breadcrumb", [](Ctx& ctx, GalleryData&) { breadcrumb(ctx, kCrumbs); }},
        {"steps", [](Ctx& ctx, GalleryData&) { steps(ctx, kOptions, 1); }, false},
        {"stat card", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 220, [&] { stat_card(ctx, "Requests", "1,204", {.delta = 12.5f}); });
         }, false},
        {"select", [](Ctx& ctx, GalleryData& d) {
             select(ctx, "Period", kOptions, d.chosen, {.width = 160, .width_kind = std::uint8_t(SizeKind::Fixed) + 1});
             select(ctx, "Long##select", kLongOptions, d.chosen_long,
                    {.width = 160, .width_kind = std::uint8_t(SizeKind::Fixed) + 1});
         }},
        {"field", [](Ctx& ctx, GalleryData& d) {
             fixed_row(ctx, 200, [&] { text_input(ctx, "##name", d.field, {}); });
             fixed_row(ctx, 200, [&] { text_input(ctx, "##long", d.field_long, {}); });
         }},
        {"split button", [](Ctx& ctx, GalleryData&) { split_button(ctx, "Deploy", kOptions, {}); }},
        {"toggle group", [](Ctx& ctx, GalleryData& d) { toggle_group(ctx, "##group", kOptions, d.group, {}); }},
        {"badge", [](Ctx& ctx, GalleryData&) {
             badge(ctx, "New", {.tone = kToneAccent});
             badge(ctx, "Failed", {.solid = true, .tone = kToneDanger});
         }, false},
        {"alert", [](Ctx& ctx, GalleryData&) {
             alert(ctx, "Saved", {.body = "The file was written.", .kind = kToneSuccess});
         }, false},
        {"card", [](Ctx& ctx, GalleryData&) {
             if (card(ctx, {.width = 220, .width_kind = std::uint8_t(SizeKind::Fixed), .id_label = "card",
                            .interactive = true})) {
             }
             label(ctx, "An interactive card");
             end_container(ctx);
         }},
        {"list item", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 240, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 list_item(ctx, "Item", {.trailing = "Now"});
                 list_item(ctx, kLongText, {.trailing = "Yesterday"});
                 end_container(ctx);
             });
         }},
        {"date field", [](Ctx& ctx, GalleryData& d) { date_field(ctx, "##date", d.date, {}); }},
        {"colour field", [](Ctx& ctx, GalleryData& d) { colour_field(ctx, "##colour", d.colour); }},
        {"tool call", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 320, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 tool_call(ctx, "call", "Bash", {.summary = kLongText, .seconds = 3, .status = kStepRunning});
                 end_container(ctx);
             });
         }},
        {"markdown", [](Ctx& ctx, GalleryData& d) { markdown(ctx, "notes", d.markdown, 0); }, false},
        {"code", [](Ctx& ctx, GalleryData&) {
             code_view(ctx, "code", "int main() {\n    return 0;\n}",
                       {.language = "cpp", .title = kLongText, .first_highlight = 2, .line_numbers = true});
         }},
        {"json", [](Ctx& ctx, GalleryData&) { json_view(ctx, "json", R"({"name": "quorl", "size": 3})"); }},
        {"log", [](Ctx& ctx, GalleryData& d) {
             Style s;
             s.width = fill();
             s.gap = 10;
             column(ctx, s);
             log_view(ctx, "log", &d.log, {.height = 190});
             log_view(ctx, "short log", &d.log, {.height = 150}); // the list takes what the toolbar leaves
             end_container(ctx);
         }},
        {"section", [](Ctx& ctx, GalleryData& d) {
             fixed_row(ctx, 240, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 if (section(ctx, "Details", d.open_section)) {
                     label(ctx, "Inside the section");
                     end_section(ctx);
                 }
                 if (section(ctx, kLongText, d.closed_section)) end_section(ctx);
                 end_container(ctx);
             });
         }},
        {"table", [](Ctx& ctx, GalleryData& d) {
             static const std::vector<TableColumn> columns = {
                 {"Name", 140, std::uint8_t(SizeKind::Fixed), 0, false}, {"Size", 0, 0, 2, false}};
             fixed_row(ctx, 300, [&] {
                 table_begin(ctx, "files", columns, {.row_sense = kFocusable});
                 const std::array<std::array<std::string_view, 2>, 2> rows = {{{"notes.txt", "2 KB"},
                                                                             {kLongText, "1.4 MB"}}};
                 for (std::size_t i = 0; i < rows.size(); ++i) {
                     if (table_row(ctx, d.table_selected == std::int32_t(i))) d.table_selected = std::int32_t(i);
                     for (std::string_view cell : rows[i]) table_text(ctx, cell);
                 }
                 end_table(ctx);
             });
         }},
        {"menu", [](Ctx& ctx, GalleryData& d) {
             keep_open(ctx, d, "File", kMenuButtonPopupKey);
             if (menu_button(ctx, "File", {.popup_width = 220}).visible) {
                 menu_item(ctx, "New file", {.icon = kIconFile, .shortcut = "Ctrl+N"});
                 menu_item(ctx, "Close", {.shortcut = "Ctrl+W"});
                 menu_item(ctx, kLongText, {.shortcut = "Ctrl+Shift+O"});
                 menu_separator(ctx);
                 menu_item(ctx, "Delete", {.danger = true});
                 end_popup(ctx);
             }
         }, true, true, 520, 260},
        {"open select", [](Ctx& ctx, GalleryData& d) {
             keep_open(ctx, d, "Long##open", kSelectPopupKey);
             select(ctx, "Long##open", kLongOptions, d.chosen_long,
                    {.width = 160, .width_kind = std::uint8_t(SizeKind::Fixed) + 1});
         }, true, true, 520, 220},
        {"range picker", [](Ctx& ctx, GalleryData& d) {
             keep_open(ctx, d, "Dates", kRangePopupKey);
             set_fixed_today(ctx, Date{2026, 9, 20});
             date_range_picker(ctx, "Dates", d.range, {});
         }, true, true, 760, 440},
        {"palette", [](Ctx& ctx, GalleryData& d) {
             static const std::vector<CommandItem> items = {
                 {.label = "Open file", .icon = kIconFile, .shortcut = "Ctrl+O"},
                 {.label = "Settings", .shortcut = "Ctrl+,"},
                 {.label = kLongText, .icon = kIconSearch, .shortcut = "Ctrl+Shift+P"},
             };
             label(ctx, "Behind the palette");
             bool open = d.palette && !d.disabled;
             command_palette(ctx, open, items);
         }, true, true, 520, 300},
        {"progress", [](Ctx& ctx, GalleryData&) {
             progress_bar(ctx, 0.4f, {.label = "Upload", .width = 200, .width_kind = std::uint8_t(SizeKind::Fixed),
                                      .show_percent = true});
         }, false},
        {"banner", [](Ctx& ctx, GalleryData& d) {
             fixed_row(ctx, 440, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 banner(ctx, kLongText, &d.banner, {.action = "Update", .dismissible = true});
                 end_container(ctx);
             });
         }},
        {"time field", [](Ctx& ctx, GalleryData& d) { time_picker(ctx, "##time", d.hour, d.minute); }},
        {"timeline", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 300, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 push_id(ctx, 1);
                 timeline_entry(ctx, "Built", {.time = "09:30", .body = "All checks passed."});
                 pop_id(ctx);
                 push_id(ctx, 2);
                 timeline_entry(ctx, kLongText, {.time = "09:41", .last = true});
                 pop_id(ctx);
                 end_container(ctx);
             });
         }, false},
        {"status bar", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 460, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 status_bar(ctx, "status", {});
                 status_item(ctx, "main", {.tooltip = "Branch"});
                 status_text(ctx, kLongText, {});
                 status_spacer(ctx);
                 status_item(ctx, "Ln 12, Col 4", {});
                 pop_id(ctx);
                 end_container(ctx);
                 end_container(ctx);
             });
         }},
        {"context meter", [](Ctx& ctx, GalleryData&) { context_meter(ctx, "context", 170000, 200000); }},
        {"model picker", [](Ctx& ctx, GalleryData& d) {
             static constexpr std::array<ModelChoice, 2> models = {{{.name = "Fast", .description = "Quick answers"},
                                                                    {.name = kLongText, .badge = "New"}}};
             fixed_row(ctx, 200, [&] { model_picker(ctx, "model", models, &d.model); });
         }},
        {"chat", [](Ctx& ctx, GalleryData&) {
             fixed_row(ctx, 360, [&] {
                 Style s;
                 s.width = fill();
                 column(ctx, s);
                 push_id(ctx, 1);
                 chat_message(ctx, "Hello there", {.author = "Ada", .time = "09:30", .show_avatar = true});
                 pop_id(ctx);
                 push_id(ctx, 2);
                 chat_message(ctx, kLongText, {.author = "Me", .time = "09:31", .mine = true});
                 pop_id(ctx);
                 end_container(ctx);
             });
         }, false},
        {"composer", [](Ctx& ctx, GalleryData& d) {
             static constexpr std::array<std::string_view, 2> files = {"notes.txt", kLongText};
             prompt_composer(ctx, "prompt", d.prompt, {.attachments = files});
         }},
    };
    return list;
}

} // namespace

std::span<const Family> families() { return all(); }

void draw_gallery(Ctx& ctx, GalleryData& data, bool disabled, std::string_view only) {
    Style page;
    page.direction = Direction::Column;
    page.width = fill();
    page.padding = 12;
    page.gap = 10;
    column(ctx, page);
    data.disabled = disabled;
    begin_disabled(ctx, disabled);
    for (const Family& family : all()) {
        if (only.empty() ? family.popup : family.name != only) continue;
        push_label_id(ctx, family.name);
        Style s;
        s.direction = Direction::Row;
        s.width = fill();
        s.gap = 12;
        s.align = Align::Center;
        row(ctx, s);
        family.draw(ctx, data);
        end_container(ctx);
        pop_id(ctx);
    }
    end_container(ctx, true);
}

} // namespace quorl::gallery
