// The project tools' reports as the feature table applies them in the
// window, each to its feature's record, for the project it names.
#include "app/features.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "space/scan/cache.h"
#include "space/scan/scanjob.h"
#include "tests/app/tempdir.h"

namespace {

// Where the system has WSL (Windows) the pack's feature checks that these
// tests set off start powershell on their own threads, after the test that
// asked for them; a check still running when the program ends outlives it
// under wine and holds the test runner's output open. An empty PATH lets
// each check end at once, finding no tool.
struct NoFeatureTools : ::testing::Environment {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "tessaloo-results-no-tools";
    void SetUp() override {
        if (!plat::has_wsl()) return;
        std::filesystem::create_directories(empty);
        plat::set_env("PATH", core::path_to_utf8(empty));
    }
};
[[maybe_unused]] ::testing::Environment* const no_feature_tools =
    ::testing::AddGlobalTestEnvironment(new NoFeatureTools);

struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    std::string folder;

    explicit Window(std::string project) : folder(std::move(project)) {
        app.wake = channel.wake;
        core::Workspace open;
        open.folder = folder;
        open.name = "shop";
        app.project.open = open;
    }
    // On Windows the pack's workers really run wsl.exe, and their reports
    // would arrive while a test checks the state: pack tests send them to a
    // channel that nothing reads.
    app::AppChannel workers = app::make_app_channel(std::make_shared<std::atomic<bool>>(false), [] {});
    void drop_worker_reports() { app.wake = workers.wake; }

    // Sends the event the way a job thread does and applies what arrives.
    std::vector<app::ProjectToast> send(app::AppEvent event) {
        app.project.toasts.clear();
        EXPECT_FALSE(app::wake_app(channel.wake, std::move(event)));
        while (auto received = channel.events.try_receive()) EXPECT_TRUE(app::feature_event(app::feature_table(), app, *received));
        return app.project.toasts;
    }
};

using Toasts = std::vector<app::ProjectToast>;
using GitOutcome = std::optional<std::expected<void, std::string>>;

}  // namespace

TEST(ResultEvents, results_become_toasts_for_the_open_project_only) {
    TempDir dir;
    Window w(dir.text());
    const GitOutcome failed = std::expected<void, std::string>(std::unexpected("rejected"));
    const GitOutcome ok = std::expected<void, std::string>{};
    struct Case {
        std::string name;
        app::AppEvent event;
        Toasts toasts;
    };
    std::vector<Case> cases;
    cases.push_back({"pull of a closed project", git::GitDone{"/elsewhere", git::GitOperation::Pull, failed, true}, {}});
    cases.push_back({"status read", git::GitDone{w.folder, git::GitOperation::StatusRead, ok, true}, {}});
    cases.push_back({"failed push", git::GitDone{w.folder, git::GitOperation::Push, failed, true},
                     {{"Git could not push", "rejected", 4}}});
    cases.push_back({"publish", git::GitDone{w.folder, git::GitOperation::Publish, ok, true}, {{"Published to GitHub", "", 2}}});
    cases.push_back({"install cancelled exactly", pg::PostgresJobDone{w.folder, 1, pg::PostgresInstallFinished{std::unexpected("Cancelled.")}},
                     {{"Install cancelled", "Nothing was left behind.", 1}}});
    cases.push_back({"install cancelled loosely", pg::PostgresJobDone{w.folder, 1, pg::PostgresInstallFinished{std::unexpected("cancelled")}},
                     {{"Postgres was not installed", "cancelled", 4}}});
    cases.push_back({"postgres of a gone service", pg::PostgresJobDone{w.folder, 99, pg::PostgresInstallFinished{std::unexpected("x")}}, {}});
    cases.push_back({"db editor installed", db::DbEditorJobDone{w.folder, db::EditorInstalled{"5.2"}},
                     {{"The DB editor is installed", "Version 5.2. Open it from the Database row.", 2}}});
    cases.push_back({"dependency check in part", deps::DependencyCheckDone{w.folder, deps::CheckSummary{1, true}},
                     {{"Checked, in part", "1 of the packages got no answer from their registry.", 3}}});
    cases.push_back({"update", deps::DependencyUpdateDone{w.folder, deps::UpdateJob::Update, deps::UpdateOutcome::Succeeded, "vite"},
                     {{"vite updated", "Rollback puts its files back if something breaks.", 2}}});

    services::ServiceRecord api;
    api.name = "api";
    services::add_service(w.app.services.work.store, api);
    ASSERT_TRUE(w.app.services.work.store.find(1));
    for (auto& c : cases) EXPECT_EQ(w.send(std::move(c.event)), c.toasts) << c.name;

    // The end of a service's run, as its last output reader sends it.
    services::ServiceEntry& entry = *w.app.services.work.store.find(1);
    for (const auto& [code, toasts] : {std::pair{0, Toasts{}},
                                       std::pair{2, Toasts{{"api stopped", "api exited with an error: its output says why.", 4}}}}) {
        entry.state = services::RunState::Running;
        entry.run = 5;
        EXPECT_EQ(w.send(services::ServiceEvent{w.folder, 1, 5, services::OutputEnded{code}}), toasts) << code;
        EXPECT_EQ(entry.state, services::RunState::Exited);
        EXPECT_EQ(w.send(services::ServiceEvent{w.folder, 1, 5, services::OutputEnded{3}}), Toasts{}) << "an ended run says nothing more";
    }
}

