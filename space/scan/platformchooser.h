#pragma once
// The chooser in which the user says what one app of the project is when
// the scan took it for something else or found nothing.

#include <optional>
#include <span>
#include <string_view>

#include "space/scan/result.h"
#include "ui/quorl.h"

namespace scan {

// The options in the order shown, with their texts.
inline constexpr Platform kPlatformOptions[] = {Platform::Web, Platform::Api, Platform::Mobile, Platform::Desktop};
std::string_view platform_text(Platform platform);

// The user's first choice for the app's folder, else what the scan found;
// nothing when neither says.
std::optional<Platform> chosen_platform(std::span<const PlatformChoice> choices, const App& app);

// The platform the user picked this frame, for the page to record.
std::optional<Platform> platform_chooser(quorl::Ctx& ctx, std::span<const PlatformChoice> choices, const App& app);

}  // namespace scan
