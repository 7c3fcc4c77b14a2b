// Linux: xdg-open for URLs and for the folder of a file; the editor setting's
// words run directly, without a shell, so no character in them is special.

#include "plat/open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/path.h"
#include "core/text.h"
#include "plat/linux/envlock.h"
#include "plat/linux/started.h"
#include "plat/threadname.h"

extern char** environ;

namespace plat {

namespace {

// A word that could read as an option is given as a path instead.
std::string as_operand(const std::string& path) { return path.starts_with('-') ? "./" + path : path; }

// `ended` gets the opener's exit status (-1 when it was not a plain exit).
// The error is the system's error number.
std::expected<void, int> start_detached(const std::vector<std::string>& words,
                                                std::function<void(int)> ended = {}) {
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = 0;
    {
        std::lock_guard hold(environment_lock());
        error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    }
    started::count_child();
    if (error != 0) return std::unexpected(error);
    // The opener ends quickly; reaping it keeps it from lingering as a zombie.
    std::thread([pid, ended = std::move(ended)] {
        plat::name_this_thread("open-reap");
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended) ended(done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return {};
}

// What xdg-open's exit status says, after "The browser did not start: ";
// nothing for a success. Its own numbers: 3 when no tool to open it was
// found, 4 when opening failed.
std::optional<std::string> opener_status_words(int status) {
    if (status == 0) return std::nullopt;
    return status == 3   ? "xdg-open found no browser to open it with"
           : status == 4 ? "xdg-open could not start the browser"
                         : "xdg-open ended with exit status " + std::to_string(status);
}

// Why xdg-open could not be started, for the user: a missing one is named
// with the package that brings it. `opens` is what it was asked to open.
std::string opener_not_started(int error, std::string_view opens = "the browser") {
    if (error == ENOENT)
        return "xdg-open, which tessaloo opens " + std::string(opens) +
               " with, is not installed. Install the xdg-utils package (on Debian or Ubuntu: sudo apt install "
               "xdg-utils) and try again.";
    return "xdg-open could not be started: " + std::string(std::strerror(error));
}

// What the window says when the link's opener did not start: xdg-open
// (a web address, or a folder to show) or the editor of the settings.
std::string link_not_opened(const std::vector<std::string>& words, int error) {
    if (words.front() == "xdg-open") return opener_not_started(error, "links and folders");
    if (error == ENOENT)
        return "The editor \"" + words.front() + "\" was not found. Check the editor setting in config.toml.";
    return "The editor \"" + words.front() + "\" could not be started: " + std::string(std::strerror(error));
}

std::function<void(int)> report_status(std::function<void(std::string)> failed) {
    return [failed = std::move(failed)](int status) {
        if (!failed) return;
        if (auto words = opener_status_words(status)) failed(std::move(*words));
    };
}

// The folder to show for a file or folder: the one that holds it.
std::string folder_to_show(const std::string& path) {
    std::filesystem::path p = core::path_from_utf8(path);
    std::filesystem::path parent = p.parent_path();
    return core::path_to_utf8(parent.empty() ? std::filesystem::path(".") : parent);
}

}  // namespace

std::expected<OpenOutcome, std::string> open_link(const core::Link& link, std::optional<std::string_view> editor) {
    std::vector<std::string> words;
    if (const auto* url = std::get_if<core::LinkUrl>(&link)) {
        words = {"xdg-open", as_operand(url->url)};
    } else {
        const auto& file = std::get<core::LinkFile>(link);
        core::LinkFile operand{as_operand(file.path), file.line};
        core::EditorCommand command = core::editor_command(operand, editor);
        if (command.kind == core::EditorCommandKind::Refused) return OpenOutcome::Refused;
        if (command.kind == core::EditorCommandKind::Run)
            words = std::move(command.words);
        else
            words = {"xdg-open", as_operand(folder_to_show(file.path))};
    }
    if (auto started = start_detached(words); !started) {
        // The developer's line on standard error; the window says it in plain words.
        std::fprintf(stderr, "tessaloo: cannot open %s: %s\n", core::link_debug_text(link).c_str(),
                     std::strerror(started.error()));
        return std::unexpected(link_not_opened(words, started.error()));
    }
    return OpenOutcome::Started;
}

std::expected<void, std::string> open_page_in_browser(const std::string& page,
                                                      std::function<void(std::string)> failed) {
    if (auto started = start_detached({"xdg-open", as_operand(page)}, report_status(std::move(failed))); !started)
        return std::unexpected(opener_not_started(started.error()));
    return {};
}

std::expected<void, std::string> open_address_in_browser(std::string_view address,
                                                         std::function<void(std::string)> failed) {
    if (!core::ascii_istarts_with(address, "https://") && !core::ascii_istarts_with(address, "http://"))
        return std::unexpected(std::string("only web addresses (http or https) open in the browser"));
    if (auto started = start_detached({"xdg-open", std::string(address)}, report_status(std::move(failed))); !started)
        return std::unexpected(opener_not_started(started.error()));
    return {};
}

}  // namespace plat