TEST(ResultEvents, a_checks_run_reports_only_its_own_final_result) {
    TempDir dir;
    Window w(dir.text());
    w.app.checks.run = 7;
    EXPECT_EQ(w.send(checks::ChecksDone{w.folder, 6, true, {1, 3, 0}}), Toasts{});
    EXPECT_EQ(w.send(checks::ChecksDone{w.folder, 7, false, {1, 3, 0}}), Toasts{});
    EXPECT_TRUE(w.app.checks.run);
    EXPECT_EQ(w.send(checks::ChecksDone{w.folder, 7, true, {1, 3, 0}}),
              (Toasts{{"Some API checks fail", "Checks: 1 passing, 3 failing. Flows failing: 0. The API workbench says why.", 4}}));
    EXPECT_FALSE(w.app.checks.run);
    w.app.checks.run = 8;
    EXPECT_EQ(w.send(checks::ChecksDone{w.folder, 8, true, {4, 0, 0}}), Toasts{});
}

TEST(ResultEvents, an_equal_scan_writes_no_cache) {
    TempDir dir;
    Window w(dir.text());
    // One scan as its thread reports it: its lists, then its end.
    auto scan_once = [&](const scan::ScanResult& found) {
        const auto request = scan::request_scan(w.app.stack.scan, true, false);
        ASSERT_TRUE(request);
        w.send(scan::ProjectScanDone{w.folder, request->id, scan::ScanLists{found}});
        w.send(scan::ProjectScanDone{w.folder, request->id, scan::ScanFinished{}});
        EXPECT_EQ(w.app.stack.scan.pending, 0u);
    };
    scan::ScanResult result;
    result.migrations = {"Prisma"};
    scan_once(result);
    const std::string cache = scan::scan_cache_path(w.folder);
    ASSERT_TRUE(std::filesystem::exists(cache));
    std::filesystem::remove(cache);
    scan_once(result);
    EXPECT_FALSE(std::filesystem::exists(cache));
    // The steps of a scan that is not the one in flight change nothing.
    result.migrations.push_back("Alembic");
    const auto request = scan::request_scan(w.app.stack.scan, true, false);
    ASSERT_TRUE(request);
    w.send(scan::ProjectScanDone{w.folder, request->id + 1, scan::ScanLists{result}});
    w.send(scan::ProjectScanDone{w.folder, request->id + 1, scan::ScanFinished{}});
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(w.app.stack.scan.result->migrations.size(), 1u);
    EXPECT_EQ(w.app.stack.scan.pending, request->id);
    w.send(scan::ProjectScanDone{w.folder, request->id, scan::ScanLists{result}});
    w.send(scan::ProjectScanDone{w.folder, request->id, scan::ScanFinished{}});
    EXPECT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(w.app.stack.scan.result->migrations.size(), 2u);
}

TEST(ResultEvents, a_licence_report_before_any_list_is_dropped) {
    TempDir dir;
    Window w(dir.text());
    w.send(deps::LicenceScanDone{w.folder, {{{"react", "MIT"}}}});
    EXPECT_FALSE(w.app.deps.dependencies);
    w.send(deps::DependencyListDone{w.folder, deps::DependencyList{{"react"}, std::nullopt}});
    w.send(deps::LicenceScanDone{w.folder, {{{"react", "MIT"}}}});
    ASSERT_TRUE(w.app.deps.dependencies && w.app.deps.dependencies->licences);
    w.send(deps::DependencyListDone{"/elsewhere", deps::DependencyList{}});
    EXPECT_EQ(w.app.deps.dependencies->packages.size(), 1u);
}

