#pragma once
// The Linux pack's panel state as the UI thread keeps it, and how the
// results of the pack's feature check and of its server workers change it.
// The workers themselves run only on Windows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace pack {

// What Windows offers the pack, as the feature check read it.
struct FeatureCheck {
    std::uint32_t wsl_state = 0;  // 0 wsl.exe missing, 1 no version shown, 2 version found
    std::array<std::uint32_t, 4> wsl_version{};
    bool virtualization_on = false;
    bool hypervisor_present = false;
    bool pack_registered = false;
    std::uint8_t vmp_state = 2;          // 0 on, 1 off, 2 not determined
    std::uint8_t version_verdict = 255;  // 0 current, 1 older, 255 no version
};

// Whether the pack can run: an unknown version verdict counts as ready.
bool pack_ready(const std::optional<FeatureCheck>& check);

enum class ServerState : std::uint8_t { Off, Starting, Running, Failed };

// Which pack dialog is open.
inline constexpr std::uint8_t no_dialog = 255;
inline constexpr std::uint8_t main_dialog = 0;
inline constexpr std::uint8_t manual_dialog = 1;
inline constexpr std::uint8_t virtualization_dialog = 4;
// progress_kind when no set-up runs.
inline constexpr std::uint32_t no_setup = 2;

struct PackState {
    std::optional<FeatureCheck> check;
    bool check_in_flight = false;
    bool check_ran = false;      // a check was asked for by a job result this session
    std::uint64_t statuses = 0;  // feature check results received
    std::uint8_t dialog = no_dialog;
    std::uint32_t progress_kind = no_setup;
    bool saw_manual = false;
    std::optional<std::string> notice;
    std::optional<std::string> pending_asking;
    std::optional<std::string> remove_error;
    bool removing = false;

    ServerState server_state = ServerState::Off;
    std::string failed_operation;  // "start" or "stop" while Failed
    std::string failure;
    bool server = false;  // a pack server process is held
    bool server_wanted = false;
    bool idle_armed = false;
    std::uint64_t idle_generation = 0;
    std::uint64_t idle_counter = 0;
};

// The server workers' reports.
struct StartFailed {
    std::string error;
};
struct Started {};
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

using PackResult = std::variant<Removed, ServerEvent>;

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

ServerAction apply_server_event(PackState& state, const ServerEvent& event);

struct PackStep {
    bool check = false;  // a fresh feature check is asked for
    ServerAction server;
};
PackStep apply_pack_result(PackState& state, const PackResult& result);

}  // namespace pack
