#pragma once
// Help for turning the processor's virtualization on in the PC's firmware
// settings: the PC maker and its setup keys, the option's name by processor
// maker, the steps shown, the copy of them kept across the restart
// (bios.json) and the two restarts (straight into the firmware settings,
// through an elevated run of the program, or a plain one).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plat/elevate.h"

namespace pack {

inline constexpr std::string_view kGenericSetupKeys = "F2 F10 F12 Del Esc";

struct HardwareProbe {
    std::optional<std::string> maker;
    bool can_restart_to_firmware = false;
    std::uint8_t cpu_vendor = 2;  // 0 Intel, 1 AMD, 2 other
};

struct PcMaker {
    std::string_view name;
    std::string_view keys;  // separated by single spaces
    friend bool operator==(const PcMaker&, const PcMaker&) = default;
};
std::optional<PcMaker> find_pc_maker(std::string_view maker);

std::uint8_t cpu_vendor_of(std::string_view vendor_text);
// UEFI, and the firmware either does not say or allows booting to its
// settings (the lowest bit).
bool can_restart_to_firmware(const plat::FirmwareCapability& capability);
HardwareProbe probe_hardware();

std::string_view firmware_option_name(std::uint8_t cpu_vendor);
std::array<std::string, 4> firmware_help_steps(const HardwareProbe& probe);

struct FirmwareHelp {
    std::optional<std::string> what;  // what needs the pack
    std::array<std::string, 4> steps;
};
// bios.json in the pack folder; whether it was written.
bool write_bios_json(const FirmwareHelp& help, std::string_view folder);
std::optional<std::array<std::string, 4>> read_bios_steps(std::string_view folder);
void delete_bios_json(std::string_view folder);

// Restart results.
inline constexpr std::uint8_t kRestartPromptClosed = 0;
inline constexpr std::uint8_t kRestartFailed = 1;
inline constexpr std::uint8_t kRestartAccepted = 2;

// The program's elevated "--pack-firmware-restart" run; its result byte.
std::uint8_t restart_into_firmware(const std::optional<std::string>& program,
                                   const std::function<plat::ElevatedRun(std::string_view, std::string_view)>& elevated);
// shutdown.exe /r /t 0: none when Windows is restarting, else the words.
std::optional<std::string> restart_pc(const std::function<std::optional<int>(const std::vector<std::string>&)>& shutdown);

}  // namespace pack
