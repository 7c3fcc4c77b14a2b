#pragma once
// Feature builds: a coding agent started in a terminal pane of the space
// canvas with a prompt that builds one feature of the code map, followed
// until the feature is approved or deleted. This is the part that does not
// need the window: the command line, the build records, the text of a change
// request typed into the pane, and where the new pane's card goes.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/commandline.h"
#include "space/tasks/prompts.h"
#include "space/tasks/work.h"
#include "term/terminal.h"

namespace tasks {

struct BuildRecord {
    std::chrono::steady_clock::time_point start;
    std::uint64_t pane = 0;  // terminal id of the pane that runs the agent
    std::uint32_t feature = 0;
    bool flag = false;  // cleared whenever a change request is sent
};
using Builds = std::vector<BuildRecord>;

inline constexpr std::size_t kBuildTitleChars = 60;

// What a build's pane is started with.
struct BuildStart {
    std::string title;
    std::string command;            // typed into the pane's shell
    agents::PaneShell shell = agents::PaneShell::OwnShell;  // the shell to start it in
    agents::AgentKind kind = agents::AgentKind::ClaudeCode;
};
// The preferred agent when found, else Claude Code, else Codex. With cmd as
// the configured shell the build runs in the program's own shell instead:
// cmd has no quoting that keeps "%" in a prompt from being expanded.
std::expected<BuildStart, std::string> plan_feature_build(const FeatureFacts& feature, const AgentTools& tools,
                                                          agents::PaneShell configured, std::string_view path_text);

// Removes every record of the feature; the panes that ran them, to close.
std::vector<std::uint64_t> forget_build(Builds& builds, std::uint32_t feature);
// Records a started build, the feature's older builds gone first; their panes.
std::vector<std::uint64_t> record_build(Builds& builds, std::uint32_t feature, std::uint64_t pane,
                                        std::chrono::steady_clock::time_point now);
const BuildRecord* build_of(const Builds& builds, std::uint32_t feature);

// The bytes a change request types: CR LF as LF, no ESC; wrapped in paste
// marks with bracketed paste, else on one line; then a carriage return.
std::string change_request_bytes(std::string_view text, bool bracketed);

// The build's pane as the window has it: nothing when it is gone.
struct BuildPane {
    const term::Terminal* grid = nullptr;
    bool exited = false;
    std::function<void(std::string_view)> write;
};
// Types the change into the build's pane. Nothing happens without a record
// or a live pane; once the agent has quit to the shell prompt the text would
// run as a command there, so it is refused.
std::expected<bool, std::string> send_to_build(Builds& builds, std::uint32_t feature, const BuildPane& pane,
                                               std::string_view text, std::chrono::steady_clock::time_point now);

// What a build's pane shows of its agent now; none when the pane is gone.
struct BuildPaneState {
    bool working = false;  // the agent works on a prompt
    bool ended = false;    // the program ended, or its shell is back at the prompt
};
using BuildPaneLookup = std::function<std::optional<BuildPaneState>(std::uint64_t pane)>;

// The card panel's phase of the feature's build: bit 0 while its agent
// works, 2 once the agent's session has ended (or its pane is gone).
std::uint8_t build_phase(const Builds& builds, std::uint32_t feature, const BuildPaneLookup& pane);

// The features whose build has stopped working, `settle` after their start
// at the earliest: their agent waits for the user, or has ended.
std::vector<std::uint32_t> builds_to_review(const Builds& builds, const BuildPaneLookup& pane,
                                            std::chrono::steady_clock::time_point now,
                                            std::chrono::steady_clock::duration settle);

// A card on the canvas, in canvas units.
struct CardRect {
    double x = 0, y = 0, w = 0, h = 0;
};
inline constexpr double kCardGrid = 8;
inline constexpr double kCardGap = 24;
inline constexpr double kCardMargin = 23.5;
// Beside the anchor, else below it, else the free spot beside or below any
// card nearest the first try; the wanted position without an anchor or a
// free spot.
CardRect place_new_card(const std::vector<CardRect>& cards, const std::optional<CardRect>& anchor, double w, double h,
                        double wanted_x, double wanted_y);

}  // namespace tasks
