#include "space/services/pgactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "plat/seal.h"
#include "space/pg/folders.h"
#include "space/services/pgrun.h"
#include "space/services/servicesstate.h"
#include "space/services/servicetext.h"
#include "tests/core/project_fixture.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace {

namespace fs = std::filesystem;

// A project folder named "My Shop", a root for the program's Postgres and a
// settings folder for the sealing key; the host records what it was asked.
struct PgFixture {
    ProjectFolder parent;
    std::string project;
    fs::path root = make_unique_temp_folder("tessaloo-pgroot");
    fs::path settings = make_unique_temp_folder("tessaloo-pgsettings");
    ScopedEnv env;
    services::ServicesWork work;
    pg::PgState state;
    std::vector<core::Toast> toasts;
    std::vector<std::string> copied;
    std::vector<services::TerminalCommand> terminals;
    std::optional<std::string> terminal_problem;  // the next terminal fails so
    std::vector<pg::Event> sent;
    services::PgHost host;

    PgFixture() {
        project = parent.file("My Shop");
        fs::create_directories(core::path_from_utf8(project));
        env.set("TESSALOO_DIR", core::path_to_utf8(settings));
        work.store.postgres_root_override = core::path_to_utf8(root);
        host.project = project;
        host.send = [this](pg::Event event) {
            sent.push_back(std::move(event));
            return true;
        };
        host.toast = [this](const core::Toast& toast) { toasts.push_back(toast); };
        host.copy_text = [this](std::string_view text) { copied.emplace_back(text); };
        host.open_terminal = [this](const services::TerminalCommand& command) {
            terminals.push_back(command);
            return terminal_problem;
        };
        host.repaint = [] {};
    }
    ~PgFixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(settings, ec);
    }
    void act(pg::PgKind kind, std::uint64_t row = 0, bool delete_data = false) {
        services::handle_pg_action(work, state, {kind, row, 0, delete_data}, host);
    }
    services::ServiceEntry& row(std::size_t index) { return work.store.entries.at(index); }
    // An installed row with a sealed password in its data folder.
    void install_row(services::ServiceEntry& entry, std::string_view password, std::uint16_t port) {
        entry.record.postgres->version = "15.20";
        entry.record.postgres->port = port;
        const fs::path data = core::path_from_utf8(
            pg::postgres_data_folder(entry.record.postgres->slot, core::path_to_utf8(root), project));
        fs::create_directories(data);
        auto sealed = plat::seal_data(password, true);
        ASSERT_TRUE(sealed);
        std::ofstream(data / "password", std::ios::binary) << *sealed;
    }
};

}  // namespace

TEST(PostgresActions, plus_adds_a_row_named_for_the_project_and_closing_the_dialog_drops_it) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    ASSERT_EQ(f.work.store.entries.size(), 1u);
    EXPECT_EQ(f.row(0).record.name, "Postgres");
    EXPECT_EQ(f.row(0).record.postgres, (services::PostgresSettings{"", "my_shop", 0, 0}));
    const auto* dialog = std::get_if<pg::InstallDialog>(&f.state.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->row, f.row(0).id);
    EXPECT_TRUE(dialog->row_added);
    EXPECT_FALSE(dialog->majors.empty());
    EXPECT_NE(f.work.saved_text.find("my_shop"), std::string::npos) << "the new row is saved";

    // An idle row that is not installed is taken again, not doubled.
    f.act(pg::PgKind::OpenInstall);
    ASSERT_EQ(f.work.store.entries.size(), 1u);
    EXPECT_FALSE(std::get<pg::InstallDialog>(f.state.dialog).row_added);

    f.act(pg::PgKind::DismissInstall, f.row(0).id);
    EXPECT_TRUE(f.work.store.entries.empty());
    EXPECT_EQ(f.work.saved_text.find("my_shop"), std::string::npos);
}

TEST(PostgresActions, a_second_postgres_gets_the_next_number_and_name) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "pw", 5432);
    f.act(pg::PgKind::OpenInstall);
    ASSERT_EQ(f.work.store.entries.size(), 2u);
    EXPECT_EQ(f.row(1).record.name, "Postgres 2");
    EXPECT_EQ(f.row(1).record.postgres, (services::PostgresSettings{"", "my_shop_2", 0, 1}));
    // An installed row is never dropped by a closed dialog.
    f.act(pg::PgKind::DismissInstall, f.row(0).id);
    EXPECT_EQ(f.work.store.entries.size(), 2u);
}

