/*
 * Makes the nonce, and computes and checks the keyed hash over it, so that client and server share
 * one definition of the proof.
 */
#include "space/linux/server/proof.h"

#include <array>
#include <cstdint>

#include "core/sha256.h"
#include "plat/random.h"

namespace pack {

std::optional<std::string> make_nonce() {
    std::array<std::uint8_t, kNonceBytes> bytes{};
    if (!plat::fill_random(bytes)) return std::nullopt;
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string pong_proof(std::string_view token, std::string_view nonce) {
    // The hash covers "pong " as well as the nonce; changing the text on one side only would make
    // every proof fail.
    return core::hex_lower(core::hmac_sha256(token, "pong " + std::string(nonce)));
}

bool pong_proves(std::string_view reply, std::string_view token, std::string_view nonce) {
    if (!reply.starts_with("pong ")) return false;
    reply.remove_prefix(5);
    return core::equal_in_constant_time(reply, pong_proof(token, nonce));
}

}  // namespace pack
