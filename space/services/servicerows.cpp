/*
 * Draws the project's services as rows, with their title, buttons and menu, and the windows that
 * belong to them. Everything is drawn anew each frame, and a press is seen in the frame that draws
 * its button. Starts, stops and saves are appended to the actions list and Postgres requests to
 * state.pg_asks, for the caller to carry out; a new name or edited settings are written to the
 * record directly. The menu of a row opens a window by filling ServiceRowsState, which
 * draw_service_windows then reads, looking the entry up by id.
 */
#include "space/services/servicerows.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "space/views/dialogs.h"
#include "space/services/items.h"
#include "space/services/ports.h"
#include "space/services/servicetext.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/logview.h"
#include "ui/widgets/overlay.h"

namespace services {

using views::dialog_shell;
using views::ShellBody;
using views::trim_text;

namespace {

constexpr std::string_view kGlyphRename = "\xEE\x81\xAC";    // U+E06C
constexpr std::string_view kGlyphCancel = "\xEE\x86\xB2";    // U+E1B2
constexpr std::string_view kGlyphOpen = "\xEE\x82\xB9";      // U+E0B9
constexpr std::string_view kGlyphStop = "\xEE\x85\xA7";      // U+E167
constexpr std::string_view kGlyphPreview = "\xEE\x82\xBA";   // U+E0BA
constexpr std::string_view kGlyphRun = "\xEE\x84\xBC";       // U+E13C
constexpr std::string_view kGlyphMore = "\xEE\x82\xB6";      // U+E0B6
constexpr std::string_view kGlyphNameIt = "\xEE\x87\xB9";    // U+E1F9
constexpr std::string_view kGlyphLogs = "\xEE\x83\x8C";      // U+E0CC
constexpr std::string_view kGlyphCommand = "\xEE\x88\x8A";   // U+E20A
constexpr std::string_view kGlyphFolder = "\xEE\x83\x97";    // U+E0D7
constexpr std::string_view kGlyphRemove = "\xEE\x86\x8E";    // U+E18E

// These are numbers for quorl::theme_marker, not colour values.
constexpr std::uint8_t kHoverFill = 25, kDetail = 7, kPlain = 6, kFailed = 17;
constexpr float kRowHeight = 44;
constexpr float kLogHeight = 420;
// The longest repaint delay left standing while the log of a running service is open: a delay of 2
// or a negative one becomes 0.5, and one of 0.1 is kept.
constexpr float kLogRepaint = 0.5f;
// kMaxFolder also limits the name typed in a row's rename field.
constexpr std::uint64_t kMaxFolder = 260, kMaxCommand = 1000;

// The far edges are left out, so two rectangles that touch never both hold the pointer: a row at y
// 44 with height 44 holds 44 up to, but not including, 88.
bool inside(const quorl::Rect& r, float x, float y) {
    return r.width > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A text that may be cut (the name, the folder) takes the room left; the
// state words and the port never are.
void small_label(quorl::Ctx& ctx, std::string_view text, std::uint8_t colour, std::uint32_t font = quorl::kFontRegular,
                 float size = 12, bool may_cut = false) {
    quorl::LabelOptions o;
    o.size = size;
    o.style = font;
    o.colour = quorl::theme_marker(colour);
    o.truncate = may_cut;
    if (may_cut) {
        o.width = 1;
        o.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    }
    quorl::label(ctx, text, o);
}

// The tooltip is the button's only wording, so each caller passes one.
bool icon_only(quorl::Ctx& ctx, std::string_view icon, std::string_view hint, bool disabled = false) {
    quorl::ButtonOptions o;
    o.tooltip = hint;
    o.disabled = disabled;
    o.size = quorl::kSizeSmall;
    return quorl::icon_button(ctx, icon, o);
}

bool row_button(quorl::Ctx& ctx, std::string_view label, std::string_view icon, std::string_view hint,
                bool disabled = false) {
    quorl::ButtonOptions o;
    // An empty icon leaves the option unset, which is how the Stop button of a running command is
    // drawn with its word alone.
    if (!icon.empty()) o.icon = icon;
    o.tooltip = hint;
    o.disabled = disabled;
    o.size = quorl::kSizeSmall;
    o.variant = quorl::kButtonOutline;
    return quorl::label_button(ctx, label, o);
}

// Typing changes state.rename.text alone. The record gets the name when Enter or the Rename button
// confirms it.
void rename_row(quorl::Ctx& ctx, services::ServiceEntry& entry, ServiceRowsState& state,
                std::vector<services::ServiceAction>& actions) {
    quorl::TextFieldOptions field;
    field.autofocus = true;
    field.max_length = kMaxFolder;
    field.size = 1;
    const std::uint32_t events = quorl::text_input(ctx, "proc-name", state.rename.text, field);
    // The trimmed name is what counts: "  api " is stored as "api", and a field of blanks disables
    // Rename.
    const std::string name = trim_text(state.rename.text);
    const bool rename = icon_only(ctx, kGlyphRename, "Rename", name.empty());
    const bool cancel = icon_only(ctx, kGlyphCancel, "Cancel");
    const bool enter = (events & quorl::kFieldSubmitted) != 0;
    if ((enter || rename) && !name.empty()) {
        entry.record.name = name;
        // SaveRows carries no typed commands here, since a rename changes none.
        actions.emplace_back(std::in_place_type<services::SaveRows>);
    }
    // Enter on an empty name closes the field too, and the old name stays because nothing was
    // written above.
    if (enter || rename || cancel || ctx.key_presses[quorl::kKeyEscape]) state.rename = {};
}

// ":3000", flagged with the others that want the same port.
void port_text(quorl::Ctx& ctx, std::uint16_t port, const std::vector<std::string>& others) {
    if (!others.empty()) quorl::icon_glyph(ctx, "\xEE\x86\x93", 12, quorl::theme_marker(16));  // U+E193
    small_label(ctx, ":" + std::to_string(port), others.empty() ? kPlain : 16, quorl::kFontMono);
    if (!others.empty())
        quorl::tooltip(ctx, "Port " + std::to_string(port) + " is also wanted by " + short_name_list(others) +
                                ": only one of them can run at a time. Change one in its script or config.");
}

// Lays out two lines in one column: the name with its detail, then the state with the port and,
// where there is room, the folder.
void title_column(quorl::Ctx& ctx, const services::ServiceEntry& entry, const services::ProjectPostgres& postgres,
                  const std::vector<services::ServiceEntry>& all, const scan::ScanResult* scan) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 6;
    column.label = "proc-title";
    quorl::open_node(ctx, column);
    // The row's buttons and menu keep their size: the title takes only the
    // room they leave, and what does not fit there is cut at its side.
    quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClip | quorl::kNoMinContent;
    const std::uint32_t title_id = quorl::id_from_label(ctx, "proc-title");
    // One style serves both lines, and its gap is also counted when the room for the folder is
    // worked out below.
    quorl::Style line;
    line.direction = quorl::Direction::Row;
    line.width = quorl::fill();
    line.gap = 6;
    line.align = quorl::Align::Center;
    quorl::row(ctx, line);
    {
        // The name takes what it needs first; the detail the room after it.
        quorl::LabelOptions name;
        name.size = 13;
        name.style = quorl::kFontMedium;
        name.colour = quorl::theme_marker(5);
        name.truncate = true;
        quorl::label(ctx, row_title(entry, postgres), name);
    }
    // The detail beside the name: the state line below has no room to spare.
    if (!entry.record.postgres)
        if (const std::string detail = service_detail(entry.record, scan); !detail.empty())
            small_label(ctx, detail, kDetail, quorl::kFontRegular, 12, true);
    quorl::end_container(ctx);

    quorl::row(ctx, line);
    // The service's own label comes with the port, as port_sharers needs it to find who else wants
    // the same one.
    const ServicePort shown = service_port(entry, scan, postgres);
    const std::optional<std::uint16_t> port = shown.port;
    // Postgres has its own state words in any state, a running command shows its status, and what
    // is left shows how it exited, if there is anything to say.
    if (entry.record.postgres) {
        const ColouredWord word = postgres_state_word(entry, postgres);
        small_label(ctx, word.text, word.colour);
    } else if (!entry.record.site && entry.state == services::RunState::Running) {
        const StatusText status = service_status_text(entry, port);
        small_label(ctx, status.word.text, status.word.colour);
        if (!status.hint.empty()) quorl::tooltip(ctx, status.hint);
    } else if (auto exited = exit_words(entry)) {
        // One line: why it ended follows under the row.
        quorl::text(ctx, *exited, quorl::kFontRegular, 12, quorl::theme_marker(kFailed), false);
    }
    if (port) port_text(ctx, *port, port_sharers(*port, shown.label, scan, other_port_users(entry, all, scan, postgres)));
    // A problem kept from an earlier start is not shown while the service runs. draw_service_rows
    // uses the same test to put the full reason under the row.
    const bool start_failed = !entry.start_problem.empty() && entry.state != services::RunState::Running;
    if (start_failed) {
        small_label(ctx, "It could not start", kFailed, quorl::kFontRegular, 12, true);
    } else if (!entry.record.postgres && !exit_reason_line(entry)) {
        // The folder follows the state and the port where the column has its
        // room (as it had in the last frame); else it is left out, not cut:
        // the row's menu and Edit name it.
        const std::string folder = service_folder_text(entry.record);
        // The width is the one laid out in the last frame. It is 0 when there was none, and then
        // the folder is drawn without being measured against it.
        const float room = quorl::rect_of(ctx, title_id).width;
        // 12 is the size the labels on this line are drawn at, so a change there has to be made
        // here as well.
        const float size = 12 * ctx.theme.text_scale;
        // Adds up the second line as it would be drawn, with a gap for each piece before the
        // folder. A folder of 90, a status of 70 and a port of 30 with gaps of 6 need 202, so in a
        // room of 200 the folder is left out.
        float needed = quorl::text_width(ctx, quorl::kFontMono, size, folder, false);
        if (!entry.record.site && entry.state == services::RunState::Running)
            needed += quorl::text_width(ctx, quorl::kFontRegular, size, service_status_text(entry, port).word.text, false) +
                      line.gap;
        if (port) needed += quorl::text_width(ctx, quorl::kFontMono, size, ":" + std::to_string(*port), false) + line.gap;
        if (room <= 0 || needed <= room)
            small_label(ctx, folder, kDetail, quorl::kFontMono, 12, true);
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // The hint is tied to the whole title column by its id, as the column is already closed here.
    const std::string hint = service_row_hint(entry, postgres);
    if (!hint.empty()) quorl::tooltip_for(ctx, title_id, hint);
}

// The cases are tried in order and each returns: Postgres, then a running service, a stopped site,
// a command with a build beside it, and last a plain command. The later ones rely on the earlier,
// so anything past the running case is known to be stopped.
void run_buttons(quorl::Ctx& ctx, const services::ServiceEntry& entry, const services::ProjectPostgres& postgres,
                 ServiceRowsState& state, std::vector<services::ServiceAction>& actions) {
    const services::ServiceRecord& r = entry.record;
    const bool running = entry.state == services::RunState::Running;
    if (r.postgres) {
        const bool managed = !r.postgres->version.empty();
        // A set-up or a copy under way can be stopped; once asked, it says "Cancelling" until it ends.
        if (auto activity = postgres.activities.find(entry.id); activity != postgres.activities.end()) {
            // The button is disabled once the activity reads as cancelling, so the request is not
            // sent a second time.
            if (row_button(ctx, "Cancel", kGlyphCancel, "Stop what it is doing", activity->second == services::kCancellingActivity))
                state.pg_asks.push_back({pg::PgKind::Cancel, entry.id, 0, false});
            // While an activity is under way it takes the place of both Stop and Run.
            return;
        }
        if (running) {
            if (row_button(ctx, "Stop", kGlyphStop, "Stop it cleanly"))
                actions.emplace_back(std::in_place_type<services::StopServiceRow>, entry.id, false);
        } else if (managed || !postgres.compose_service.empty()) {
            // A Postgres without a version gets this button only if a compose service is known;
            // start_service refuses it otherwise, so then the row has no button.
            if (row_button(ctx, "Run", kGlyphRun,
                           managed ? "Start tessaloo's Postgres for this project" : "Start it with docker compose"))
                actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry.id, false);
        }
        return;
    }
    if (running) {
        // The url is tested first because the action below copies it. It is empty until an address
        // is known and again after a stop.
        if (entry.url && offers_open_button(entry) && icon_only(ctx, kGlyphOpen, "Open in the browser"))
            actions.emplace_back(std::in_place_type<services::OpenAddress>, *entry.url);
        // Stop goes without its icon here: beside Open and the menu, the
        // room it leaves is what the state, the port and the name need.
        if (row_button(ctx, "Stop", {}, "Stop it and all it started"))
            actions.emplace_back(std::in_place_type<services::StopServiceRow>, entry.id, false);
        return;
    }
    // Starting a site means serving its folder, so it has no command to check.
    if (r.site) {
        if (row_button(ctx, "Preview", kGlyphPreview, "Open the site in the browser, served on localhost"))
            actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry.id, false);
        return;
    }
    // The choice is offered only when both commands hold something; with one or none the plain Run
    // button below is drawn.
    if (!core::is_blank(r.cmd, core::line_blanks) && !core::is_blank(r.build, core::line_blanks)) {
        static constexpr std::array<std::string_view, 2> kItems = {"Dev", "Build"};
        quorl::SplitButtonOptions o;
        o.icon = kGlyphRun;
        o.size = quorl::kSizeSmall;
        const std::int32_t chosen = quorl::split_button(ctx, "Run", kItems, o);
        // The items count from 1, so 1 is Dev and 2 is Build, and 0, the button itself, does the
        // same as Dev. Another value starts nothing.
        if (chosen == 0 || chosen == 1)
            actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry.id, false);
        if (chosen == 2) actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry.id, true);
        return;
    }
    // A service with only a build command is blank here too: this button starts cmd, which
    // start_service would refuse.
    const bool blank = core::is_blank(r.cmd, core::line_blanks);
    if (row_button(ctx, "Run", kGlyphRun, blank ? "Set its command first: Edit command, in its menu" : "Run it hidden",
                   blank))
        actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry.id, false);
}

