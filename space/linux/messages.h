#pragma once
// The pack dialogs' messages: what a click in a pack dialog (or another
// panel's pack prompt) changes in the pack's state, and the action it asks
// of the UI thread (a worker to start, a check, nothing).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/linux/pack.h"
#include "space/linux/packmessage.h"
#include "space/linux/packthreads.h"

namespace pack {

// Actions: 0 remove, 1 remove keeping the data, 2 nothing, 3 and 7 a fresh
// check, 4 the set-up, 5 the plain restart, 6 add the ticked settings,
// 8 the restart into the firmware settings.
std::uint8_t apply_pack_message(PackState& state, const PackMessage& message);

// The main dialog's stage: 255 not checked yet, 0 virtualization off, 1 the
// feature is off, 2 no WSL, 3 an older WSL, 4 no pack, 5 ready.
std::uint8_t setup_stage(const PackState& state);
// The step strip's current step (0..3, 4 all done), -1 for none.
int step_strip_index(const PackState& state);

// The firmware help the restart keeps: none until the hardware is probed.
std::optional<FirmwareHelp> firmware_help_for_restart(const PackState& state);

// Applies the message and starts what its action names; a job that cannot
// start leaves no flag of the state waiting for it.
void run_pack_message(PackState& state, const PackMessage& message, const PackHost& host);

// The pack offer's choice (1 set up, 2 later, 3 do it myself, 8 its
// settings, 14 turn on virtualization) as the messages it sends: what needs the pack is named
// first, so the dialogs can say it.
std::vector<PackMessage> pack_offer_choice(std::uint8_t choice, std::string_view names);

// Whether a cache server (named "Redis", "Valkey", ...) may join the list
// now: while the pack is not ready a second one of a kind waits, and the
// name is kept as what asks for the pack.
bool admit_cache_server(PackState& state, std::string_view name, bool kind_listed);

// A start after the restart the set-up asked for: the pack's dialog opens
// and the set-up runs again, going on from what setup.json says.
void continue_pack_setup(PackState& state, const PackHost& host);

}  // namespace pack