TEST(PostgresActions, a_second_install_names_the_ports_the_first_uses) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    EXPECT_TRUE(std::get<pg::InstallDialog>(f.state.dialog).ports_in_use.empty());
    f.install_row(f.row(0), "pw", 5433);
    f.act(pg::PgKind::OpenInstall);
    const auto& dialog = std::get<pg::InstallDialog>(f.state.dialog);
    EXPECT_EQ(dialog.ports_in_use, (std::vector<std::uint16_t>{5433}));
}

// A folder first on PATH holding a stand-in winget, found as the real one is.
static void plant_winget(PgFixture& f) {
    const fs::path tools = f.root / "tools";
    fs::create_directories(tools);
    const bool windows = plat::command_rules().windows_lookup;
    const fs::path winget = tools / (windows ? "winget.exe" : "winget");
    std::ofstream(winget) << "#!/bin/sh\n";
    fs::permissions(winget, fs::perms::owner_all);
    f.env.set("PATH", core::path_to_utf8(tools) + (windows ? ";" : ":") + plat::env("PATH").value_or(""));
}

// The runtime is installed in a terminal of its own that shows winget's
// progress; the Install dialog stays for the user's return.
TEST(PostgresActions, the_runtime_button_opens_a_terminal_that_installs_it) {
    PgFixture f;
    plant_winget(f);
    f.act(pg::PgKind::OpenInstall);
    ASSERT_TRUE(std::holds_alternative<pg::InstallDialog>(f.state.dialog));
    f.act(pg::PgKind::InstallRuntime);
    ASSERT_EQ(f.terminals.size(), 1u);
    EXPECT_EQ(f.terminals[0].title, "Visual C++ runtime");
    EXPECT_EQ(f.terminals[0].program, "winget");
    EXPECT_EQ(f.terminals[0].args,
              (std::vector<std::string>{"install", "-e", "--id", "Microsoft.VCRedist.2015+.x64",
                                        "--accept-source-agreements", "--accept-package-agreements"}));
    EXPECT_TRUE(f.copied.empty()) << "nothing is left for the user to paste";
    EXPECT_TRUE(f.toasts.empty());
    EXPECT_TRUE(std::holds_alternative<pg::InstallDialog>(f.state.dialog));

    f.terminal_problem = "no pseudo-console";
    f.act(pg::PgKind::InstallRuntime);
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].title, "A terminal did not start");
    EXPECT_EQ(f.toasts[0].detail, "no pseudo-console");
    EXPECT_EQ(f.toasts[0].level, core::ToastLevel::Error);
}

// Without winget nothing is started that cannot run: the user is told
// where Microsoft offers the runtime, and the dialog stays.
TEST(PostgresActions, the_runtime_button_without_winget_says_what_to_do_instead) {
    PgFixture f;
    const fs::path empty = f.root / "no-programs";
    fs::create_directories(empty);
    f.env.set("PATH", core::path_to_utf8(empty));
    f.act(pg::PgKind::OpenInstall);
    f.act(pg::PgKind::InstallRuntime);
    EXPECT_TRUE(f.terminals.empty()) << "a terminal ran winget, which is not here";
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].title, "winget is not on this PC");
    EXPECT_EQ(f.toasts[0].detail,
              "Install the Visual C++ Redistributable (x64) from Microsoft's page "
              "https://learn.microsoft.com/cpp/windows/latest-supported-vc-redist, then open Install Postgres again.");
    EXPECT_EQ(f.toasts[0].level, core::ToastLevel::Warning);
    EXPECT_TRUE(std::holds_alternative<pg::InstallDialog>(f.state.dialog));
}

TEST(PostgresActions, a_row_whose_password_cannot_be_opened_says_so_and_copies_nothing) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.row(0).record.postgres->version = "15.20";
    f.state.dialog = std::monostate{};
    for (pg::PgKind kind : {pg::PgKind::OpenConnect, pg::PgKind::CopyUrl, pg::PgKind::AddToEnv}) {
        f.toasts.clear();
        f.act(kind, f.row(0).id);
        ASSERT_EQ(f.toasts.size(), 1u);
        EXPECT_EQ(f.toasts[0].title, "The database's password is gone");
        EXPECT_EQ(f.toasts[0].level, core::ToastLevel::Error);
    }
    EXPECT_TRUE(f.copied.empty());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.state.dialog));
    EXPECT_FALSE(fs::exists(core::path_from_utf8(f.project) / ".env"));
}

