#pragma once
// Two small controls of the project page: the Deploy button that opens the
// deploy popup, and the chooser in which the user says what one app of the
// project is when the scan took it for something else or found nothing.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "space/scan/result.h"
#include "ui/quorl.h"

namespace views {

// Wide: a "Deploy" button with its glyph; else the glyph alone. Pressing it
// toggles the popup "deploy-pop", whose body `content` draws.
void deploy_button(quorl::Ctx& ctx, bool wide, const std::function<void(quorl::Ctx&)>& content);

// The options in the order shown, with their texts.
inline constexpr scan::Platform kPlatformOptions[] = {scan::Platform::Web, scan::Platform::Api,
                                                      scan::Platform::Mobile, scan::Platform::Desktop};
std::string_view platform_text(scan::Platform platform);

// The user's first choice for the app's folder, else what the scan found;
// nothing when neither says.
std::optional<scan::Platform> chosen_platform(std::span<const scan::PlatformChoice> choices, const scan::App& app);

// The platform the user picked this frame, for the page to record.
std::optional<scan::Platform> platform_chooser(quorl::Ctx& ctx, std::span<const scan::PlatformChoice> choices,
                                               const scan::App& app);

}  // namespace views
