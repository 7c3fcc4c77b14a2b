#include "space/views/deploy.h"

#include <array>

#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/select.h"

namespace views {

namespace {

constexpr std::string_view kDeployGlyph = "\xEE\x8A\x86";  // U+E286
constexpr std::string_view kDeployPopup = "deploy-pop";
constexpr float kDeployPopupWidth = 300;
constexpr float kChooserWidth = 170;

// Beside each of kPlatformOptions.
constexpr std::array<std::string_view, 4> kPlatformGlyphs = {
    "\xEE\x83\xA8",  // U+E0E8
    "\xEE\x85\x93",  // U+E153
    "\xEE\x84\xB3",  // U+E133
    "\xEE\x84\x9D",  // U+E11D
};

}  // namespace

void deploy_button(quorl::Ctx& ctx, bool wide, const std::function<void(quorl::Ctx&)>& content) {
    const std::uint32_t popup_id = quorl::id_from_label(ctx, kDeployPopup);
    const bool open = quorl::popup_open(ctx, popup_id);
    quorl::ButtonOptions button;
    button.tooltip = "Deploy: put this project on a server";
    button.selected = open;
    const bool pressed = wide ? quorl::button(ctx, "Deploy", kDeployGlyph, button)
                              : quorl::icon_button(ctx, kDeployGlyph, button);
    const std::uint32_t button_id = ctx.last_interactive_id;
    if (pressed) quorl::set_popup_open(ctx, popup_id, !open);
    quorl::PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = button_id;
    show.width = kDeployPopupWidth;
    if (!quorl::begin_popup(ctx, show).visible) return;
    if (content) content(ctx);
    quorl::end_popup(ctx);
}

std::string_view platform_text(scan::Platform platform) {
    switch (platform) {
        case scan::Platform::Web: return "Web app";
        case scan::Platform::Api: return "API only";
        case scan::Platform::Mobile: return "Mobile app";
        case scan::Platform::Desktop: return "Desktop app";
        case scan::Platform::Unknown: break;
    }
    return {};
}

std::optional<scan::Platform> chosen_platform(std::span<const scan::PlatformChoice> choices, const scan::App& app) {
    for (const scan::PlatformChoice& choice : choices)
        if (choice.dir == app.dir) {
            if (choice.platform == scan::Platform::Unknown) break;
            return choice.platform;
        }
    if (app.platform == scan::Platform::Unknown) return std::nullopt;
    return app.platform;
}

std::optional<scan::Platform> platform_chooser(quorl::Ctx& ctx, std::span<const scan::PlatformChoice> choices,
                                               const scan::App& app) {
    std::array<std::string_view, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = platform_text(kPlatformOptions[i]);
    std::int32_t chosen = -1;
    if (std::optional<scan::Platform> current = chosen_platform(choices, app))
        for (std::size_t i = 0; i < std::size(kPlatformOptions); ++i)
            if (kPlatformOptions[i] == *current) chosen = std::int32_t(i);
    quorl::SelectOptions select;
    select.width = kChooserWidth;
    select.width_kind = 2 + 1;  // fixed
    select.placeholder = "What is it?";
    select.item_icons = kPlatformGlyphs;
    if (!quorl::select(ctx, "platform", texts, chosen, select)) return std::nullopt;
    if (chosen < 0 || chosen >= std::int32_t(std::size(kPlatformOptions))) return std::nullopt;
    return kPlatformOptions[std::size_t(chosen)];
}

}  // namespace views