TEST(PostgresActions, the_set_ups_reports_show_on_the_row_and_its_end_opens_connect) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    std::uint64_t id = f.row(0).id;
    f.work.store.postgres.activities[id] = "Starting";
    services::apply_pg_job(f.work, f.state, {f.project, id, pg::PostgresInstallProgress{"Setting up"}}, f.host);
    EXPECT_EQ(services::postgres_state_word(f.row(0), f.work.store.postgres).text, "Setting up");

    services::apply_pg_job(f.work, f.state, {f.project, id, pg::PostgresInstallFinished{std::unexpected("disk full")}},
                           f.host);
    EXPECT_TRUE(f.work.store.entries.empty()) << "a failed install leaves no row";
    EXPECT_EQ(f.work.saved_text.find("my_shop"), std::string::npos);
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0], (core::Toast{"Postgres was not installed", "disk full", core::ToastLevel::Error}));

    // Success: the version, a free port and the Connect dialog with the password masked.
    f.toasts.clear();
    f.act(pg::PgKind::OpenInstall);
    ASSERT_EQ(f.work.store.entries.size(), 1u);
    id = f.row(0).id;
    f.install_row(f.row(0), "Secret24", 0);
    f.row(0).record.postgres->version.clear();
    services::apply_pg_job(f.work, f.state, {f.project, id, pg::PostgresInstallFinished{std::string("15.20")}}, f.host);
    EXPECT_EQ(f.row(0).record.postgres->version, "15.20");
    const std::uint16_t port = f.row(0).record.postgres->port;
    EXPECT_GE(port, 5432);
    EXPECT_NE(f.work.saved_text.find("15.20"), std::string::npos);
    const auto* connect = std::get_if<pg::ConnectDialog>(&f.state.dialog);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->masked_url, "postgresql://postgres:\u2022\u2022\u2022\u2022\u2022\u2022@127.0.0.1:" +
                                       std::to_string(port) + "/my_shop");
    EXPECT_EQ(f.toasts.front().title, "Postgres 15.20 is installed");

    // Add to .env writes the full URL once; children get it unless .env sets another.
    f.act(pg::PgKind::AddToEnv, id);
    const std::string url = "postgresql://postgres:Secret24@127.0.0.1:" + std::to_string(port) + "/my_shop";
    EXPECT_EQ(pg::env_value(f.project, "DATABASE_URL"), url);
    EXPECT_EQ(f.toasts.back().title, "Added to .env");
    const auto children = services::project_database_env(f.work.store, f.project);
    ASSERT_TRUE(children);
    EXPECT_EQ(children->url, url);
    EXPECT_EQ(children->bin_folder, pg::postgres_bin_folder(core::path_to_utf8(f.root), "15.20"));
    f.act(pg::PgKind::CopyUrl, id);
    EXPECT_EQ(f.copied, std::vector<std::string>{url});

    std::ofstream(core::path_from_utf8(f.project) / ".env", std::ios::trunc) << "DATABASE_URL=postgresql://other\n";
    EXPECT_FALSE(services::project_database_env(f.work.store, f.project));
}

TEST(PostgresActions, adding_to_an_env_others_can_read_makes_it_private_and_says_so) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "Secret24", 5433);
    const fs::path env = core::path_from_utf8(f.project) / ".env";
    std::ofstream(env) << "PORT=3000\n";
    fs::permissions(env, fs::perms(0644));
    if ((fs::status(env).permissions() & fs::perms::mask) != fs::perms(0644))
        GTEST_SKIP() << "this system keeps no read permission for other users in a file's mode";
    f.toasts.clear();
    f.act(pg::PgKind::AddToEnv, f.row(0).id);
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].title, "Added to .env");
    EXPECT_TRUE(f.toasts[0].detail.ends_with(" .env is now readable only by you: it holds the database password."))
        << f.toasts[0].detail;
    EXPECT_EQ(fs::status(env).permissions() & fs::perms::mask, fs::perms(0600));

    // A .env already private gets no such word.
    std::ofstream(env, std::ios::trunc) << "PORT=3000\n";
    f.toasts.clear();
    f.act(pg::PgKind::AddToEnv, f.row(0).id);
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].detail.find("readable only by you"), std::string::npos) << f.toasts[0].detail;
}

