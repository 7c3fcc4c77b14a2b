#include "space/db/helper/address.h"

#include <charconv>
#include <optional>

namespace dbhelper {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_value(text[i + 1]);
        const int lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

bool starts_with_lower(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::unexpected<std::string> bad(std::string_view why) { return std::unexpected("The address is not valid: " + std::string(why)); }

}  // namespace

std::expected<PgAddress, std::string> parse_address(std::string_view url) {
    std::string_view rest;
    if (starts_with_lower(url, "postgresql://")) rest = url.substr(13);
    else if (starts_with_lower(url, "postgres://")) rest = url.substr(11);
    else return std::unexpected(std::string(only_postgres));

    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::string_view query;
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    std::string_view path;
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        path = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    PgAddress address;
    // The user part ends at the last "@": a password may hold one unencoded.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view user_info = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const std::size_t colon = user_info.find(':');
        const auto user = percent_decode(user_info.substr(0, colon));
        if (!user) return bad("its user name has a broken %-escape.");
        address.user = *user;
        if (colon != std::string_view::npos) {
            const auto password = percent_decode(user_info.substr(colon + 1));
            if (!password) return bad("its password has a broken %-escape.");
            address.password = *password;
        }
    }
    std::string_view host = rest;
    std::string_view port;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return bad("its host's closing ] is missing.");
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return bad("its port does not follow the host.");
        if (!after.empty()) port = after.substr(1);
        host = host.substr(1, close - 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.find(',') != std::string_view::npos) return bad("it names more than one host.");
    if (!host.empty()) {
        const auto decoded = percent_decode(host);
        if (!decoded) return bad("its host has a broken %-escape.");
        address.host = *decoded;
    }
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return bad("its port is not a number from 1 to 65535.");
        address.port = static_cast<std::uint16_t>(value);
    }
    const auto database = percent_decode(path);
    if (!database) return bad("its database name has a broken %-escape.");
    address.database = *database;

    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const auto key = percent_decode(pair.substr(0, eq));
        const auto value = percent_decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!key || !value) return bad("a setting after \"?\" has a broken %-escape.");
        if (*key == "sslmode") {
            if (*value == "disable") address.ssl = SslMode::Disable;
            else if (*value == "allow") address.ssl = SslMode::Allow;
            else if (*value == "prefer") address.ssl = SslMode::Prefer;
            else if (*value == "require") address.ssl = SslMode::Require;
            else if (*value == "verify-ca") address.ssl = SslMode::VerifyCa;
            else if (*value == "verify-full") address.ssl = SslMode::VerifyFull;
            else return bad("sslmode \"" + *value + "\" is not one of disable, allow, prefer, require, verify-ca, verify-full.");
        } else if (*key == "sslrootcert") {
            address.root_cert = *value;
        } else if (*key == "user" && address.user.empty()) {
            address.user = *value;
        } else if (*key == "password" && address.password.empty()) {
            address.password = *value;
        } else if (*key == "dbname" && address.database.empty()) {
            address.database = *value;
        }
        // Other settings change nothing this program does.
    }
    if (address.user.empty()) return bad("it names no user (postgres://user@host/database).");
    if (address.database.empty()) address.database = address.user;
    return address;
}

}  // namespace dbhelper
