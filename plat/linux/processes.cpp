#include "plat/processes.h"

#include <charconv>
#include <filesystem>

#include "plat/linux/procfs.h"

namespace plat {

namespace {

std::uint32_t parent_of(std::string_view stat) {
    const auto fields = procfs::stat_fields(stat);
    std::uint32_t parent = 0;
    if (fields.size() > 1) std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), parent);
    return parent;
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
    std::vector<ProcessEntry> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        std::uint32_t id = 0;
        const auto [end, code] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (code != std::errc{} || end != name.data() + name.size()) continue;
        auto stat = procfs::read_file(id, "stat");
        if (!stat) continue;  // ended since the folder was listed
        // The executable's name from the command line, which the kernel does
        // not cut short; a process without one (a kernel thread, one that
        // has just ended) goes by the kernel's short name for it.
        std::string program;
        if (auto command = procfs::read_file(id, "cmdline"); command && !command->empty()) {
            program = command->substr(0, command->find('\0'));
            if (const auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
        }
        if (program.empty()) program = std::string(procfs::stat_name(*stat));
        out.push_back({id, std::move(program), parent_of(*stat)});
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
