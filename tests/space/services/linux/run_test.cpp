// Real services started and stopped through the store: a Node dev server
// found by its package.json, and the program's own Postgres from Debian's
// postgresql.
#include "space/services/run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/path.h"
#include "plat/linux/procfs.h"
#include "plat/loopback.h"
#include "space/pg/folders.h"
#include "space/services/detect.h"
#include "space/services/pgrun.h"
#include "space/services/servicetext.h"
#include "space/services/store.h"
#include "plat/piped.h"
#include "tests/app/other_user.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/services/pump.h"

namespace {

namespace fs = std::filesystem;
using services::RunState;
using services::ServiceEntry;

// A process that ended but was not reaped yet counts as gone.
bool alive(pid_t pid) {
    // A process that ends while it is read throws from a stream; procfs reads it as gone.
    const std::string text = plat::procfs::read_file(static_cast<std::uint32_t>(pid), "stat").value_or("");
    // In stat the state letter follows the program's name, which stands in brackets and may hold
    // brackets itself. The last ')' is thus the one to count from: in "42 (a) b) Z 1" the letter
    // two places after it is Z. A process that is gone gives empty text, finds no ')' and counts
    // as not alive.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The whole line has to match. The loop ends at the first index for which the log gives no line.
bool has_line(const ServiceEntry& entry, std::string_view text) {
    for (std::size_t i = 0; auto line = entry.log.line(i); ++i)
        if (line->text == text) return true;
    return false;
}

// The run's lines, for a failure's message.
std::string log_text(const ServiceEntry& entry) {
    std::string text;
    for (std::size_t i = 0; auto line = entry.log.line(i); ++i) (text += "\n  ") += line->text;
    return text;
}

// Looks for a part of a line, for messages whose port number isn't known beforehand.
bool mentions(const ServiceEntry& entry, std::string_view text) {
    for (std::size_t i = 0; auto line = entry.log.line(i); ++i)
        if (line->text.find(text) != std::string_view::npos) return true;
    return false;
}

// A file that isn't there yet gives an empty list, so a caller can poll on the size of the result.
std::vector<pid_t> pids_in(const ProjectFolder& project, const std::string& file) {
    std::vector<pid_t> pids;
    std::ifstream in(project.file(file));
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
}

// A dev server that says where it listens, with a child of its own.
void write_node_project(const ProjectFolder& project) {
    project.write("package.json", R"({"name": "shop", "scripts": {"dev": "node server.js"}})");
    // The pids are written under another name and then renamed, so a test never reads half a file.
    // That happens before the address is printed, so by the time the output has named the port the
    // file is there. Port 0 leaves the choice of a free port to the system.
    project.write("server.js", R"(
const http = require('http');
const fs = require('fs');
const child = require('child_process').spawn('sleep', ['600'], {stdio: 'ignore'});
const server = http.createServer((req, res) => res.end('ok'));
server.listen(0, '127.0.0.1', () => {
  fs.writeFileSync('pids.tmp', process.pid + '\n' + child.pid + '\n');
  fs.renameSync('pids.tmp', 'pids');
  console.log('  Local:   http://localhost:' + server.address().port + '/');
});
)");
}

bool node_on_path() {
    // Asks the shell, whose exit code is 0 only when it finds a command of that name.
    return std::system("command -v node >/dev/null 2>&1") == 0;
}

TEST(RunService, ANodeDevServerRunsIsReadyAndStopEndsItsTree) {
    if (!node_on_path()) GTEST_SKIP() << "node is not on PATH";
    ProjectFolder project;
    write_node_project(project);
    ServiceEvents events;
    services::ServicesStore store = services::load_services_store(project.dir(), services::detect_services);
    // The record comes from detection alone: package.json has a "dev" script, and the project has
    // no other service to find.
    ASSERT_EQ(store.entries.size(), 1u);
    ServiceEntry& entry = store.entries[0];
    EXPECT_EQ(entry.record.cmd, "npm run dev");
    EXPECT_EQ(entry.state, RunState::Idle) << "nothing starts on open";

    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    EXPECT_EQ(entry.state, RunState::Running);
    ASSERT_TRUE(events.apply_until(store, [&] { return entry.ready; })) << "the probe reached the port";
    ASSERT_TRUE(entry.url);
    ASSERT_TRUE(entry.known_port);
    EXPECT_EQ(*entry.url, "http://localhost:" + std::to_string(*entry.known_port) + "/");
    // The log shows the command itself, with a "$ " before it, along with the output.
    EXPECT_TRUE(has_line(entry, "$ npm run dev"));
    ASSERT_TRUE(project.exists("pids"));
    // The server's own pid and that of the sleep it started, in that order. The second is what
    // shows later that the stop reaches children too.
    const std::vector<pid_t> pids = pids_in(project, "pids");
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids) EXPECT_TRUE(alive(pid));

    // The row changes at once: state, address and port are checked without applying any event.
    // Only the processes' end needs waiting for.
    services::stop_service_by_id(store, entry.id);
    EXPECT_EQ(entry.state, RunState::Idle);
    EXPECT_TRUE(has_line(entry, "Stopped"));
    EXPECT_FALSE(entry.url);
    EXPECT_FALSE(entry.known_port);
    // The tree ends with its job; the pids go once their parent reaped them.
    ASSERT_TRUE(events.apply_until(store, [&] { return !alive(pids[0]) && !alive(pids[1]); })) << "Stop ended the tree";
}

// Something does answer on the configured port here, but it belongs to another user. A probe
// content with any answer would call the service Ready at an address that isn't its own.
TEST(RunService, AConfiguredPortAnotherUserListensOnDoesNotMakeItReady) {
    auto user = other_local_user();
    if (!user) GTEST_SKIP() << user.error();
    // The other user listens first on the port the project's .env names.
    plat::PipedLaunch theirs = launch_as_other_user(
        *user, "/usr/bin/python3 -c 'import socket, time; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
               "s.listen(); print(s.getsockname()[1], flush=True); time.sleep(60)'");
    auto listener = plat::start_piped(theirs);
    ASSERT_TRUE(listener) << listener.error().message;
    std::string said;
    char byte = 0;
    // Read byte by byte up to the line end, because the listener then sleeps with the pipe open
    // and a longer read could wait on it. A failed read or an early end gives 0 or no byte and
    // leaves the loop; `said` then holds no number, and the check on `taken` fails with what was
    // said.
    while (said.find('\n') == std::string::npos && plat::read_stream(listener->output, &byte, 1).value_or(0) == 1)
        said += byte;
    const int taken = std::atoi(said.c_str());
    ASSERT_GT(taken, 0) << "the other user's listener said: " << said;

    ProjectFolder project;
    project.write(".env", "PORT=" + std::to_string(taken) + "\n");
    // The service listens on a port of its own once it sees the other's.
    project.write("serve.py", "import socket, time\n"
                              "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen()\n"
                              "open('port.tmp', 'w').write(str(s.getsockname()[1])); "
                              "__import__('os').rename('port.tmp', 'port')\n"
                              "time.sleep(60)\n");
    ScopedEnv env;
    // A PORT inherited from the shell that runs the tests would take the place of the one in .env.
    env.set("PORT", std::nullopt);
    ServiceEvents events;
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "app";
    record.cmd = "/usr/bin/python3 serve.py";
    ServiceEntry& entry = services::add_service(store, record);
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    // Checked before any event is applied, so this can only be the guess made at the start.
    ASSERT_EQ(entry.known_port, static_cast<std::uint16_t>(taken)) << "the .env's port is the first guess";
    // Both are waited for: Ready is what is tested, and the port file is what the test compares
    // with.
    ASSERT_TRUE(events.apply_until(store, [&] { return entry.ready && project.exists("port"); }))
        << "it never turned Ready on its own port";
    std::ifstream in(project.file("port"));
    int own = 0;
    in >> own;
    // The two ports differ for certain, as the other user's listener still holds its own while the
    // service binds.
    EXPECT_EQ(entry.known_port, static_cast<std::uint16_t>(own)) << "Ready on the other user's port " << taken;
    services::stop_service(entry);
    listener->job.end_job();
    (void)listener->process.wait();
}

TEST(RunService, ARestartRaisesTheRunTwiceAndDropsTheOldRunsLines) {
    ProjectFolder project;
    ServiceEvents events;
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "ticker";
    // `>>` adds a line for each run, so the file's first pid is the old run's shell and its second
    // the new one's.
    record.cmd = "echo $$ >>pids; while true; do echo tick; sleep 0.05; done";
    ServiceEntry& entry = services::add_service(store, record);
    const auto notifier = events.notifier(project.dir());
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, notifier));
    const std::uint64_t first = entry.run;
    ASSERT_TRUE(events.apply_until(store, [&] { return has_line(entry, "tick"); }));

    // Starting a service that already runs restarts it.
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, notifier));
    // One step for the stop and one for the start. Events still under way from the first run carry
    // its number and can thus be told from those of the new run.
    EXPECT_EQ(entry.run, first + 2);
    EXPECT_EQ(entry.state, RunState::Running);
    // No events are pumped between this and the comparison, so the new run's ticks can't change
    // the total. Only the two old-run events applied by hand could.
    const std::uint64_t lines = entry.log.total;
    EXPECT_TRUE(services::apply_service_event(store, entry.id, first, services::OutputLine{"old", 2}));
    EXPECT_TRUE(services::apply_service_event(store, entry.id, first, services::OutputEnded{0}));
    EXPECT_EQ(entry.log.total, lines) << "old-run events change nothing";
    EXPECT_EQ(entry.state, RunState::Running);
    // The second shell writes its pid some time after the start has returned, so the file is
    // polled until it holds two.
    ASSERT_TRUE(events.apply_until(store, [&] { return pids_in(project, "pids").size() == 2; }));
    const pid_t old = pids_in(project, "pids")[0];
    EXPECT_TRUE(events.apply_until(store, [&] { return !alive(old); })) << "the first run's tree ended";
    // The stop of the old run must not take the new one with it.
    EXPECT_TRUE(alive(pids_in(project, "pids")[1]));
    services::stop_service(entry);
}

