#include "plat/virt.h"

namespace plat {

// Linux is not a WSL host: its own virtualization does not serve the pack.
bool virtualization_enabled_in_firmware() { return false; }

bool hypervisor_present() { return false; }

std::optional<std::string> windows_build_text() { return std::nullopt; }

// The pack's firmware help is for Windows PCs only.
std::optional<std::string> pc_maker() { return std::nullopt; }

std::string cpu_vendor_text() { return {}; }

std::vector<std::string> wsl_distribution_names() { return {}; }

}  // namespace plat
