/*
 * Finds out which TCP ports a set of processes listens on by joining two views the kernel keeps
 * apart. The tables under /proc/net give the port and inode of each listening socket but no
 * process, while the links in /proc/<id>/fd give the inodes a process holds; the inode is the key
 * between them. Both public queries read the two sides afresh on each call and keep nothing
 * between calls.
 */
#include "plat/ports.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "plat/linux/procfs.h"

namespace plat {

namespace {

// The kernel's state number for a listening socket in /proc/net/tcp.
constexpr std::string_view kListenState = "0A";

// The socket inodes a process holds: its descriptors that link to "socket:[N]".
void add_socket_inodes(std::uint32_t process, std::vector<std::uint64_t>& inodes) {
    // A folder that cannot be opened gives an empty iteration, so a process that has ended adds no
    // inodes.
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code link_error;
        const std::string target = std::filesystem::read_symlink(entry.path(), link_error).string();
        if (link_error || !target.starts_with("socket:[") || !target.ends_with(']')) continue;
        std::uint64_t inode = 0;
        // The prefix "socket:[" is 8 characters long: in "socket:[4711]" the digits run from
        // offset 8 up to the bracket at 12.
        const char* first = target.data() + 8;
        const char* last = target.data() + target.size() - 1;
        if (std::from_chars(first, last, inode).ec == std::errc{}) inodes.push_back(inode);
    }
}

struct Listener {
    std::uint16_t port = 0;
    std::uint64_t inode = 0;
};

// One table of /proc/net (tcp or tcp6): "sl local_address rem_address st
// tx:rx tr:when retrnsmt uid timeout inode ...", the local address as HEX:PORT.
// Every user's sockets are listed, whoever may look into their processes.
void add_listeners(std::string_view table, std::vector<Listener>& out) {
    bool header = true;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (std::exchange(header, false)) continue;
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            while (at < line.size() && line[at] == ' ') ++at;
            // Columns are padded with runs of spaces; trailing ones leave `stop` equal to `at`, so
            // no empty field is added.
            const std::size_t stop = std::min(line.find(' ', at), line.size());
            if (stop > at) fields.push_back(line.substr(at, stop - at));
            at = stop;
        }
        // Counting from 0, field 1 is the local address, 3 the state and 9 the inode, as tx:rx and
        // tr:when take one field each.
        if (fields.size() < 10 || fields[3] != kListenState) continue;
        Listener listener;
        if (std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), listener.inode).ec != std::errc{})
            continue;
        const std::string_view local = fields[1];
        const std::size_t colon = local.rfind(':');
        if (colon == std::string_view::npos) continue;
        // The port is hexadecimal: "0100007F:1F90" gives 8080.
        if (std::from_chars(local.data() + colon + 1, local.data() + local.size(), listener.port, 16).ec ==
                std::errc{} &&
            listener.port)
            out.push_back(listener);
    }
}

// The machine's listening sockets, IPv4 and IPv6; `readable` false when
// neither table could be read.
std::vector<Listener> all_listeners(bool& readable) {
    std::vector<Listener> out;
    readable = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
        if (auto text = procfs::read_path(table)) {
            // One readable table is enough, even if it lists no listener.
            readable = true;
            add_listeners(*text, out);
        }
    return out;
}

std::vector<std::uint64_t> socket_inodes(std::span<const std::uint32_t> processes) {
    std::vector<std::uint64_t> inodes;
    // 0 is what process_id gives for a child without a positive native id.
    for (std::uint32_t process : processes)
        if (process != 0) add_socket_inodes(process, inodes);
    return inodes;
}

}  // namespace

std::uint32_t process_id(const Child& child) {
    return child.native() > 0 ? static_cast<std::uint32_t>(child.native()) : 0;
}

std::vector<std::uint16_t> listening_ports(std::span<const std::uint32_t> processes) {
    const std::vector<std::uint64_t> inodes = socket_inodes(processes);
    std::vector<std::uint16_t> out;
    if (inodes.empty()) return out;
    bool readable = false;
    for (const Listener& listener : all_listeners(readable))
        if (std::ranges::find(inodes, listener.inode) != inodes.end()) out.push_back(listener.port);
    // A port open on both IPv4 and IPv6 comes up twice; unique drops only neighbours, hence the
    // sort first.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

PortHolder port_holder(std::uint16_t port, std::span<const std::uint32_t> processes) {
    bool readable = false;
    const std::vector<Listener> listeners = all_listeners(readable);
    if (!readable) return PortHolder::unknown;
    // Read after the tables: a socket these processes open in between is then missing from
    // `listeners`, not mistaken for another's.
    const std::vector<std::uint64_t> inodes = socket_inodes(processes);
    bool listed = false;
    for (const Listener& listener : listeners) {
        if (listener.port != port) continue;
        listed = true;
        // One foreign listener on the port decides it, even if these processes hold it too, say on
        // the other IP version.
        if (std::ranges::find(inodes, listener.inode) == inodes.end()) return PortHolder::another;
    }
    return listed ? PortHolder::these : PortHolder::unknown;
}

}  // namespace plat
