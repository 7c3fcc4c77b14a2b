// The set-up against Debian's real PostgreSQL programs: a cluster made in a
// temporary folder with a sealed password, the project's database created,
// served on a free loopback port and reached with its URL. Postgres refuses
// root, so as root the programs run as the `postgres` user through wrappers
// in the program folder (standard input re-piped by that user, who must own
// the pipe that initdb reads its password from).

#include "space/pg/setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/loopback.h"
#include "plat/pgserver.h"
#include "plat/piped.h"
#include "space/pg/copy.h"
#include "space/pg/folders.h"
#include "space/pg/url.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/db/pgserver.h"

namespace {

namespace fs = std::filesystem;

bool as_root() { return ::geteuid() == 0; }

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint16_t free_port() {
    auto listener = plat::TcpListener::open(0);
    return listener ? listener->port() : 0;
}

plat::CapturedRun must_run(plat::CapturePlan plan) {
    auto run = plat::run_captured(plan, std::chrono::minutes(2));
    EXPECT_TRUE(run) << plan.program << ": " << run.error().message;
    return run ? *run : plat::CapturedRun{};
}

class PostgresSetup : public ::testing::Test {
protected:
    void SetUp() override {
        majors_ = plat::system_postgres_majors();
        if (majors_.empty()) GTEST_SKIP() << "Debian's postgresql is not installed (/usr/lib/postgresql/*/bin)";
        bundle_ = pg::bundle_of(majors_.front());
        if (!bundle_) GTEST_SKIP() << "the installed Postgres " << majors_.front() << " has no bundle (15 to 19)";
        if (as_root() && !fs::exists("/usr/sbin/runuser")) GTEST_SKIP() << "running as root without runuser";
        auto folder = plat::make_private_temp_folder("pgsetup-");
        ASSERT_TRUE(folder) << folder.error();
        root_ = *folder;
        auto settings = plat::make_private_temp_folder("pgsetup-settings-");
        ASSERT_TRUE(settings) << settings.error();
        settings_ = *settings;
        env_.set("TESSALOO_DIR", settings_);
        system_bin_ = *plat::system_postgres_bin(bundle_->major);
        if (as_root()) {
            // The program folder holds wrappers that run each program as postgres.
            const fs::path bin = core::path_from_utf8(pg::postgres_bin_folder(root_, bundle_->version));
            fs::create_directories(bin);
            for (const char* name : {"initdb", "postgres", "pg_ctl", "pg_dump", "pg_restore"}) {
                std::ofstream(bin / name) << "#!/bin/sh\nexec /usr/sbin/runuser -u postgres -- /bin/sh -c 'cat | exec "
                                          << system_bin_ << "/" << name << " \"$@\"' sh \"$@\"\n";
                fs::permissions(bin / name, fs::perms::owner_all);
            }
            fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
        }
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
        if (!settings_.empty()) fs::remove_all(settings_);
    }

    // The data folder of a project, given to postgres as root.
    std::string data_folder(std::string_view project) {
        const std::string data = pg::postgres_data_folder(0, root_, project);
        fs::create_directories(data);
        if (as_root()) {
            plat::CapturePlan chown;
            chown.program = "/bin/chown";
            chown.args = {"-R", "postgres", root_ + "/postgres-data"};
            EXPECT_EQ(must_run(chown).exit_code, 0);
        }
        return data;
    }

    pg::SetupPlan plan(std::string data, std::string database = "shop") {
        pg::SetupPlan plan;
        plan.root = root_;
        plan.data_folder = std::move(data);
        plan.database = std::move(database);
        plan.bundle = bundle_;
        plan.fetch = [](auto&&...) -> std::expected<void, std::string> {
            ADD_FAILURE() << "nothing is downloaded here";
            return std::unexpected(std::string("no"));
        };
        return plan;
    }

    // Whether any file under the root holds `secret` as it is.
    bool found_in_clear(std::string_view secret) const {
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file() && read_all(entry.path()).find(secret) != std::string::npos) return true;
        return false;
    }

    std::vector<std::uint32_t> majors_;
    const pg::PostgresBundle* bundle_ = nullptr;
    std::string root_, settings_, system_bin_;
    ScopedEnv env_;
    std::atomic<bool> cancel_{false};
};

}  // namespace

