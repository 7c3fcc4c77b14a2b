// Cards of the agent panels: the tool call card (a framed header with the
// tool's icon, name, summary, time and status that folds open onto its input
// and output) and the plan view (the plan's steps on a progress connector).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/status.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ToolCallInfo {
    SidePadding padding; // of the header
    std::string_view icon;    // empty: the tool glyph
    std::string_view summary; // empty: none
    std::optional<std::string_view> input, output; // output is the error text when failed
    float seconds = 0;
    std::uint8_t density = 255;
    std::uint8_t status = kStepPending;
};

// "2.5s" below ten seconds, "14s" from ten.
std::string run_time_text(float seconds);
// "json" when the text starts (after blanks) with { or [.
std::optional<std::string_view> guess_code_language(std::string_view text);

void tool_call(Ctx& ctx, std::string_view label, std::string_view name, const ToolCallInfo& info);
void labelled_code(Ctx& ctx, std::string_view heading, std::string_view text, std::string_view id_label);

struct PlanStep {
    std::string_view title, detail; // detail may be empty
    std::uint8_t status = kStepPending;
};

struct PlanOptions {
    SidePadding padding;
    std::string_view title = "Plan";
    std::uint8_t density = 255;
};

// What the steps column's paint draws: the reached part of the connector in
// the done colour, the rest in the track colour.
struct ConnectorPaint {
    float first_y = 0, last_y = 0, x = 0, reached_y = 0;
    Colour done_colour = 0, track_colour = 0;
};
void paint_connector(Ctx& ctx, const ConnectorPaint& connector);

// The index of the step clicked in this frame, or -1.
int plan_view(Ctx& ctx, std::string_view label, std::span<const PlanStep> steps, const PlanOptions& options = {});

} // namespace quorl
