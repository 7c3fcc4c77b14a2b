/*
 * Rules out adapters that cannot be drawn on, then picks one in a single pass that returns at the
 * first discrete adapter and otherwise falls back to the first integrated one.
 */
#include "plat/adapters.h"

namespace plat {

bool adapter_usable(const AdapterInfo& adapter) {
    if (!adapter.described || adapter.software) return false;
    // Both ids must match to rule an adapter out, so another device of that vendor stays usable.
    return adapter.vendor != kBasicRenderVendor || adapter.device != kBasicRenderDevice;
}

bool adapter_integrated(std::optional<bool> unified_memory, std::uint64_t dedicated_video_memory) {
    if (unified_memory) return *unified_memory;
    return dedicated_video_memory < kDiscreteVideoMemory;
}

std::optional<std::size_t> choose_adapter(std::span<const AdapterInfo> adapters) {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const AdapterInfo& adapter = adapters[i];
        if (!adapter_usable(adapter) || !adapter.device_made) continue;
        if (!adapter.integrated) return i;
        if (!first) first = i;
    }
    return first;
}

}  // namespace plat
