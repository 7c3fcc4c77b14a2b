#pragma once
// The pack server's proof that it is ours: the client sends "ping NONCE"
// with fresh random hex, and only the holder of the shared token can answer
// "pong PROOF", PROOF being the hex HMAC-SHA-256 of "pong NONCE" under the
// token. The client sends "auth TOKEN" only after checking the proof, so a
// program that took the server's port never learns the token.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pack {

inline constexpr std::size_t kNonceBytes = 16;
// A nonce longer than this is not one of ours.
inline constexpr std::size_t kMaxNonce = 128;

// 32 lower-case hex digits from the system's random source; none when it
// gave no bytes.
std::optional<std::string> make_nonce();

// The hex HMAC-SHA-256 of "pong " + nonce under the token.
std::string pong_proof(std::string_view token, std::string_view nonce);

// Whether the reply "pong PROOF" carries the proof for the nonce, compared
// in constant time.
bool pong_proves(std::string_view reply, std::string_view token, std::string_view nonce);

}  // namespace pack
