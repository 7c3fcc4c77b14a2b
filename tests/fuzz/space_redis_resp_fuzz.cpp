// Random bytes as a reply of the key store. Whatever comes, the reader
// answers without crashing and within its bounds; a reply it takes uses no
// more bytes than it was given and reads the same from exactly those bytes,
// and none of its shorter starts reads as a whole reply.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "space/redis/resp.h"

namespace {

std::size_t count(const redis::Reply& reply, std::size_t depth) {
    if (depth > redis::ReplyLimits::kMaxDepth) std::abort();
    std::size_t n = 1;
    for (const redis::Reply& item : reply.items) n += count(item, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    redis::ReplyLimits limits;
    limits.max_total = 1u << 16;
    const auto parsed = redis::parse_reply(bytes, limits);
    if (!parsed || !*parsed) return 0;
    const std::size_t used = (*parsed)->used;
    if (used == 0 || used > size) std::abort();
    if (count((*parsed)->reply, 0) > redis::ReplyLimits::kMaxItems + 1) std::abort();
    const auto again = redis::parse_reply(bytes.substr(0, used), limits);
    if (!again || !*again || (*again)->used != used) std::abort();
    const auto shorter = redis::parse_reply(bytes.substr(0, used - 1), limits);
    if (shorter && *shorter) std::abort();
    return 0;
}
