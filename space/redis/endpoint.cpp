/*
 * Turns a server URL into an Endpoint, finds that URL in the text of a .env file, and formats an
 * endpoint for display. parse_url cuts the URL from the outside in: scheme, path, login, then host
 * and port. It starts from a default Endpoint and overwrites the parts the URL gives, so an
 * omitted part keeps its default. Errors come back as fixed messages that carry none of the input.
 */
#include "space/redis/endpoint.h"

#include <charconv>

namespace redis {

// A colon in the host marks an IPv6 address, which gets its brackets back: parse_url stores "::1"
// without them, and this gives "[::1]:6379".
std::string Endpoint::address() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

namespace {

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the percent sign: in "a%4", i is 1 and 3 >= 3 refuses it.
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // Both digits must be used up: "%4g" stops after the 4 and is refused, not read as 4.
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

}  // namespace

std::expected<Endpoint, std::string> parse_url(std::string_view url) {
    Endpoint endpoint;
    if (url.starts_with("rediss://"))
        return std::unexpected("REDIS_URL asks for TLS (rediss://), which the browser can't open yet: use redis://");
    if (!url.starts_with("redis://")) return std::unexpected("REDIS_URL must start with redis://");
    std::string_view rest = url.substr(8);
    const std::size_t slash = rest.find('/');
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // With no slash this keeps the whole text, since substr takes npos as "to the end".
    rest = rest.substr(0, slash);
    // The last @ ends the login, so a password may hold a raw one. A slash there must be written
    // %2F, because the first slash has already ended this part.
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view login = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const std::size_t colon = login.find(':');
        // Decoding comes after the split, so an escaped colon (%3A) stays part of the name.
        auto user = percent_decode(login.substr(0, colon));
        if (!user) return std::unexpected("REDIS_URL has a malformed user name");
        endpoint.user = *user;
        if (colon != std::string_view::npos) {
            auto password = percent_decode(login.substr(colon + 1));
            if (!password) return std::unexpected("REDIS_URL has a malformed password");
            // "user:@host" sets an empty password, which differs from no password at all.
            endpoint.password = *password;
        } else if (!endpoint.user.empty()) {
            // redis://secret@host: a lone name is the password.
            endpoint.password = endpoint.user;
            endpoint.user.clear();
        }
    }
    std::string_view host = rest, port;
    if (rest.starts_with("[")) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::unexpected("REDIS_URL has a malformed host");
        host = rest.substr(1, close - 1);
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(":")) return std::unexpected("REDIS_URL has a malformed host");
            port = after.substr(1);
        }
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (!host.empty()) endpoint.host = host;
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The value is checked while still wider than 16 bits: 65536 is refused here, where the
        // cast below would turn it into 0.
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::unexpected("REDIS_URL has a port that is not a number from 1 to 65535");
        endpoint.port = static_cast<std::uint16_t>(value);
    }
    // The query goes first, so "2?x=1" reads as database 2 and "?x=1" leaves the default.
    if (const std::size_t query = path.find('?'); query != std::string_view::npos) path = path.substr(0, query);
    if (!path.empty()) {
        int value = 0;
        auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), value);
        if (ec != std::errc() || end != path.data() + path.size() || value < 0 || value > 15'999)
            return std::unexpected("REDIS_URL names a database that is not a number");
        endpoint.database = value;
    }
    return endpoint;
}

// Goes line by line and skips what isn't an assignment to this name. "REDIS_URL=" with nothing
// after it gives an empty string, not nullopt.
std::optional<std::string> redis_url_of_env(std::string_view text) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.starts_with("export ")) line.remove_prefix(7);
        if (!line.starts_with("REDIS_URL")) continue;
        line.remove_prefix(9);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        // This also turns away longer names: "REDIS_URL_OLD=x" passes the prefix test above but
        // has "_" here.
        if (!line.starts_with("=")) continue;
        line.remove_prefix(1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        // The size test keeps a lone quote from counting as both its opening and its closing one.
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
            line = line.substr(1, line.size() - 2);
        found = std::string(line);  // the last assignment wins, as a shell would have it
    }
    return found;
}

}  // namespace redis
