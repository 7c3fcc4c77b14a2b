#pragma once
// The set of names the key list already holds, for dropping the names a scan
// returns twice. Each name is stored once, in the list itself: a slot holds
// only a hash tag and the name's position there, so a listed key costs the
// set a few bytes rather than a copy of its name.

#include <cstdint>
#include <string_view>
#include <vector>

#include "space/redis/keys.h"

namespace redis {

class NameIndex {
public:
    // Adds `name` as the key that will be at position `keys.size()` (the
    // caller appends it right after); false, and nothing changes, when
    // `keys` already holds the name or the list is as long as it can be.
    bool add(std::string_view name, const std::vector<KeyRow>& keys);
    bool contains(std::string_view name, const std::vector<KeyRow>& keys) const;
    void clear();
    std::size_t size() const { return count_; }
    std::size_t bytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

    // Positions are kept in 32 bits.
    static constexpr std::size_t kMaxNames = 0xFFFF'FFFEu;

private:
    // 0 is an empty slot; otherwise the tag in the high half and position + 1
    // in the low half.
    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;

    std::size_t find_slot(std::uint32_t tag, std::string_view name, const std::vector<KeyRow>& keys) const;
    void grow();
};

}  // namespace redis