TEST(ResultEvents, an_issues_read_ends_the_wait_and_says_a_failure_only_while_waiting) {
    TempDir dir;
    Window w(dir.text());
    using State = tasks::IssuesState;
    struct Case {
        std::string name;
        std::string project;
        State before;
        State result;
        Toasts toasts;
        std::size_t stored;  // the state's index afterwards
    };
    tasks::Issue issue;
    issue.number = 4;
    issue.title = "Crash on save";
    const State listed = tasks::IssuesRead{{issue}};
    const std::vector<Case> cases = {
        {"another project's read", "/elsewhere", tasks::IssuesReading{}, tasks::IssuesRead{}, {}, 1},
        {"a list", w.folder, tasks::IssuesReading{}, listed, {}, 6},
        {"a failure while waiting", w.folder, tasks::IssuesReading{}, tasks::IssuesFailed{"HTTP 502"},
         {{"GitHub's issues could not be read", "HTTP 502", 4}}, 5},
        {"a failure after a list", w.folder, listed, tasks::IssuesFailed{"HTTP 502"}, {}, 5},
        {"gh is missing", w.folder, tasks::IssuesReading{}, tasks::GhMissing{}, {}, 2},
        {"not signed in", w.folder, tasks::IssuesReading{}, tasks::NotSignedIn{}, {}, 4},
    };
    for (const Case& c : cases) {
        w.app.tasks.page.cards.issues = c.before;
        w.app.tasks.page.cards.issues_reading = true;
        EXPECT_EQ(w.send(tasks::IssuesDone{c.project, c.result}), c.toasts) << c.name;
        EXPECT_EQ(w.app.tasks.page.cards.issues.index(), c.stored) << c.name;
        EXPECT_EQ(w.app.tasks.page.cards.issues_reading, c.project != w.folder) << c.name;
    }
    // The list itself is what the view shows.
    EXPECT_TRUE(w.send(tasks::IssuesDone{w.folder, listed}).empty());
    ASSERT_TRUE(std::holds_alternative<tasks::IssuesRead>(w.app.tasks.page.cards.issues));
    EXPECT_EQ(std::get<tasks::IssuesRead>(w.app.tasks.page.cards.issues).issues.at(0).title, "Crash on save");
}

TEST(ResultEvents, a_code_map_lays_the_board_out_and_logs_its_size) {
    TempDir dir;
    Window w(dir.text());
    tasks::CodeMapScan scan;
    scan.files = {{"App", "src/App.tsx", 40, 0, 1}, {"api", "src/api.ts", 12, 0, 10}};
    scan.edges = {{0, 1}};

    w.app.code_map.running = true;
    EXPECT_TRUE(w.send(tasks::CodeMapDone{"/elsewhere", scan}).empty());
    EXPECT_TRUE(w.app.code_map.running);  // another project's map changes nothing
    EXPECT_TRUE(w.app.code_map.board.cards.empty());
    EXPECT_FALSE(w.app.tasks.page.feature_map_save);

    EXPECT_TRUE(w.send(tasks::CodeMapDone{w.folder, scan}).empty());
    EXPECT_FALSE(w.app.code_map.running);
    ASSERT_TRUE(w.app.code_map.board.scanned);
    EXPECT_GT(*w.app.code_map.board.scanned, 0);
    EXPECT_EQ(w.app.code_map.board.imports.size(), 1u);
    ASSERT_FALSE(w.app.project.log.empty());
    EXPECT_EQ(w.app.project.log.back(), "Code map: 2 files, 1 link");
    ASSERT_TRUE(w.app.tasks.page.feature_map_save);
    EXPECT_LE(*w.app.tasks.page.feature_map_save, std::chrono::steady_clock::now());
}

namespace {

pack::FeatureCheck windows_ready() {
    pack::FeatureCheck check;
    check.wsl_state = 2;
    check.wsl_version = {2, 4, 13, 0};
    check.virtualization_on = true;
    check.pack_registered = true;
    check.vmp_state = 0;
    check.version_verdict = 0;
    return check;
}

}  // namespace

