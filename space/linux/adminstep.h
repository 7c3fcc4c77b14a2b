#pragma once
// The pack's one elevated step: the program starts itself with the
// administrator's rights to turn on Virtual Machine Platform and to install
// WSL from a verified installer, and reports the outcome as its exit code.
// Also the run modes that reach it, and the command that resumes the set-up
// after a restart.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/elevate.h"

namespace pack {

// The elevated step's exit codes.
inline constexpr int kStepDone = 0;
inline constexpr int kStepNeedsRestart = 3010;
inline constexpr int kFeatureNotEnabled = 10;
inline constexpr int kFeatureBlockedByPolicy = 11;
inline constexpr int kInstallerDamaged = 20;
inline constexpr int kInstallerFailed = 21;
// What dism answers when company policy blocks the feature.
inline constexpr int kDismPolicyBlocked = 1260;

// "--pack-enable --vmp on|off|unknown [--msi "path"] [--fail]".
std::string admin_step_arguments(std::uint8_t vmp_state, const std::optional<std::string>& installer, bool fail);

// The program in double quotes and "--pack-continue"; none without a path.
std::optional<std::string> continue_command(const std::optional<std::string>& program);
// Stores (on) or removes the command that resumes the set-up at the next
// sign-in; whether that worked.
bool set_continue_after_restart(bool on);

enum class AdminCause : std::uint8_t { prompt_closed, step_failed };
struct AdminFailure {
    AdminCause cause = AdminCause::step_failed;
    std::string detail;
    friend bool operator==(const AdminFailure&, const AdminFailure&) = default;
};
using ElevatedRunner = std::function<plat::ElevatedRun(std::string_view program, std::string_view arguments)>;

// Runs the step elevated and waits: its exit code, or why it did not run.
std::expected<int, AdminFailure> run_admin_step(const std::optional<std::string>& program, std::uint8_t vmp_state,
                                                const std::optional<std::string>& installer, bool fail,
                                                const ElevatedRunner& run_elevated);

struct EnableRequest {
    std::string vmp;  // "on", "off" or "unknown"
    std::optional<std::string> msi;
    bool fail = false;
};
// The words after "--pack-enable"; anything else is refused.
std::expected<EnableRequest, std::string> parse_enable_arguments(std::span<const std::string> words);

// What the elevated step runs: a program's exit code, none when it did not start.
struct EnableSystem {
    std::function<std::optional<int>(const std::string& program, const std::vector<std::string>& args)> run;
    std::function<std::string(std::string_view file_name)> system_program;  // in System32
    std::function<std::optional<std::string>(std::string_view path)> file_sha256;
    std::function<void(std::string_view path)> remove_file;
    std::string installer_digest;  // the published one; empty: none is trusted
};
EnableSystem system_enable_step();

// The step itself: the feature when it is not on, then the installer once
// its digest is checked again (a damaged one is deleted).
int run_enable_step(const EnableRequest& request, const EnableSystem& system);

// "--pack-enable" and "--pack-firmware-restart" run their step and give its
// exit code, never the window; "--pack-continue" gives none (the window
// starts and resumes the set-up). Where there is no pack, each says so on
// `say` and gives 1. Other arguments give none.
std::optional<int> run_pack_mode(std::span<const std::string> args, const EnableSystem& system,
                                 const std::function<void(std::string_view)>& say);
std::optional<int> run_pack_mode(std::span<const std::string> args);

}  // namespace pack