// Answers whether "Remove" was chosen.
bool more_menu(quorl::Ctx& ctx, const services::ServiceEntry& entry, ServiceRowsState& state, bool yours_url) {
    quorl::MenuButtonOptions button;
    button.icon = kGlyphMore;
    button.icon_only = true;
    button.size = quorl::kSizeSmall;
    button.variant = quorl::kButtonGhost;
    // A closed menu returns before end_popup, which belongs to an open one.
    if (!quorl::menu_button(ctx, "More##proc", button).visible) return false;
    auto item = [&](std::string_view label, std::string_view icon, bool disabled = false, bool danger = false) {
        quorl::MenuItemOptions o;
        o.icon = icon;
        o.disabled = disabled;
        o.danger = danger;
        return quorl::menu_item(ctx, label, o);
    };
    bool remove = false;
    // The field starts out with the current name, and the id ties it to this row, so opening it on
    // another row moves it there.
    if (item("Rename", kGlyphNameIt)) state.rename = {true, entry.id, entry.record.name};
    if (item("Show logs", kGlyphLogs)) state.logs = {true, entry.id};
    if (!entry.record.postgres) {
        // Editing is disabled during a run, and edit_dialog closes itself if the service is
        // running by the time it is drawn.
        const bool running = entry.state == services::RunState::Running;
        const bool chosen = entry.record.site ? item("Edit folder\xE2\x80\xA6", kGlyphFolder, running)
                                              : item("Edit command\xE2\x80\xA6", kGlyphCommand, running);
        // The dialog works on copies, so cancelling has nothing to undo in the record.
        if (chosen) state.edit = {true, entry.id, entry.record.dir, entry.record.cmd, entry.record.build};
    }
    // The program's own Postgres: its URL, and a removal that asks first what
    // becomes of its data.
    const bool managed = entry.record.postgres && !entry.record.postgres->version.empty();
    if (managed) {
        if (item("Copy connection URL", kGlyphCommand))
            state.pg_asks.push_back({pg::PgKind::CopyUrl, entry.id, 0, false});
        if (item("Add to .env\xE2\x80\xA6", kGlyphFolder))
            state.pg_asks.push_back({pg::PgKind::OpenConnect, entry.id, 0, false});
        // Without a database URL of the user's own the item is still drawn, but disabled and
        // worded to say what it needs.
        if (yours_url ? item("Copy the data from yours\xE2\x80\xA6", kGlyphCommand)
                      : item("Copy the data (needs your DATABASE_URL)", kGlyphCommand, true))
            state.pg_asks.push_back({pg::PgKind::OpenCopy, entry.id, 0, false});
        quorl::menu_separator(ctx);
        // This removal goes out as a request and leaves the return value false, so the caller does
        // not drop the row before the question is answered.
        if (item("Remove\xE2\x80\xA6", kGlyphRemove, false, true))
            state.pg_asks.push_back({pg::PgKind::OpenRemove, entry.id, 0, false});
    } else {
        quorl::menu_separator(ctx);
        // Kept in a flag and not returned at once, because the popup must still be closed below.
        if (item("Remove", kGlyphRemove, false, true)) remove = true;
    }
    quorl::end_popup(ctx);
    return remove;
}

