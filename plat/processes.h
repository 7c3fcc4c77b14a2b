#pragma once
// The processes running on this machine, and the command line of one of
// them, as the system reports them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ProcessEntry {
    std::uint32_t id = 0;
    std::string name;  // the executable's file name, without its folder
    std::uint32_t parent_id = 0;  // the process that started it (0: none known)
};

// Every running process; empty when the system gives no list.
std::vector<ProcessEntry> list_processes();

// The process `root` and every process that descends from it, or more (at
// worst every running process) where the system cannot tell a process's
// children alone. Cheaper than the whole list where it can: a monitor that
// watches its own few processes once a second need not read all of them.
std::vector<ProcessEntry> list_process_family(std::uint32_t root);

// The whole command line of a process, or nothing when it cannot be read
// (the process has ended or belongs to someone else).
std::optional<std::string> process_command_line(std::uint32_t id);

}  // namespace plat