TEST(PackResults, a_feature_check_moves_the_open_dialog_and_asks_for_a_poll_while_windows_is_not_ready) {
    pack::FeatureCheck firmware_off = windows_ready();
    firmware_off.virtualization_on = false;
    pack::FeatureCheck no_wsl = windows_ready();
    no_wsl.wsl_state = 1;
    pack::FeatureCheck vmp_unknown = windows_ready();
    vmp_unknown.vmp_state = 2;
    pack::FeatureCheck old_wsl = windows_ready();
    old_wsl.version_verdict = 1;
    struct Case {
        std::string name;
        pack::FeatureCheck check;
        std::uint8_t dialog_before;
        std::uint32_t progress_kind;
        std::uint8_t dialog_after;
        bool polls;  // the in-flight mark stays set for the next poll
        bool saw_manual;
        bool asking_kept;
    };
    const std::vector<Case> cases = {
        {"firmware off, main dialog", firmware_off, pack::main_dialog, pack::no_setup, pack::virtualization_dialog, false, false, true},
        {"firmware off while a set-up runs", firmware_off, pack::main_dialog, 1, pack::main_dialog, false, false, true},
        {"firmware off, manual set-up", firmware_off, pack::manual_dialog, pack::no_setup, pack::manual_dialog, true, false, true},
        {"no WSL, manual set-up", no_wsl, pack::manual_dialog, pack::no_setup, pack::manual_dialog, true, false, true},
        {"no WSL, no dialog", no_wsl, pack::no_dialog, pack::no_setup, pack::no_dialog, false, false, true},
        {"platform not determined", vmp_unknown, pack::manual_dialog, pack::no_setup, pack::manual_dialog, true, false, true},
        {"ready after a manual set-up", windows_ready(), pack::manual_dialog, pack::no_setup, pack::main_dialog, false, true, false},
        {"an older WSL keeps the request", old_wsl, pack::no_dialog, pack::no_setup, pack::no_dialog, false, false, true},
    };
    TempDir dir;
    Window w(dir.text());
    w.drop_worker_reports();
    std::uint64_t statuses = 0;
    for (const Case& c : cases) {
        w.app.pack = {};
        w.app.pack.statuses = statuses;
        w.app.pack.dialog = c.dialog_before;
        w.app.pack.progress_kind = c.progress_kind;
        w.app.pack.check_in_flight = true;
        w.app.pack.notice = "The admin prompt was closed, so your PC didn't restart.";
        w.app.pack.pending_asking = "Redis";
        EXPECT_TRUE(w.send(pack::PackPoll{c.check}).empty()) << c.name;
        EXPECT_EQ(w.app.pack.statuses, ++statuses) << c.name;
        ASSERT_TRUE(w.app.pack.check) << c.name;
        EXPECT_EQ(w.app.pack.check->wsl_state, c.check.wsl_state) << c.name;
        EXPECT_EQ(w.app.pack.dialog, c.dialog_after) << c.name;
        pack::PackState alone;
        alone.dialog = c.dialog_before;
        alone.progress_kind = c.progress_kind;
        alone.check_in_flight = true;
        EXPECT_EQ(pack::apply_feature_check(alone, c.check), c.polls) << c.name;
        // Where there is no WSL no poll can start, so none is in flight.
        EXPECT_EQ(w.app.pack.check_in_flight, c.polls && plat::has_wsl()) << c.name;
        EXPECT_EQ(w.app.pack.saw_manual, c.saw_manual) << c.name;
        EXPECT_EQ(w.app.pack.pending_asking.has_value(), c.asking_kept) << c.name;
        EXPECT_EQ(w.app.pack.notice.has_value(), c.dialog_after != pack::virtualization_dialog) << c.name;
    }
    // The pack belongs to the machine: with no project open it still applies.
    w.app.project.open.reset();
    w.send(pack::PackPoll{windows_ready()});
    EXPECT_EQ(w.app.pack.statuses, statuses + 1);
    EXPECT_TRUE(pack::pack_ready(w.app.pack.check));
    pack::FeatureCheck unknown_version = windows_ready();
    unknown_version.version_verdict = 255;
    EXPECT_TRUE(pack::pack_ready(unknown_version));
    EXPECT_FALSE(pack::pack_ready(old_wsl));
    EXPECT_FALSE(pack::pack_ready(std::nullopt));
}

