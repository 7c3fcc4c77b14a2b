// The inline message box: a tinted, bordered row with a kind icon, a title,
// an optional body and an optional dismiss cross. A dismissed alert stays
// hidden while its per-widget state lives.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

// Kinds share the tone numbers of widget_kit.h: Neutral 0 .. Accent 8.
struct AlertOptions {
    SidePadding padding;
    std::string_view body;
    std::string_view icon; // replaces the kind's icon
    bool dismissible = false;
    std::uint8_t density = 255;
    std::uint8_t kind = kToneNeutral;
};

// Kept under id_from_label(title) XOR kAlertKey.
constexpr std::uint32_t kAlertKey = 0xA1E70010u;
struct AlertState {
    bool dismissed = false;
};

// False when the alert was dismissed earlier or in this frame.
bool alert(Ctx& ctx, std::string_view title, const AlertOptions& options = {});

} // namespace quorl
