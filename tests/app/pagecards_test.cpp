// What the App Manager's requests do to the open project's services and
// its processes.json: items added once and saved, a row removed, and
// detecting again when nothing new is there; the database page's migration
// tool and the migration task it hands to the backlog; the API bench page's
// view of whether the API runs, and its redraws.
#include "app/pagecards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "app/hosts/db.h"
#include "app/hosts/scan.h"
#include "app/hosts/services.h"
#include "core/json.h"
#include "space/db/requests.h"
#include "space/scan/work.h"
#include "space/services/approval.h"
#include "space/services/servicetext.h"
#include "tests/app/opened.h"
#include "tests/space/views/frames.h"
#include "ui/widgets/nodes.h"

namespace fs = std::filesystem;

namespace {

struct Opened : test::OpenedApp {
    // Raised by the card as a frame's request, and applied as the frame's are.
    void act(services::ServiceAction action) {
        app.tasks.page.actions.push_back(std::move(action));
        app::dispatch_page_actions(app);
    }
    core::Json processes() const {
        std::ifstream in(project / ".tessaloo" / "processes.json");
        std::stringstream text;
        text << in.rdbuf();
        auto json = core::json_parse(text.str());
        return json ? *json : core::Json{};
    }
    std::vector<std::string> words(std::string_view key) const {
        std::vector<std::string> out;
        const core::Json doc = processes();
        if (const core::Json* list = doc.get(key); list && list->is_array())
            for (const core::Json& item : *list->as_array())
                if (item.is_string()) out.emplace_back(item.as_string()->view());
        return out;
    }
};

TEST(AppManagerHost, an_added_item_is_saved_once_in_processes_json) {
    Opened o;
    o.open();
    o.act(services::AddItem{services::ItemKind::Mail});
    o.act(services::AddItem{services::ItemKind::Mail});
    o.act(services::AddItem{services::ItemKind::Seo});
    o.act(services::AddItem{services::ItemKind(200)});  // no such kind: nothing changes
    EXPECT_EQ(o.words("items"), (std::vector<std::string>{"mail", "seo"}));
}

TEST(AppManagerHost, detecting_again_with_nothing_new_says_so_and_remove_drops_the_row) {
    Opened o;
    {
        std::ofstream manifest(o.project / "package.json");
        manifest << R"({ "name": "shop", "scripts": { "dev": "node server.js" } })";
    }
    o.open();
    ASSERT_EQ(o.app.services.work.store.entries.size(), 1u);
    o.app.project.toasts.clear();
    o.act(services::FindWhatRuns{true});
    ASSERT_EQ(o.app.project.toasts.size(), 1u);
    EXPECT_EQ(o.app.project.toasts[0].title, "Nothing new found");
    o.act(services::StopServiceRow{o.app.services.work.store.entries[0].id, true});
    EXPECT_TRUE(o.app.services.work.store.entries.empty());
    EXPECT_TRUE(fs::exists(o.project / ".tessaloo" / "processes.json"));
}

TEST(AppManagerHost, the_card_reads_the_projects_dependencies_off_the_ui_thread) {
    Opened o;
    {
        std::ofstream manifest(o.project / "package.json");
        manifest << R"({ "name": "shop", "dependencies": { "zod": "^3", "left-pad": "1.0.0" } })";
    }
    o.open();
    ASSERT_TRUE(app::app_manager_card(o.app));
    EXPECT_TRUE(o.app.services.card.packages_reading);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool applied = false;
    while (!applied && std::chrono::steady_clock::now() < until) {
        std::optional<app::AppEvent> event = o.channel.events.try_receive();
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (auto* read = app::event_if<services::PackagesRead>(*event)) {
            services::apply_packages_read(o.app.services, std::move(*read), app::services_host(o.app));
            applied = true;
        }
    }
    ASSERT_TRUE(applied);
    const services::AppManagerCard& state = o.app.services.card;
    EXPECT_FALSE(state.packages_reading);
    ASSERT_EQ(state.packages.size(), 2u);
    EXPECT_EQ(state.buckets[std::size_t(services::ItemKind::Library)].size(), 1u);
    EXPECT_EQ(state.buckets[services::kNoKindBucket].size(), 1u);
    app::app_manager_card(o.app);  // read for this project and scan: not read again
    EXPECT_FALSE(state.packages_reading);
}

// Applies the channel's events as the event loop does until `done` holds,
// but hands back the first packages read instead of applying it, when asked
// to; none when time ran out first.
std::optional<app::AppEvent> pump(Opened& o, bool hold_packages, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
        std::optional<app::AppEvent> event = o.channel.events.try_receive();
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (hold_packages && app::event_if<services::PackagesRead>(*event)) return event;
        app::feature_event(app::feature_table(), o.app, *event);
    }
    return std::nullopt;
}

