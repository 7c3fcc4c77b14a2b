#include "plat/digest.h"

#include <windows.h>
#include <bcrypt.h>

namespace plat {

namespace {

// SHA-256 through the system's provider; with a key, as HMAC.
Sha256 digest(std::string_view key, std::string_view bytes, bool keyed) {
    Sha256 out{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                    keyed ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0) < 0)
        return out;
    BCRYPT_HASH_HANDLE hash = nullptr;
    auto* secret = reinterpret_cast<PUCHAR>(const_cast<char*>(key.data()));
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, keyed ? secret : nullptr, keyed ? static_cast<ULONG>(key.size()) : 0,
                         0) >= 0) {
        BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), static_cast<ULONG>(bytes.size()), 0);
        BCryptFinishHash(hash, out.data(), static_cast<ULONG>(out.size()), 0);
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return out;
}

}  // namespace

Sha256 sha256(std::string_view bytes) { return digest({}, bytes, false); }
Sha256 hmac_sha256(std::string_view key, std::string_view bytes) { return digest(key, bytes, true); }

}  // namespace plat
