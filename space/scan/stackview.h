#pragma once
// The Stack card of the project page: what each app of the project is and
// what it is built on, read from the scan. Each app shows its platform,
// with the chooser in which the user corrects it, its frameworks, the tools
// it asks for beside what the PATH runs, and for a tool that is missing or
// runs the wrong version the one command that would install it, run only
// on a second click. The card is a modal sheet over the page.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/installers.h"
#include "space/scan/result.h"
#include "space/scan/runtimecard.h"
#include "ui/quorl.h"

namespace scan {

// What the Stack view reads for one frame.
struct StackData {
    const std::optional<scan::ScanResult>* scan = nullptr;  // none until the first scan was read
    std::span<const scan::PlatformChoice> choices;         // the user's, from project.json
    const scan::RuntimeProbeState* probe = nullptr;
    bool commands_allowed = true;  // off while a command the card started still runs
};

// What the user asked of it this frame.
struct StackAsk {
    std::optional<scan::PlatformChoice> platform;  // the folder and the platform picked for it
    std::optional<scan::ToolRequirement> run;      // whose install command was clicked a second time
    bool dependencies = false;                     // the card's "Dependencies" button: the list replaces it
};

// The app's heading: its folder, or "The project" at the root.
std::string app_title(const scan::App& app);
// "People use it in a browser", ..., or the scan's "could not tell" line.
std::string platform_sentence(std::optional<scan::Platform> platform);

StackAsk stack_view(quorl::Ctx& ctx, const StackData& data);

// The Stack card's subtitle.
std::string stack_subtitle(const std::optional<scan::ScanResult>* scan);

// Draws the card while `open` is set; closing it clears `open`.
StackAsk stack_card(quorl::Ctx& ctx, const StackData& data, bool& open);

// "1,237 declared: 1,234 npm · 3 X": the packages by ecosystem label,
// largest group first, equal counts in byte order of their labels.
std::string declared_summary(std::span<const std::string> ecosystem_labels);

}  // namespace scan
