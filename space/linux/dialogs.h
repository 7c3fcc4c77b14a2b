#pragma once
// The Linux pack's five dialogs: the pack itself with its set-up stages,
// the two commands of a set-up by hand, the settings for all Linux on the
// PC, the removal, and turning virtualization on. They draw the pack's
// state and only append messages; the UI thread applies them after the
// frame.

#include <cstdint>
#include <string_view>
#include <vector>

#include "space/linux/messages.h"
#include "space/linux/pack.h"
#include "ui/quorl.h"

namespace pack {

// The names of the set-up phases as the progress view shows them.
std::string_view phase_name(std::uint8_t phase);

// Draws the dialog that state.dialog selects; nothing when none is open.
void draw_pack_dialogs(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& messages);

}  // namespace pack
