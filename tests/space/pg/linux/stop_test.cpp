// The clean stop against a real server: Debian's PostgreSQL, a cluster made
// in a temporary folder and served on a free loopback port. The server
// refuses to run as root, so as root every Postgres program runs as the
// `postgres` user.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "plat/captured.h"
#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "space/pg/folders.h"

namespace {

namespace fs = std::filesystem;

std::string debian_bin_folder() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "pg_ctl") && fs::exists(bin / "initdb") && fs::exists(bin / "postgres")) return bin.string();
    }
    return {};
}

bool as_root() { return ::geteuid() == 0; }

// argv run as the user that may run Postgres; the exit code and what it printed.
struct Ran {
    int code = -1;
    std::string output;
};

plat::PipedLaunch postgres_launch(std::vector<std::string> argv) {
    plat::PipedLaunch launch;
    if (as_root()) {
        argv.insert(argv.begin(), {"-u", "postgres", "--"});
        launch.program = "/usr/sbin/runuser";
    } else {
        launch.program = argv.front();
        argv.erase(argv.begin());
    }
    launch.args = std::move(argv);
    return launch;
}

Ran run(std::vector<std::string> argv) {
    const plat::PipedLaunch launch = postgres_launch(std::move(argv));
    plat::CapturePlan plan;
    plan.program = launch.program;
    plan.args = launch.args;
    // initdb and id take seconds; this only ends one that hangs.
    auto done = plat::run_captured(plan, std::chrono::minutes(5));
    if (!done) return {-1, done.error().message};
    return {done->timed_out ? -1 : done->exit_code, done->output + done->error};
}

std::uint16_t free_port() {
    auto listener = plat::TcpListener::open(0);
    return listener ? listener->port() : 0;
}

class PostgresStop : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = debian_bin_folder();
        if (bin_.empty()) GTEST_SKIP() << "Debian's postgresql is not installed (/usr/lib/postgresql/*/bin)";
        if (as_root() && (!fs::exists("/usr/sbin/runuser") || run({"/usr/bin/id", "-u"}).code != 0))
            GTEST_SKIP() << "running as root without a `postgres` user to run the server";
        auto folder = plat::make_private_temp_folder("pgstop-");
        ASSERT_TRUE(folder) << folder.error();
        root_ = *folder;
        if (as_root()) fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    std::string bin_;
    std::string root_;
};

}  // namespace

TEST_F(PostgresStop, a_running_server_stops_with_a_fast_shutdown) {
    const std::string data = pg::postgres_data_folder(0, root_, "/work/shop");
    const std::string cluster = pg::postgres_cluster_folder(data);
    fs::create_directories(data);
    if (as_root()) {
        plat::CapturePlan chown;
        chown.program = "/bin/chown";
        chown.args = {"-R", "postgres", root_};
        auto chowned = plat::run_captured(chown, std::chrono::minutes(1));
        ASSERT_TRUE(chowned) << chowned.error().message;
        ASSERT_EQ(chowned->exit_code, 0) << chowned->error;
    }
    const Ran made = run({bin_ + "/initdb", "-D", cluster, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--no-locale"});
    ASSERT_EQ(made.code, 0) << made.output;

    const std::uint16_t port = free_port();
    ASSERT_NE(port, 0);
    plat::PipedLaunch server_launch =
        postgres_launch({bin_ + "/postgres", "-D", cluster, "-p", std::to_string(port), "-h", "127.0.0.1", "-k", data});
    server_launch.null_streams = true;
    auto server = plat::start_piped(server_launch);
    ASSERT_TRUE(server) << server.error().message;

    // Ready when the server takes connections on its port (or gone, on a failed start).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool listening = false;
    while (!listening && std::chrono::steady_clock::now() < deadline) {
        listening = plat::connect_loopback(port, std::chrono::milliseconds(200)).has_value();
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between tries only
    }
    ASSERT_TRUE(listening) << "the server never listened on " << port;
    ASSERT_TRUE(fs::exists(cluster + "/postmaster.pid"));

    // As root, pg_ctl (which refuses root too) runs through a program folder
    // whose pg_ctl hands its arguments to the real one as `postgres`.
    std::string program_folder = bin_;
    if (as_root()) {
        program_folder = root_ + "/bin";
        fs::create_directories(program_folder);
        std::ofstream(program_folder + "/pg_ctl")
            << "#!/bin/sh\nexec /usr/sbin/runuser -u postgres -- " << bin_ << "/pg_ctl \"$@\"\n";
        fs::permissions(program_folder + "/pg_ctl", fs::perms::owner_all);
    }
    pg::stop_postgres_cleanly(program_folder, cluster);

    // pg_ctl -w returns once the server has removed its pid file on the way out.
    const bool stopped = !fs::exists(cluster + "/postmaster.pid");
    if (!stopped) server->job.end_job();
    EXPECT_TRUE(stopped) << "the server still runs after the clean stop";
    EXPECT_EQ(server->process.wait().value_or(-1), 0) << "a fast shutdown ends the server with status 0";
    EXPECT_FALSE(plat::connect_loopback(port, std::chrono::milliseconds(200)).has_value());
}
