#pragma once
// A PostgreSQL connection address, postgres://user:password@host:port/db?sslmode=…,
// taken apart with its parts percent-decoded.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace dbhelper {

enum class SslMode : std::uint8_t { Disable, Allow, Prefer, Require, VerifyCa, VerifyFull };

struct PgAddress {
    std::string user;
    std::string password;
    std::string host = "localhost";
    std::uint16_t port = 5432;
    std::string database;  // the user's name when the address gives none
    SslMode ssl = SslMode::Prefer;
    std::string root_cert;  // sslrootcert: trusted roots for verify-ca and verify-full
    bool operator==(const PgAddress&) const = default;
};

inline constexpr std::string_view only_postgres = "Only PostgreSQL addresses can be opened.";

std::expected<PgAddress, std::string> parse_address(std::string_view url);

}  // namespace dbhelper