TEST(RunService, ClosingTheProjectStopsWhatRuns) {
    ProjectFolder project;
    ServiceEvents events;
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "sleeper";
    // `exec` puts the sleep in the shell's place, so the pid written by `$$` is the sleep's own.
    record.cmd = "echo $$ >pids; echo up; exec sleep 600";
    ServiceEntry& entry = services::add_service(store, record);
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    ASSERT_TRUE(events.apply_until(store, [&] { return has_line(entry, "up"); }));
    const pid_t pid = pids_in(project, "pids").at(0);
    services::stop_all_services(store);
    EXPECT_EQ(entry.state, RunState::Idle);
    // Dropping the store destroys its entries, so `entry` must not be used after this line; only
    // the pid copied above is.
    store = {};
    EXPECT_TRUE(events.apply_until(store, [&] { return !alive(pid); }));
}

TEST(RunService, AChildThatClosesItsOutputsAndSleepsNeverBlocksTheEnd) {
    ProjectFolder project;
    ServiceEvents events;
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "quiet";
    // With both outputs closed the reader has no more output to come, while the process would
    // still sleep for ten minutes.
    record.cmd = "echo bye; exec >&- 2>&-; exec sleep 600";
    ServiceEntry& entry = services::add_service(store, record);
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    ASSERT_TRUE(events.apply_until(store, [&] { return has_line(entry, "bye"); }));
    services::stop_service_by_id(store, entry.id);  // returns at once: the reader waits, not the UI
    EXPECT_EQ(entry.state, RunState::Idle);
}