void logs_window(quorl::Ctx& ctx, services::ServicesStore& store, ServiceRowsState& state) {
    // The entry is looked up by id in each frame, since it may have been removed while the window
    // was open; the window then closes.
    services::ServiceEntry* entry = store.find(state.logs.id);
    if (!entry) {
        state.logs = {};
        return;
    }
    // A running service's log keeps moving.
    if (entry->state == services::RunState::Running && (ctx.repaint_delay < 0 || ctx.repaint_delay > kLogRepaint))
        ctx.repaint_delay = kLogRepaint;
    const bool has_lines = entry->log.count > 0;
    quorl::SheetOptions options;
    options.width = 760;
    options.description = has_lines ? "What it printed, kept since tessaloo started it."
                                    : "Nothing yet: what it prints shows here once it runs.";
    bool open = true;
    dialog_shell(ctx, entry->record.name + ": logs", open, options, {}, [&] {
        quorl::LogViewOptions log;
        log.height = kLogHeight;
        quorl::log_view(ctx, "proc-log", &entry->log, log);
    });
    // Closing resets the id along with the open flag, so nothing points at the old entry.
    if (!open) state.logs = {};
}

void edit_dialog(quorl::Ctx& ctx, services::ServicesStore& store, std::string_view project, ServiceRowsState& state,
                 std::vector<services::ServiceAction>& actions) {
    services::ServiceEntry* entry = store.find(state.edit.id);
    // The dialog also gives way when its service has started running in the meantime, for instance
    // from its row; what was typed is dropped.
    if (!entry || entry->state == services::RunState::Running || entry->record.postgres) {
        state.edit = {};
        return;
    }
    const bool site = entry->record.site;
    // Checked in every frame on the cleaned text, so the error under the field and the disabled
    // buttons follow the typing.
    const std::optional<std::string> problem = service_dir_problem(project, clean_service_dir(state.edit.dir));
    quorl::SheetOptions options;
    options.width = 480;
    options.description = site ? "tessaloo serves this folder's files on localhost. It needs an index.html."
                               : "It runs hidden in this folder, and stops with everything it started.";
    // A click beside it (or Escape) while it holds typed changes would lose
    // them: then only Cancel or the close button shut it.
    options.keep_open = clean_service_dir(state.edit.dir) != entry->record.dir ||
                        (!site && (trim_text(state.edit.cmd) != entry->record.cmd ||
                                   trim_text(state.edit.build) != entry->record.build));
    // The two callbacks below set these by reference while the dialog is drawn, and they are acted
    // on only after dialog_shell has returned, when both the fields and the buttons have been
    // seen.
    bool open = true, submit = false, cancel = false, save = false, save_and_run = false;
    ShellBody body;
    body.gap = 12;
    dialog_shell(
        ctx, entry->record.name + (site ? ": folder" : ": command"), open, options, body,
        [&] {
            quorl::TextFieldOptions folder;
            folder.label = "Folder";
            folder.placeholder = "The project's root";
            folder.hint = site ? "From the project's root, like public or site"
                               : "From the project's root, like web or server";
            folder.max_length = kMaxFolder;
            folder.autofocus = true;
            if (problem) folder.error = *problem;
            const std::uint32_t dir_events = quorl::text_input(ctx, "proc-dir", state.edit.dir, folder);
            // Enter in the folder field submits for a site, where it is the only field. With
            // commands below it, Enter counts only in those.
            if (site && (dir_events & quorl::kFieldSubmitted)) submit = true;
            if (site) return;
            quorl::TextFieldOptions command;
            command.label = "Command";
            command.placeholder = "npm run dev";
            command.hint = "Run starts it: the dev version";
            command.prefix = "$";
            command.max_length = kMaxCommand;
            if (quorl::text_input(ctx, "proc-cmd", state.edit.cmd, command) & quorl::kFieldSubmitted) submit = true;
            quorl::TextFieldOptions build;
            build.label = "Build command (optional)";
            build.placeholder = "npm run build && npm start";
            build.hint = "Run, then Build: the production version";
            build.prefix = "$";
            build.max_length = kMaxCommand;
            if (quorl::text_input(ctx, "proc-build", state.edit.build, build) & quorl::kFieldSubmitted) submit = true;
        },
        [&] {
            quorl::sheet_actions(ctx);
            quorl::begin_toolbar(ctx);
            quorl::ButtonOptions ghost;
            ghost.variant = quorl::kButtonGhost;
            cancel = quorl::label_button(ctx, "Cancel", ghost);
            quorl::ButtonOptions outline;
            outline.variant = quorl::kButtonOutline;
            outline.disabled = problem.has_value();
            save = quorl::label_button(ctx, "Save", outline);
            quorl::ButtonOptions primary;
            primary.variant = quorl::kButtonPrimary;
            if (site) {
                primary.icon = kGlyphPreview;
                primary.disabled = problem.has_value();
                save_and_run = quorl::label_button(ctx, "Save and preview", primary);
            } else {
                primary.icon = kGlyphRun;
                // Running needs a command but saving does not: a service may be saved with none
                // and have it filled in later.
                primary.disabled = problem.has_value() || core::is_blank(state.edit.cmd, core::line_blanks);
                save_and_run = quorl::label_button(ctx, "Save and run", primary);
            }
            quorl::end_toolbar(ctx);
            quorl::end_container(ctx);
        });
    // Enter does what Save does, without running, and has no effect while the folder has a
    // problem.
    if (submit && !problem) save = true;
    if (save || save_and_run) {
        // The folder is checked again inside, and the record is left as it was if it is refused.
        auto typed = apply_service_edit(*entry, state.edit, project);
        if (!typed) return;  // the folder is refused: the dialog stays
        // The save carries the commands the user has just typed, and it is placed in the list
        // ahead of the start that may follow.
        actions.emplace_back(std::in_place_type<services::SaveRows>, std::move(*typed));
        // The record is looked at after the edit was applied, so the test is on the trimmed
        // command that would really be run. A site passes without one.
        if (save_and_run && (site || !core::is_blank(entry->record.cmd, core::line_blanks)))
            actions.emplace_back(std::in_place_type<services::StartServiceRow>, entry->id, false);
        state.edit = {};
        return;
    }
    // Reached when nothing was saved; the copies in state.edit are thrown away and the record is
    // unchanged.
    if (!open || cancel) state.edit = {};
}

