/*
 * Fills the project page's card slots from the App's records and turns what the views answer into
 * page requests. The card makers return empty content, or no cards, while their page is closed;
 * otherwise they return callbacks that hold the App by reference and look up its state again at
 * each draw, so the App must outlive them. A draw builds an input record, runs the view, then
 * appends the requests to the actions list in a fixed order. One-shot flags that views leave in
 * the App are read and cleared in the same step. The revision functions fold what a page shows
 * into one number, to be compared with an earlier one.
 */
#include "app/pagecards.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include "app/app.h"
#include "app/hosts/resources.h"
#include "app/hosts/deps.h"
#include "app/hosts/scan.h"
#include "space/linux/dialogs.h"
#include "space/linux/messages.h"
#include "app/hosts/checks.h"
#include "app/hosts/db.h"
#include "core/siphash.h"
#include "space/agents/handback.h"
#include "space/bench/bench.h"
#include "space/checks/apiservice.h"
#include "space/agents/projectacts.h"
#include "space/deps/view.h"
#include "space/db/page.h"
#include "space/pg/dialogs.h"
#include "space/redis/view.h"
#include "space/scan/stackview.h"
#include "space/services/dbcard.h"
#include "space/services/servicetext.h"
#include "space/services/items.h"
#include "space/services/manager.h"
#include "space/services/servicerows.h"
#include "space/services/sampling.h"
#include "space/tasks/display.h"
#include "space/tasks/page.h"
#include "space/views/resources.h"

namespace app {

namespace {

std::uint64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives a negative count; it becomes 0 here, since the cast to
    // unsigned would turn it into a huge time.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count()));
}

// Reads the open project's dependencies off the UI thread when none were
// read for it yet, or the project was scanned since.
void read_packages_when_due(App& app) {
    services::AppManagerCard& state = app.services.card;
    const std::string& folder = app.project.open->folder;
    const std::uint64_t scan = app.stack.scan.generation;
    // While one read is under way no second one starts, even if the project or the scan has
    // changed. The project and scan comparison then fails on a later call, once the flag is down,
    // and the read is made again.
    if (state.packages_reading || (state.packages_project == folder && state.packages_scan == scan)) return;
    state.packages_reading = true;
    // The generation is the one from the start of the read. If scan 5 finishes while the read for
    // scan 4 runs, 4 and 5 differ and another read falls due.
    state.packages_scan = scan;
    // The job gets its own copies of the handle and the folder, although folder is a reference
    // here, so the thread does not touch the App's records.
    const WakeHandle wake = app.wake;
    agents::start_job_thread([wake, folder] { wake_app(wake, services::read_packages(folder)); });
}

}  // namespace

views::ResourcesInputs resources_inputs(const services::ResourceMonitor& monitor) {
    views::ResourcesInputs in;
    in.cpu_known = monitor.cpu_known;
    in.cpu_share = monitor.cpu_share;
    in.memory_used = monitor.memory_in_use;
    in.memory_total = monitor.machine_memory;
    in.processes = monitor.process_count;
    return in;
}

std::string resources_card_text(const services::ResourceMonitor& monitor) {
    const views::ResourcesInputs in = resources_inputs(monitor);
    // The values pass through the views' own text functions, so two samples that round to the same
    // wording compare equal.
    return views::cpu_value_text(in.cpu_known, in.cpu_share) + "\n" + views::memory_value_text(in.memory_used, in.memory_total) +
           "\n" + std::to_string(in.processes);
}

bool resources_card_shown(const App& app) {
    const auto& drawn = app.services.resources.card_frame;
    // The counter goes up once a frame is built. A card drawn while it stood at 41 counts as shown
    // at 42 and no longer at 43, unless the next frame drew it again. A card not yet drawn has no
    // frame and is not shown.
    return drawn && *drawn + 1 == app.ui.overlay.frames_built;
}

