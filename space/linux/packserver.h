#pragma once
// The pack's server: the program inside the pack's WSL distribution that
// the workspace talks to. Starting it (a free port, a fresh secret token
// handed over through WSL's environment bridge, a job that ends it with
// the record), and proving that it answers: a "ping" and an "auth" line,
// tried straight into WSL's virtual machine over a Hyper-V socket and
// through WSL's forwarding of 127.0.0.1. The server proves itself before it
// is given the token (space/linux/server/proof.h).

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/hvsocket.h"
#include "plat/job.h"
#include "plat/launch.h"
#include "plat/loopback.h"
#include "plat/piped.h"
#include "plat/processes.h"

namespace pack {

inline constexpr std::uint16_t kDefaultServerPort = 47390;
inline constexpr std::string_view kServerProgram = "/usr/local/bin/tessaloo-server";
inline constexpr std::string_view kTokenVariable = "TESSALOO_SERVER_TOKEN";
inline constexpr std::size_t kTokenBytes = 16;
// A reply line longer than this is not the server's.
inline constexpr std::size_t kMaxReply = 8192;

// The routes to the server.
inline constexpr std::uint8_t kVmRoute = 0;        // Hyper-V socket into WSL's virtual machine
inline constexpr std::uint8_t kLoopbackRoute = 1;  // 127.0.0.1, forwarded by WSL
inline constexpr std::uint8_t kNoRoute = 2;

// How long the server's ping waits for each step.
struct ServerTimes {
    std::chrono::milliseconds tcp_connect{2000};
    std::chrono::milliseconds vm_connect{50};
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds answer{20000};  // for the first answer after a start
    std::chrono::milliseconds pass_pause{25};
};

// Connects to a service of a virtual machine; the system's Hyper-V socket
// unless a test puts another in.
using VmConnect = std::function<std::expected<plat::TcpStream, std::string>(
    const plat::Guid& vm, const plat::Guid& service, std::chrono::milliseconds timeout)>;

// One started server. Whoever holds the record owns the server: dropping
// it ends the wsl.exe process and everything in its job.
struct PackServer {
    plat::Child process;  // wsl.exe running the server
    plat::JobGuard job;   // empty when no job could be made
    std::string token;    // never on a command line, in a file or in a log
    std::uint16_t port = kDefaultServerPort;
    bool vm_id_known = false;
    plat::Guid vm_id;  // WSL's virtual machine, once found
    std::uint8_t route = kNoRoute;
    ServerTimes times;
    VmConnect connect_vm;  // empty: plat::connect_hyperv_socket

    PackServer() = default;
    PackServer(PackServer&&) noexcept = default;
    PackServer& operator=(PackServer&& other) noexcept;
    PackServer(const PackServer&) = delete;
    PackServer& operator=(const PackServer&) = delete;
    ~PackServer() { stop(); }

    // Kills the process, waits for it and ends its job; safe to call twice.
    void stop();
};

// An open connection with the bytes read past the last line.
struct ServerStream {
    plat::TcpStream stream;
    std::string buffer;
    std::chrono::milliseconds read_timeout{5000};
};

struct PingResult {
    ServerStream stream;
    std::chrono::steady_clock::duration took{};  // from "ping" to the accepted "auth"
};

// 47390 when it is free on 127.0.0.1, else a port the system picks (47390
// again if even that fails).
std::uint16_t choose_server_port();

// Appends each byte as two lower-case hexadecimal digits.
void hex_append(std::span<const std::uint8_t> bytes, std::string& out);

// WSLENV for the server's wsl.exe: the old value (none or empty: nothing)
// gains the token variable with the flag that copies it into Linux.
std::string wslenv_value(std::optional<std::string_view> old);

// The start of wsl.exe running the server on the port, with the token and
// WSLENV in the child's environment only.
plat::PipedLaunch server_launch(std::string wsl_program, std::uint16_t port, const std::string& token,
                                std::optional<std::string_view> old_wslenv);

// The Hyper-V service id of a vsock port: the port in the first field and
// the fields of the Linux vsock template in the rest.
plat::Guid hyperv_service_id(std::uint16_t port);

std::expected<PackServer, std::string> start_pack_server();
// The start through this wsl program, found already.
std::expected<PackServer, std::string> start_pack_server_through(const std::string& wsl_program);
void stop_pack_server(PackServer server);

// Sends the request and a line feed, then reads one line (or to the end of
// the stream); the reply without white space at its end.
std::expected<std::string, std::string> exchange_line(ServerStream& stream, std::string_view request);

// One "ping NONCE" and, once the reply proved the server holds the token,
// "auth TOKEN" over the route; finds the VM id for route 0 first when it is
// not known.
std::expected<PingResult, std::string> ping_pack_server(PackServer& server, std::uint8_t route);

// Pings until the server answers or the answer time has passed; the route
// chosen (route 0 when it works), stored in the record.
std::expected<std::uint8_t, std::string> wait_for_pack_server(PackServer& server);

// The wait, and then 127.0.0.1 must work too, whichever route answered.
std::expected<void, std::string> check_pack_link(PackServer& server);

// The GUID after "--vm-id" on a wslhost/wslrelay command line.
std::optional<plat::Guid> vm_id_from_command_line(std::string_view line);

// The first wslhost.exe or wslrelay.exe process (any letter case) whose
// readable command line carries the id.
std::optional<plat::Guid> find_vm_id_in(const std::vector<plat::ProcessEntry>& processes,
                                        const std::function<std::optional<std::string>(std::uint32_t)>& command_line);

// WSL's virtual machine id, from its running wslhost or wslrelay process.
std::optional<plat::Guid> find_wsl_vm_id();

}  // namespace pack