// The question lives in work and is not cleared here: it is drawn again each frame until the
// answer, sent as an action, has been dealt with.
void command_question(quorl::Ctx& ctx, services::ServicesWork& work, std::vector<services::ServiceAction>& actions) {
    if (!work.question) return;
    // The entry may be gone by now. The question can still be answered, just without the service's
    // name above the command.
    const services::ServiceEntry* entry = work.store.find(work.question->id);
    quorl::SheetOptions options;
    options.width = 520;
    options.description = file_command_reason(work.question->from_scan);
    bool open = true, yes = false, no = false;
    dialog_shell(
        ctx, services::kFileCommandQuestion, open, options, {},
        [&] {
            if (entry) small_label(ctx, entry->record.name, 5, quorl::kFontMedium, 13);
            small_label(ctx, work.question->shown, kPlain, quorl::kFontMono);
        },
        [&] {
            quorl::sheet_actions(ctx);
            quorl::ButtonOptions ghost;
            ghost.variant = quorl::kButtonGhost;
            no = quorl::label_button(ctx, "Don't run it", ghost);
            quorl::ButtonOptions primary;
            primary.variant = quorl::kButtonPrimary;
            yes = quorl::label_button(ctx, "Run it", primary);
            quorl::end_container(ctx);
        });
    // Only "Run it" answers yes; closing the window in any other way counts as a no, so the
    // question does not stay without an answer.
    if (yes) actions.emplace_back(std::in_place_type<services::AnswerFileCommand>, true);
    else if (no || !open) actions.emplace_back(std::in_place_type<services::AnswerFileCommand>, false);
}

}  // namespace

