#pragma once
// Reading the kernel's per-process files under /proc.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::procfs {

// The whole of /proc/<id>/<name>; nothing when it cannot be read (the
// process has ended, or the kernel keeps it closed).
std::optional<std::string> read_file(std::uint32_t id, const char* name);
// The same for a file of the whole machine, such as /proc/stat.
std::optional<std::string> read_path(const std::string& path);
// The same for a file the kernel gives in one piece (stat, statm, cmdline):
// a read that comes back short of its buffer is its end, so most take one
// call fewer. Not for the lists (children, status), which may come short
// before their end.
std::optional<std::string> read_record(std::uint32_t id, const char* name);

// The fields of a /proc/<id>/stat line that follow the command name: the
// name stands in parentheses and may hold spaces and parentheses itself, so
// the fields begin after the last ")". Element 0 is the state (field 3 of
// proc(5)); field N of proc(5) is element N - 3.
std::vector<std::string_view> stat_fields(std::string_view line);

// The command name between the parentheses of a stat line.
std::string_view stat_name(std::string_view line);

}  // namespace plat::procfs
