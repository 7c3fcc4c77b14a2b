#include "plat/virt.h"

#include <windows.h>
#include <cpuid.h>

#include <cstring>

#include "plat/win32/registry.h"

namespace plat {

bool virtualization_enabled_in_firmware() { return IsProcessorFeaturePresent(PF_VIRT_FIRMWARE_ENABLED) != 0; }

bool hypervisor_present() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c >> 31) & 1u;
}

std::optional<std::string> windows_build_text() {
    return win32::read_registry_string(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                       L"CurrentBuildNumber");
}

std::optional<std::string> pc_maker() {
    return win32::read_registry_string(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\BIOS", L"SystemManufacturer");
}

std::string cpu_vendor_text() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return {};
    std::string vendor(12, '\0');
    std::memcpy(vendor.data(), &b, 4);  // EBX, EDX, ECX
    std::memcpy(vendor.data() + 4, &d, 4);
    std::memcpy(vendor.data() + 8, &c, 4);
    return vendor;
}

std::uint64_t milliseconds_since_boot() { return GetTickCount64(); }

std::vector<std::string> wsl_distribution_names() {
    std::vector<std::string> names;
    HKEY lxss = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Lxss", 0, KEY_READ, &lxss) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t sub_key[256];
        DWORD length = 256;
        if (RegEnumKeyExW(lxss, index, sub_key, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (auto name = win32::read_registry_string(lxss, sub_key, L"DistributionName")) names.push_back(*name);
    }
    RegCloseKey(lxss);
    return names;
}

}  // namespace plat
