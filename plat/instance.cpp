#include "plat/instance.h"

#include "core/siphash.h"

namespace plat {

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
    core::SipHasher hasher(k0, k1);
    hasher.write(bytes.data(), bytes.size());
    return hasher.finish();
}

std::string instance_name_for(std::string_view program_path) {
    std::string bytes(program_path);
    bytes.push_back(static_cast<char>(0xff));
    std::uint64_t hash = siphash13(bytes, 0, 0);
    static const char digits[] = "0123456789abcdef";
    std::string name = "tessaloo-";
    for (int shift = 60; shift >= 0; shift -= 4) name.push_back(digits[(hash >> shift) & 0xf]);
    return name;
}

}  // namespace plat
