#include "plat/ports.h"

// winsock2 before windows.h, as iphlpapi.h wants.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include "plat/win32/wine.h"

#include <algorithm>
#include <span>
#include <vector>

namespace plat {

namespace {

// Reads one listener table (IPv4 or IPv6) with the owning process of each
// row. The table can grow between the size question and the read: it is
// asked again a few times.
template <typename Table>
std::vector<unsigned char> listener_table(ULONG family) {
    constexpr int kTries = 4;
    std::vector<unsigned char> buffer(sizeof(Table));
    for (int attempt = 0; attempt < kTries; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD status =
            GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (status == NO_ERROR) return buffer;
        if (status != ERROR_INSUFFICIENT_BUFFER) return {};
        buffer.resize(size);
    }
    return {};
}

template <typename Table>
void add_rows(ULONG family, std::span<const std::uint32_t> processes, std::vector<std::uint16_t>& out) {
    const std::vector<unsigned char> buffer = listener_table<Table>(family);
    if (buffer.empty()) return;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        if (std::ranges::find(processes, row.dwOwningPid) == processes.end()) continue;
        // The port is kept in network byte order in the low 16 bits.
        const auto port = ntohs(static_cast<u_short>(row.dwLocalPort & 0xFFFF));
        if (port != 0) out.push_back(port);
    }
}

// The owning process of every listener on `port` in one table; false when
// the table could not be read.
template <typename Table>
bool add_owners(ULONG family, std::uint16_t port, std::vector<DWORD>& owners) {
    const std::vector<unsigned char> buffer = listener_table<Table>(family);
    if (buffer.empty()) return false;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        if (ntohs(static_cast<u_short>(row.dwLocalPort & 0xFFFF)) == port) owners.push_back(row.dwOwningPid);
    }
    return true;
}

}  // namespace

std::uint32_t process_id(const Child& child) {
    if (child.native() == -1) return 0;
    return GetProcessId(reinterpret_cast<HANDLE>(child.native()));
}

std::vector<std::uint16_t> listening_ports(std::span<const std::uint32_t> processes) {
    std::vector<std::uint16_t> out;
    add_rows<MIB_TCPTABLE_OWNER_PID>(AF_INET, processes, out);
    add_rows<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, processes, out);
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

PortHolder port_holder(std::uint16_t port, std::span<const std::uint32_t> processes) {
    // Wine's table names wine's own processes at best: who holds a socket
    // opened elsewhere on the machine cannot be told there.
    if (win32::under_wine()) return PortHolder::unknown;
    std::vector<DWORD> owners;
    const bool v4 = add_owners<MIB_TCPTABLE_OWNER_PID>(AF_INET, port, owners);
    const bool v6 = add_owners<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port, owners);
    if ((!v4 && !v6) || owners.empty()) return PortHolder::unknown;
    for (DWORD owner : owners)
        if (std::ranges::find(processes, owner) == processes.end()) return PortHolder::another;
    return PortHolder::these;
}

}  // namespace plat