std::vector<std::string> package_names(const services::AppManagerCard& card) {
    std::vector<std::string> names;
    for (const services::PackageRef& package : card.packages) names.push_back(package.name);
    return names;
}

TEST(AppManagerHost, the_packages_shown_are_the_open_projects_and_a_new_scan_reads_them_again) {
    Opened o;
    std::ofstream(o.project / "package.json") << R"({ "name": "shop", "dependencies": { "zod": "^3" } })";
    const fs::path other = o.dir.path / "other";
    fs::create_directories(other);
    std::ofstream(other / "package.json") << R"({ "name": "other", "dependencies": { "left-pad": "1" } })";
    o.open();
    const services::AppManagerCard& card = o.app.services.card;
    const auto scanned = [&] { return o.app.stack.scan.pending == 0; };
    const auto read = [&] { return !card.packages_reading; };

    ASSERT_TRUE(app::app_manager_card(o.app));
    std::optional<app::AppEvent> late = pump(o, true, [] { return false; });
    ASSERT_TRUE(late) << "the shop's packages were read";
    app::dispatch(o.app, app::OpenProjectFolder{core::path_to_utf8(other)});
    ASSERT_TRUE(test::finish_opening(o.app, o.app.project, o.channel.events));
    ASSERT_EQ(o.app.project.open->folder, core::path_to_utf8(other));
    pump(o, false, scanned);
    app::feature_event(app::feature_table(), o.app, *late);
    EXPECT_TRUE(card.packages.empty()) << "the shop's packages came after the switch";
    EXPECT_NE(card.packages_project, o.folder());

    ASSERT_TRUE(app::app_manager_card(o.app));
    ASSERT_TRUE(card.packages_reading) << "the other project's are read";
    pump(o, false, read);
    EXPECT_EQ(card.packages_project, core::path_to_utf8(other));
    EXPECT_EQ(package_names(card), (std::vector<std::string>{"left-pad"}));
    app::app_manager_card(o.app);
    EXPECT_FALSE(card.packages_reading) << "read for this project and scan";

    std::ofstream(other / "package.json") << R"({ "name": "other", "dependencies": { "left-pad": "1", "zod": "3" } })";
    scan::start_project_scan(o.app.stack, true, true, app::scan_host(o.app));
    pump(o, false, scanned);
    app::app_manager_card(o.app);
    ASSERT_TRUE(card.packages_reading) << "a new scan reads the packages again";
    pump(o, false, read);
    EXPECT_EQ(package_names(card), (std::vector<std::string>{"left-pad", "zod"}));
}

TEST(AppManagerHost, a_rows_start_reaches_the_services_host_as_one_request) {
    Opened o;
    fs::create_directories(o.project / ".tessaloo");
    std::ofstream(o.project / ".tessaloo" / "processes.json")
        << R"({"processes": [{"name": "web", "dir": "", "cmd": "echo from the file"}]})";
    o.open();
    services::ServicesWork& work = o.app.services.work;
    ASSERT_EQ(work.store.entries.size(), 1u);
    const std::uint64_t id = work.store.entries[0].id;
    o.act(services::StartServiceRow{id, false});
    ASSERT_TRUE(work.question) << "the start reached the services: they ask about the file's command";
    EXPECT_EQ(work.question->id, id);
    o.act(services::AnswerFileCommand{true});
    EXPECT_FALSE(work.question);
    EXPECT_EQ(work.store.find(id)->state, services::RunState::Running);
}

