#pragma once
// Which server the browser opens: REDIS_URL of the project's .env, else
// the one on this computer's usual port.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace redis {

struct Endpoint {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    std::string user;                     // empty: the default user
    std::optional<std::string> password;  // never shown or logged
    int database = 0;

    // "host:port", as the header shows it (no login).
    std::string address() const;
};

// A redis:// URL; the error names what is wrong without repeating the URL
// (it may hold a password). rediss:// is refused: this client has no TLS.
std::expected<Endpoint, std::string> parse_url(std::string_view url);

// REDIS_URL from the text of a .env file, when it sets one.
std::optional<std::string> redis_url_of_env(std::string_view env_text);

}  // namespace redis
