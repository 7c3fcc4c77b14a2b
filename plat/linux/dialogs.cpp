/*
 * Shows file and folder choosers by running zenity or, when that is not on PATH, kdialog as a
 * child process. The two dialog functions build an argument list for the chooser found, hand it to
 * one runner that captures its standard output, and turn that text into paths. The calling thread
 * blocks until the chooser exits. A missing chooser is an error with a message for the user, while
 * a cancelled dialog is a normal, empty result.
 */
#include "plat/dialogs.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "plat/linux/envlock.h"
#include "plat/linux/started.h"
#include "plat/paths.h"

extern char** environ;

namespace plat {

namespace {

bool on_path(const std::string& program) {
    std::string path = env("PATH").value_or("");
    std::size_t start = 0;
    // With "<=" an empty tail after a last colon is still looked at and then skipped like other
    // empty entries: "/usr/bin::/bin" gives "/usr/bin", "" and "/bin", and only the first and
    // third are tried.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs the chooser with its arguments (no shell in between) and returns what
// it printed, or nothing when it was cancelled.
std::optional<std::string> run_chooser(const std::vector<std::string>& args) {
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of started programs. The copy that dup2 makes on
    // descriptor 1 does not inherit the flag, so the chooser still has its output.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    std::vector<char*> argv;
    // These pointers borrow from args, which must stay unchanged until the spawn is done.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = 0;
    {
        // The spawn walks environ, both for the PATH search and to copy it to the child, so no
        // setenv may run meanwhile.
        std::lock_guard hold(environment_lock());
        spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    started::count_child();
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The output is read to its end before waitpid: a chooser that fills the pipe would otherwise
    // block on its write while this side waits for its exit. The end is seen only because the
    // parent's write end is closed by now.
    std::string out;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // A signal can interrupt the wait, which is then simply taken up again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    // Cancelling ends a chooser with a non-zero status, so that, a crash and a failed start all
    // come out as "nothing chosen".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> zenity_args(const FileDialogKind& kind, const std::string& title,
                                     const std::optional<std::string>& start) {
    std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + title};
    // The closing slash makes zenity open inside the folder instead of selecting it in its parent.
    // A start that is no existing folder is dropped.
    std::string folder = start && is_folder(*start) ? *start + "/" : "";
    if (std::holds_alternative<PickFolder>(kind)) {
        args.push_back("--directory");
        if (!folder.empty()) args.push_back("--filename=" + folder);
    } else if (const auto* open = std::get_if<OpenFile>(&kind)) {
        // zenity wants the name before the pattern, as in "Images | *.png"; kdialog takes them the
        // other way round, "*.png|Images".
        args.push_back("--file-filter=" + open->filter_name + " | " + open->filter_pattern);
        if (!folder.empty()) args.push_back("--filename=" + folder);
    } else if (const auto* save = std::get_if<SaveFile>(&kind)) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        args.push_back("--file-filter=" + save->filter_name + " | " + save->filter_pattern);
        args.push_back("--filename=" + folder + save->suggested_name);
    }
    return args;
}

std::vector<std::string> kdialog_args(const FileDialogKind& kind, const std::string& title,
                                      const std::optional<std::string>& start) {
    // kdialog takes the start folder as a positional argument, so there must be one: the home
    // folder stands in.
    std::string folder = start && is_folder(*start) ? *start : home_dir();
    if (std::holds_alternative<PickFolder>(kind))
        return {"kdialog", "--title", title, "--getexistingdirectory", folder};
    if (const auto* open = std::get_if<OpenFile>(&kind))
        return {"kdialog", "--title", title, "--getopenfilename", folder,
                open->filter_pattern + "|" + open->filter_name};
    // Folder and open requests have returned above; std::get throws if kind holds anything but
    // SaveFile here.
    const auto& save = std::get<SaveFile>(kind);
    return {"kdialog", "--title", title, "--getsavefilename", folder + "/" + save.suggested_name,
            save.filter_pattern + "|" + save.filter_name};
}

// The save choosers do not add the extension themselves.
std::string with_default_extension(std::string path, const FileDialogKind& kind) {
    const auto* save = std::get_if<SaveFile>(&kind);
    if (!save || save->default_extension.empty()) return path;
    // Only the part after the last slash is searched for a dot, so with "txt" the path
    // "/a.b/report" becomes "/a.b/report.txt", while "/a.b/report.md" stays as it is.
    std::size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.find('.') == std::string::npos) path += "." + save->default_extension;
    return path;
}

constexpr const char* kNoChooser =
    "No file chooser was found on this desktop. Install zenity or kdialog to pick files and folders.";

}  // namespace

// The error is set only when no chooser exists; a cancelled dialog gives an empty list.
std::expected<std::vector<std::string>, std::string> run_files_dialog(WindowHandle, const OpenFile& filter,
                                                                      const std::string& title,
                                                                      const std::optional<std::string>& start_folder) {
    // One path a line: a line break is the one character a chosen name
    // practically never holds (zenity's own separator, "|", may be in one).
    std::vector<std::string> args;
    if (on_path("zenity")) {
        args = zenity_args(filter, title, start_folder);
        args.push_back("--multiple");
        args.push_back("--separator=\n");
    } else if (on_path("kdialog")) {
        args = kdialog_args(filter, title, start_folder);
        args.push_back("--multiple");
        args.push_back("--separate-output");
    } else {
        return std::unexpected(std::string(kNoChooser));
    }
    std::vector<std::string> paths;
    const std::optional<std::string> chosen = run_chooser(args);
    if (!chosen) return paths;
    std::size_t start = 0;
    // For "/a\n/b" the first pass takes "/a" and moves start to 3, the second takes "/b" and sets
    // start to 6, past the size of 5, which ends the loop.
    while (start <= chosen->size()) {
        std::size_t end = chosen->find('\n', start);
        if (end == std::string::npos) end = chosen->size();
        std::string line = chosen->substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(std::move(line));
        start = end + 1;
    }
    return paths;
}

// Has three outcomes: an error text when no chooser exists, an empty optional when nothing was
// chosen, or the path, with the default extension added for a save.
std::expected<std::optional<std::string>, std::string> run_file_dialog(WindowHandle, const FileDialogKind& kind,
                                                                       const std::string& title,
                                                                       const std::optional<std::string>& start_folder) {
    std::optional<std::string> chosen;
    if (on_path("zenity"))
        chosen = run_chooser(zenity_args(kind, title, start_folder));
    else if (on_path("kdialog"))
        chosen = run_chooser(kdialog_args(kind, title, start_folder));
    else
        return std::unexpected(std::string(kNoChooser));
    if (!chosen) return std::optional<std::string>();
    return std::optional<std::string>(with_default_extension(*chosen, kind));
}

}  // namespace plat