void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
    services::ResourceMonitor& monitor = app.services.resources;
    // The samples come on the services' tick while the card is shown; a
    // frame follows only when what the card says changed.
    monitor.card_frame = app.ui.overlay.frames_built;
    views::ResourcesInputs in = resources_inputs(monitor);
    in.background = quorl::theme_marker(1);
    in.stack_button = true;
    quorl::Style holder;
    holder.label = "res-card";
    holder.width = quorl::fill();
    holder.height = quorl::fill();
    quorl::open_node(ctx, holder);
    tasks::open_card_panel(ctx);
    const views::ResourcesAsk ask = views::resources_card(ctx, in);
    // Two containers are open, the panel inside the holder, so two ends are needed to leave the
    // context's stack as it was found.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // The window's open mark sits in the monitor and can be set directly; the Stack card is the
    // page's, so it is asked for through the actions.
    if (ask.processes) monitor.window_open = true;
    if (ask.stack) actions.push_back(tasks::page::OpenCard{tasks::kStackCard});
}

namespace {

// The Database card: what the scan found, and on to the database page or a
// Postgres of the project's own.
void draw_database_card(App& app, quorl::Ctx& ctx, tasks::PageState& page, tasks::PageActions& actions) {
    services::DatabaseCardInputs in;
    // The inputs borrow the scan result by pointer, null before there is one, so they are good for
    // this draw only.
    in.scan = app.stack.scan.result ? &*app.stack.scan.result : nullptr;
    const services::ServicesStore& store = app.services.work.store;
    for (const services::ServiceEntry& entry : store.entries) {
        // An entry that is the project's own Postgres, or has an activity recorded under its id,
        // sets the own mark. Otherwise the first entry that stands for the user's Postgres gives
        // its title, provided the project names a database or a compose service; later matches
        // leave that title alone.
        if (services::is_own_postgres(entry) || store.postgres.activities.contains(entry.id)) in.own_postgres = true;
        else if (!in.users_postgres && services::stands_for_users_postgres(entry) &&
                 (store.postgres.names_database || !store.postgres.compose_service.empty()))
            in.users_postgres = services::row_title(entry, store.postgres);
    }
    // The open project is tested first because the folder is read through it.
    in.connection_known = app.project.open && agents::database_url_for(std::nullopt, app.project.open->folder);
    bool open = true;
    const services::DatabaseCardAsk ask = services::database_card(ctx, in, open);
    // Both answers lead away from the card, so they close it just as its own close does.
    if (!open || ask.open_page || ask.add_postgres) page.open_card = tasks::kNoCard;
    if (ask.open_page)
        actions.emplace_back(std::in_place_type<db::DbRequest>, db::PageRequest{db::PageRequest::Kind::Open});
    if (ask.add_postgres)
        actions.emplace_back(std::in_place_type<pg::PgAction>, pg::PgAction{pg::PgKind::OpenInstall, 0, 0, false});
}

}  // namespace

