#include "plat/processes.h"

#include <dirent.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "plat/linux/procfs.h"
#include "plat/linux/started.h"
#include "plat/paths.h"

namespace plat {

namespace {

std::uint32_t parent_of(std::string_view stat) {
    const auto fields = procfs::stat_fields(stat);
    std::uint32_t parent = 0;
    if (fields.size() > 1) std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), parent);
    return parent;
}

std::optional<std::uint32_t> number_of(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The executable's name from the command line, which the kernel does not
// cut short; empty for a process without one (a kernel thread, one that has
// just ended).
std::string program_of(std::uint32_t id) {
    std::string program;
    if (auto command = procfs::read_record(id, "cmdline"); command && !command->empty()) {
        program = command->substr(0, command->find('\0'));
        if (const auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    }
    return program;
}

// The entry of one process from its stat and command line; nothing once it
// has ended. A process without a command line goes by the kernel's short
// name for it.
std::optional<ProcessEntry> entry_of(std::uint32_t id) {
    auto stat = procfs::read_record(id, "stat");
    if (!stat) return std::nullopt;
    std::string program = program_of(id);
    if (program.empty()) program = std::string(procfs::stat_name(*stat));
    return ProcessEntry{id, std::move(program), parent_of(*stat)};
}

// The entry of a process whose parent is known: its stat is read only when
// it has no command line to name it.
std::optional<ProcessEntry> child_entry_of(std::uint32_t id, std::uint32_t parent) {
    std::string program = program_of(id);
    if (program.empty()) {
        auto entry = entry_of(id);
        if (entry) entry->parent_id = parent;
        return entry;
    }
    return ProcessEntry{id, std::move(program), parent};
}

// The children of a process: each of its threads lists the ones it started
// in /proc/<id>/task/<thread>/children. Nothing when the kernel keeps no
// such list (it is a build option), told apart from a process without children.
std::optional<std::vector<std::uint32_t>> children_of(std::uint32_t id) {
    const std::string folder = "/proc/" + std::to_string(id) + "/task";
    DIR* threads = ::opendir(folder.c_str());
    if (!threads) return std::vector<std::uint32_t>{};  // ended meanwhile
    std::vector<std::uint32_t> out;
    bool listed = false;
    while (const dirent* thread = ::readdir(threads)) {
        if (!number_of(thread->d_name)) continue;  // "." and ".."
        auto text = procfs::read_path(folder + "/" + thread->d_name + "/children");
        if (!text) continue;
        listed = true;
        std::string_view rest = *text;
        while (!rest.empty()) {
            const auto space = rest.find(' ');
            if (auto child = number_of(rest.substr(0, space))) out.push_back(*child);
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
    }
    ::closedir(threads);
    if (!listed) return std::nullopt;
    return out;
}

// The program's own children. Reading them means reading the list of each
// of its threads, most of what a family read costs, and they change only
// when the program starts one (each start is counted) or one ends (its entry
// is then gone). The ids read last stand until another child starts, for at
// most ten seconds, so that a child started some other way is seen too.
struct OwnChildren {
    std::uint64_t started = 0;
    std::chrono::steady_clock::time_point read_at;
    std::vector<std::uint32_t> ids;
};
constexpr auto kOwnChildrenKept = std::chrono::seconds(10);
std::mutex own_children_mutex;
std::optional<OwnChildren> own_children;

// The children of this program; `remembered` tells ids kept from an
// earlier read, which may since have been taken by other processes.
std::optional<std::vector<std::uint32_t>> own_children_of(std::uint32_t own, bool& remembered) {
    // Counted before the read: a child started while it runs makes the next read whole.
    const std::uint64_t started_now = started::children();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(own_children_mutex);
    remembered = own_children && own_children->started == started_now && now - own_children->read_at < kOwnChildrenKept;
    if (remembered) return own_children->ids;
    auto read = children_of(own);
    if (read) own_children = OwnChildren{started_now, now, *read};
    else own_children.reset();
    return read;
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
    std::vector<ProcessEntry> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto id = number_of(entry.path().filename().string());
        if (!id) continue;
        if (auto process = entry_of(*id)) out.push_back(std::move(*process));  // else ended since the folder was listed
    }
    return out;
}

std::vector<ProcessEntry> list_process_family(std::uint32_t root) {
    std::vector<ProcessEntry> out;
    // Each process waits with its parent, found in the parent's list, and
    // whether that list was remembered: its parent is then read again.
    struct Waiting {
        std::uint32_t id;
        std::optional<std::uint32_t> parent;
        bool remembered = false;
    };
    std::vector<Waiting> waiting{{root, std::nullopt}};
    std::unordered_set<std::uint32_t> seen{root};
    const std::uint32_t own = own_process_id();
    while (!waiting.empty()) {
        const Waiting next = waiting.back();
        waiting.pop_back();
        std::optional<ProcessEntry> process;
        if (!next.parent) process = entry_of(next.id);
        else if (!next.remembered) process = child_entry_of(next.id, *next.parent);
        else if ((process = entry_of(next.id)) && process->parent_id != *next.parent) continue;
        if (!process) continue;
        bool remembered = false;
        auto children = next.id == own ? own_children_of(own, remembered) : children_of(next.id);
        if (!children) return list_processes();
        out.push_back(std::move(*process));
        for (std::uint32_t child : *children)
            if (seen.insert(child).second) waiting.push_back({child, next.id, remembered});
    }
    return out;
}

std::optional<std::string> process_command_line(std::uint32_t id) {
    auto command = procfs::read_file(id, "cmdline");
    if (!command || command->empty()) return std::nullopt;
    // The arguments are kept apart by zero bytes; the line shows them with spaces.
    while (!command->empty() && command->back() == '\0') command->pop_back();
    for (char& c : *command)
        if (c == '\0') c = ' ';
    return command;
}

}  // namespace plat