TEST(PostgresActions, removing_a_row_drops_it_and_saves) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "pw", 5432);
    f.act(pg::PgKind::OpenRemove, f.row(0).id);
    const auto* dialog = std::get_if<pg::RemoveDialog>(&f.state.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->data_mb, 1u);  // a few bytes round up to one MB
    f.act(pg::PgKind::Remove, f.row(0).id, false);
    EXPECT_TRUE(f.work.store.entries.empty());
    EXPECT_EQ(f.work.saved_text.find("15.20"), std::string::npos);
}

TEST(PostgresActions, opening_a_project_finds_the_postgres_it_already_uses) {
    PgFixture f;
    std::ofstream(core::path_from_utf8(f.project) / "compose.yaml") << "services:\n  store:\n    image: postgres:16\n";
    services::ServicesWork opened = services::open_services(f.project, nullptr);
    EXPECT_EQ(opened.store.postgres.compose_service, "store");
    EXPECT_FALSE(opened.store.postgres.names_database);

    fs::remove(core::path_from_utf8(f.project) / "compose.yaml");
    std::ofstream(core::path_from_utf8(f.project) / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/app\n";
    services::refresh_yours(opened.store, f.project);
    EXPECT_TRUE(opened.store.postgres.compose_service.empty());
    EXPECT_TRUE(opened.store.postgres.names_database);
    // The program's own row on that port is not the user's.
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "pw", 5433);
    services::refresh_yours(f.work.store, f.project);
    EXPECT_FALSE(f.work.store.postgres.names_database);
}

TEST(PostgresActions, the_row_of_the_users_own_postgres_names_its_version_and_source) {
    PgFixture f;
    std::ofstream(core::path_from_utf8(f.project) / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/app\n";
    std::ofstream(core::path_from_utf8(f.project) / "compose.yaml") << "services:\n  store:\n    image: postgres:16\n";
    services::ServicesWork opened = services::open_services(f.project, nullptr);
    const auto yours = std::ranges::find_if(opened.store.entries, services::stands_for_users_postgres);
    ASSERT_NE(yours, opened.store.entries.end());
    EXPECT_EQ(services::row_title(*yours, opened.store.postgres), "Your Postgres 16 \u00b7 compose \"store\"");

    fs::remove(core::path_from_utf8(f.project) / "compose.yaml");
    services::refresh_yours(opened.store, f.project);
    const std::string title = services::row_title(*yours, opened.store.postgres);
    EXPECT_TRUE(title == "Your Postgres \u00b7 from .env" || title.ends_with(" \u00b7 on this PC")) << title;
    // A name the user gave the row wins over the label.
    yours->record.name = "Staging copy";
    EXPECT_EQ(services::row_title(*yours, opened.store.postgres), "Staging copy");
}

TEST(PostgresActions, a_port_moved_at_the_start_is_saved_and_an_env_naming_the_old_one_is_told) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "Secret24", 5432);
    services::ServicesState state;
    state.work = std::move(f.work);
    services::ServiceEntry& entry = state.work.store.entries.at(0);
    entry.state = services::RunState::Running;
    entry.run = 1;
    entry.postgres_launch = std::make_shared<services::PostgresLaunch>();
    entry.postgres_launch->port = 5440;  // what the start thread took instead
    std::ofstream(core::path_from_utf8(f.project) / ".env")
        << "DATABASE_URL=postgresql://postgres:Secret24@127.0.0.1:5432/my_shop\n";

    services::ServicesHost host;
    host.project = f.project;
    host.toast = [&f](const core::Toast& toast) { f.toasts.push_back(toast); };
    host.repaint = [] {};
    services::apply_report(state, {f.project, entry.id, 1, services::OutputLine{"LOG:  starting", services::kLevelOutput}},
                           host);
    EXPECT_EQ(state.work.store.entries.at(0).record.postgres->port, 5440);
    EXPECT_NE(state.work.saved_text.find("5440"), std::string::npos) << "the new port is saved";
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].title, "Postgres uses port 5440 now");
    // .env names another URL now: the children are left to it.
    EXPECT_FALSE(services::project_database_env(state.work.store, f.project));
    state.work.store.entries.at(0).postgres_launch.reset();
}

