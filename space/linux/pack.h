#pragma once
// The Linux pack's panel state as the UI thread keeps it, and how the
// results of the pack's feature check and of its server workers change it.
// The workers themselves run only on Windows.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/linux/features.h"
#include "space/linux/firmware.h"
#include "space/linux/packserver.h"
#include "space/linux/setup.h"
#include "space/linux/wslconfig.h"

namespace pack {

// Whether the pack can run: an unknown version verdict counts as ready.
bool pack_ready(const std::optional<FeatureCheck>& check);

enum class ServerState : std::uint8_t { Off, Starting, Running, Failed };

// Which pack dialog is open.
inline constexpr std::uint8_t no_dialog = 255;
inline constexpr std::uint8_t main_dialog = 0;
inline constexpr std::uint8_t manual_dialog = 1;
inline constexpr std::uint8_t settings_dialog = 2;
inline constexpr std::uint8_t remove_dialog = 3;
inline constexpr std::uint8_t virtualization_dialog = 4;
// progress_kind when no set-up runs.
inline constexpr std::uint32_t no_setup = 2;

// What the user reads where the pack cannot run at all (no WSL here).
inline constexpr std::string_view kWindowsOnly = "The Linux pack is only available on Windows.";

struct PackState {
    // Whether this system can run the pack (it has WSL); the views say
    // kWindowsOnly otherwise.
    bool available = false;
    std::optional<FeatureCheck> check;
    bool check_in_flight = false;
    std::uint64_t statuses = 0;  // feature check results received
    std::uint8_t dialog = no_dialog;
    std::uint32_t progress_kind = no_setup;
    bool saw_manual = false;
    std::optional<std::string> notice;
    std::optional<std::string> pending_asking;
    std::optional<std::string> remove_error;
    bool removing = false;
    bool keep_data = false;
    std::optional<std::string> asking;  // what needs the pack, named in the virtualization dialog

    // The set-up run: progress_kind 0 runs without a fraction, 1 with
    // progress_fraction (0..1), no_setup when none runs.
    std::uint8_t progress_phase = 0;
    float progress_fraction = 0;
    std::optional<SetupFailure> failure;
    bool restart_needed = false;

    // The settings dialog.
    std::optional<WslSnapshot> snapshot;
    std::vector<std::uint8_t> ticked;
    std::optional<SettingsResult> settings_result;

    // The virtualization dialog: the firmware help kept from before a
    // restart, the probe and the two workers that may run for it.
    std::optional<std::array<std::string, 4>> saved_steps;
    std::optional<HardwareProbe> hardware;
    bool probing = false;
    bool restarting = false;

    ServerState server_state = ServerState::Off;
    std::string failed_operation;  // "start" or "stop" while Failed
    std::string server_failure;
    // The running server; replacing or clearing it stops the one it held.
    std::optional<PackServer> server;
    bool server_wanted = false;
    bool idle_armed = false;
    std::uint64_t idle_generation = 0;
    std::uint64_t idle_counter = 0;
};

// The server workers' reports.
struct StartFailed {
    std::string error;
};
struct Started {
    PackServer server;
};
struct Absent {};  // the pack distribution is not registered
struct IdleExpired {
    std::uint64_t generation = 0;
};
struct Stopped {
    std::optional<std::string> error;
};
using ServerEvent = std::variant<StartFailed, Started, Absent, IdleExpired, Stopped>;

// The removal worker's report: none when the pack was removed.
struct Removed {
    std::optional<std::string> error;
};

// A set-up run's progress report.
struct SetupProgressed {
    std::uint8_t phase = 0;
    bool known = false;  // the fraction is valid
    float fraction = 0;
};
// The firmware-restart worker's result byte (kRestartPromptClosed ...).
struct FirmwareRestarted {
    std::uint8_t result = kRestartFailed;
};

using PackResult = std::variant<Removed, ServerEvent, SetupProgressed, SetupOutcome, SettingsResult, HardwareProbe,
                                FirmwareRestarted>;

// What the UI thread starts next for the server: 0 nothing, 1 pack-warm,
// 2 pack-idle with the generation, 3 pack-stop.
struct ServerAction {
    int action = 0;
    std::uint64_t generation = 0;
};

// Stores the check, counts it and clears the in-flight mark. True when the
// manual set-up dialog still waits for Windows, so another poll starts (the
// mark is set again).
bool apply_feature_check(PackState& state, const FeatureCheck& check);

// Takes the server out of a Started report.
ServerAction apply_server_event(PackState& state, ServerEvent&& event);

// After any other pack result: the state follows whether a server is held,
// the server is no longer wanted, and a running server gets its idle timer.
ServerAction reconcile_pack_server(PackState& state);

// The server is wanted while a cache server runs in the pack or a pack
// dialog is open: the idle stop spares it then.
void want_pack_server(PackState& state, bool pack_cache_running);

struct PackStep {
    bool check = false;  // a fresh feature check is asked for
    ServerAction server;
};
// A worker's result: the server's reports, or apply_pack_event and then the
// reconcile step.
PackStep apply_pack_result(PackState& state, PackResult&& result);

// What a result of a set-up, removal, settings, probe or restart worker
// changes; true when a fresh feature check is asked for. Added settings read
// the settings file again, so the open dialog shows them as present.
bool apply_pack_event(PackState& state, PackResult&& result);

// The pack-warm worker's steps; the system's own by default.
struct WarmSteps {
    std::function<bool()> registered;
    std::function<std::expected<PackServer, std::string>()> start;
};
WarmSteps system_warm_steps();

// Starts the server when the pack is registered and waits for its answer:
// Absent, StartFailed (a server that started but did not answer is stopped
// first) or Started with the server.
ServerEvent warm_pack_server(const WarmSteps& steps);

}  // namespace pack