TEST(AppManagerHost, a_rows_edit_is_saved_with_the_typed_command_kept_as_the_users) {
    Opened o;
    fs::create_directories(o.project / ".tessaloo");
    std::ofstream(o.project / ".tessaloo" / "processes.json")
        << R"({"processes": [{"name": "web", "dir": "", "cmd": "echo from the file"}]})";
    o.open();
    services::ServicesWork& work = o.app.services.work;
    ASSERT_EQ(work.store.entries.size(), 1u);
    work.store.entries[0].record.cmd = "echo typed";
    o.act(services::SaveRows{{"echo typed"}});
    EXPECT_TRUE(services::command_approved(o.app.project.settings_dir, o.folder(), "echo typed"));
    std::ifstream saved(o.project / ".tessaloo" / "processes.json");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"cmd\": \"echo typed\""), std::string::npos);
}

// What is only shown: a feature not built yet, and an address that is not a web link.
TEST(AppManagerHost, a_not_built_item_and_a_non_web_address_are_notices) {
    Opened o;
    o.open();
    o.app.project.toasts.clear();
    o.act(services::NotBuilt{"SEO", "Coming later."});
    o.act(services::OpenAddress{"file:///etc/passwd"});
    ASSERT_EQ(o.app.project.toasts.size(), 2u);
    EXPECT_EQ(o.app.project.toasts[0].title, "SEO: not built yet");
    EXPECT_EQ(o.app.project.toasts[0].detail, "Coming later.");
    EXPECT_EQ(o.app.project.toasts[1].title, "Not opened");
}

// The API bench page of an open project with one API service and one
// checked route, drawn through headless frames.
struct BenchPage : Opened {
    quorl::Ctx ctx;
    std::uint64_t api = 0;

    void SetUp() {
        open();
        services::ServiceRecord record;
        record.name = "api";
        record.dir = "api";
        record.cmd = "node server.js";
        api = services::add_service(app.services.work.store, record).id;
        app.stack.scan.result = scan::ScanResult{};
        app.stack.scan.result->routes = std::vector<scan::Route>{{"GET", "/health", "api/server.js", 1}};
        app.checks.view.open = true;
        app.checks.bench.checks.checks = {{{"GET", "/health"}}};
        ctx.window_width = 1000;
        ctx.window_height = 700;
        ctx.theme.motion_scale = 0;
    }
    void set_running(bool running) {
        app.services.work.store.find(api)->state = running ? services::RunState::Running : services::RunState::Idle;
    }
    void draw() {
        auto cards = app::bench_page_cards(app);
        ASSERT_TRUE(cards);
        for (int i = 0; i < 2; ++i) {
            quorl::begin_frame(ctx, 1.0f / 60);
            quorl::Style root;
            root.width = quorl::fill();
            root.height = quorl::fill();
            quorl::column(ctx, root);
            tasks::PageActions actions;
            cards->view(ctx, tasks::CardSetup{"api-view", 1000, 700}, actions);
            quorl::end_container(ctx);
            quorl::end_frame(ctx);
        }
    }
    bool shows(std::string_view text) const {
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                return true;
        return false;
    }
};

TEST(BenchPageHost, the_header_offers_to_start_the_api_only_while_it_is_stopped) {
    BenchPage page;
    page.SetUp();
    for (const bool running : {true, false, true}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        page.set_running(running);
        page.draw();
        EXPECT_EQ(page.shows("Run all"), running);
        EXPECT_EQ(page.shows("Start and run all"), !running);
    }
    page.set_running(false);
}

