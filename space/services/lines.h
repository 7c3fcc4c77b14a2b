#pragma once
// What one line of a service's output means: its text without terminal
// escape sequences, its log level, the local address it shows and the port
// it names. Pure text routines, shared by the output readers and the store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// The text without terminal escape sequences (CSI, OSC and two-character
// ones); an escape at the very end is dropped.
std::string strip_ansi(std::string_view text);

// kLevelError when the line speaks of an error, failure, panic or
// exception; kLevelWarning when it warns; kLevelOutput otherwise.
std::uint8_t line_level(std::string_view text);

// The first http:// or https:// address of a local host with a port, as
// "scheme://host:port/" (a wildcard host written as localhost, path and
// query dropped). Nothing for any other host or an address without a port.
std::optional<std::string> local_url_from_output(std::string_view text);

// How sure a found port is: a bare mention, a line with a listening word,
// or a local address.
inline constexpr std::uint8_t kPortMentioned = 1;
inline constexpr std::uint8_t kPortListening = 2;
inline constexpr std::uint8_t kPortInAddress = 3;
// A port the service's own processes were seen listening on: no line of
// output overrides it.
inline constexpr std::uint8_t kPortListened = 4;
// Set in its environment or .env (PORT) before it ran: any line beats it.
inline constexpr std::uint8_t kPortConfigured = 0;

struct PortFinding {
    std::uint16_t port = 0;
    std::uint8_t rank = kPortMentioned;
    bool operator==(const PortFinding&) const = default;
};

// The port a line says the service uses, with its rank; nothing when the
// line names none (or names one that is taken without the one used instead).
std::optional<PortFinding> port_from_output(std::string_view text);

// The port written at the start of the text: 2 to 5 digits from 1 to 65535,
// not followed by a letter, a digit, "." or ":".
std::optional<std::uint16_t> port_after(std::string_view text);

}  // namespace services
