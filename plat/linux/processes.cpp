#include "plat/processes.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace plat {

namespace {

std::optional<std::string> read_proc_file(std::uint32_t id, const char* name) {
    std::ifstream file("/proc/" + std::to_string(id) + "/" + name, std::ios::binary);
    if (!file) return std::nullopt;
    // A process that ends while it is read fails the read (ESRCH), which the
    // stream reports by throwing: it is gone, as if it had never been listed.
    try {
        return std::string(std::istreambuf_iterator<char>(file), {});
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
        // The executable's name as the kernel keeps it; a process without a
        // command line (a kernel thread) has no executable.
        auto command = read_proc_file(id, "cmdline");
        if (!command || command->empty()) continue;
        std::string program = command->substr(0, command->find('\0'));
        if (const auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
        out.push_back({id, std::move(program)});
    }
    return out;
}

std::optional<std::string> process_command_line(std::uint32_t id) {
    auto command = read_proc_file(id, "cmdline");
    if (!command || command->empty()) return std::nullopt;
    // The arguments are kept apart by zero bytes; the line shows them with spaces.
    while (!command->empty() && command->back() == '\0') command->pop_back();
    for (char& c : *command)
        if (c == '\0') c = ' ';
    return command;
}

}  // namespace plat
