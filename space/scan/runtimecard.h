#pragma once
// The runtime rows of an app (each tool it asks for, with what the PATH
// runs) and the runtime problems card below them: for each tool that is
// missing or runs a version the app does not take, a notice that says so and
// a button showing the one command that would install it, which runs it on
// a second click. UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/scan/probes.h"
#include "space/scan/requirement.h"
#include "space/scan/tool.h"
#include "ui/quorl.h"

namespace scan {

// The project page's copy of the last project probe.
struct RuntimeProbeState {
    std::optional<std::vector<ProbeResult>> results;  // none before the first probe's answer
    std::vector<std::string> installers;              // installer tools found on the PATH
    bool probing = false;
};

struct ProblemRow {
    ToolRequirement requirement;
    RuntimeStatus status = RuntimeStatus::Missing;  // Mismatch or Missing
    std::optional<std::string> installed;           // for Mismatch
    friend bool operator==(const ProblemRow&, const ProblemRow&) = default;
};

// The notice of one problem row: its heading, the body text and, when there
// is one, the whole command its Install button shows and runs.
struct ProblemNotice {
    std::string heading;
    std::string body;
    std::optional<std::string> command;
    friend bool operator==(const ProblemNotice&, const ProblemNotice&) = default;
};
ProblemNotice problem_notice(const ProblemRow& row, const std::vector<std::string>& installers);

// Draws one row per requirement and gives those that are Mismatch or Missing, in order.
std::vector<ProblemRow> runtime_rows(quorl::Ctx& ctx, const std::vector<ToolRequirement>& wants,
                                     const RuntimeProbeState& probe);

// The rows, then one notice per problem (ids 100, 101, ...). Gives the
// requirement whose Install button was clicked a second time this frame;
// the buttons are disabled unless `install_allowed`.
std::optional<ToolRequirement> runtime_problems_card(quorl::Ctx& ctx, const std::vector<ToolRequirement>& wants,
                                                     const RuntimeProbeState& probe, bool install_allowed);

}  // namespace scan
