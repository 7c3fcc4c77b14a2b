/*
 * Turns messages from the Zen pipe into AgentActivity values and hands them to a callback.
 * start_zen_pipe_server moves that callback into a detached thread, which runs
 * serve_zen_pipe_lines; there each message is split into lines, and those that parse_zen_line
 * accepts are passed on. What the callback touches must therefore allow use from another thread.
 */
#include "space/zen/pipe.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "core/fatal.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/detached.h"
#include "plat/paths.h"
#include "plat/threadname.h"
#include "plat/zenpipe.h"

namespace zen {

namespace {

// Digits of `base` with one optional leading "+"; nothing on any other
// character, an empty text or an overflow.
template <typename Number>
std::optional<Number> read_number(std::string_view text, int base) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The parse must reach the end of the text: "12x" yields 12 but stops early, so it is refused.
    // "+7" gives 7.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string pid_hex(std::uint32_t pid) {
    // A 32-bit value needs at most 8 hex digits, so the conversion cannot run out of room.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), pid, 16);
    return std::string(digits, result.ptr);
}

}  // namespace

// The process id is hexadecimal, the terminal id decimal. For own_pid 6699, "1a2b-7 busy" gives
// terminal 7, busy; the same line for another process gives nothing.
std::optional<AgentActivity> parse_zen_line(std::string_view line, std::uint32_t own_pid) {
    line = core::trim(line);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view id = line.substr(0, blank);
    const std::string_view event = core::trim(line.substr(blank + 1));
    const std::size_t dash = id.find('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    const auto pid = read_number<std::uint32_t>(id.substr(0, dash), 16);
    if (!pid || *pid != own_pid) return std::nullopt;
    bool busy = false, needs_you = false;
    if (event == "busy") busy = true;
    else if (event == "needs") needs_you = true;
    else if (event != "idle") return std::nullopt;
    const auto terminal = read_number<std::uint64_t>(id.substr(dash + 1), 10);
    if (!terminal) return std::nullopt;
    return AgentActivity{*terminal, busy, needs_you};
}

std::vector<std::string> zen_message_lines(std::string_view message) {
    const std::string text = core::valid_utf8(message);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string::npos) {
            // Text after the last line feed counts as a line, but a closing feed adds no empty
            // one: "a\r\nb" and "a\r\nb\n" both give "a" and "b".
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        std::string line = text.substr(start, feed - start);
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        start = feed + 1;
    }
    return lines;
}

std::string serve_zen_pipe_lines(std::uint32_t pid, const std::function<bool(AgentActivity)>& send) {
    return plat::serve_zen_pipe(pid_hex(pid), [&](std::string_view message) {
        // Lines that do not parse are skipped. A false from `send` drops the rest of the message
        // and is passed on to the pipe's server.
        for (const std::string& line : zen_message_lines(message))
            if (auto activity = parse_zen_line(line, pid); activity && !send(*activity)) return false;
        return true;
    });
}

void start_zen_pipe_server(std::function<bool(AgentActivity)> send) {
    static std::atomic<bool> started{false};
    // exchange returns the old value, so of several simultaneous callers just one goes on. The
    // flag is never cleared, and the `send` of later calls goes unused.
    if (started.exchange(true)) return;
    const std::uint32_t pid = plat::own_process_id();
    try {
        // Both captures are held by value, because the thread outlives this call.
        plat::start_detached([pid, send = std::move(send)] {
            plat::name_this_thread("zen-pipe");
            const std::string problem = serve_zen_pipe_lines(pid, send);
            if (!problem.empty()) std::fprintf(stderr, "tessaloo: the Zen pipe is off: %s\n", problem.c_str());
        });
    } catch (const std::system_error&) {
        core::fatal("failed to spawn thread");
    }
}

}  // namespace zen
