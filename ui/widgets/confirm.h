// Two controls views use directly: the confirm button, which needs a second
// click within a few seconds for destructive actions, and the stand-alone
// scroll bar bound to a caller-owned offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/widgets/actions.h"
#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kConfirmKey = 0xC0F1; // widget id XOR this
constexpr float kConfirmDefaultSeconds = 3;
constexpr float kMinThumb = 24;

struct ConfirmOptions {
    std::optional<std::string_view> message; // absent: "Click to confirm"
    std::string_view icon;
    float timeout = 0; // seconds; not above 0: 3
    std::uint8_t variant = 0; // 0 means 1
    std::uint8_t size = 0;
};

struct ConfirmState {
    double armed_at = 0;
    float anim = 0, velocity = 0;
    ActionButtonState paint;
    bool armed = false;
};

struct ScrollbarOptions {
    float length = 0;
    SizeKind length_kind = SizeKind::Fit; // Fit: Fill 1
    float thickness = 0; // not above 0: 12
    bool horizontal = false;
    bool disabled = false;
};

struct ScrollbarState {
    float hover = 0, drag_anim = 0, grab = 0;
    bool dragging = false;
};

// True in the frame the armed button is clicked again.
bool confirm_button(Ctx& ctx, std::string_view label, const ConfirmOptions& options);
// True when the offset changed; the offset always comes back within 0..max.
bool scrollbar(Ctx& ctx, std::string_view label, float& offset, float content, float viewport,
               const ScrollbarOptions& options);

} // namespace quorl
