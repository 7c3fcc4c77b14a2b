#include "plat/virt.h"

#include <time.h>

namespace plat {

// Linux is not a WSL host: its own virtualization does not serve the pack.
bool virtualization_enabled_in_firmware() { return false; }

bool hypervisor_present() { return false; }

std::optional<std::string> windows_build_text() { return std::nullopt; }

// The pack's firmware help is for Windows PCs only.
std::optional<std::string> pc_maker() { return std::nullopt; }

std::string cpu_vendor_text() { return {}; }

std::uint64_t milliseconds_since_boot() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::vector<std::string> wsl_distribution_names() { return {}; }

}  // namespace plat