TEST(PostgresActions, copying_needs_the_users_own_url_and_a_running_row) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    f.install_row(f.row(0), "pw", 5433);
    f.state.dialog = std::monostate{};
    // The program's own URL in .env is not the user's.
    std::ofstream(core::path_from_utf8(f.project) / ".env") << "DATABASE_URL=postgresql://postgres:pw@127.0.0.1:5433/my_shop\n";
    f.act(pg::PgKind::OpenCopy, f.row(0).id);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.state.dialog));
    f.act(pg::PgKind::CopyData, f.row(0).id);
    EXPECT_TRUE(f.work.store.postgres.activities.empty());

    std::ofstream(core::path_from_utf8(f.project) / ".env", std::ios::trunc)
        << "DATABASE_URL=postgres://me:secret@localhost:5432/app\n";
    f.act(pg::PgKind::OpenCopy, f.row(0).id);
    const auto* dialog = std::get_if<pg::CopyDialog>(&f.state.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->masked_url, "postgres://me:\u2022\u2022\u2022\u2022\u2022\u2022@localhost:5432/app");
    EXPECT_FALSE(dialog->ready) << "the row does not run";
}

TEST(PostgresActions, the_install_dialog_proposes_the_version_the_project_already_uses) {
    struct Case {
        const char* compose;  // nullptr: no compose file
        const char* env;      // nullptr: no .env
        std::optional<std::uint32_t> yours;
    };
    const Case cases[] = {
        {"services:\n  db:\n    image: postgres:16-alpine\n", nullptr, 16u},
        {"services:\n  db:\n    image: \"pgvector/pgvector:pg17\"\n", "DATABASE_URL=postgres://me:pw@localhost:5433/app\n",
         17u},
        {"services:\n  db:\n    image: postgres:12\n", nullptr, 12u},
        {"services:\n  db:\n    image: postgres\n", nullptr, std::nullopt},
        {nullptr, "DATABASE_URL=postgres://me:pw@10.0.0.5:5432/app\n", std::nullopt},
    };
    for (const Case& c : cases) {
        PgFixture f;
        if (c.compose) std::ofstream(core::path_from_utf8(f.project) / "compose.yaml") << c.compose;
        if (c.env) std::ofstream(core::path_from_utf8(f.project) / ".env") << c.env;
        services::refresh_yours(f.work.store, f.project);
        f.act(pg::PgKind::OpenInstall);
        const auto* dialog = std::get_if<pg::InstallDialog>(&f.state.dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->yours_major, c.yours) << (c.compose ? c.compose : c.env);
        ASSERT_LT(dialog->selected, dialog->majors.size());
        if (c.yours && *c.yours >= 15) {
            EXPECT_EQ(dialog->majors[dialog->selected], *c.yours) << "yours is offered and picked";
        } else {
            EXPECT_EQ(dialog->selected, 0u) << "the newest is picked";
            if (c.yours) {
                EXPECT_EQ(std::count(dialog->majors.begin(), dialog->majors.end(), *c.yours), 0)
                    << "a major past its end is not offered";
            }
        }
    }
}

TEST(PostgresActions, cancel_stops_the_rows_set_up_and_says_so_until_it_ends) {
    PgFixture f;
    f.act(pg::PgKind::OpenInstall);
    const std::uint64_t id = f.row(0).id;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    f.state.cancels[id] = flag;
    f.work.store.postgres.activities[id] = "Downloading 40%";
    f.act(pg::PgKind::Cancel, id);
    EXPECT_TRUE(flag->load()) << "the set-up sees the flag at its next check";
    EXPECT_EQ(services::postgres_state_word(f.row(0), f.work.store.postgres).text, "Cancelling");
    services::apply_pg_job(f.work, f.state, {f.project, id, pg::PostgresInstallFinished{std::unexpected("Cancelled.")}},
                           f.host);
    EXPECT_TRUE(f.work.store.entries.empty()) << "a cancelled install leaves no row";
    EXPECT_FALSE(f.state.cancels.contains(id));
    // A row without a job has nothing to cancel.
    f.act(pg::PgKind::Cancel, id);
    EXPECT_FALSE(f.work.store.postgres.activities.contains(id));
}