TEST(PackResults, server_reports_arm_the_idle_timer_and_ignore_a_stale_expiry) {
    using pack::ServerState;
    TempDir dir;
    Window w(dir.text());
    w.drop_worker_reports();
    pack::PackState& p = w.app.pack;
    auto server = [&](pack::ServerEvent event) { w.send(pack::PackJobDone{std::move(event)}); };

    server(pack::Started{});
    EXPECT_EQ(p.server_state, ServerState::Running);
    EXPECT_TRUE(p.server);
    EXPECT_TRUE(p.idle_armed);
    EXPECT_EQ(p.idle_generation, 1u);

    // An expiry of another generation leaves the server running.
    server(pack::IdleExpired{7});
    EXPECT_EQ(p.server_state, ServerState::Running);
    EXPECT_TRUE(p.idle_armed);
    // While the server is wanted the timer does not stop it.
    p.dialog = pack::main_dialog;  // an open pack dialog wants the server
    server(pack::IdleExpired{1});
    EXPECT_EQ(p.server_state, ServerState::Running);
    p.dialog = pack::no_dialog;
    server(pack::IdleExpired{1});
    EXPECT_EQ(p.server_state, ServerState::Off);
    EXPECT_FALSE(p.server);
    EXPECT_FALSE(p.idle_armed);

    server(pack::StartFailed{"The pack server did not answer its ping."});
    EXPECT_EQ(p.server_state, ServerState::Failed);
    EXPECT_EQ(p.failed_operation, "start");
    EXPECT_EQ(p.server_failure, "The pack server did not answer its ping.");
    EXPECT_FALSE(p.idle_armed);

    // A stop while the server is wanted (and no set-up runs) starts it again.
    p.dialog = pack::main_dialog;
    server(pack::Stopped{"wsl.exe was not found"});
    EXPECT_EQ(p.server_state, ServerState::Starting);
    EXPECT_TRUE(p.server_failure.empty());
    // A start while wanted leaves the timer off; an absent pack is Off.
    server(pack::Started{});
    EXPECT_EQ(p.server_state, ServerState::Running);
    EXPECT_FALSE(p.idle_armed);
    server(pack::Absent{});
    EXPECT_EQ(p.server_state, ServerState::Off);

    // During a set-up a stop changes nothing but its failure.
    p.progress_kind = 0;
    server(pack::Stopped{"busy"});
    EXPECT_EQ(p.server_state, ServerState::Failed);
    EXPECT_EQ(p.failed_operation, "stop");

    // What each report asks the UI thread to start next.
    pack::PackState fresh;
    const pack::ServerAction idle = pack::apply_server_event(fresh, pack::Started{});
    EXPECT_EQ(idle.action, 2);
    EXPECT_EQ(idle.generation, 1u);
    EXPECT_EQ(pack::apply_server_event(fresh, pack::IdleExpired{1}).action, 3);
    fresh.server_wanted = true;
    EXPECT_EQ(pack::apply_server_event(fresh, pack::Stopped{}).action, 1);
    EXPECT_EQ(pack::apply_server_event(fresh, pack::StartFailed{"x"}).action, 0);
}

TEST(PackResults, a_removal_result_asks_for_the_check_and_keeps_its_failure) {
    TempDir dir;
    Window w(dir.text());
    w.drop_worker_reports();
    pack::PackState& p = w.app.pack;
    p.check = windows_ready();
    p.removing = true;
    p.dialog = 3;
    w.send(pack::PackJobDone{pack::Removed{"The pack's files are in use."}});
    EXPECT_FALSE(p.removing);
    EXPECT_EQ(p.remove_error, "The pack's files are in use.");
    EXPECT_EQ(p.dialog, 3);
    EXPECT_TRUE(p.check);

    p.removing = true;
    w.send(pack::PackJobDone{pack::Removed{}});
    EXPECT_FALSE(p.removing);
    EXPECT_EQ(p.dialog, pack::main_dialog);
    EXPECT_FALSE(p.check);  // checking again until the next result
    const pack::PackStep again = pack::apply_pack_result(p, pack::Removed{});
    EXPECT_TRUE(again.check);
    EXPECT_EQ(again.server.action, 0);
}

