#include "space/redis/names.h"

#include <functional>

namespace redis {

namespace {

// The table doubles before it is more than this full (in eighths), so a probe
// stays short.
constexpr std::size_t kMaxLoadEighths = 6;
constexpr std::size_t kFirstSlots = 1024;

std::uint32_t tag_of(std::string_view name) {
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::uint32_t slot_tag(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
std::size_t slot_position(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xFFFF'FFFFu) - 1; }

}  // namespace

// The slot that holds `name`, or the empty one where it would go.
std::size_t NameIndex::find_slot(std::uint32_t tag, std::string_view name, const std::vector<KeyRow>& keys) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        if (slot == 0) return at;
        if (slot_tag(slot) == tag) {
            const std::size_t position = slot_position(slot);
            if (position < keys.size() && keys[position].name == name) return at;
        }
    }
}

void NameIndex::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    // The tag places a slot, so moving them needs none of the names.
    for (std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = slot_tag(slot) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

bool NameIndex::add(std::string_view name, const std::vector<KeyRow>& keys) {
    if (keys.size() >= kMaxNames) return false;
    if ((count_ + 1) * 8 > slots_.size() * kMaxLoadEighths) grow();
    const std::uint32_t tag = tag_of(name);
    const std::size_t at = find_slot(tag, name, keys);
    if (slots_[at] != 0) return false;
    slots_[at] = (std::uint64_t{tag} << 32) | (keys.size() + 1);
    ++count_;
    return true;
}

bool NameIndex::contains(std::string_view name, const std::vector<KeyRow>& keys) const {
    if (slots_.empty()) return false;
    return slots_[find_slot(tag_of(name), name, keys)] != 0;
}

void NameIndex::clear() {
    slots_ = {};
    count_ = 0;
}

}  // namespace redis
