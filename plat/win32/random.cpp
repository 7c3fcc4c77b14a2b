#include "plat/random.h"

#include <windows.h>
#include <bcrypt.h>

namespace plat {

bool fill_random(std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    return BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

}  // namespace plat
