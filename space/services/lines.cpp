/*
 * Reads meaning out of single output lines by plain text search, keeping no state between calls.
 * Port detection is layered: port_from_output first tries local_url_from_output, then the word
 * "port", then a listening address before a colon, and gives the result a rank for how strong the
 * evidence is. The word and colon searches share port_after for the digits, and both expect text
 * already in lower case.
 */
#include "space/services/lines.h"

#include <array>

#include "core/text.h"
#include "core/utf8.h"
#include "space/services/service.h"

namespace services {

namespace {

constexpr char kEscape = 27;
constexpr char kBell = 7;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (contains(text, word)) return true;
    return false;
}

// The hosts an address may name to count as this machine's.
std::optional<std::string_view> local_host_name(std::string_view host) {
    if (host == "[::]" || host == "[::1]" || host == "0.0.0.0") return "localhost";
    // This view points into the caller's text, so it must be used while that text lives; the
    // wildcard hosts above yield a literal instead.
    if (host == "localhost" || host == "127.0.0.1") return host;
    return std::nullopt;
}

// The port read from an occurrence of the word "port" (not the end of a
// longer word such as "report"), past blanks, colons and equal signs.
std::optional<std::uint16_t> port_after_word(std::string_view text) {
    // A rejected occurrence only moves the search on. In "report ready on port 3000" the "port"
    // inside "report" follows a letter and is skipped, and the second one gives 3000.
    for (std::size_t at = text.find("port"); at != std::string_view::npos; at = text.find("port", at + 1)) {
        if (at > 0 && is_ascii_letter(text[at - 1])) continue;
        std::size_t next = at + 4;
        while (next < text.size() && (text[next] == ' ' || text[next] == ':' || text[next] == '=')) ++next;
        if (auto port = port_after(text.substr(next))) return port;
    }
    return std::nullopt;
}

// The port after a colon whose token before it is a listening address.
std::optional<std::uint16_t> port_after_colon(std::string_view text) {
    constexpr std::array<std::string_view, 7> kHosts = {"*",       "::",        "[::]",     "[::1]",
                                                        "0.0.0.0", "localhost", "127.0.0.1"};
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        std::size_t start = colon;
        // Colons do not end the token, so IPv6 hosts stay whole. In "on :::3000" the first colon
        // has an empty token but no digits after it, the second has ":" and is refused, and the
        // third has "::" and gives 3000.
        while (start > 0) {
            const char c = text[start - 1];
            if (core::is_ascii_space(c) || c == '"' || c == '\'' || c == '(' || c == '/' || c == '@') break;
            --start;
        }
        const std::string_view token = text.substr(start, colon - start);
        bool accepted = false;
        // A bare ":8080" counts only at the start of the text or after a plain space, not after a
        // quote, bracket or slash.
        if (token.empty())
            accepted = colon == 0 || text[colon - 1] == ' ';
        else
            for (std::string_view host : kHosts) accepted = accepted || token == host;
        if (!accepted) continue;
        if (auto port = port_after(text.substr(colon + 1))) return port;
    }
    return std::nullopt;
}

}  // namespace

std::string strip_ansi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kEscape) {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;
        const char kind = text[++i];
        if (kind == '[') {
            // Skips up to and including the final byte. In ESC "[31mred", "3" (51) and "1" (49)
            // are below 64, "m" (109) ends the sequence and "red" is kept. An unfinished sequence
            // takes the rest of the text with it.
            while (i + 1 < text.size()) {
                const auto c = static_cast<unsigned char>(text[++i]);
                if (c >= 64 && c <= 126) break;
            }
        } else if (kind == ']') {
            while (i + 1 < text.size()) {
                const char c = text[++i];
                if (c == kBell) break;
                // An escape inside the sequence ends it only when a backslash follows; otherwise
                // it is skipped as content.
                if (c == kEscape && i + 1 < text.size() && text[i + 1] == '\\') {
                    ++i;
                    break;
                }
            }
        } else {
            // A two-character escape: its second character goes whole, so
            // no part of a multi-byte character is left behind.
            i += core::decode_utf8(text, i).length - 1;
        }
    }
    return out;
}