TEST_F(PostgresSetup, a_new_cluster_serves_the_projects_database_at_its_url) {
    const std::string data = data_folder("/work/shop");
    std::vector<std::string> labels;
    const auto done = pg::setup_postgres(plan(data), cancel_, [&](const pg::SetupProgress& p) { labels.push_back(p.label); });
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, bundle_->version);
    EXPECT_EQ(labels, std::vector<std::string>{"Setting up"});
    EXPECT_EQ(read_all(fs::path(data) / "version"), bundle_->version);
    EXPECT_FALSE(fs::exists(fs::path(data) / "pw.tmp"));

    const auto password = pg::read_pg_password(data);
    ASSERT_TRUE(password);
    EXPECT_EQ(password->size(), 24u);
    EXPECT_FALSE(found_in_clear(*password)) << "the password lies in a file in the clear";

    // Served on a free port, the URL's database answers.
    const std::uint16_t port = free_port();
    const std::string cluster = pg::postgres_cluster_folder(data);
    const std::string bin = pg::postgres_bin_folder(root_, bundle_->version);
    plat::PipedLaunch launch;
    launch.program = bin + "/postgres";
    launch.args = {"-D", cluster, "-p", std::to_string(port), "-h", "127.0.0.1"};
    launch.null_streams = true;
    auto server = plat::start_piped(launch);
    ASSERT_TRUE(server) << server.error().message;
    // Ready when the server takes connections on its port.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool listening = false;
    while (!listening && std::chrono::steady_clock::now() < deadline) {
        listening = plat::connect_loopback(port, std::chrono::milliseconds(200)).has_value();
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between tries only
    }
    ASSERT_TRUE(listening) << "the server never listened on " << port;

    const auto url = pg::parse_pg_url(pg::connection_url(*password, port, "shop"));
    ASSERT_TRUE(url);
    plat::CapturePlan query;
    query.program = system_bin_ + "/psql";
    query.args = {"-h", url->host, "-p", std::to_string(url->port), "-U", url->user, "-d", url->database, "-Atc",
                  "select current_database()"};
    query.env = {{"PGPASSWORD", url->password}};
    // The server listens before it takes logins: until then it says it is starting up.
    auto answered = must_run(query);
    while (answered.exit_code != 0 && answered.error.find("starting up") != std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        answered = must_run(query);
    EXPECT_EQ(answered.exit_code, 0) << answered.error;
    EXPECT_EQ(answered.output, "shop\n");

    // A copy from another server fills it; the other's password is on no command line.
    std::string reason;
    const testpg::Server* yours = testpg::shared_server(reason);
    if (yours && yours->psql("CREATE DATABASE copy_source") &&
        yours->psql("CREATE TABLE kept (n int); INSERT INTO kept VALUES (42);", "copy_source")) {
        pg::CopyPlan copy;
        copy.user_url = yours->superuser_url("copy_source");
        copy.bin_folder = bin;
        copy.port = port;
        copy.password = *password;
        copy.database = "shop";
        copy.dump_file = data + "/copy.dump";
        std::vector<std::string> steps;
        const auto failed = pg::copy_into_project_db(copy, cancel_, [&](std::string_view s) { steps.emplace_back(s); });
        EXPECT_FALSE(failed) << *failed;
        EXPECT_EQ(steps, (std::vector<std::string>{"Reading yours", "Copying in"}));
        EXPECT_FALSE(fs::exists(copy.dump_file));
        plat::CapturePlan kept = query;
        kept.args.back() = "select n from kept";
        EXPECT_EQ(must_run(kept).output, "42\n");
        EXPECT_EQ(pg::dump_target(copy.user_url).url.find(yours->password), std::string::npos);

        // Stopped between the dump and the restore: nothing is written.
        std::atomic<bool> stop{true};
        EXPECT_EQ(pg::copy_into_project_db(copy, stop, [](std::string_view) {}), "Cancelled.");
        EXPECT_FALSE(fs::exists(copy.dump_file));
    } else {
        ADD_FAILURE() << "no second server to copy from: " << reason;
    }
    // A server that does not run is named as such.
    pg::CopyPlan none;
    none.user_url = "postgresql://postgres:x@127.0.0.1:" + std::to_string(free_port()) + "/db";
    none.bin_folder = bin;
    none.dump_file = data + "/none.dump";
    const auto refused = pg::copy_into_project_db(none, cancel_, [](std::string_view) {});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("Your database could not be read: ")) << *refused;
    EXPECT_TRUE(refused->ends_with(". Start your Postgres first.")) << *refused;

    // A wrong password is refused: the cluster asks for one.
    query.env = {{"PGPASSWORD", "wrong"}};
    EXPECT_NE(must_run(query).exit_code, 0);
    pg::stop_postgres_cleanly(bin, cluster);
    const bool stopped = !fs::exists(fs::path(cluster) / "postmaster.pid");
    server->job.end_job();
    EXPECT_TRUE(stopped);

    // Set up again: the cluster and its password are kept, the version rewritten.
    fs::remove(fs::path(data) / "version");
    labels.clear();
    const auto again = pg::setup_postgres(plan(data), cancel_, [&](const pg::SetupProgress& p) { labels.push_back(p.label); });
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(labels.empty());
    EXPECT_EQ(pg::read_pg_password(data), password);
    EXPECT_EQ(read_all(fs::path(data) / "version"), bundle_->version);
}