TEST(PackResults, the_app_holds_the_first_server_and_reconciles_after_other_results) {
    using pack::ServerState;
    TempDir dir;
    Window w(dir.text());
    w.drop_worker_reports();
    pack::PackState& p = w.app.pack;
    auto started = [](std::string token) {
        pack::PackServer server;
        server.token = std::move(token);
        return pack::PackJobDone{pack::ServerEvent{pack::Started{std::move(server)}}};
    };
    w.send(started("first"));
    ASSERT_TRUE(p.server);
    EXPECT_EQ(p.server->token, "first");
    // A second server is dropped (and so stopped); the one held stays.
    w.send(started("second"));
    EXPECT_EQ(p.server->token, "first");
    EXPECT_EQ(p.server_state, ServerState::Running);

    // A removal result runs the reconcile step: a held server counts as
    // running and gets a fresh idle timer; none turns Running into Off.
    p.server_state = ServerState::Failed;
    p.idle_armed = false;
    p.server_wanted = true;
    const std::uint64_t before = p.idle_counter;
    const pack::PackStep step = pack::apply_pack_result(p, pack::Removed{"busy"});
    EXPECT_TRUE(step.check);
    EXPECT_EQ(p.server_state, ServerState::Running);
    EXPECT_FALSE(p.server_wanted);
    EXPECT_TRUE(p.idle_armed);
    EXPECT_EQ(step.server.action, 2);
    EXPECT_EQ(step.server.generation, before + 1);

    p.server.reset();
    const pack::PackStep gone = pack::apply_pack_result(p, pack::Removed{});
    EXPECT_EQ(p.server_state, ServerState::Off);
    EXPECT_FALSE(p.idle_armed);
    EXPECT_EQ(gone.server.action, 0);
}

namespace {

std::vector<std::string> log_of(const services::ServiceEntry& entry) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; auto line = entry.log.line(i); ++i) lines.emplace_back(line->text);
    return lines;
}

}  // namespace

TEST(ProjectServices, a_started_service_reports_through_the_wake_queue_to_its_project_only) {
    TempDir dir;
    Window w(dir.text());
    services::ServiceRecord hello;
    hello.name = "hello";
    hello.cmd = "echo hello";
    const std::uint64_t id = services::add_service(w.app.services.work.store, hello).id;
    services::ServiceEntry& entry = *w.app.services.work.store.find(id);
    entry.state = services::RunState::Running;
    entry.run = 1;
    EXPECT_EQ(w.send(services::ServiceEvent{"/another/project", id, 1, services::OutputEnded{9}}), Toasts{});
    EXPECT_EQ(entry.state, services::RunState::Running) << "another project's event is not applied";
    entry.state = services::RunState::Idle;

    app::dispatch(w.app, services::StartServiceRow{id, false});
    ASSERT_EQ(entry.state, services::RunState::Running) << (w.app.project.toasts.empty() ? "" : w.app.project.toasts[0].detail);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (entry.state == services::RunState::Running && std::chrono::steady_clock::now() < deadline)
        if (auto received = w.channel.events.try_receive()) app::feature_event(app::feature_table(), w.app, *received);
        else std::this_thread::yield();
    EXPECT_EQ(entry.state, services::RunState::Exited);
    EXPECT_EQ(entry.exit_code, 0);
    EXPECT_EQ(log_of(entry), (std::vector<std::string>{"$ echo hello", "hello", "Exited with code 0"}));
    EXPECT_TRUE(w.app.project.toasts.empty());
}

TEST(ProjectServices, find_what_runs_is_an_action_of_the_open_project) {
    TempDir dir;
    Window w(dir.text());
    std::filesystem::create_directories(std::filesystem::path(w.folder) / "web");
    app::dispatch(w.app, services::FindWhatRuns{true});
    ASSERT_FALSE(w.app.project.toasts.empty());
    EXPECT_EQ(w.app.project.toasts[0].title, "Nothing new found");
    w.app.project.open.reset();
    w.app.project.toasts.clear();
    app::dispatch(w.app, services::FindWhatRuns{true});
    EXPECT_TRUE(w.app.project.toasts.empty()) << "nothing happens without an open project";
}

// The helper serves the client of the window, whichever project was open
// when it started.
TEST(ResultEvents, the_database_helper_answers_reach_the_client_after_a_project_change) {
    TempDir dir;
    Window w(dir.text());
    struct Quiet final : db::HelperLink {
        std::uint32_t* last;
        explicit Quiet(std::uint32_t* id) : last(id) {}
        bool send(std::string payload) override {
            if (auto d = db::decode_request(payload)) *last = d->id;
            return true;
        }
    };
    std::uint32_t sent = 0;
    std::uint32_t start = 0;
    w.app.db.client.emplace(
        [&](std::uint32_t n) -> std::expected<db::HelperProcess, std::string> {
            start = n;
            return std::make_unique<Quiet>(&sent);
        },
        [] {});
    const std::uint32_t connection = w.app.db.client->open_connection("postgres://x/y");
    EXPECT_EQ(w.send(db::HelperAnswered{"/a/project/closed/since", db::HelperSaid{start, db::Answer{sent, db::OpenedBody{2, "15"}}}}),
              Toasts{});
    EXPECT_TRUE(w.app.db.client->connection(connection)->opened);
}