std::uint8_t line_level(std::string_view text) {
    const std::string lower = core::ascii_lower(text);
    // Errors are tested first, so "warning: build failed" is an error. Words also match inside
    // longer ones, such as "errors".
    if (contains_any(lower, {"error", "fatal", "panicked", "failed", "exception"})) return kLevelError;
    if (contains(lower, "warn")) return kLevelWarning;
    return kLevelOutput;
}

std::optional<std::string> local_url_from_output(std::string_view text) {
    const std::size_t plain = text.find("http://");
    const std::size_t secure = text.find("https://");
    // npos is the largest value, so the minimum is whichever scheme was found first, and npos only
    // if neither was.
    const std::size_t begin = std::min(plain, secure);
    if (begin == std::string_view::npos) return std::nullopt;
    std::size_t end = begin;
    while (end < text.size() && !core::is_ascii_space(text[end])) ++end;
    const std::string_view candidate = text.substr(begin, end - begin);
    const std::size_t scheme_end = candidate.find("://");
    const std::string_view scheme = candidate.substr(0, scheme_end);
    std::string_view authority = candidate.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?"));
    // The last colon splits off the port, so "[::1]:5173" gives host "[::1]" and digits "5173".
    // Without a port, "[::1]" leaves "1]", which the digit test refuses.
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == authority.size()) return std::nullopt;
    const std::string_view digits = authority.substr(colon + 1);
    for (char c : digits)
        if (!is_digit(c)) return std::nullopt;
    const auto host = local_host_name(authority.substr(0, colon));
    if (!host) return std::nullopt;
    return std::string(scheme) + "://" + std::string(*host) + ":" + std::string(digits) + "/";
}

std::optional<PortFinding> port_from_output(std::string_view text) {
    if (auto url = local_url_from_output(text)) {
        // The address ends in ":digits/"; port 0 and digits beyond a port's
        // range give no address port.
        const std::size_t colon = url->rfind(':');
        unsigned long value = 0;
        // Stopping once the value passes 65535 keeps a long run of digits from overflowing; the
        // bound on i leaves out the closing slash.
        for (std::size_t i = colon + 1; i + 1 < url->size() && value <= 65535; ++i)
            value = value * 10 + static_cast<unsigned long>((*url)[i] - '0');
        if (value >= 1 && value <= 65535) return PortFinding{static_cast<std::uint16_t>(value), kPortInAddress};
    }
    const std::string lower = core::ascii_lower(text);
    std::string_view examined = lower;
    bool instead = false;
    if (contains(examined, "in use")) {
        // A taken port is not the service's; only the one it uses instead is.
        const std::size_t using_at = examined.find("using");
        if (using_at == std::string_view::npos) return std::nullopt;
        // For "port 3000 is in use, using 3001 instead" only " 3001 instead" is examined from here
        // on, so 3000 can no longer be found. Neither search below matches, the digits on their
        // own give 3001, and the rank is kPortMentioned.
        examined = examined.substr(using_at + 5);
        instead = true;
    }
    const std::uint8_t rank =
        contains_any(examined, {"listen", "running", "serving", "started", "server", "ready", "available"})
            ? kPortListening
            : kPortMentioned;
    auto port = port_after_word(examined);
    if (!port) port = port_after_colon(examined);
    if (!port && instead) {
        // "using 3001 instead": the port may follow the word on its own.
        const std::size_t digits = examined.find_first_not_of(' ');
        if (digits != std::string_view::npos) port = port_after(examined.substr(digits));
    }
    if (!port) return std::nullopt;
    return PortFinding{*port, rank};
}

std::optional<std::uint16_t> port_after(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && is_digit(text[count])) ++count;
    if (count < 2 || count > 5) return std::nullopt;
    if (count < text.size()) {
        const char next = text[count];
        if (is_ascii_letter(next) || next == '.' || next == ':') return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace services