// The processes window comes first, then the dependencies sheet, then at most one card. The sheet
// has its own open mark and can show together with a card, while open_card holds a single value,
// so the Database and Stack cards exclude each other.
void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions) {
    services::processes_window(ctx, app.services.resources, services::MonitorClock::now());
    if (app.deps.view_open && app.project.open) {
        // The refresh runs before the pointer to the declared list is taken, so the sheet reads
        // the list as the refresh left it.
        refresh_declared_packages(app);
        deps::DepsViewInputs in;
        in.state = &app.deps;
        in.declared = app.deps.declared ? &*app.deps.declared : nullptr;
        if (const auto& scanned = app.stack.scan.result) {
            // Apps without an install step are left out. An app in the folder "web" is listed as
            // "web"; one with an empty folder goes by its framework's name, if it has one.
            for (const scan::App& a : scanned->apps)
                if (a.install)
                    in.installs.push_back({a.dir.empty() ? a.framework.value_or("") : a.dir, a.install->why,
                                           a.install->cmd, a.install->dir});
            for (const scan::MissingDependency& missing : scanned->absent)
                in.not_installed.push_back({missing.ecosystem, missing.name});
        }
        // The summary gets one label per declared package, repeats included: three packages of one
        // ecosystem give that label three times.
        if (in.declared) {
            std::vector<std::string> labels;
            for (const deps::Declared& d : *in.declared) labels.push_back(d.eco);
            in.summary = scan::declared_summary(labels);
        }
        if (const auto& check = app.deps.updates.check) in.checked_ago = tasks::relative_time(unix_now(), check->time);
        std::vector<deps::Request> asks;
        const bool stack = deps::dependencies_sheet(ctx, in, app.deps.search, app.deps.filter, asks);
        // The variant's alternative is named outright here and below, so the request is built as
        // that type without relying on a conversion to pick it.
        for (deps::Request& ask : asks) actions.emplace_back(std::in_place_type<deps::Request>, std::move(ask));
        if (stack) actions.push_back(tasks::page::OpenCard{tasks::kStackCard});
    }
    tasks::PageState& page = app.tasks.page.page.state;
    if (page.open_card == tasks::kDatabaseCard) {
        draw_database_card(app, ctx, page, actions);
        return;
    }
    if (page.open_card != tasks::kStackCard) return;
    scan::StackState& stack = app.stack;
    scan::StackData data;
    // Here the card gets the address of the optional itself, not of its value, so it is the view
    // that meets the case of no scan yet.
    data.scan = &stack.scan.result;
    data.choices = stack.scan.platforms;
    data.probe = &stack.runtime_probe;
    // While one tool command runs, the card is told that no other may be started.
    data.commands_allowed = !stack.tool_command_running;
    // The probe record was handed over by pointer, so whatever this call changes in it is seen by
    // the card drawn next. commands_allowed is a copy and keeps the value taken above.
    scan::probe_when_due(stack, scan_host(app));
    bool open = true;
    scan::StackAsk ask = scan::stack_card(ctx, data, open);
    // Asking for the dependencies closes this card, so the sheet does not open with the Stack card
    // still beside it.
    if (!open || ask.dependencies) page.open_card = tasks::kNoCard;
    if (ask.dependencies) actions.emplace_back(std::in_place_type<deps::Request>, deps::request::OpenView{true});
    if (ask.platform) actions.push_back(scan::SetPlatform{std::move(*ask.platform)});
    if (ask.run) actions.push_back(scan::RunToolCommand{std::move(*ask.run)});
}

