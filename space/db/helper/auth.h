#pragma once
// Password logins of PostgreSQL's protocol: the MD5 answer and the client's
// side of SCRAM-SHA-256 (PBKDF2 over HMAC-SHA-256), with the base64 they
// are written in.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace dbhelper {

// A SCRAM login that ended without the server's valid signature.
inline constexpr std::string_view server_not_proven =
    "The server did not prove it knows the password, so tessaloo did not trust it.";

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

// PBKDF2-HMAC-SHA-256 with a 32-byte output (one block).
std::string pbkdf2_sha256(std::string_view password, std::string_view salt, std::uint32_t iterations);
// The same, or nothing once `deadline` passes before the rounds are done.
std::optional<std::string> pbkdf2_sha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                                         std::chrono::steady_clock::time_point deadline);

// "md5" followed by md5(md5(password user) salt) in hexadecimal.
std::string md5_password(std::string_view user, std::string_view password, std::string_view salt);

// One SCRAM-SHA-256 exchange without channel binding.
class ScramClient {
public:
    // Servers with more rounds than this are refused: the count comes from
    // the server, and the rounds must end well inside the login's deadline.
    // A million take about 1.3 s in the sanitizer build here and 0.6 s
    // optimised (bench/space_db_scram_bench.cpp), which leaves room for a
    // machine several times slower; servers use 4096 unless set otherwise.
    // The rounds also stop at the login's deadline, whatever the machine.
    static constexpr std::uint32_t max_iterations = 1'000'000;

    ScramClient(std::string_view user, std::string password, std::string nonce);

    // The client-first message.
    std::string first() const;
    // The client-final message for the server-first message, or why the
    // server's message cannot be answered; the key's rounds stop at `deadline`.
    std::expected<std::string, std::string> final_for(
        std::string_view server_first,
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // Whether the server-final message proves that the server knew the password.
    std::expected<void, std::string> check_server_final(std::string_view server_final) const;

private:
    std::string password_;
    std::string nonce_;
    std::string first_bare_;
    std::string server_signature_;
};

}  // namespace dbhelper