TEST(PostgresActions, the_users_own_postgres_is_listed_as_the_project_opens) {
    PgFixture f;
    std::ofstream(core::path_from_utf8(f.project) / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/app\n";
    services::ServicesWork opened = services::open_services(f.project, nullptr);
    ASSERT_EQ(opened.store.entries.size(), 1u);
    EXPECT_EQ(opened.store.entries[0].record.name, "Your Postgres");
    EXPECT_EQ(services::postgres_state_word(opened.store.entries[0], opened.store.postgres).text, "Yours");
    EXPECT_EQ(services::save_processes_if_changed(opened, f.project), std::nullopt);
    EXPECT_FALSE(fs::exists(core::path_from_utf8(f.project) / ".tessaloo" / "processes.json"))
        << "opening a project writes nothing of its own";
    // Detecting again lists it no second time.
    EXPECT_EQ(services::find_services_again(opened.store, {}, false), std::nullopt);
    EXPECT_EQ(opened.store.entries.size(), 1u);

    fs::remove(core::path_from_utf8(f.project) / ".env");
    EXPECT_TRUE(services::open_services(f.project, nullptr).store.entries.empty()) << "no own Postgres, no row";
}

// Beside the user's own Postgres, an install that fails, is cancelled or is
// closed leaves only the row for theirs, which still says it is theirs; the
// install's own row never passes for it.
TEST(PostgresActions, an_install_that_comes_to_nothing_beside_the_users_own_leaves_only_theirs) {
    enum class End { Failed, Cancelled, Dismissed };
    for (const End end : {End::Failed, End::Cancelled, End::Dismissed}) {
        SCOPED_TRACE(static_cast<int>(end));
        PgFixture f;
        std::ofstream(core::path_from_utf8(f.project) / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/app\n";
        f.work = services::open_services(f.project, nullptr);
        f.work.store.postgres_root_override = core::path_to_utf8(f.root);
        ASSERT_EQ(f.work.store.entries.size(), 1u);
        f.act(pg::PgKind::OpenInstall);
        ASSERT_EQ(f.work.store.entries.size(), 2u) << "theirs is never taken for the install";
        const std::uint64_t id = f.row(1).id;
        EXPECT_EQ(services::postgres_state_word(f.row(1), f.work.store.postgres).text, "Not installed");
        EXPECT_FALSE(services::stands_for_users_postgres(f.row(1)));
        if (end == End::Dismissed) {
            f.act(pg::PgKind::DismissInstall, id);
        } else {
            f.work.store.postgres.activities[id] = "Starting";
            services::apply_pg_job(
                f.work, f.state,
                {f.project, id, pg::PostgresInstallFinished{std::unexpected(end == End::Failed ? "No download server is set for Postgres." : "Cancelled.")}},
                f.host);
        }
        ASSERT_EQ(f.work.store.entries.size(), 1u);
        EXPECT_EQ(f.row(0).record.name, "Your Postgres");
        EXPECT_EQ(services::postgres_state_word(f.row(0), f.work.store.postgres).text, "Yours");
    }
}

// A run that ended with the Install dialog open left its row in
// processes.json: the project opens without it, and with the row for the
// user's own Postgres that it hid.
TEST(PostgresActions, an_install_row_left_in_processes_json_is_dropped_as_the_project_opens) {
    PgFixture f;
    const fs::path folder = core::path_from_utf8(f.project);
    fs::create_directories(folder / ".tessaloo");
    std::ofstream(folder / ".tessaloo" / "processes.json")
        << R"({"processes": [{"name": "Postgres", "postgres": {"version": "", "port": 0, "db": "my_shop"}}]})";
    std::ofstream(folder / ".env") << "DATABASE_URL=postgres://me:pw@localhost:5433/app\n";
    services::ServicesWork opened = services::open_services(f.project, nullptr);
    ASSERT_EQ(opened.store.entries.size(), 1u);
    EXPECT_EQ(opened.store.entries[0].record.name, "Your Postgres");
    EXPECT_TRUE(services::stands_for_users_postgres(opened.store.entries[0]));

    fs::remove(folder / ".env");
    EXPECT_TRUE(services::open_services(f.project, nullptr).store.entries.empty());
}
