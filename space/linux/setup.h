#pragma once
// The Linux pack's set-up: six ordered phases from a PC without WSL to a
// pack server that answers on 127.0.0.1, across one restart of the PC.
// Where a run starts comes from the feature check and from setup.json (a
// restart still awaited in this boot ends every run at once); memory and
// disk are checked before anything changes; every failure becomes one of a
// fixed set of messages. Each step of the platform comes through a record,
// so recorded answers drive the same machine in tests.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "space/linux/adminstep.h"
#include "space/linux/downloads.h"
#include "space/linux/features.h"
#include "space/linux/packserver.h"

namespace pack {

inline constexpr std::uint8_t kPhaseEnable = 0;
inline constexpr std::uint8_t kPhaseRestart = 1;
inline constexpr std::uint8_t kPhaseRootfs = 2;
inline constexpr std::uint8_t kPhaseImport = 3;
inline constexpr std::uint8_t kPhaseStart = 4;
inline constexpr std::uint8_t kPhaseLink = 5;

// Below this much memory the pack does not run (3.5 GiB; the message says 4 GB).
inline constexpr std::uint64_t kMinMemory = 3758096384;
inline constexpr std::uint64_t kDiskNeed = 2147483648;
// Two boot times closer than this are one boot.
inline constexpr std::uint64_t kSameBootSeconds = 120;

std::string_view phase_word(std::uint8_t phase);
std::optional<std::uint8_t> phase_of_word(std::string_view word);

struct SetupState {
    std::optional<std::uint64_t> restart_boot;
    std::optional<std::uint8_t> phase;
    friend bool operator==(const SetupState&, const SetupState&) = default;
};
// A missing or damaged setup.json reads as empty.
SetupState read_setup_state(std::string_view folder);
bool write_setup_state(std::string_view folder, const SetupState& state);

// Seconds since 1970 at the machine's start; 0 when that is not known.
std::uint64_t boot_time_from(std::int64_t now_seconds, std::uint64_t milliseconds_since_boot);

enum class CauseKind : std::uint8_t {
    virtualization_off,
    prompt_closed,
    admin_exit_code,
    no_published_pack,
    download_failed,
    damaged_download,
    step_failed,
    too_little_memory,
    not_enough_disk,
    manual_install,  // the installer's digest is not known: the user installs WSL
};
struct SetupCause {
    CauseKind kind = CauseKind::step_failed;
    std::string text;
    std::uint32_t exit_code = 0;
    std::uint64_t memory = 0;
    std::string drive;
    std::uint64_t need = 0, free = 0;
};

SetupCause make_cause(CauseKind kind, std::string text = {});

struct SetupFailure {
    std::string title, text, detail;
    std::uint8_t kind = 3;  // 0 virtualization off, 1 blocked by policy, 2 memory or disk, 3 other
    std::uint8_t phase = 0;
    bool manual = false;  // the set-up offers the manual route instead of a retry
};
SetupFailure setup_failure(const SetupCause& cause, std::uint8_t phase);
// "4 GB", "2.3 GB": GiB with one decimal, a ".0" dropped.
std::string gigabytes_text(std::uint64_t bytes);
// "C:" for a path on a lettered drive, else "your system drive".
std::string drive_label(std::string_view path);

struct SpaceCheck {
    std::optional<std::uint64_t> free;
    std::string drive;
    std::uint64_t memory = 0;  // 0: not known
};

struct RestartNeeded {};
using SetupOutcome = std::variant<SetupFailure, RestartNeeded, PackServer>;

// The platform's answers for one run.
struct SetupPlatform {
    std::function<FeatureCheck()> check_features;
    std::function<std::uint64_t()> boot_time;
    std::function<SpaceCheck()> check_space;
    std::function<std::expected<std::string, DownloadFailure>(const ProgressSink&)> download_installer;
    std::function<std::expected<int, AdminFailure>(std::uint8_t vmp_state, const std::optional<std::string>& installer)>
        admin_step;
    std::function<bool(bool on)> continue_after_restart;
    std::function<std::expected<std::string, DownloadFailure>(const ProgressSink&)> fetch_rootfs;
    std::function<bool()> registered;
    std::function<std::expected<void, std::string>(const std::string& archive)> import;
    std::function<void()> unregister;
    std::function<std::expected<PackServer, std::string>()> start;
    std::function<std::expected<void, std::string>(PackServer&)> link;
};
SetupPlatform system_setup_platform(std::string folder, DownloadSettings settings, bool enable_fail);

using SetupProgress = std::function<void(std::uint8_t phase, bool known, float fraction)>;
SetupOutcome run_pack_setup(std::string_view folder, const SetupPlatform& platform, const SetupProgress& progress);
SetupOutcome setup_pack(const SetupProgress& progress);

}  // namespace pack
