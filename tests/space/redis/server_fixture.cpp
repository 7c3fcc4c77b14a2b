/*
 * Runs a real redis-server for a test's lifetime. `start` picks a port and a folder, launches the
 * program, writes its settings down a pipe and returns once a login succeeds; `endpoint` then
 * tells a client how to reach it. The destructor stops the process before it removes the folder
 * the process works in.
 */
#include "tests/space/redis/server_fixture.h"

#include <filesystem>
#include <thread>

#include "core/path.h"
#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/piped.h"

namespace redis::testing {

std::optional<std::string> find_server() {
    // A Windows build (under wine) would see the Linux program through the
    // drive wine maps the root to, and start it outside the test's control.
    if (plat::program_file_name("x") != "x") return std::nullopt;
    for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (std::filesystem::exists(path)) return path;
    return std::nullopt;
}

// Failures come back as text. From the moment `server` exists, an early return destroys it, which
// stops a child already started and removes the folder.
std::expected<TestServer, std::string> TestServer::start(std::string password) {
    auto program = find_server();
    if (!program)
        return std::unexpected(plat::program_file_name("x") != "x"
                                   ? std::string("the tests start redis-server only in the Linux build")
                                   : std::string("redis-server is not installed (tools/setup adds it)"));
    TestServer server;
    server.password = std::move(password);
    // Port 0 lets the system choose a free one. The listener is closed again because redis-server
    // has to bind that port itself.
    auto listener = plat::TcpListener::open(0);
    if (!listener) return std::unexpected(listener.error());
    server.port = listener->port();
    listener->close();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    server.folder = std::filesystem::temp_directory_path() /
                    ("redis-" + std::string(test->name()) + "-" + std::to_string(server.port));
    std::filesystem::remove_all(server.folder);
    std::filesystem::create_directories(server.folder);

    auto input = plat::make_pipe();
    if (!input) return std::unexpected(input.error().message);
    auto null = plat::open_null_device();
    if (!null) return std::unexpected(null.error().message);
    plat::LaunchPlan plan;
    plan.program = *program;
    plan.args = {"-"};  // the settings, password included, come on standard input
    auto child = plat::start_process(plan, plat::ChildStreams{&input->read, &*null, &*null});
    if (!child) return std::unexpected(child.error().message);
    server.child = std::move(*child);
    // The child has its own copy of the read end; closing this one leaves the child as the only
    // reader.
    input->read.close();
    // Saving is switched off in both forms. `daemonize no` keeps the server in the process that
    // `child` refers to, so `stop` reaches it.
    const std::string config = "port " + std::to_string(server.port) + "\nbind 127.0.0.1\nrequirepass \"" +
                               server.password + "\"\ndir \"" + core::path_to_utf8(server.folder) +
                               "\"\nsave \"\"\nappendonly no\ndaemonize no\n";
    if (!plat::write_stream(input->write, config)) return std::unexpected("could not hand redis-server its settings");
    // redis-server reads its settings until the input ends, so it would not start up while this
    // end stayed open.
    input->write.close();

    // Ready once it answers a login.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked on each round so that a server that quits early is reported at once, not after
        // the full 20 s.
        if (server.child.has_ended()) return std::unexpected("redis-server ended at start");
        if (auto connection = Connection::open(server.endpoint())) return server;
        std::this_thread::yield();
    }
    return std::unexpected("redis-server did not answer within 20 s");
}

Endpoint TestServer::endpoint() const {
    Endpoint endpoint;
    endpoint.port = port;
    endpoint.password = password;
    return endpoint;
}

// May be called by a test and again by the destructor: -1 means there is no process, and the
// handle is replaced by an empty one after the wait.
void TestServer::stop() {
    if (child.native() == -1) return;
    child.terminate();
    (void)child.wait();
    child = plat::Child();
}

TestServer::~TestServer() {
    stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace redis::testing
