#pragma once
// Where an item of an animated slot layout stands while it glides from its
// old place to its new one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace term {

struct SlotRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    friend bool operator==(const SlotRect&, const SlotRect&) = default;
};

struct SlotKey {
    std::uint32_t key = 0;
    std::uint32_t index = 0;

    friend bool operator==(const SlotKey&, const SlotKey&) = default;
};

struct SlotKeyHash {
    std::size_t operator()(const SlotKey& k) const { return std::hash<std::uint64_t>()(std::uint64_t{k.key} << 32 | k.index); }
};

struct Slot {
    static constexpr std::uint32_t by_index = 0;  // placed at rects[index]
    static constexpr std::uint32_t by_key = 1;    // placed at keyed_rects[{key, index}]
    std::uint32_t kind = by_index;
    std::uint32_t key = 0;
};

struct SlotMove {
    std::uint32_t kind = Slot::by_index;
    std::uint32_t key = 0;
    std::uint32_t index = 0;
    SlotRect from;
    double started = 0;   // seconds on the UI clock
    double rebuilt = 0;   // the rebuild's instant, the same value
};

struct SlotLayout {
    std::vector<Slot> slots;
    std::vector<SlotRect> rects;
    std::optional<std::unordered_map<SlotKey, SlotRect, SlotKeyHash>> keyed_rects;
    std::vector<SlotMove> moves;
};

// Seconds an item takes to reach its new place.
inline constexpr double slot_move_seconds = 0.45;

// The item's rectangle at `now` while a move of it runs; nothing when none
// runs or the item has no laid-out place (the caller then draws it at its
// target).
std::optional<SlotRect> eased_slot_rect(const SlotLayout& layout, std::uint32_t index, double now);

}  // namespace term