tasks::CardContent app_manager_card(App& app) {
    if (!app.project.open) return {};
    // The check for a due read happens when the content is made, not inside the draw callback, so
    // drawing alone does not start a read.
    read_packages_when_due(app);
    return [&app](quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions) {
        const scan::ScanState& scan = app.stack.scan;
        services::ManagerInputs in;
        in.store = &app.services.work.store;
        in.scan = scan.result ? &*scan.result : nullptr;
        in.platforms = scan.platforms;
        in.routes_scanning = scan.routes_pending;
        in.width = setup.width;
        in.pack.available = app.pack.available;
        in.pack.ready = pack::pack_ready(app.pack.check);
        // Before the first check nothing is known about virtualization, and that counts as not
        // off.
        in.pack.virtualization_off = app.pack.check && !app.pack.check->virtualization_on;
        // A count of 0 means an empty folder only once the index is ready; before that it may just
        // not have counted yet. A set-up the user skipped is not offered again.
        in.offer_set_up = app.stack.file_index.ready && app.stack.file_index.file_count == 0 && !scan.setup_skipped;
        // After a change of project the card may still hold the packages of the one before. They
        // are withheld as null pointers until the stored folder matches the open one.
        const bool read = app.services.card.packages_project == app.project.open->folder;
        in.packages = read ? &app.services.card.packages : nullptr;
        in.buckets = read ? &app.services.card.buckets : nullptr;
        std::vector<services::ServiceAction> row_actions;
        // The callback appends to the local row_actions by reference, so it must not be kept
        // beyond this draw.
        in.service_rows = [&app, &row_actions, scanned = in.scan](quorl::Ctx& c, services::RowsOf rows) {
            return services::draw_service_rows(c, app.services.work.store, app.services.rows, row_actions, scanned,
                                               rows);
        };
        services::ManagerAsks asks;
        tasks::open_card_panel(ctx);
        services::app_manager_page(ctx, in, app.services.card, asks);
        quorl::end_container(ctx);
        // The service windows append to the same list as the rows, so they are drawn before that
        // list is passed on below.
        services::draw_service_windows(ctx, app.services.work, app.project.open ? app.project.open->folder : "",
                                    app.services.rows, row_actions);
        // The rows' requests, then the card's, as they were raised.
        for (services::ServiceAction& row : row_actions)
            actions.emplace_back(std::in_place_type<services::ServiceAction>, std::move(row));
        for (services::ServiceAction& ask : asks)
            actions.emplace_back(std::in_place_type<services::ServiceAction>, std::move(ask));
        // Reading and clearing in one step makes one press raise one request; a flag left standing
        // would raise it again at the next draw. The flags below work the same way.
        if (std::exchange(app.services.card.bench_asked, false))
            actions.emplace_back(std::in_place_type<checks::BenchEvent>, checks::OpenBench{});
        if (std::exchange(app.services.card.database_card_asked, false))
            actions.push_back(tasks::page::OpenCard{tasks::kDatabaseCard});
        if (auto set_up = std::exchange(app.services.card.empty_folder_asked, std::nullopt))
            actions.push_back(tasks::page::EmptyFolderChoice{*set_up});
        if (std::exchange(app.services.card.packages_asked, false))
            actions.emplace_back(std::in_place_type<deps::Request>, deps::request::OpenView{});
        // Database opens the project's database where it has one, else offers
        // to set up a Postgres of its own.
        if (std::exchange(app.services.card.database_asked, false)) {
            // The offer to install goes into the card's own Postgres list, not straight to the
            // actions. This block therefore has to come before that list is gathered below, or the
            // request would wait for another draw.
            if (agents::database_url_for(std::nullopt, app.project.open->folder))
                actions.emplace_back(std::in_place_type<db::DbRequest>, db::PageRequest{db::PageRequest::Kind::Open});
            else
                app.services.card.pg_asks.push_back({pg::PgKind::OpenInstall, 0, 0, false});
        }
        // A Redis row opens the key store browser on the project's server.
        if (std::exchange(app.services.card.redis_asked, false))
            actions.emplace_back(std::in_place_type<redis::BrowserRequest>, redis::OpenBrowser{});
        // The Postgres requests of the rows, the card and the open dialog.
        std::vector<pg::PgAction> pg_asks = std::move(app.services.rows.pg_asks);
        // A moved-from vector is valid but its content is unspecified, so it is emptied outright
        // to keep old requests from coming back.
        app.services.rows.pg_asks.clear();
        for (pg::PgAction& ask : app.services.card.pg_asks) pg_asks.push_back(ask);
        app.services.card.pg_asks.clear();
        // The dialog is given the gathered list and may add to it, so it is drawn before the list
        // is passed on. The order stays rows, card, dialog.
        pg::draw_pg_dialog(ctx, app.pg.dialog, pg_asks);
        for (const pg::PgAction& ask : pg_asks) actions.emplace_back(std::in_place_type<pg::PgAction>, ask);
        // The pack offer's answer names what needs the pack, then opens the
        // dialog it asked for; the pack's dialogs draw over the page.
        std::vector<pack::PackMessage> pack_asks;
        // The assignment replaces the whole list, so it must come before the pack's dialogs add
        // theirs. The offer's messages then go out ahead of the dialogs' messages.
        if (auto asked = std::exchange(app.services.card.pack_asked, std::nullopt))
            pack_asks = pack::pack_offer_choice(static_cast<std::uint8_t>(asked->choice), asked->names);
        pack::draw_pack_dialogs(ctx, app.pack, pack_asks);
        for (pack::PackMessage& ask : pack_asks)
            actions.emplace_back(std::in_place_type<pack::PackMessage>, std::move(ask));
    };
}

