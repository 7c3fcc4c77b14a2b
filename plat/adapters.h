#pragma once
// Which graphics adapter a GPU window draws on. The system lists its
// adapters in an order of its own; the choice takes a discrete adapter
// before an integrated one whatever that order, and never a software
// adapter or the basic render driver, which draw on the processor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat {

// The basic render driver: the system's software rasteriser dressed as an adapter.
inline constexpr std::uint32_t kBasicRenderVendor = 0x1414;
inline constexpr std::uint32_t kBasicRenderDevice = 0x8C;
// Below this much dedicated video memory an adapter counts as integrated
// when it does not say whether it shares the processor's memory.
inline constexpr std::uint64_t kDiscreteVideoMemory = 0x20000000;  // 512 MiB

// One adapter as the system describes it, and whether a device could be made on it.
struct AdapterInfo {
    std::string description;
    bool described = true;  // its description could be read
    std::uint32_t vendor = 0, device = 0;
    bool software = false;  // flagged by the system as a software adapter
    bool device_made = true;
    bool integrated = false;
};

// Whether an adapter is worth making a device on.
bool adapter_usable(const AdapterInfo& adapter);

// Integrated: by the unified-memory answer when the device gives one, else
// by the amount of dedicated video memory.
bool adapter_integrated(std::optional<bool> unified_memory, std::uint64_t dedicated_video_memory);

// The index of the adapter to draw on: the first usable one that is not
// integrated, else the first usable one; none when no adapter is usable.
std::optional<std::size_t> choose_adapter(std::span<const AdapterInfo> adapters);

}  // namespace plat
