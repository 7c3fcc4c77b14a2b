/*
 * Runs the real npm against a registry on the loopback address, to check what the dependency jobs
 * do to a project on disk. Each test serves two left-pad versions, points npm at them through
 * environment variables, and starts a job. The job's worker thread posts events into a queue, and
 * the test thread takes them out and applies them to the state. A run's exit code, log and files
 * are therefore looked at after run_to_end has returned true. Both tests are skipped where npm or
 * tar is not on PATH.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/file.h"
#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/deps/jobs.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/deps/registry_fixture.h"

namespace {

// A file that cannot be read comes back as "?", so a missing lock file shows up as a failed
// comparison and not as an access to an empty value.
std::string read(const std::filesystem::path& path) { return core::read_file(path.string()).value_or("?"); }

// A package tarball as the registry serves it: package/package.json, gzipped.
std::string tarball(const std::filesystem::path& scratch, const std::string& version) {
    // The version is part of the folder and archive names, so both versions can be built in one
    // scratch folder without overwriting each other.
    const auto folder = scratch / ("left-pad-" + version);
    std::filesystem::create_directories(folder / "package");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before tar reads it.
    std::ofstream(folder / "package" / "package.json")
        << R"({"name":"left-pad","version":")" << version << R"(","main":"index.js"})";
    std::ofstream(folder / "package" / "index.js") << "module.exports = () => '" << version << "';\n";
    const auto archive = scratch / ("left-pad-" + version + ".tgz");
    plat::CapturePlan plan;
    // Dereferenced without a check: callers must have made sure that tar is on PATH, which both
    // tests do by skipping first.
    plan.program = *plat::find_program_on_path("tar");
    // -C makes tar enter the folder first, so the entries start with package/ and not with the
    // scratch path.
    plan.args = {"-czf", archive.string(), "-C", folder.string(), "package"};
    auto ran = plat::run_captured(plan, std::chrono::seconds(30));
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(ran && ran->exit_code == 0);
    return read(archive);
}

// Hands events from the worker thread to the test thread. Only the queue is shared and needs the
// lock; the state is changed by the thread that calls run_to_end.
struct Events {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<deps::RunEvent> queue;
    // Applies events as they come until the current run ends.
    bool run_to_end(deps::UpdatesState& state) {
        // One deadline for the whole run, not one per event. It counts only while the queue is
        // empty: events already waiting are still applied after it has passed.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            std::unique_lock hold(lock);
            // The predicate covers spurious wake-ups and also events that were posted before this
            // wait began.
            if (!arrived.wait_until(hold, give_up, [&] { return !queue.empty(); })) return false;
            deps::RunEvent event = std::move(queue.front());
            queue.pop_front();
            // Released before the event is applied, so the worker can go on posting in the
            // meantime.
            hold.unlock();
            if (deps::apply_run_event(state, event, 0).finished) return true;
        }
    }
};

// Needs a run in the state. The text serves as the failure message, so that npm's own output
// explains a bad exit code.
std::string log_text(const deps::UpdatesState& state) {
    std::string text;
    for (std::size_t i = 0; i < static_cast<std::size_t>(state.run->log.count); ++i) text += *state.run->log.line_text(i) + "\n";
    return text;
}

}  // namespace

TEST(NpmJobs, an_update_then_its_rollback_leave_package_json_and_the_lock_as_before) {
    if (!plat::find_program_on_path("npm")) GTEST_SKIP() << "npm is not on PATH";
    if (!plat::find_program_on_path("tar")) GTEST_SKIP() << "tar is not on PATH";
    const auto root = make_unique_temp_folder("tessaloo-deps-npm");
    const auto project = root / "web";
    std::filesystem::create_directories(project);
    // Starts without answers: the package metadata must contain the server's port, which is known
    // only once it listens.
    RecordedServer registry({});
    for (const char* version : {"1.2.0", "1.3.0"})
        registry.set_answer(std::string("/left-pad/-/left-pad-") + version + ".tgz", tarball(root, version));
    const std::string tarballs = registry.base() + "/left-pad/-/left-pad-";
    // The latest tag points at 1.3.0, but the project asks for exactly 1.2.0, so the first install
    // must still take the older one.
    registry.set_answer("/left-pad", R"({"name":"left-pad","dist-tags":{"latest":"1.3.0"},"versions":{)"
                                     R"("1.2.0":{"name":"left-pad","version":"1.2.0","dist":{"tarball":")" +
                                         tarballs + R"(1.2.0.tgz"}},)"
                                         R"("1.3.0":{"name":"left-pad","version":"1.3.0","dist":{"tarball":")" +
                                         tarballs + R"(1.3.0.tgz"}}}})");
    // npm reads its settings from the environment; the runner's children inherit it.
    ScopedEnv env;
    env.set("npm_config_registry", registry.base() + "/");
    // A cache of its own keeps a left-pad from the user's npm cache out of the test.
    env.set("npm_config_cache", (root / "npm-cache").string());
    // Nothing creates this npmrc, so npm finds no user settings there and those of the real user
    // do not apply.
    env.set("npm_config_userconfig", (root / "npmrc").string());
    env.set("npm_config_audit", "false");
    env.set("npm_config_fund", "false");
    env.set("npm_config_update_notifier", "false");
    std::ofstream(project / "package.json") << "{\n  \"name\": \"web\",\n  \"dependencies\": {\n    \"left-pad\": \"1.2.0\"\n  }\n}\n";

    // Declared ahead of the host, whose callbacks refer to it. It has to outlive the detached
    // worker, which is why each job is followed until its end event.
    Events events;
    deps::UpdatesState state;
    deps::JobHost host;
    host.run.project = project.string();
    host.run.post = [&](deps::RunEvent event) {
        std::lock_guard hold(events.lock);
        events.queue.push_back(std::move(event));
        // Notified with the lock still held: the waiter cannot take the last event, return and
        // destroy the condition variable before this call is made.
        events.arrived.notify_all();
    };
    host.run.start_thread = [](std::function<void()> body) {
        std::thread(std::move(body)).detach();
        return true;
    };
    host.run.find_tool = [](const std::string& tool) { return plat::find_program_on_path(tool); };
    std::uint64_t now = 1000;
    // A counter in place of a clock: it gives 1001, 1002 and so on, so no two calls return the
    // same time.
    host.now_ms = [&] { return ++now; };
    std::vector<core::Toast> notices;
    host.notice = [&](core::Toast toast) { notices.push_back(std::move(toast)); };

    deps::install_dependencies(state, "", {"npm", {"install"}}, host);
    ASSERT_TRUE(events.run_to_end(state));
    ASSERT_EQ(state.run->exit_code, 0) << log_text(state);
    // Taken after the install and not before it, because it is this npm run that writes the lock
    // file the rollback must restore.
    const std::string manifest_before = read(project / "package.json");
    const std::string lock_before = read(project / "package-lock.json");
    // Makes sure the starting point really is 1.2.0; without it, equal files at the end would
    // prove little.
    ASSERT_NE(lock_before.find("left-pad-1.2.0.tgz"), std::string::npos) << lock_before;

    const std::vector<deps::Declared> declared = {{"npm", "left-pad", "1.2.0", "package.json", false}};
    deps::update_dependency(state, declared, "npm", "left-pad", "1.3.0", host);
    ASSERT_TRUE(events.run_to_end(state));
    ASSERT_EQ(state.run->exit_code, 0) << log_text(state);
    EXPECT_NE(read(project / "package-lock.json").find("left-pad-1.3.0.tgz"), std::string::npos);
    EXPECT_NE(read(project / "package.json"), manifest_before);
    ASSERT_EQ(state.history.size(), 1u);
    // The record names both files relative to the project, the lock included, although the
    // declaration mentions only package.json.
    EXPECT_EQ(state.history[0].files, (std::vector<std::string>{"package.json", "package-lock.json"}));

    deps::rollback_dependency(state, "npm", "left-pad", host);
    ASSERT_TRUE(events.run_to_end(state));
    EXPECT_EQ(state.run->exit_code, 0) << log_text(state);
    EXPECT_EQ(read(project / "package.json"), manifest_before);
    EXPECT_EQ(read(project / "package-lock.json"), lock_before);
    // Restoring the two files would not change node_modules, so this shows that the rollback also
    // installed 1.2.0 again.
    EXPECT_NE(read(project / "node_modules/left-pad/package.json").find("\"1.2.0\""), std::string::npos);
    EXPECT_TRUE(notices.empty());
    std::filesystem::remove_all(root);
}

TEST(NpmJobs, an_update_writes_the_new_version_in_the_manifests_own_form) {
    if (!plat::find_program_on_path("npm")) GTEST_SKIP() << "npm is not on PATH";
    if (!plat::find_program_on_path("tar")) GTEST_SKIP() << "tar is not on PATH";
    const auto root = make_unique_temp_folder("tessaloo-deps-npm-form");
    RecordedServer registry({});
    for (const char* version : {"1.2.0", "1.3.0"})
        registry.set_answer(std::string("/left-pad/-/left-pad-") + version + ".tgz", tarball(root, version));
    const std::string tarballs = registry.base() + "/left-pad/-/left-pad-";
    registry.set_answer("/left-pad", R"({"name":"left-pad","dist-tags":{"latest":"1.3.0"},"versions":{)"
                                     R"("1.2.0":{"name":"left-pad","version":"1.2.0","dist":{"tarball":")" +
                                         tarballs + R"(1.2.0.tgz"}},)"
                                         R"("1.3.0":{"name":"left-pad","version":"1.3.0","dist":{"tarball":")" +
                                         tarballs + R"(1.3.0.tgz"}}}})");
    ScopedEnv env;
    env.set("npm_config_registry", registry.base() + "/");
    env.set("npm_config_cache", (root / "npm-cache").string());
    env.set("npm_config_userconfig", (root / "npmrc").string());
    env.set("npm_config_audit", "false");
    env.set("npm_config_fund", "false");
    env.set("npm_config_update_notifier", "false");

    // The operator in front of the old version is kept and the number replaced: "~1.2.0" updated
    // to 1.3.0 becomes "~1.3.0", although the old range would not have allowed 1.3.0.
    const struct {
        const char* declared;
        const char* written;
    } cases[] = {
        {"1.2.0", "\"left-pad\": \"1.3.0\""},
        {"~1.2.0", "\"left-pad\": \"~1.3.0\""},
        {"^1.2.0", "\"left-pad\": \"^1.3.0\""},
    };
    for (const auto& c : cases) {
        // A new project for each row, so no lock file or node_modules carries over from the row
        // before. The npm cache under root is shared.
        const auto project = make_unique_temp_folder("tessaloo-deps-npm-form-web");
        std::ofstream(project / "package.json")
            << "{\n  \"name\": \"web\",\n  \"dependencies\": {\n    \"left-pad\": \"" << c.declared << "\"\n  }\n}\n";
        Events events;
        deps::UpdatesState state;
        deps::JobHost host;
        host.run.project = project.string();
        host.run.post = [&](deps::RunEvent event) {
            std::lock_guard hold(events.lock);
            events.queue.push_back(std::move(event));
            events.arrived.notify_all();
        };
        host.run.start_thread = [](std::function<void()> body) {
            std::thread(std::move(body)).detach();
            return true;
        };
        host.run.find_tool = [](const std::string& tool) { return plat::find_program_on_path(tool); };
        std::uint64_t now = 1000;
        host.now_ms = [&] { return ++now; };
        const std::vector<deps::Declared> declared = {{"npm", "left-pad", c.declared, "package.json", false}};
        deps::update_dependency(state, declared, "npm", "left-pad", "1.3.0", host);
        // The run is dereferenced below, so a job that was refused and left no run must end the
        // test here.
        ASSERT_TRUE(state.run) << c.declared;
        ASSERT_TRUE(events.run_to_end(state)) << c.declared;
        ASSERT_EQ(state.run->exit_code, 0) << log_text(state);
        // The search includes the key and the closing quote, so "1.3.0" cannot pass for "^1.3.0"
        // or the other way round.
        EXPECT_NE(read(project / "package.json").find(c.written), std::string::npos)
            << c.declared << "\n" << read(project / "package.json");
        std::filesystem::remove_all(project);
    }
    std::filesystem::remove_all(root);
}
