// What a line of service output means: level, local address, port.
#include "space/services/lines.h"

#include <gtest/gtest.h>

#include "space/services/service.h"

namespace {

using services::PortFinding;

// One line of output with the three answers expected for it. They are independent: a line can have
// an address but no usable port, or a port without an address.
struct LineCase {
    std::string line;
    std::uint8_t level;
    std::optional<std::string> url;
    std::optional<PortFinding> port;
};

constexpr std::uint8_t kOut = services::kLevelOutput;
constexpr std::uint8_t kWarn = services::kLevelWarning;
constexpr std::uint8_t kErr = services::kLevelError;
// A finding is a port together with the kind of evidence for it: part of a local address, said to
// be listened on, or merely mentioned. Both parts are compared, so the right number with the wrong
// evidence fails.
constexpr PortFinding in_address(std::uint16_t port) { return {port, services::kPortInAddress}; }
constexpr PortFinding listening(std::uint16_t port) { return {port, services::kPortListening}; }
constexpr PortFinding mentioned(std::uint16_t port) { return {port, services::kPortMentioned}; }

TEST(ServiceLines, level_address_and_port_of_each_line) {
    // Most rows come in near pairs that mark a border, such as "port 80" beside "port 1", or
    // "report 1234" beside "port 80", where the word must not be the tail of another.
    const std::vector<LineCase> cases = {
        {"ready in 300 ms", kOut, std::nullopt, std::nullopt},
        {"Error: listen EADDRINUSE", kErr, std::nullopt, std::nullopt},
        {"warning: deprecated", kWarn, std::nullopt, std::nullopt},
        {"0 errors", kErr, std::nullopt, std::nullopt},
        {"thread 'main' PANICKED at src/main.rs", kErr, std::nullopt, std::nullopt},
        {"Build FAILED", kErr, std::nullopt, std::nullopt},
        {"Unhandled Exception", kErr, std::nullopt, std::nullopt},
        {"FATAL: role missing", kErr, std::nullopt, std::nullopt},
        {"WARN something", kWarn, std::nullopt, std::nullopt},
        {"  Local:   http://localhost:5173/", kOut, "http://localhost:5173/", in_address(5173)},
        {"  Network: http://192.168.1.5:5173/", kOut, std::nullopt, std::nullopt},
        {"Local: http://0.0.0.0:5173/app", kOut, "http://localhost:5173/", in_address(5173)},
        {"on https://[::]:8443?x=1 now", kOut, "https://localhost:8443/", in_address(8443)},
        {"at http://[::1]:3000/", kOut, "http://localhost:3000/", in_address(3000)},
        {"Uvicorn running on http://127.0.0.1:8000", kOut, "http://127.0.0.1:8000/", in_address(8000)},
        {"https://localhost:4000 before http://localhost:3000", kOut, "https://localhost:4000/", in_address(4000)},
        {"http://localhost/ has no port", kOut, std::nullopt, std::nullopt},
        {"http://localhost:/", kOut, std::nullopt, std::nullopt},
        {"http://localhost:30a0/", kOut, std::nullopt, std::nullopt},
        {"http://example.com:8080/", kOut, std::nullopt, std::nullopt},
        {"Port 3000 is in use, using port 3002", kOut, std::nullopt, mentioned(3002)},
        {"http://localhost:99999/", kOut, "http://localhost:99999/", std::nullopt},
        {"Local: http://localhost:0/", kOut, "http://localhost:0/", std::nullopt},
        {"Local: http://localhost:000/", kOut, "http://localhost:000/", std::nullopt},
        {"Listening on port 8000", kOut, std::nullopt, listening(8000)},
        {"server at 0.0.0.0:8080", kOut, std::nullopt, listening(8080)},
        {"report 1234", kOut, std::nullopt, std::nullopt},
        {"support 1234", kOut, std::nullopt, std::nullopt},
        {"Something is already running on port 3000", kOut, std::nullopt, listening(3000)},
        {"Port 3000 is in use, trying another one...", kOut, std::nullopt, std::nullopt},
        {"Port 3000 is in use, using 3001 instead", kOut, std::nullopt, mentioned(3001)},
        {"port 80", kOut, std::nullopt, mentioned(80)},
        {"port 1", kOut, std::nullopt, std::nullopt},
        {"port 123456", kOut, std::nullopt, std::nullopt},
        {"port 99999", kOut, std::nullopt, std::nullopt},
        {"port 3000.", kOut, std::nullopt, std::nullopt},
        {"PORT=4000", kOut, std::nullopt, mentioned(4000)},
        {"export port: 5000", kOut, std::nullopt, mentioned(5000)},
        {"listening on *:9000", kOut, std::nullopt, listening(9000)},
        {"bound to localhost:7000", kOut, std::nullopt, mentioned(7000)},
        {":4321 is it", kOut, std::nullopt, mentioned(4321)},
        {"at :4321", kOut, std::nullopt, mentioned(4321)},
        {"time 12:30", kOut, std::nullopt, std::nullopt},
        {"db (localhost:5432)", kOut, std::nullopt, mentioned(5432)},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The level comes from words, in any letter case and without regard to meaning: "0 errors"
        // is an error line because it holds the word.
        EXPECT_EQ(services::line_level(c.line), c.level);
        EXPECT_EQ(services::local_url_from_output(c.line), c.url);
        // A port said to be in use is passed over for the one used instead: "Port 3000 is in use,
        // using port 3002" gives 3002, and with no other number there is no finding.
        EXPECT_EQ(services::port_from_output(c.line), c.port);
    }
}

TEST(ServiceLines, port_after_takes_two_to_five_digits_in_range) {
    // The digits must start the text and number two to five, then the value must fit: "01" has two
    // digits and gives 1, "1" is too short, 65536 is too large. What follows matters as well: a
    // space, a slash or the end is accepted, but a dot, colon or letter voids the number.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases = {
        {"80", 80},       {"8080 and", 8080}, {"65535", 65535}, {"65536", std::nullopt}, {"00", std::nullopt},
        {"01", 1},        {"1", std::nullopt}, {"123456", std::nullopt}, {"3000.", std::nullopt},
        {"3000:", std::nullopt}, {"3000x", std::nullopt}, {"3000/", 3000}, {"", std::nullopt}, {"x80", std::nullopt},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(services::port_after(text), port);
    }
}

TEST(ServiceLines, strip_ansi_drops_escape_sequences) {
    // Covers sequences closed by a letter, titles and links closed by BEL or by escape and
    // backslash, and escapes of a single character. That character may be several bytes of UTF-8
    // and must go whole, or broken text would stay. An unclosed sequence takes the rest of the
    // line with it. Some literals are split because a C++ hex escape would swallow following
    // letters such as the "a" of "after".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x1b[32mready\x1b[0m in 300 ms", "ready in 300 ms"},
        {"\x1b[1;38;5;196mred\x1b[K", "red"},
        {"\x1b]0;title\x07" "after", "after"},
        {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link"},
        {"a\x1b" "7b\x1b" "8c", "abc"},
        {"a\x1b\xc3\xa9" "b\x1b\xe2\x82\xac" "c", "abc"},
        {"end\x1b", "end"},
        {"open\x1b[12", "open"},
        {"osc\x1b]never closed", "osc"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& [raw, clean] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(services::strip_ansi(raw), clean);
    }
}

}  // namespace
