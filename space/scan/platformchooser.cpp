/*
 * Shows a drop-down for an app's platform and works out which platform is current. chosen_platform
 * weighs the recorded choices against the scan's finding, and platform_chooser marks that option
 * and returns a new pick. Nothing is stored here: the caller records the pick and passes it back
 * in `choices`.
 */
#include "space/scan/platformchooser.h"

#include <array>

#include "ui/widgets/select.h"

namespace scan {

namespace {

constexpr float kChooserWidth = 170;

// Beside each of kPlatformOptions.
constexpr std::array<std::string_view, 4> kPlatformGlyphs = {
    "\xEE\x83\xA8",  // U+E0E8
    "\xEE\x85\x93",  // U+E153
    "\xEE\x84\xB3",  // U+E133
    "\xEE\x84\x9D",  // U+E11D
};

}  // namespace

std::string_view platform_text(Platform platform) {
    switch (platform) {
        case Platform::Web: return "Web app";
        case Platform::Api: return "API only";
        case Platform::Mobile: return "Mobile app";
        case Platform::Desktop: return "Desktop app";
        case Platform::Unknown: break;
    }
    return {};
}

// The first entry for the folder decides. If it is Unknown, the search stops there and the scan's
// finding counts, so an Unknown entry works as "no choice made".
std::optional<Platform> chosen_platform(std::span<const PlatformChoice> choices, const App& app) {
    for (const PlatformChoice& choice : choices)
        if (choice.dir == app.dir) {
            if (choice.platform == Platform::Unknown) break;
            return choice.platform;
        }
    if (app.platform == Platform::Unknown) return std::nullopt;
    return app.platform;
}

std::optional<Platform> platform_chooser(quorl::Ctx& ctx, std::span<const PlatformChoice> choices, const App& app) {
    std::array<std::string_view, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = platform_text(kPlatformOptions[i]);
    // -1 matches no option, so it stays when neither the choices nor the scan name a platform. The
    // range test after the select keeps it from being used as an index.
    std::int32_t chosen = -1;
    if (std::optional<Platform> current = chosen_platform(choices, app))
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

}  // namespace scan
