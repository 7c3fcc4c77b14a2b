#pragma once
// What this machine offers virtual machines: the processor's virtualization
// as the firmware set it, a hypervisor already running, and the WSL
// distributions registered for this user. Systems without WSL answer false
// and an empty list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The firmware turned the processor's virtualization on.
bool virtualization_enabled_in_firmware();

// A hypervisor runs beneath the system (the processor's hypervisor bit).
bool hypervisor_present();

// The Windows build number as the registry's text states it; nothing on
// other systems or when it cannot be read.
std::optional<std::string> windows_build_text();

// The PC maker as the firmware records it; nothing where it is not known.
std::optional<std::string> pc_maker();
// The processor's 12-character vendor text; empty where it is not read.
std::string cpu_vendor_text();

// Milliseconds since the machine started.
std::uint64_t milliseconds_since_boot();

// The names of this user's registered WSL distributions, as stored.
std::vector<std::string> wsl_distribution_names();

}  // namespace plat
