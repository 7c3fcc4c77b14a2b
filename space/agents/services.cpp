#include "space/agents/services.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/piped.h"
#include "space/agents/inside.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool is_process_name(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        const bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '-' || ch == '_';
        if (!word) return false;
    }
    return true;
}

void procfile_services(const fs::path& project, std::vector<DetectedService>& out) {
    auto text = core::read_file(core::path_to_utf8(project / "Procfile"));
    if (!text) return;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, colon));
        const std::string_view command = trim(line.substr(colon + 1));
        if (!is_process_name(name) || command.empty()) continue;
        out.push_back({std::string(name), "", std::string(command), "", false, std::nullopt});
    }
}

void package_service(const fs::path& project, const std::string& dir, std::vector<DetectedService>& out) {
    const fs::path folder = dir.empty() ? project : project / core::path_from_utf8(dir);
    auto text = core::read_file(core::path_to_utf8(folder / "package.json"));
    if (!text) return;
    std::optional<core::Json> package = core::json_parse(*text);
    const core::Json* scripts = package ? package->get("scripts") : nullptr;
    if (!scripts || !scripts->is_object()) return;
    for (std::string_view script : {"dev", "start"}) {
        const core::Json* value = scripts->get(script);
        if (!value || !value->as_string()) continue;
        const core::Json* name = package->get("name");
        std::string shown = name && name->as_string() && !name->as_string()->empty()
                                ? std::string(*name->as_string())
                                : (dir.empty() ? core::path_to_utf8(project.filename()) : dir);
        out.push_back({std::move(shown), dir, "npm run " + std::string(script), "", false, std::nullopt});
        return;
    }
}

}  // namespace

std::vector<DetectedService> detect_services(std::string_view project_text) {
    const fs::path project = core::path_from_utf8(project_text);
    std::vector<DetectedService> found;
    procfile_services(project, found);
    package_service(project, "", found);
    std::error_code ec;
    std::vector<std::string> folders;
    for (fs::directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = core::path_to_utf8(it->path().filename());
        if (name.starts_with('.') || name == "node_modules") continue;
        // Links are left alone: a folder of the project is one it holds.
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) package_service(project, folder, found);
    return found;
}

// The output of one entry, shared with its reader threads.
struct ServiceLog {
    mutable std::mutex mutex;
    std::deque<std::string> lines;
    std::size_t bytes = 0;

    void add_line(std::string line) {
        std::lock_guard lock(mutex);
        bytes += line.size();
        lines.push_back(std::move(line));
        while (!lines.empty() && (lines.size() > kLogMaxLines || bytes > kLogMaxBytes)) {
            bytes -= lines.front().size();
            lines.pop_front();
        }
    }
};

struct ServiceRunner::Running {
    plat::PipedChild child;
    std::shared_ptr<ServiceLog> log = std::make_shared<ServiceLog>();
    std::atomic<int> open_streams{2};
    std::thread output, error;
    bool reaped = false;  // waited for: its id may belong to another process now

    // Ends the job unless it ended already, and waits for the readers.
    void end() {
        if (reaped) return;
        child.job.end_job();
        child.process.terminate();
        reap();
    }
    void reap() {
        if (output.joinable()) output.join();
        if (error.joinable()) error.join();
        std::ignore = child.process.wait();
        reaped = true;
    }
};

namespace {

void read_lines(const plat::Stream& stream, ServiceLog& log, std::atomic<int>& open_streams) {
    std::string pending;
    char buffer[4096];
    while (true) {
        auto got = plat::read_stream(stream, buffer, sizeof buffer);
        if (!got || *got == 0) break;
        pending.append(buffer, *got);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pending.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            log.add_line(std::move(line));
        }
        pending.erase(0, start);
        if (pending.size() > kLogMaxBytes) {
            log.add_line(std::move(pending));
            pending.clear();
        }
    }
    if (!pending.empty()) log.add_line(std::move(pending));
    --open_streams;
}

}  // namespace

ServiceRunner::ServiceRunner() = default;

ServiceRunner::~ServiceRunner() {
    for (auto& [id, running] : running_) running->end();
}

std::expected<void, std::string> ServiceRunner::start(const ProcessEntry& entry, std::string_view project) {
    if (running(entry.id)) return std::unexpected(entry.name + " is running already.");
    const std::string shown_dir = entry.dir.empty() ? std::string("the project folder") : entry.dir;
    std::optional<fs::path> folder = resolved_inside(core::path_from_utf8(project), entry.dir);
    if (!folder) return std::unexpected(shown_dir + " is outside the project.");
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) return std::unexpected(shown_dir + " is not a folder of the project.");
    if (entry.cmd.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::unexpected(entry.name + " has no command to run.");

    plat::PipedLaunch launch;
    launch.folder = core::path_to_utf8(*folder);
    launch.command_line = entry.build.empty() ? entry.cmd : entry.build + " && " + entry.cmd;
    auto child = plat::start_piped(launch);
    if (!child) return std::unexpected(child.error().message);

    auto running = std::make_unique<Running>();
    if (auto old = running_.find(entry.id); old != running_.end()) {
        // It ended by itself: its readers have seen the end already.
        if (!old->second->reaped) old->second->reap();
        running->log = old->second->log;  // one log for the entry's whole life
        running_.erase(old);
    }
    running->child = std::move(*child);
    running->child.input.close();  // a service reads nothing from us
    Running& r = *running;
    r.output = std::thread([&r] { read_lines(r.child.output, *r.log, r.open_streams); });
    r.error = std::thread([&r] { read_lines(r.child.error, *r.log, r.open_streams); });
    running_[entry.id] = std::move(running);
    return {};
}

void ServiceRunner::stop(const ProcessEntry& entry) {
    auto found = running_.find(entry.id);
    if (found == running_.end()) return;
    if (found->second->reaped) return;
    found->second->end();
    found->second->log->add_line("Stopped");
}

bool ServiceRunner::running(std::uint64_t id) const {
    auto found = running_.find(id);
    return found != running_.end() && !found->second->reaped && found->second->open_streams.load() > 0;
}

std::vector<std::string> ServiceRunner::log(std::uint64_t id) const {
    auto found = running_.find(id);
    if (found == running_.end()) return {};
    std::lock_guard lock(found->second->log->mutex);
    return {found->second->log->lines.begin(), found->second->log->lines.end()};
}

}  // namespace agents
