#include "space/db/helper/auth.h"

#include <charconv>

#include "plat/digest.h"
#include "space/db/helper/md5.h"
#include "space/db/helper/saslprep.h"

namespace dbhelper {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kRefused = "The server's login answer was not understood.";

std::string to_string(const plat::Sha256& digest) {
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string hmac(std::string_view key, std::string_view bytes) { return to_string(plat::hmac_sha256(key, bytes)); }

// The value of the attribute `name=` in a comma-separated SCRAM message.
std::optional<std::string_view> attribute(std::string_view message, char name) {
    while (!message.empty()) {
        const std::size_t comma = message.find(',');
        const std::string_view part = message.substr(0, comma);
        if (part.size() >= 2 && part[0] == name && part[1] == '=') return part.substr(2);
        if (comma == std::string_view::npos) break;
        message.remove_prefix(comma + 1);
    }
    return std::nullopt;
}

std::string escape_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '=') out += "=3D";
        else if (c == ',') out += "=2C";
        else out.push_back(c);
    }
    return out;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            v <<= 6;
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;
            const std::size_t at = kAlphabet.find(c);
            if (at == std::string_view::npos) return std::nullopt;
            v |= static_cast<std::uint32_t>(at);
        }
        out.push_back(static_cast<char>((v >> 16) & 0xff));
        if (pad < 2) out.push_back(static_cast<char>((v >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(v & 0xff));
    }
    return out;
}

std::optional<std::string> pbkdf2_sha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                                         std::chrono::steady_clock::time_point deadline) {
    // The clock is read every so many rounds: often enough to stop within
    // a few milliseconds of the deadline, rarely enough to cost nothing.
    constexpr std::uint32_t kRoundsPerLook = 1024;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::string block(salt);
    block += std::string("\0\0\0\1", 4);
    std::string u = hmac(password, block);
    std::string result = u;
    for (std::uint32_t i = 1; i < iterations; ++i) {
        if (i % kRoundsPerLook == 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        u = hmac(password, u);
        for (std::size_t k = 0; k < result.size(); ++k) result[k] = static_cast<char>(result[k] ^ u[k]);
    }
    return result;
}

std::string pbkdf2_sha256(std::string_view password, std::string_view salt, std::uint32_t iterations) {
    return *pbkdf2_sha256(password, salt, iterations, std::chrono::steady_clock::time_point::max());
}

std::string md5_password(std::string_view user, std::string_view password, std::string_view salt) {
    const std::string inner = md5_hex(std::string(password) + std::string(user));
    return "md5" + md5_hex(inner + std::string(salt));
}

ScramClient::ScramClient(std::string_view user, std::string password, std::string nonce)
    : password_(saslprep(password)), nonce_(std::move(nonce)) {
    first_bare_ = "n=" + escape_name(user) + ",r=" + nonce_;
}

std::string ScramClient::first() const { return "n,," + first_bare_; }

std::expected<std::string, std::string> ScramClient::final_for(std::string_view server_first,
                                                               std::chrono::steady_clock::time_point deadline) {
    const auto nonce = attribute(server_first, 'r');
    const auto salt_text = attribute(server_first, 's');
    const auto rounds_text = attribute(server_first, 'i');
    if (!nonce || !salt_text || !rounds_text) return std::unexpected(std::string(kRefused));
    // The server's nonce extends ours; anything else is a replay or a mix-up.
    if (nonce->size() <= nonce_.size() || !nonce->starts_with(nonce_)) return std::unexpected(std::string(kRefused));
    const auto salt = base64_decode(*salt_text);
    std::uint32_t rounds = 0;
    const auto [end, ec] = std::from_chars(rounds_text->data(), rounds_text->data() + rounds_text->size(), rounds);
    if (!salt || ec != std::errc() || end != rounds_text->data() + rounds_text->size() || rounds == 0)
        return std::unexpected(std::string(kRefused));
    if (rounds > max_iterations)
        return std::unexpected("The server asks for " + std::string(*rounds_text) +
                               " rounds to check the password; the login computes at most " +
                               std::to_string(max_iterations) + ", so that it ends in time.");

    const auto computed = pbkdf2_sha256(password_, *salt, rounds, deadline);
    if (!computed)
        return std::unexpected("The server asks for " + std::string(*rounds_text) +
                               " rounds to check the password, and this machine did not finish them in the "
                               "login's time.");
    const std::string& salted = *computed;
    const std::string client_key = hmac(salted, "Client Key");
    const std::string stored_key = to_string(plat::sha256(client_key));
    const std::string without_proof = "c=biws,r=" + std::string(*nonce);
    const std::string auth_message = first_bare_ + "," + std::string(server_first) + "," + without_proof;
    const std::string signature = hmac(stored_key, auth_message);
    std::string proof = client_key;
    for (std::size_t k = 0; k < proof.size(); ++k) proof[k] = static_cast<char>(proof[k] ^ signature[k]);
    server_signature_ = hmac(hmac(salted, "Server Key"), auth_message);
    return without_proof + ",p=" + base64_encode(proof);
}

std::expected<void, std::string> ScramClient::check_server_final(std::string_view server_final) const {
    if (const auto error = attribute(server_final, 'e'))
        return std::unexpected("The server refused the login: " + std::string(*error));
    const auto verifier = attribute(server_final, 'v');
    if (!verifier || server_signature_.empty()) return std::unexpected(std::string(server_not_proven));
    const auto decoded = base64_decode(*verifier);
    if (!decoded || *decoded != server_signature_)
        return std::unexpected(std::string(server_not_proven));
    return {};
}

}  // namespace dbhelper
