#pragma once
// The notch card's live preview of a terminal: its folder's name, the size
// of what it shows, and how to draw its bottom lines (with the cursor where
// the program shows one), in the pane's own colours.

#include <optional>

#include "space/zen/host.h"
#include "space/zen/notch.h"
#include "space/zen/notchpaint.h"

namespace zen {

// The preview of the terminal the card paints (or is being opened for);
// none without such a live terminal or before the panes have a font.
std::optional<NotchPreview> notch_card_preview(const NotchState& notch, const ZenHost& host);

}  // namespace zen
