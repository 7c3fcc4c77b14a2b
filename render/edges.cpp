#include "render/edges.h"

#include <cstring>

namespace render {
namespace {

// Floats compare by their bits: -0 and 0 are different keys, and a key
// holding a NaN is still equal to itself.
template <class T>
std::uint32_t bits_of(T value) {
    static_assert(sizeof(T) == 4);
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Every field of a key, as words.
template <class F>
void each_word(const EdgeKey& key, F f) {
    f(bits_of(key.mode));
    f(bits_of(key.columns));
    f(bits_of(key.rows));
    f(bits_of(key.x));
    f(bits_of(key.y));
    for (float h : key.half) f(bits_of(h));
    for (float r : key.radii) f(bits_of(r));
    f(bits_of(key.param));
    f(std::uint32_t(key.side_columns));
}

}  // namespace

constexpr int kKeyWords = 13;

bool EdgeKey::operator==(const EdgeKey& other) const {
    std::uint32_t mine[kKeyWords], theirs[kKeyWords];
    int n = 0;
    each_word(*this, [&](std::uint32_t w) { mine[n++] = w; });
    n = 0;
    each_word(other, [&](std::uint32_t w) { theirs[n++] = w; });
    return std::memcmp(mine, theirs, sizeof mine) == 0;
}

std::size_t EdgeKeyHash::operator()(const EdgeKey& key) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    each_word(key, [&](std::uint32_t w) {
        h ^= w;
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    });
    return static_cast<std::size_t>(h);
}

std::size_t EdgeMask::bytes() const {
    return sizeof(EdgeMask) + row_pattern.capacity() * sizeof(std::uint32_t) +
           pattern_start.capacity() * sizeof(std::uint32_t) + pieces.capacity() * sizeof(EdgePiece) +
           (first.capacity() + second.capacity()) * sizeof(float);
}

const EdgeMask* EdgeCache::find(const EdgeKey& key) {
    const auto it = masks_.find(key);
    if (it == masks_.end()) return nullptr;
    it->second.used = frame_;
    return it->second.mask.get();
}

const EdgeMask* EdgeCache::keep(const EdgeKey& key, EdgeMask mask) {
    Entry& entry = masks_[key];
    if (entry.mask) bytes_ -= entry.mask->bytes();
    entry.mask = std::make_unique<EdgeMask>(std::move(mask));
    entry.used = frame_;
    bytes_ += entry.mask->bytes();
    return entry.mask.get();
}

bool EdgeCache::seen_before(const EdgeKey& key) {
    if (seen_last_.contains(key)) return true;
    return !seen_now_.insert(key).second;
}

void EdgeCache::end_frame() {
    seen_last_.swap(seen_now_);
    seen_now_.clear();
    if (bytes_ > kBudgetBytes) {
        for (auto it = masks_.begin(); it != masks_.end();) {
            if (it->second.used == frame_) {
                ++it;
                continue;
            }
            bytes_ -= it->second.mask->bytes();
            it = masks_.erase(it);
        }
    }
    ++frame_;
}

}  // namespace render
