#include "space/agents/managerpanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace agents {

namespace {

constexpr float chat_width = 400;  // units, at most half the content area
constexpr float chat_gap = 8;

// n x scale in whole pixels, rounded to nearest (halves away from zero),
// saturated to 32 bits, NaN as 0: the rounding of the panes' layout.
std::int32_t pixels(float n, float scale) {
    float v = n * scale;
    if (std::isnan(v)) return 0;
    v = std::round(v);
    using Limits = std::numeric_limits<std::int32_t>;
    if (v >= static_cast<float>(Limits::max())) return Limits::max();
    if (v <= static_cast<float>(Limits::min())) return Limits::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::optional<core::Rect> manager_chat_rect(const ManagerChats& state, const ManagerContext& context,
                                            const core::Rect& content, float scale) {
    const ManagerChat* chat = shown_manager_chat(state, context);
    if (!chat || !chat->shown) return std::nullopt;
    const std::int32_t width = std::min(pixels(chat_width, scale), content.w / 2);
    if (width <= 0 || content.h <= 0) return std::nullopt;
    return core::Rect{content.x + content.w - width, content.y, width, content.h};
}

std::int32_t left_of_manager_chat(const core::Rect& chat, float scale) { return chat.x - pixels(chat_gap, scale); }

void toggle_manager_chat(ManagerChats& state, const ManagerHost& host) {
    ManagerChat* chat = current_manager_chat(state, host.context());
    if (!chat) return;
    chat->shown = !chat->shown;
    host.chat_toggled(chat->shown);
    host.repaint();
}

bool manager_key(ManagerChats& state, const ManagerHost& host, const std::variant<plat::KeyCode, std::string>& key,
                 const plat::ev::Modifiers& modifiers) {
    const auto* text = std::get_if<std::string>(&key);
    if (!text || (*text != "m" && *text != "M")) return false;
    if (!modifiers.control || !modifiers.shift || modifiers.alt || !host.context().project) return false;
    toggle_manager_chat(state, host);
    return true;
}

}  // namespace agents