TEST(BenchPageHost, a_changed_endpoint_status_draws_the_page_again) {
    BenchPage page;
    page.SetUp();
    page.draw();
    ASSERT_EQ(page.app.checks.bench.map.statuses.size(), 1u);
    const checks::EndpointStatus before = page.app.checks.bench.map.statuses[0];
    const std::uint64_t revision = app::bench_page_revision(page.app);
    page.app.checks.bench.checks.checks[0].last = checks::LastRun{500, "Internal Server Error", 12, 1'700'000'000, ""};
    page.draw();
    ASSERT_NE(page.app.checks.bench.map.statuses[0], before) << "the check's answer changed the endpoint's status";
    EXPECT_NE(app::bench_page_revision(page.app), revision);
}

}  // namespace

TEST(DatabasePageHost, the_scan_names_the_migration_tool_and_a_handed_over_task_joins_the_backlog) {
    Opened o;
    std::ofstream(o.project / "alembic.ini") << "[alembic]\nscript_location = alembic\n";
    o.open();
    pump(o, false, [&] { return o.app.stack.scan.pending == 0 && o.app.stack.scan.result.has_value(); });
    ASSERT_TRUE(o.app.stack.scan.result) << "the scan did not come back";
    EXPECT_EQ(app::project_migration_tool(o.app), std::optional<std::string>("Alembic"));

    const std::string text = "Write a database migration with Alembic that creates the table \"orders\".\n\n"
                             "```sql\nCREATE TABLE \"public\".\"orders\" (\"id\" integer);\n```";
    const std::size_t before = o.app.tasks.work.store.tasks.size();
    o.app.tasks.page.actions.push_back(db::DbRequest{db::HandOffRequest{text}});
    app::dispatch_page_actions(o.app);
    ASSERT_EQ(o.app.tasks.work.store.tasks.size(), before + 1);
    const tasks::Task& added = o.app.tasks.work.store.tasks.back();
    EXPECT_EQ(added.prompt, text);
    EXPECT_EQ(added.stage, tasks::TaskStage::Backlog);
    std::ifstream saved(o.project / ".tessaloo" / "tasks.json");
    std::stringstream file;
    file << saved.rdbuf();
    EXPECT_NE(file.str().find("migration with Alembic"), std::string::npos) << "the backlog is saved with it";
}

TEST(DatabasePageHost, a_project_without_migration_files_has_no_migration_tool) {
    Opened o;
    std::ofstream(o.project / "package.json") << R"({ "name": "shop", "dependencies": { "pg": "^8" } })";
    o.open();
    pump(o, false, [&] { return o.app.stack.scan.pending == 0 && o.app.stack.scan.result.has_value(); });
    ASSERT_TRUE(o.app.stack.scan.result) << "the scan did not come back";
    EXPECT_EQ(app::project_migration_tool(o.app), std::nullopt);
}

// The project page's Database card, drawn by the App over the page from the
// open project's services and scan, clicked as a user does.
struct DatabaseCard : Opened {
    views::test::Frames frames;
    tasks::PageActions raised;

    void SetUp() {
        open();
        app.stack.scan.result = scan::ScanResult{};
        show();
        frames.view = [this] { app::draw_page_windows(app, frames.ctx, raised); };
    }
    void show() { app.tasks.page.page.state.open_card = tasks::kDatabaseCard; }
    bool card_open() const { return app.tasks.page.page.state.open_card == tasks::kDatabaseCard; }
    services::ServiceEntry& own_postgres() {
        services::ServiceRecord record;
        record.name = "Postgres";
        record.postgres = services::PostgresSettings{"17.2", "shop", 5432, 0};
        return services::add_service(app.services.work.store, record);
    }
    template <class T>
    std::size_t raised_of() const {
        return static_cast<std::size_t>(std::ranges::count_if(raised, [](const tasks::PageRaised& r) {
            return std::holds_alternative<T>(r);
        }));
    }
};

