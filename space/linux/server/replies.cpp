/*
 * Turns one request line into one answer and keeps no state, so "auth" is judged alike whether or
 * not a "ping" came before.
 */
#include "space/linux/server/replies.h"

#include "core/sha256.h"
#include "space/linux/server/proof.h"

namespace pack {

namespace {

// Takes 1 to 128 digits in either letter case; the proof is then made over the nonce exactly as
// sent.
bool is_nonce(std::string_view nonce) {
    if (nonce.empty() || nonce.size() > kMaxNonce) return false;
    for (char c : nonce)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

std::string server_reply(std::string_view line, std::string_view token) {
    if (line.starts_with("ping ")) {
        const std::string_view nonce = line.substr(5);
        if (!is_nonce(nonce)) return "bad nonce";
        return "pong " + pong_proof(token, nonce);
    }
    if (line.starts_with("auth ")) return core::equal_in_constant_time(line.substr(5), token) ? "ok" : "refused";
    return "unknown request";
}

}  // namespace pack