TEST(RunService, AFolderLinkedOutOfTheProjectStartsNothing) {
    ProjectFolder project;
    // The link's own path lies inside the project and only its target is outside, so the check has
    // to follow the link.
    fs::create_directory_symlink(fs::temp_directory_path(), project.file("out"));
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "escape";
    record.dir = "out";
    record.cmd = "echo ran >ran.txt";
    const std::uint64_t id = services::add_service(store, record).id;
    ServiceEvents events;
    auto started = services::start_service(store, id, project.dir(), false, events.notifier(project.dir()));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "That folder is outside the project");
}

// Debian's Postgres in a root folder of the program's own layout, run as
// the postgres user when the test runs as root (the server refuses root).
struct OwnPostgres {
    ProjectFolder root;
    ProjectFolder project;
    std::string version = "15";
    fs::path debian_bin;
    // Set as the constructor's last step, so any early return leaves it false. With debian_bin
    // empty Postgres isn't installed and the test skips; with debian_bin set and this false,
    // making the cluster went wrong and the test fails.
    bool ready = false;

    OwnPostgres() {
        // Newest first: the first version that has an initdb is taken.
        for (const char* major : {"17", "16", "15"}) {
            fs::path bin = fs::path("/usr/lib/postgresql") / major / "bin";
            if (fs::exists(bin / "initdb")) {
                debian_bin = bin;
                version = major;
                break;
            }
        }
        if (debian_bin.empty()) return;
        const bool as_root = ::geteuid() == 0;
        // Put before each server command. It is empty for an ordinary user, who can run the server
        // directly.
        const std::string run_as = as_root ? "runuser -u postgres -- " : "";
        const fs::path bin = core::path_from_utf8(pg::postgres_bin_folder(root.dir(), version));
        fs::create_directories(bin);
        for (const char* program : {"postgres", "pg_ctl"}) {
            const fs::path wrapper = bin / program;
            // `exec` leaves no extra shell between the program and the server, and "$@" passes on
            // each argument whole, spaces included.
            std::ofstream(wrapper) << "#!/bin/sh\nexec " << run_as << (debian_bin / program).string() << " \"$@\"\n";
            fs::permissions(wrapper, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        }
        const std::string data = pg::postgres_data_folder(0, root.dir(), project.dir());
        const std::string cluster = pg::postgres_cluster_folder(data);
        // Made before the change of owner below, so the data folder goes to the postgres user as
        // well. initdb runs as that user and has to write here.
        fs::create_directories(data);
        if (as_root && std::system(("chown -R postgres " + root.dir()).c_str()) != 0) return;
        // Group and others may pass through the root folder but not list it; that is enough for a
        // server under another user to reach what lies below.
        fs::permissions(root.dir(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        const std::string initdb = run_as + (debian_bin / "initdb").string() + " -D " + cluster +
                                   " -U postgres --auth=trust >/dev/null 2>&1";
        if (std::system(initdb.c_str()) != 0) return;
        // An empty list turns Unix sockets off, so the server needs no socket folder it may write
        // to and is reached over TCP alone. Added at the end of the file, where the last of
        // several settings of a name counts.
        std::ofstream(fs::path(cluster) / "postgresql.conf", std::ios::app) << "unix_socket_directories = ''\n";
        ready = true;
    }
};

std::uint16_t free_port() {
    auto listener = plat::TcpListener::open(0);
    // The listener closes on return, which leaves the port free for the caller. 0 means that no
    // listener could be opened.
    return listener ? listener->port() : 0;
}

// A real server's start on a busy machine may take a while; this only
// guards against a hang.
constexpr std::chrono::seconds kServerGuard{120};

TEST(RunPostgres, RestartsTwiceOnOneServerAndMovesOffATakenPort) {
    OwnPostgres pg;
    if (pg.debian_bin.empty()) GTEST_SKIP() << "Debian's postgresql is not installed";
    ASSERT_TRUE(pg.ready) << "initdb did not make the test cluster";
    ServiceEvents events;
    services::ServicesStore store;
    // Makes the store use the wrappers and the cluster built above.
    store.postgres_root_override = pg.root.dir();
    services::ServiceRecord record;
    record.name = "Postgres";
    record.postgres = services::PostgresSettings{pg.version, "app", free_port(), 0};
    ServiceEntry& entry = services::add_service(store, record);
    // A copy, since a start may write another port into the record, as the last part of this test
    // makes it do.
    const std::uint16_t port = entry.record.postgres->port;
    const auto notifier = events.notifier(pg.project.dir());
    auto accepting = [&] { return entry.ready; };

    ASSERT_TRUE(services::start_service(store, entry.id, pg.project.dir(), false, notifier));
    ASSERT_TRUE(events.apply_until(store, accepting, kServerGuard)) << "the server said it accepts connections" << log_text(entry);
    const std::uint64_t first = entry.run;
    for (int restart = 1; restart <= 2; ++restart) {
        ASSERT_TRUE(services::start_service(store, entry.id, pg.project.dir(), false, notifier));
        // Each restart adds two, so the first is expected at first + 2 and the second at first +
        // 4.
        EXPECT_EQ(entry.run, first + 2 * restart);
        // Ready has to drop at the restart; left standing, it would end the wait below at once,
        // before the new server had said anything.
        EXPECT_FALSE(entry.ready);
        ASSERT_TRUE(events.apply_until(store, accepting, kServerGuard)) << "restart " << restart << log_text(entry);
        // A start that didn't wait for the old server would find the port still held and move to
        // another.
        EXPECT_EQ(entry.record.postgres->port, port) << "one server at a time: the port was free again";
        EXPECT_FALSE(mentions(entry, "is taken by another app"));
    }

    services::stop_service_by_id(store, entry.id);
    ASSERT_TRUE(entry.postgres_stopping);
    // The clean stop goes on after stop_service_by_id has returned. Until it ends the old server
    // may hold the port, and the listener opened next would fail.
    ASSERT_TRUE(entry.postgres_stopping->wait_for(services::kPostgresStopWait)) << "the stop ended";
    // Now the test itself is the other app. The listener stays open to the end of the test, so the
    // next start can't have this port.
    auto taken = plat::TcpListener::open(port);
    ASSERT_TRUE(taken) << "the stopped server let its port go";
    ASSERT_TRUE(services::start_service(store, entry.id, pg.project.dir(), false, notifier));
    ASSERT_TRUE(events.apply_until(store, accepting, kServerGuard)) << log_text(entry);
    // The new port is kept in the record, and the log names both, the old one first.
    EXPECT_NE(entry.record.postgres->port, port);
    EXPECT_TRUE(has_line(entry, "Port " + std::to_string(port) + " is taken by another app: Postgres uses " +
                                    std::to_string(entry.record.postgres->port) + " now"));
    services::stop_service_by_id(store, entry.id);
    // The clean stop runs on its own thread; a new start would wait for it.
    ASSERT_TRUE(entry.postgres_stopping);
    EXPECT_TRUE(entry.postgres_stopping->wait_for(services::kPostgresStopWait)) << "the stop ended";
}

// A stand-in install of the program's own Postgres whose pg_ctl fails, as
// one that gives up on a slow shutdown does, and whose server leaves a
// process in a session of its own that ignores the polite signals: the kill
// after the failed stop takes a while to reach the whole tree.
struct LingeringPostgres {
    ProjectFolder root;
    ProjectFolder project;
    services::ServicesStore store;
    ServiceEvents events;
    // Points into the store, so no service may be added to or removed from it after the
    // constructor.
    ServiceEntry* entry = nullptr;

    LingeringPostgres() {
        const std::string version = "15";
        const fs::path bin = core::path_from_utf8(pg::postgres_bin_folder(root.dir(), version));
        fs::create_directories(bin);
        const std::string marks = project.dir();
        write_program(bin / "pg_ctl", "exit 1\n");
        // Each start adds a line to "starts", which lets a test count the servers. The background
        // shell gets a session of its own by setsid and the project folder as $0. Signals ignored
        // with `trap ""` stay ignored after exec, so the sleep it becomes ignores TERM and HUP
        // too. Its pid file is renamed into place, so it is never read half written.
        write_program(bin / "postgres",
                      "echo started >>'" + marks + "/starts'\n"
                      "setsid sh -c 'trap \"\" TERM HUP; echo $$ >\"$0/lingerer.tmp\"; "
                      "mv \"$0/lingerer.tmp\" \"$0/lingerer\"; exec sleep 600' '" + marks + "' &\n"
                      "echo 'LOG:  database system is ready to accept connections'\n"
                      "exec sleep 600\n");
        const std::string cluster =
            pg::postgres_cluster_folder(pg::postgres_data_folder(0, root.dir(), project.dir()));
        fs::create_directories(cluster);
        // This install has no initdb, so the cluster can't be made by the start; the file marks
        // the folder as a cluster of this version.
        std::ofstream(fs::path(cluster) / "PG_VERSION") << version << "\n";
        store.postgres_root_override = root.dir();
        services::ServiceRecord record;
        record.name = "Postgres";
        record.postgres = services::PostgresSettings{version, "app", free_port(), 0};
        entry = &services::add_service(store, record);
    }

    static void write_program(const fs::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
    }

    std::expected<void, std::string> start() {
        return services::start_service(store, entry->id, project.dir(), false, events.notifier(project.dir()));
    }
};

TEST(RunPostgres, AStopEndsOnlyOnceEveryProcessOfTheServerHasEnded) {
    LingeringPostgres pg;
    ASSERT_TRUE(pg.start());
    // Two separate things to wait for: the server's ready line may come before the background
    // shell has written its pid.
    ASSERT_TRUE(pg.events.apply_until(pg.store, [&] { return pg.entry->ready && pg.project.exists("lingerer"); }))
        << log_text(*pg.entry);
    const std::vector<pid_t> lingerer = pids_in(pg.project, "lingerer");
    ASSERT_EQ(lingerer.size(), 1u);
    ASSERT_TRUE(alive(lingerer[0]));

    services::stop_service_by_id(pg.store, pg.entry->id);
    ASSERT_TRUE(pg.entry->postgres_stopping);
    ASSERT_TRUE(pg.entry->postgres_stopping->wait_for(services::kPostgresStopWait)) << "the stop ended";
    // Looked at once and without polling: when the wait returns, the process must already be gone.
    // Otherwise a new server could start on the same data beside what is left of the old one.
    EXPECT_FALSE(alive(lingerer[0])) << "the stop was called done while the old server's tree still ran";
}

TEST(RunPostgres, AStartWhileTheOneBeforeStillStopsSaysSoAndStartsNothing) {
    LingeringPostgres pg;
    // No time at all to wait for the earlier stop, so the start gives up at once instead of
    // holding the test.
    pg.store.postgres_stop_wait = std::chrono::seconds(0);
    // A stop that never ends, as one stuck on a server that will not go.
    pg.entry->postgres_stopping = std::make_shared<services::PostgresStopped>();
    // The start itself still succeeds. The refusal comes afterwards through events, as an Exited
    // state with its reason.
    ASSERT_TRUE(pg.start());
    ASSERT_TRUE(pg.events.apply_until(pg.store, [&] { return pg.entry->state == RunState::Exited; }))
        << log_text(*pg.entry);
    EXPECT_TRUE(has_line(*pg.entry, "Waiting for the Postgres before this one to stop")) << log_text(*pg.entry);
    EXPECT_EQ(services::exit_reason_line(*pg.entry),
              "The Postgres before this one is still stopping, so this one was not started. Start it again once it "
              "has stopped.");
    EXPECT_FALSE(pg.project.exists("starts")) << "a second server was started on the same data";

    // Marks the earlier stop as ended, after which the same entry can be started again.
    pg.entry->postgres_stopping->finish();
    ASSERT_TRUE(pg.start());
    ASSERT_TRUE(pg.events.apply_until(pg.store, [&] { return pg.entry->ready; })) << log_text(*pg.entry);
    // One line for two starts: only the second reached the server.
    EXPECT_EQ(pg.project.read("starts"), "started\n");
    // This server leaves a process in a session of its own, so the test ends the whole tree before
    // its folders go.
    services::end_all_services(pg.store, services::kPostgresStopWait);
}

}  // namespace

namespace {

// The live processes whose command line holds `mark`.
std::vector<pid_t> processes_marked(const std::string& mark) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the folders of processes have names made of digits alone; this also keeps stol from
        // being given anything but a number.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // A process that ended since the listing reads as empty text and so doesn't match.
        const std::string line = plat::procfs::read_file(static_cast<std::uint32_t>(pid), "cmdline").value_or("");
        if (line.find(mark) != std::string::npos && alive(pid)) found.push_back(pid);
    }
    return found;
}

}  // namespace