TEST(DatabaseCardHost, lists_the_projects_own_postgres_and_offers_no_second_one) {
    DatabaseCard card;
    card.SetUp();
    card.own_postgres();
    card.frames.frames(3);
    EXPECT_TRUE(card.frames.shows("tessaloo's Postgres"));
    EXPECT_TRUE(card.frames.shows("tessaloo's own database for this project."));
    EXPECT_FALSE(card.frames.shows("Add Postgres")) << "the project has its own Postgres already";
    EXPECT_FALSE(card.frames.shows("No database was found in the project. Add one here."));
}

// A Postgres being installed has no version yet; the card still lists it
// as the project's own and does not offer a second one.
TEST(DatabaseCardHost, lists_a_postgres_being_set_up_and_offers_no_second_one) {
    DatabaseCard card;
    card.SetUp();
    services::ServiceRecord record;
    record.name = "Postgres";
    record.postgres = services::PostgresSettings{"", "", 5432, 0};
    const services::ServiceEntry& row = services::add_service(card.app.services.work.store, record);
    card.app.services.work.store.postgres.activities[row.id] = "Downloading Postgres";
    card.frames.frames(3);
    EXPECT_TRUE(card.frames.shows("tessaloo's Postgres"));
    EXPECT_FALSE(card.frames.shows("Add Postgres")) << "a Postgres is being set up already";
}

// The .env names the user's own server: the card lists it once, by the
// name the App Manager gives its row, and never as the program's own.
TEST(DatabaseCardHost, names_the_users_own_postgres_as_the_app_manager_does) {
    DatabaseCard card;
    std::ofstream(card.project / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/shop\n";
    card.SetUp();
    ASSERT_EQ(card.app.services.work.store.entries.size(), 1u);
    const services::ServicesStore& store = card.app.services.work.store;
    EXPECT_EQ(store.entries[0].record.name, "Your Postgres");
    // The App Manager's title names the detected version and source.
    const std::string row_name = services::row_title(store.entries[0], store.postgres);
    EXPECT_TRUE(row_name.starts_with("Your Postgres")) << row_name;
    EXPECT_NE(row_name, "Your Postgres") << "what was detected is named";
    card.app.stack.scan.result->dbs.push_back({scan::DatabaseKind::Postgres, {".env"}});
    card.frames.frames(3);
    EXPECT_TRUE(card.frames.shows(row_name)) << row_name;
    EXPECT_FALSE(card.frames.shows("Your Postgres")) << "the bare name is not the App Manager's";
    EXPECT_TRUE(card.frames.shows("1 database found in the project."));
    EXPECT_FALSE(card.frames.shows("tessaloo's Postgres"));
    EXPECT_FALSE(card.frames.shows("Postgres")) << "one line for the one server";
    EXPECT_TRUE(card.frames.shows("Add Postgres"));
}

TEST(DatabaseCardHost, add_postgres_closes_the_card_and_asks_for_the_install) {
    DatabaseCard card;
    card.SetUp();
    card.frames.frames(3);
    ASSERT_TRUE(card.frames.click("Add Postgres"));
    EXPECT_FALSE(card.card_open()) << "the card does not stay over the Install dialog";
    ASSERT_EQ(card.raised_of<pg::PgAction>(), 1u);
    card.frames.frames(2);
    EXPECT_FALSE(card.frames.shows("Add Postgres"));
}

TEST(DatabaseCardHost, open_the_database_closes_the_card_and_opens_the_page) {
    DatabaseCard card;
    std::ofstream(card.project / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/shop\n";
    card.SetUp();
    card.frames.frames(3);
    ASSERT_TRUE(card.frames.click("Open the database"));
    EXPECT_FALSE(card.card_open()) << "the card does not stay over the database page";
    ASSERT_EQ(card.raised_of<db::DbRequest>(), 1u);
    EXPECT_EQ(card.raised_of<pg::PgAction>(), 0u);
    card.frames.frames(2);
    EXPECT_FALSE(card.frames.shows("Open the database"));
}