TEST_F(PostgresSetup, a_failed_initdb_leaves_no_cluster_and_no_password) {
    const std::string data = data_folder("/work/broken");
    // initdb refuses a cluster folder that holds something already.
    const fs::path cluster = core::path_from_utf8(pg::postgres_cluster_folder(data));
    fs::create_directories(cluster);
    std::ofstream(cluster / "in-the-way") << "x";
    if (as_root()) fs::permissions(cluster, fs::perms::owner_all | fs::perms::others_all);
    const auto done = pg::setup_postgres(plan(data), cancel_, [](const pg::SetupProgress&) {});
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("The database could not be set up: ")) << done.error();
    EXPECT_FALSE(fs::exists(cluster));
    EXPECT_FALSE(fs::exists(fs::path(data) / "password"));
    EXPECT_FALSE(fs::exists(fs::path(data) / "pw.tmp"));
    EXPECT_FALSE(fs::exists(fs::path(data) / "version"));
}

TEST_F(PostgresSetup, kept_data_of_another_major_or_with_a_lost_password_is_not_touched) {
    const std::string data = data_folder("/work/kept");
    const fs::path cluster = core::path_from_utf8(pg::postgres_cluster_folder(data));
    fs::create_directories(cluster);
    const std::uint32_t other = bundle_->major == 16 ? 17 : 16;
    std::ofstream(cluster / "PG_VERSION") << other << "\n";
    auto done = pg::setup_postgres(plan(data), cancel_, [](const pg::SetupProgress&) {});
    ASSERT_FALSE(done);
    const std::string n = std::to_string(other);
    EXPECT_EQ(done.error(), "This project's kept data is from Postgres " + n + ": install " + n +
                                " to use it, or remove it with its data first.");

    // Not a number: kept, and its password cannot be opened.
    std::ofstream(cluster / "PG_VERSION") << "sixteen\n";
    std::ofstream(fs::path(data) / "password") << "sealed by someone else";
    done = pg::setup_postgres(plan(data), cancel_, [](const pg::SetupProgress&) {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "This project's kept data has a password tessaloo can't open (another Windows user's?). "
                            "Remove it with its data, then install again.");
    EXPECT_EQ(read_all(cluster / "PG_VERSION"), "sixteen\n");
    EXPECT_FALSE(fs::exists(fs::path(data) / "version"));
}

TEST(PostgresSetupPrograms, a_major_comes_from_the_system_packages_or_is_named_missing) {
    auto folder = plat::make_private_temp_folder("pgsetup-link-");
    ASSERT_TRUE(folder) << folder.error();
    const std::string root = *folder;
    std::atomic<bool> cancel{false};
    for (const pg::PostgresBundle& bundle : pg::postgres_bundles) {
        SCOPED_TRACE(std::string(bundle.version));
        pg::SetupPlan plan;
        plan.root = root;
        plan.data_folder = pg::postgres_data_folder(0, root, "/work/x");
        plan.database = "shop";
        plan.bundle = &bundle;
        // A kept cluster of another major ends the set-up once the programs are in place.
        fs::create_directories(fs::path(plan.data_folder) / "data");
        std::ofstream(fs::path(plan.data_folder) / "data" / "PG_VERSION") << bundle.major << "\n";
        std::ofstream(fs::path(plan.data_folder) / "password") << "x";
        const auto done = pg::setup_postgres(plan, cancel, [](const pg::SetupProgress&) {});
        ASSERT_FALSE(done);
        const std::string major = std::to_string(bundle.major);
        const fs::path bin = core::path_from_utf8(pg::postgres_bin_folder(root, bundle.version));
        if (plat::system_postgres_bin(bundle.major)) {
            EXPECT_TRUE(done.error().starts_with("This project's kept data has a password")) << done.error();
            EXPECT_TRUE(fs::is_symlink(bin));
            EXPECT_TRUE(fs::is_regular_file(bin / "postgres"));
        } else {
            EXPECT_EQ(done.error(), "Postgres " + major + " isn't installed on this computer: install the postgresql-" +
                                        major + " package, then try again.");
            EXPECT_FALSE(fs::exists(bin));
        }
    }
    fs::remove_all(root);
}
