/*
 * Starts a server process through wsl.exe and talks to it in lines of text until it has shown that
 * it holds the shared token. start_pack_server_through fills a PackServer with a port, a fresh
 * token and the child process; wait_for_pack_server then pings that record over the two routes and
 * stores the one that answered. Each ping opens a connection of its own and hands it back in the
 * PingResult, so dropping the result closes it. The virtual machine's id comes from the command
 * lines of running WSL processes and stays in the record, so later pings skip the search.
 */
#include "space/linux/packserver.h"

#include <array>
#include <thread>

#include "core/names.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "plat/random.h"
#include "plat/search_path.h"
#include "plat/sockets.h"
#include "space/linux/server/proof.h"

namespace pack {

namespace {

// White space is the space and the characters from tab to carriage return, whatever the locale.
// The words are views into the text and hold only while the caller's string lives.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
        const std::size_t start = at;
        while (at < text.size() && !(text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// Empty text gives 0, so callers must check the length first. More than 16 digits would push the
// first ones out; the longest text passed here has 12.
std::optional<std::uint64_t> hex_value(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 1 << 4 | 15 = 31.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string address_text(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace

PackServer& PackServer::operator=(PackServer&& other) noexcept {
    if (this != &other) {
        // The server this record already owns must end first, or its process and job would be
        // overwritten while it still ran.
        stop();
        process = std::move(other.process);
        job = std::move(other.job);
        token = std::move(other.token);
        port = other.port;
        vm_id_known = other.vm_id_known;
        vm_id = other.vm_id;
        route = other.route;
        times = other.times;
        connect_vm = std::move(other.connect_vm);
    }
    return *this;
}

void PackServer::stop() {
    process.terminate();
    (void)process.wait();
    // An empty Child replaces the ended one, so a second call, such as the destructor's after an
    // explicit stop, finds no old process to kill.
    process = plat::Child();
    job.end_job();
}

// The listeners are only probes: each closes on return, which frees the port for the server to
// bind.
std::uint16_t choose_server_port() {
    if (auto wanted = plat::TcpListener::open(kDefaultServerPort)) return kDefaultServerPort;
    // Port 0 asks the system for a free port; its number has to be read while the listener is
    // still open.
    if (auto any = plat::TcpListener::open(0)) return any->port();
    return kDefaultServerPort;
}

void hex_append(std::span<const std::uint8_t> bytes, std::string& out) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
}

// The old entries are kept so that variables shared already still pass: "FOO/p" becomes
// "FOO/p:TESSALOO_SERVER_TOKEN/u".
std::string wslenv_value(std::optional<std::string_view> old) {
    const std::string entry = std::string(kTokenVariable) + "/u";
    if (old && !old->empty()) return std::string(*old) + ":" + entry;
    return entry;
}

plat::PipedLaunch server_launch(std::string wsl_program, std::uint16_t port, const std::string& token,
                                std::optional<std::string_view> old_wslenv) {
    plat::PipedLaunch launch;
    launch.program = std::move(wsl_program);
    // --exec runs the server directly, with no Linux shell in between to read the arguments again.
    launch.args = {"-d", "tessaloo", "-u", "root", "--exec", std::string(kServerProgram), "--port", std::to_string(port)};
    launch.env = {{std::string(kTokenVariable), token}, {"WSLENV", wslenv_value(old_wslenv)}};
    launch.null_streams = true;
    return launch;
}

// Port 47390 is 0xB91E, so its id begins 0000B91E-FACB-11E6.
plat::Guid hyperv_service_id(std::uint16_t port) {
    return {port, 0xFACB, 0x11E6, {0xBD, 0x58, 0x64, 0x00, 0x6A, 0x79, 0x86, 0xD3}};
}

std::expected<PackServer, std::string> start_pack_server() {
    const std::string cannot_start = "wsl.exe could not be started: ";
    if (!plat::has_wsl()) return std::unexpected(cannot_start + "this system has no WSL");
    auto program = plat::find_program_on_path("wsl");
    if (!program) return std::unexpected(cannot_start + "it was not found");
    return start_pack_server_through(*program);
}

// Success means only that wsl.exe was started; whether the server inside answers is learned from
// wait_for_pack_server. An error return drops the local record, whose destructor stops whatever it
// holds by then.
std::expected<PackServer, std::string> start_pack_server_through(const std::string& wsl_program) {
    const std::string cannot_start = "wsl.exe could not be started: ";
    // Has to come before choose_server_port, which opens the first listener: Windows refuses
    // socket calls until its socket library is started.
    plat::start_sockets();
    PackServer server;
    server.port = choose_server_port();
    std::array<std::uint8_t, kTokenBytes> secret{};
    // A token that is not random would let any local program in.
    if (!plat::fill_random(secret)) return std::unexpected(std::string("The system gave no random bytes for the server's token"));
    // The 16 bytes become 32 hexadecimal digits, so the token has no space or line feed that could
    // break the one-line "auth" request.
    hex_append(secret, server.token);
    const std::optional<std::string> old_wslenv = plat::env("WSLENV");
    auto child = plat::start_piped(server_launch(wsl_program, server.port, server.token, old_wslenv));
    if (!child) return std::unexpected(cannot_start + child.error().message);
    server.process = std::move(child->process);
    server.job = std::move(child->job);
    return server;
}

// The record can't be copied, so the caller has to move it in and gives up the server by doing so.
void stop_pack_server(PackServer server) { server.stop(); }

// The request must hold no line feed, or the server would read two requests. Bytes past the
// reply's line stay in the buffer for the next call, so one ServerStream has to serve the whole
// conversation.
std::expected<std::string, std::string> exchange_line(ServerStream& stream, std::string_view request) {
    std::string line(request);
    line.push_back('\n');
    if (!stream.stream.write_all(line)) return std::unexpected(std::string("the request could not be sent"));
    std::size_t end = stream.buffer.find('\n');
    while (end == std::string::npos) {
        // Tested before each read, so a sender that never ends its line can't make the buffer grow
        // without end.
        if (stream.buffer.size() > kMaxReply) return std::unexpected(std::string("the reply is too long"));
        const std::size_t before = stream.buffer.size();
        // The deadline is set anew for each read, so read_timeout bounds the silence between two
        // pieces, not the whole reply.
        const auto got =
            stream.stream.receive_until(stream.buffer, std::chrono::steady_clock::now() + stream.read_timeout);
        // The end of the stream closes the last line too; if nothing came before it, the reply is
        // empty.
        if (got == plat::TcpStream::Received::End) {
            end = stream.buffer.size();
            break;
        }
        if (got == plat::TcpStream::Received::Failed)
            return std::unexpected(std::string("no reply within ") +
                                   std::to_string(stream.read_timeout.count()) + " ms");
        // The bytes before this point were searched already, so only the new ones are looked at.
        end = stream.buffer.find('\n', before);
    }
    // With "ok\nab" in the buffer, end is 2 and taken is 3: the reply is "ok" and "ab" stays. At
    // the end of the stream there is no line feed to skip.
    const std::size_t taken = end < stream.buffer.size() ? end + 1 : end;
    std::string reply = stream.buffer.substr(0, end);
    stream.buffer.erase(0, taken);
    if (core::valid_utf8(reply) != reply) return std::unexpected(std::string("the reply is not UTF-8 text"));
    while (!reply.empty() && (reply.back() == ' ' || (reply.back() >= '\t' && reply.back() <= '\r'))) reply.pop_back();
    return reply;
}

// Every route value but kLoopbackRoute is taken as the virtual machine's. On success the
// connection is open and accepted, ready for more exchange_line calls.
std::expected<PingResult, std::string> ping_pack_server(PackServer& server, std::uint8_t route) {
    std::expected<plat::TcpStream, std::string> connected = std::unexpected(std::string());
    if (route == kLoopbackRoute) {
        connected = plat::connect_loopback(server.port, server.times.tcp_connect);
        // The exchange is short lines that each wait for an answer, so holding back small packets
        // would only add delay.
        if (connected) connected->set_no_delay();
    } else {
        if (!server.vm_id_known) {
            auto found = find_wsl_vm_id();
            // Nothing is stored on a failed search, so the next ping searches again, by when
            // wsl.exe may have brought the machine up.
            if (!found) return std::unexpected(std::string("WSL's VM id wasn't found"));
            server.vm_id = *found;
            server.vm_id_known = true;
        }
        const plat::Guid service = hyperv_service_id(server.port);
        connected = server.connect_vm ? server.connect_vm(server.vm_id, service, server.times.vm_connect)
                                      : plat::connect_hyperv_socket(server.vm_id, service, server.times.vm_connect);
    }
    if (!connected) return std::unexpected(connected.error());
    connected->set_receive_timeout(server.times.read);
    PingResult result{ServerStream{std::move(*connected), {}, server.times.read}, {}};
    // The clock starts after the connection is made, so took leaves the connecting time out.
    const auto started = std::chrono::steady_clock::now();
    // The token goes only to a server that proved it holds it already.
    const std::optional<std::string> nonce = make_nonce();
    if (!nonce) return std::unexpected(std::string("The system gave no random bytes for the server's ping"));
    auto pong = exchange_line(result.stream, "ping " + *nonce);
    if (!pong) return std::unexpected(pong.error());
    // pong_proves would refuse such a reply too, but testing here puts the server's own words,
    // such as "bad nonce", into the error.
    if (pong->size() < 5 || !pong->starts_with("pong ")) return std::unexpected("unexpected answer to ping: " + *pong);
    if (!pong_proves(*pong, server.token, *nonce))
        return std::unexpected(std::string("the server could not prove it is tessaloo's"));
    auto auth = exchange_line(result.stream, "auth " + server.token);
    if (!auth) return std::unexpected(auth.error());
    if (*auth != "ok") return std::unexpected("auth refused: " + *auth);
    result.took = std::chrono::steady_clock::now() - started;
    return result;
}

std::expected<std::uint8_t, std::string> wait_for_pack_server(PackServer& server) {
    // Cleared first, so that a failed wait doesn't leave an earlier route in the record.
    server.route = kNoRoute;
    const auto deadline = std::chrono::steady_clock::now() + server.times.answer;
    for (;;) {
        std::string last;
        if (auto vm = ping_pack_server(server, kVmRoute)) {
            server.route = kVmRoute;
            return server.route;
        } else {
            last = vm.error();
        }
        auto loopback = ping_pack_server(server, kLoopbackRoute);
        if (loopback) {
            loopback = std::unexpected(std::string());  // closes that connection before the next
            // An answer over loopback shows that the server is up by now, so the virtual machine's
            // route gets one more try: its ping earlier in this pass may have come too soon.
            server.route = ping_pack_server(server, kVmRoute) ? kVmRoute : kLoopbackRoute;
            return server.route;
        }
        last = loopback.error();
        // Tested only after a full pass, so both routes are tried at least once even with an
        // answer time of 0, and the last pass may run past the deadline.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::unexpected("no answer on " + address_text(server.port) + " (" + last + ")");
        std::this_thread::sleep_for(server.times.pass_pause);
    }
}

std::expected<void, std::string> check_pack_link(PackServer& server) {
    auto route = wait_for_pack_server(server);
    if (!route) return std::unexpected(route.error());
    // If loopback was the route chosen, the wait has just pinged it, so only the other route calls
    // for a second ping.
    if (*route == kVmRoute) {
        if (auto loopback = ping_pack_server(server, kLoopbackRoute); !loopback)
            return std::unexpected("localhost forwarding doesn't work (" + loopback.error() + ")");
    }
    return {};
}

std::optional<plat::Guid> vm_id_from_command_line(std::string_view line) {
    const std::vector<std::string_view> words = split_at_white_space(line);
    // Stops one word short of the end, since the option needs a value after it. The first
    // "--vm-id" decides: if its value is malformed the result is none, and later words aren't
    // tried.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (!core::ascii_iequals(words[i], "--vm-id")) continue;
        std::string_view id = core::trim_white_space(words[i + 1]);
        if (id.starts_with('{')) id.remove_prefix(1);
        if (id.ends_with('}')) id.remove_suffix(1);
        std::array<std::string_view, 5> groups;
        constexpr std::array<std::size_t, 5> sizes{8, 4, 4, 4, 12};
        std::size_t count = 0;
        for (std::size_t start = 0;;) {
            const std::size_t dash = id.find('-', start);
            // Tested before the write, so a sixth group ends the parse instead of landing past the
            // array.
            if (count == groups.size()) return std::nullopt;
            groups[count++] = id.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
            if (dash == std::string_view::npos) break;
            start = dash + 1;
        }
        if (count != groups.size()) return std::nullopt;
        // After this check each hex_value below is sure to hold a value, and the casts lose no
        // bits: 8 digits fit 32 bits and 4 fit 16.
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (groups[g].size() != sizes[g] || !hex_value(groups[g])) return std::nullopt;
        plat::Guid guid;
        guid.data1 = static_cast<std::uint32_t>(*hex_value(groups[0]));
        guid.data2 = static_cast<std::uint16_t>(*hex_value(groups[1]));
        guid.data3 = static_cast<std::uint16_t>(*hex_value(groups[2]));
        // The last two groups make 16 digits, read as 8 bytes in written order: "bd58" and
        // "64006a7986d3" start with 0xBD, 0x58, 0x64.
        const std::string tail = std::string(groups[3]) + std::string(groups[4]);
        for (std::size_t b = 0; b < 8; ++b)
            guid.data4[b] = static_cast<std::uint8_t>(*hex_value(std::string_view(tail).substr(b * 2, 2)));
        return guid;
    }
    return std::nullopt;
}

std::optional<plat::Guid> find_vm_id_in(const std::vector<plat::ProcessEntry>& processes,
                                        const std::function<std::optional<std::string>(std::uint32_t)>& command_line) {
    for (const plat::ProcessEntry& process : processes) {
        // The name is tested first, so command lines are asked for only from these two programs.
        if (!core::ascii_iequals(process.name, "wslhost.exe") && !core::ascii_iequals(process.name, "wslrelay.exe"))
            continue;
        const std::optional<std::string> line = command_line(process.id);
        if (!line) continue;
        if (auto id = vm_id_from_command_line(*line)) return id;
    }
    return std::nullopt;
}

std::optional<plat::Guid> find_wsl_vm_id() { return find_vm_id_in(plat::list_processes(), plat::process_command_line); }

}  // namespace pack