tasks::CardContent database_page_card(App& app) {
    if (!app.project.open || !app.db.workspace) return {};
    return [&app](quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
        // The workspace can close between the making of this content and its drawing, so it is
        // tested again before it is used.
        if (!app.db.workspace) return;
        db::PageAsks asks;
        // Presses on the card's background stay on the card, not on the page
        // under it: a hit target under everything the page draws.
        quorl::Style sink;
        sink.label = "db-card-sink";
        sink.width = quorl::fill();
        sink.height = quorl::fill();
        quorl::open_node(ctx, sink);
        // The sink is the innermost open node only until its container ends, so the click flag is
        // set between the two calls.
        quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
        quorl::end_container(ctx);
        // The label must be the same text as sink.label, or the id would belong to another node.
        // The answer is dropped, as a press on the background has no action.
        quorl::interact(ctx, quorl::id_from_label(ctx, "db-card-sink"), 0);
        db::DbHelperClient* client = app.db.client ? &*app.db.client : nullptr;
        // The history is lent to the workspace for this draw and taken back right after it, so no
        // pointer into the App's record stays behind. An early return added in between would have
        // to take it back too.
        app.db.workspace->history = &app.db.history;
        app.db.workspace->migration_tool = project_migration_tool(app);
        db::show_database_page(ctx, &*app.db.workspace, client, asks);
        app.db.workspace->history = nullptr;
        // The close request goes last, so runs and hand-offs raised in the same draw are queued
        // ahead of it.
        for (db::HistoryEntry& entry : asks.runs)
            actions.emplace_back(std::in_place_type<db::DbRequest>, db::SqlRunRequest{std::move(entry)});
        if (asks.hand_off)
            actions.emplace_back(std::in_place_type<db::DbRequest>, db::HandOffRequest{std::move(*asks.hand_off)});
        if (asks.retry)
            actions.emplace_back(std::in_place_type<db::DbRequest>, db::PageRequest{db::PageRequest::Kind::Retry});
        if (asks.close)
            actions.emplace_back(std::in_place_type<db::DbRequest>, db::PageRequest{db::PageRequest::Kind::Close});
    };
}

tasks::CardContent redis_page_card(App& app) {
    if (!app.project.open || !app.redis.open) return {};
    return [&app](quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
        if (!app.redis.open) return;
        const redis::BrowserFrame frame = redis::redis_browser_view(ctx, app.redis.browser);
        if (frame.close) actions.emplace_back(std::in_place_type<redis::BrowserRequest>, redis::CloseBrowser{});
    };
}

std::uint64_t redis_page_revision(const App& app) {
    const redis::RedisBrowser& b = app.redis.browser;
    // Each step multiplies by 31 and adds the next group of fields, so the order of the groups
    // counts. The arithmetic is unsigned and wraps on overflow, which does no harm because the
    // number is only compared.
    std::uint64_t r = app.redis.revision;
    r = r * 31 + static_cast<std::uint64_t>(b.tab) * 8 + static_cast<std::uint64_t>(b.type_filter);
    // The key count is shifted past two flag bits: 3 keys with a read under way and no scan give 3
    // * 4 + 2 = 14.
    r = r * 31 + b.keys.size() * 4 + (b.scanning ? 1 : 0) + (b.reading ? 2 : 0);
    r = r * 31 + b.scan_generation * 7 + b.read_generation;
    r = r * 31 + b.expanded.size() * 2 + (b.tree_mode ? 1 : 0);
    // std::hash is only sure to repeat within one run of the program, so the revision is not a
    // value to store.
    r = r * 31 + std::hash<std::string>{}(b.pattern_input);
    // Adding 1 gives a column of -1 the value 0, apart from column 0. Column 2 in descending order
    // gives 3 * 2 + 1 = 7.
    r = r * 31 + (b.client_sort.column + 1) * 2 + (b.client_sort.descending ? 1 : 0);
    return r * 31 + static_cast<std::uint64_t>(b.link_state.kind);
}

