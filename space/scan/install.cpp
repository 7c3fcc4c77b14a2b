#include "space/scan/install.h"

#include <mutex>
#include <thread>

#include "core/utf8.h"
#include "plat/piped.h"
#include "plat/search_path.h"
#include "space/scan/version.h"

namespace scan {

namespace {

// Splits what a stream gives into lines for the log; the rest waits for more.
class LineFeed {
public:
    LineFeed(const InstallHost& host, std::mutex& lock) : host_(host), lock_(lock) {}
    void read_all(const plat::Stream& stream) {
        char buffer[4096];
        while (true) {
            auto got = plat::read_stream(stream, buffer, sizeof buffer);
            if (!got || *got == 0) break;
            pending_.append(buffer, *got);
            std::size_t end;
            while ((end = pending_.find('\n')) != std::string::npos) {
                send(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
        if (!pending_.empty()) send(pending_);
    }

private:
    void send(std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::lock_guard hold(lock_);
        if (host_.log) host_.log(core::valid_utf8(line));
    }
    const InstallHost& host_;
    std::mutex& lock_;
    std::string pending_;
};

void tell(const InstallHost& host, InstallNotice notice) {
    if (host.notice) host.notice(std::move(notice));
}

}  // namespace

std::string install_title(const ToolRequirement& requirement, const InstallCommand& command) {
    std::string what(tool_word(requirement.tool));
    if (auto wanted = wanted_version(requirement.range)) what += " " + *wanted;
    return "Installing " + what + " with " + command.via;
}

void run_install(const ToolRequirement& requirement, const InstallCommand& command, std::string_view search_path,
                 const InstallHost& host) {
    const std::string title = install_title(requirement, command);
    std::mutex lock;
    if (host.log) host.log(title + ": " + command.line());
    auto program = command.args.empty() ? std::nullopt : plat::find_program_on_path(search_path, command.args.front());
    if (!program) {
        const std::string name = command.args.empty() ? std::string("The command") : command.args.front();
        tell(host, {title + " didn't start", name + " was not found on PATH.", true});
        return;
    }
    plat::PipedLaunch launch;
    launch.program = *program;
    launch.args.assign(command.args.begin() + 1, command.args.end());
    launch.env.emplace_back("PATH", std::string(search_path));
    auto child = plat::start_piped(launch);
    if (!child) {
        tell(host, {title + " didn't start", child.error().message, true});
        return;
    }
    child->input.close();  // an installer that asks a question gets no answer and goes on or stops
    LineFeed output(host, lock), error(host, lock);
    std::thread error_reader([&] { error.read_all(child->error); });
    output.read_all(child->output);
    error_reader.join();
    auto code = child->process.wait();
    child->job.end_job();
    if (!code) {
        tell(host, {title + " failed", code.error().message, true});
    } else if (*code == 0) {
        tell(host, {title + " finished", command.line(), false});
    } else {
        tell(host, {title + " failed", command.line() + " ended with exit code " + std::to_string(*code) + ".", true});
    }
}

bool run_install_action(const ToolRequirement& requirement, const std::vector<std::string>& installers,
                        std::string search_path, const InstallHost& host) {
    auto command = install_command(requirement, installers);
    if (!command) return false;
    auto job = [requirement, command = *command, search_path = std::move(search_path), host] {
        run_install(requirement, command, search_path, host);
    };
    if (host.start_thread)
        host.start_thread(std::move(job));
    else
        job();
    return true;
}

}  // namespace scan
