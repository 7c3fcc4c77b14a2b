#pragma once
// What Windows offers the pack: the processor's virtualization, the
// Virtual Machine Platform feature, the installed WSL and its version, and
// whether the pack's distribution is registered. The check never fails:
// every problem lands in a field.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/linux/wsl.h"

namespace pack {

using Version4 = std::array<std::uint32_t, 4>;

// The oldest WSL the pack runs on.
inline constexpr Version4 kRequiredWsl{3, 0, 5, 0};

struct FeatureCheck {
    std::uint32_t wsl_state = 0;  // 0 wsl.exe missing, 1 no version shown, 2 version found
    Version4 wsl_version{};
    bool virtualization_on = false;
    bool hypervisor_present = false;
    bool pack_registered = false;
    std::uint8_t vmp_state = 2;          // 0 on, 1 off, 2 not determined
    std::uint8_t version_verdict = 255;  // 0 current, 1 older, 255 no version
};

// Two to four dot-separated numbers (one leading "+" each allowed, each
// fitting 32 bits); missing parts are 0.
std::optional<Version4> parse_version4(std::string_view text);

// The version in the first non-blank line of `wsl.exe --version`: its first
// run of digits and dots that holds a dot inside. Later runs and lines are
// not looked at.
std::optional<Version4> wsl_version_in(std::string_view output);

// The VMP state from PowerShell's InstallState output ("1" on, "2" off);
// nothing (PowerShell did not run) and anything else are not determined.
std::uint8_t vmp_state_from(const std::optional<std::string>& output);

// Where the check reads each answer; the system's own by default.
struct FeatureSources {
    std::function<bool()> firmware_virtualization;
    std::function<bool()> hypervisor_present;
    // PowerShell's output for the VMP install state; nothing when it did not run.
    std::function<std::optional<std::string>()> vmp_install_state;
    WslRunner run_wsl;
    std::function<bool()> pack_registered;
    std::function<std::optional<std::string>(std::string_view)> env;
};
FeatureSources system_feature_sources();

FeatureCheck check_features(const FeatureSources& sources);
FeatureCheck check_features();

// Runs PowerShell for the Virtual Machine Platform's install state; its
// standard output, or nothing when it could not be run or did not end
// within two minutes.
std::optional<std::string> read_vmp_install_state();

}  // namespace pack