namespace {

bench::BenchInputs bench_inputs(const App& app) {
    bench::BenchInputs in;
    // The routes stay null both when there is no scan and when the scan has none.
    if (const auto& scanned = app.stack.scan.result)
        if (scanned->routes) in.routes = &*scanned->routes;
    const std::vector<checks::ServiceView> services = bench_services(app);
    // An empty list that outlives the call lets both sides of the conditional below be the same
    // kind of lvalue, so the routes are passed on without a copy.
    static const std::vector<scan::Route> none;
    // The answer is an index into the services list built just above, so it is used before that
    // list goes. When no service fits, in.api keeps its default.
    if (auto api = checks::choose_api_service(services, in.routes ? *in.routes : none))
        in.api = services[*api].running ? bench::ApiState::running : bench::ApiState::stopped;
    return in;
}

void raise(tasks::PageActions& actions, bench::Requests& asks) {
    for (checks::BenchEvent& ask : asks) actions.emplace_back(std::in_place_type<checks::BenchEvent>, std::move(ask));
}

}  // namespace

std::optional<tasks::BenchCards> bench_page_cards(App& app) {
    if (!app.project.open || !app.checks.view.open) return std::nullopt;
    tasks::BenchCards cards;
    // The panel's mark is copied when the cards are made, while the callbacks read the App anew at
    // each draw.
    cards.panel_open = app.checks.view.panel_open;
    cards.view = [&app](quorl::Ctx& ctx, const tasks::CardSetup& setup, tasks::PageActions& actions) {
        bench::Requests asks;
        // The view and the panel each draw under an id of their own, so equal labels inside them
        // do not clash. The pop has to match the push before the callback ends.
        quorl::push_label_id(ctx, "bench-view");
        bench::bench_view(ctx, app.checks, bench_inputs(app), setup.width, setup.height, asks);
        quorl::pop_id(ctx);
        raise(actions, asks);
    };
    cards.panel = [&app](quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
        bench::Requests asks;
        quorl::push_label_id(ctx, "bench-panel");
        bench::bench_panel(ctx, app.checks, bench_inputs(app), asks);
        quorl::pop_id(ctx);
        raise(actions, asks);
    };
    cards.drop = [&app](quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
        bench::Requests asks;
        bench::bench_drop(ctx, app.checks, bench_inputs(app), asks);
        raise(actions, asks);
    };
    cards.drop_zone = [&app](float width, float height) -> std::optional<quorl::Rect> {
        // The map below the header: the panel's place counts from the card's top.
        const auto zone = bench::bench_drop_zone(app.checks, width, height);
        // With no zone to offer the answer is empty, not a rectangle of size 0.
        if (!zone) return std::nullopt;
        return quorl::Rect{zone->x, zone->y, zone->width, zone->height};
    };
    return cards;
}

std::uint64_t bench_page_revision(const App& app) {
    const checks::ChecksState& state = app.checks;
    // The fields are hashed one after another, so their order is part of the result. What the
    // bench newly shows needs a write here too, or a change in it would leave the revision as it
    // was.
    core::SipHasher h;
    h.write_u64(state.bench.map.fingerprint);
    h.write_u64(state.bench.map.status_fingerprint);
    // Spreading the ids by 7919 keeps a new run apart from progress in the old one: run 2 at
    // progress 5 gives 15843. No run gives 0.
    h.write_u64(state.bench_run ? state.bench_run->id * 7919 + state.bench_run->progress : 0);
    h.write_text(state.view.selected.value_or(""));
    // Adding 1 keeps the first step, 0, apart from no step at all.
    h.write_u64(state.view.step ? state.view.step->second + 1 : 0);
    // Three cases are kept apart: 0 for no answer, 1 for an answer without a value, 2 for one with
    // a value.
    h.write_u64(state.answer ? (state.answer->has_value() ? 2 : 1) : 0);
    h.write_u64(state.bench.flows.size());
    h.write_u64(state.bench.checks.checks.size());
    h.write_u64(app.stack.scan.generation);
    return h.finish();
}

std::uint64_t app_manager_revision(const App& app) {
    // A new scan changes the result even when the services stay the same: card revision 4 with
    // scan 3 gives 127, with scan 4 it gives 128.
    return services::card_revision(app.services) * 31 + app.stack.scan.generation;
}

}  // namespace app
