#include "plat/digest.h"

#include <sodium.h>

namespace plat {

namespace {

// Picks the fastest implementations; safe to call from any thread, any number of times.
void ready() { static const int once = sodium_init(); (void)once; }

}  // namespace

Sha256 sha256(std::string_view bytes) {
    ready();
    Sha256 out{};
    crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

Sha256 hmac_sha256(std::string_view key, std::string_view bytes) {
    ready();
    Sha256 out{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    return out;
}

}  // namespace plat