std::expected<std::vector<std::string>, std::string> apply_service_edit(services::ServiceEntry& entry,
                                                                        const ServiceEdit& edit,
                                                                        std::string_view project) {
    const std::string dir = clean_service_dir(edit.dir);
    // The folder is checked before anything is assigned, so a refusal leaves the whole record as
    // it was, commands included.
    if (auto problem = service_dir_problem(project, dir)) return std::unexpected(*problem);
    entry.record.dir = dir;
    // Collects just the commands that are new and not empty. If cmd stays "npm run dev" and build
    // goes from empty to "npm run build", the list holds "npm run build" alone.
    std::vector<std::string> typed;
    if (!entry.record.site) {
        const std::string cmd = trim_text(edit.cmd), build = trim_text(edit.build);
        if (cmd != entry.record.cmd && !cmd.empty()) typed.push_back(cmd);
        if (build != entry.record.build && !build.empty()) typed.push_back(build);
        // Both are assigned even when empty, so clearing a field removes the command although it
        // is not reported as typed.
        entry.record.cmd = cmd;
        entry.record.build = build;
    }
    // The old reason belonged to the settings before the edit; clearing it also takes the red line
    // from under the row.
    entry.start_problem.clear();
    return typed;
}

std::optional<std::uint64_t> draw_service_rows(quorl::Ctx& ctx, services::ServicesStore& store,
                                               ServiceRowsState& state, std::vector<services::ServiceAction>& actions,
                                               const scan::ScanResult* scan, RowsOf rows) {
    // The removal is handed to the caller, because the entry is still being drawn and the loop is
    // still going through the store.
    std::optional<std::uint64_t> remove;
    for (services::ServiceEntry& entry : store.entries) {
        const bool postgres = entry.record.postgres.has_value();
        // Skipped before push_id, so the pop at the end of the loop stays matched. A value of rows
        // other than these two draws every service.
        if ((rows == RowsOf::Postgres && !postgres) || (rows == RowsOf::Others && postgres)) continue;
        // Every row uses the same widget labels, such as "proc-row" and "proc-name"; the entry's
        // id on the stack keeps them apart.
        quorl::push_id(ctx, std::uint32_t(entry.id));
        const std::uint32_t row_id = quorl::id_from_label(ctx, "proc-row");
        quorl::Style row;
        row.label = "proc-row";
        row.direction = quorl::Direction::Row;
        row.align = quorl::Align::Center;
        row.width = quorl::fill();
        row.height = quorl::fixed(kRowHeight);
        row.padding_x = 8;
        row.gap = 8;
        row.corner_radius = 8;
        // The row is not laid out yet, so the pointer is tested against the rectangle it had in
        // the last frame.
        if (inside(quorl::rect_of(ctx, row_id), ctx.mouse_x, ctx.mouse_y))
            row.background = quorl::theme_marker(kHoverFill);
        quorl::row(ctx, row);
        const std::uint8_t colour = service_status_colour(entry, store.postgres);
        quorl::icon_glyph(ctx, service_icon(entry.record), 14, quorl::theme_marker(colour));
        // While a row is being renamed, the field and its two buttons replace the title, the run
        // buttons and the menu.
        if (state.rename.open && state.rename.id == entry.id) {
            rename_row(ctx, entry, state, actions);
        } else {
            title_column(ctx, entry, store.postgres, store.entries, scan);
            run_buttons(ctx, entry, store.postgres, state, actions);
            // more_menu comes first in the condition so that it is drawn in every row, even after
            // a removal was chosen; the first one chosen is kept.
            if (more_menu(ctx, entry, state, store.postgres.names_database) && !remove) remove = entry.id;
        }
        quorl::end_container(ctx);
        // Why a start could not happen, or why the service ended (its own
        // last words), is read whole, under its row and across the list, on
        // as many lines as it takes.
        const bool start_failed = !entry.start_problem.empty() && entry.state != services::RunState::Running;
        // A failed start goes before the reason of an earlier exit, so at most one explanation
        // stands under a row.
        const std::optional<std::string> why =
            start_failed ? std::optional(start_problem_text(entry.start_problem)) : exit_reason_line(entry);
        if (why) {
            quorl::Style under;
            under.width = quorl::fill();
            under.padding_x = 30;  // under the row's name, past its icon
            quorl::column(ctx, under);
            quorl::LabelOptions o;
            o.size = 12;
            o.colour = quorl::theme_marker(kFailed);
            o.width = 1;
            o.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
            // The service's own last words are set in the mono font, the program's explanation of
            // a failed start in the regular one.
            if (!start_failed) o.style = quorl::kFontMono;
            quorl::label(ctx, *why, o);
            quorl::end_container(ctx);
        }
        quorl::pop_id(ctx);
    }
    return remove;
}

void draw_service_windows(quorl::Ctx& ctx, services::ServicesWork& work, std::string_view project,
                          ServiceRowsState& state, std::vector<services::ServiceAction>& actions) {
    // The logs and the editor have separate state, so each is drawn on its own flag and either may
    // close itself without touching the other.
    if (state.logs.open) logs_window(ctx, work.store, state);
    if (state.edit.open) edit_dialog(ctx, work.store, project, state, actions);
    command_question(ctx, work, actions);
}

}  // namespace services
