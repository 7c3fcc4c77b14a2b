#pragma once
// The Linux pack's panel state as the UI thread keeps it, and how the
// results of the pack's feature check and of its server workers change it.
// The workers themselves run only on Windows.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "space/linux/features.h"
#include "space/linux/packserver.h"

namespace pack {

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

// Takes the server out of a Started report.
ServerAction apply_server_event(PackState& state, ServerEvent&& event);

// After any other pack result: the state follows whether a server is held,
// the server is no longer wanted, and a running server gets its idle timer.
ServerAction reconcile_pack_server(PackState& state);

struct PackStep {
    bool check = false;  // a fresh feature check is asked for
    ServerAction server;
};
PackStep apply_pack_result(PackState& state, PackResult&& result);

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