TEST(RunService, AQuitEndsEveryProcessTheServiceStartedTenTimesInARow) {
    for (int quit = 0; quit < 10; ++quit) {
        SCOPED_TRACE("quit " + std::to_string(quit + 1));
        ProjectFolder project;
        // A sleep's length carries a mark of this run. Some leave the
        // command's group, some its session, as daemons do, and many have a
        // parent of their own that the quit ends at the same moment.
        const std::string mark = std::to_string(6000 + getpid() % 1000) + "." + std::to_string(100 + quit);
        // Test process 12345 in its third round gets the mark 6345.102: 6000 + 345, then 100 + 2.
        // As a length in seconds that is over an hour and a half, so no sleep ends by itself
        // during the test.
        const std::string sleep = "sleep " + mark;
        constexpr int kParents = 24;
        // Four of the five sleeps: one in the command's group, one in a session of its own, and
        // the same two again from subshells that exit at once, so that their sleeps lose their
        // parent. The fifth is added after the loop.
        std::string command = sleep + " & setsid " + sleep + " & (setsid " + sleep + " &) ; (" + sleep + " &) ; ";
        // Each round adds a shell with two sleeps, one of them in its own session. The `wait`
        // keeps that shell alive as their parent until the quit.
        for (int i = 0; i < kParents; ++i) command += "sh -c '" + sleep + " & setsid " + sleep + " & wait' & ";
        command += sleep + " & echo started; wait";
        // The command's own shell, five sleeps of its own, and each parent with its two.
        constexpr std::size_t kMarked = 1 + 5 + 3 * kParents;
        services::ServicesStore store;
        services::ServiceRecord record;
        record.name = "daemons";
        record.cmd = command;
        ServiceEntry& entry = services::add_service(store, record);
        ServiceEvents events;
        ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
        // 1 + 5 + 3 * 24 = 78. The shells count as well, since the mark stands in their command
        // lines too. Waiting for exactly this number means that the quit meets the full tree and
        // not one still being built.
        ASSERT_TRUE(events.apply_until(store, [&] { return processes_marked(mark).size() == kMarked; }))
            << "every process started: " << processes_marked(mark).size();

        services::end_all_services(store, std::chrono::seconds(5));
        // Looked at once, straight after the return: the call itself has to see the tree gone
        // within the time it was given.
        EXPECT_EQ(processes_marked(mark), std::vector<pid_t>{}) << "left running after the quit";
        // Only finds something when the check above failed, and then keeps the sleeps from running
        // on beside the later rounds.
        for (pid_t pid : processes_marked(mark)) ::kill(pid, SIGKILL);
    }
}

TEST(RunService, APortSetInTheProjectsEnvFileIsTheFirstGuessUntilItsOutputSaysBetter) {
    ScopedEnv env;
    env.set("PORT", std::nullopt);  // the environment's own would win over .env
    ProjectFolder project;
    project.write(".env", "PORT=4567\n");
    ServiceEvents events;
    services::ServicesStore store;
    services::ServiceRecord record;
    record.name = "api";
    // The half second puts the service's own words after the start. Nothing listens on either
    // port, so the change below comes from the output and not from an answer.
    record.cmd = "sleep 0.5; echo 'Listening on port 4999'; sleep 30";
    ServiceEntry& entry = services::add_service(store, record);
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    // Read before any event is applied, when the service's output can't have counted yet.
    EXPECT_EQ(entry.known_port, 4567) << "PORT in .env";
    ASSERT_TRUE(events.apply_until(store, [&] { return entry.known_port == 4999; })) << "its own words win";
    services::stop_service_by_id(store, entry.id);
}
