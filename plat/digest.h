#pragma once
// SHA-256 and HMAC-SHA-256 from the system's or a vetted library's code,
// for protocol logins that prove a password without sending it.

#include <array>
#include <cstdint>
#include <string_view>

namespace plat {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256(std::string_view bytes);
// Any key length, as HMAC allows.
Sha256 hmac_sha256(std::string_view key, std::string_view bytes);

}  // namespace plat
