/*
 * Draws the tool requirements as rows and, below them, an alert with install advice for each tool
 * that is missing or has the wrong version. runtime_problems_card calls runtime_rows, which judges
 * each requirement with requirement_status, draws its row and returns the problems; problem_notice
 * then words each one. Nothing is installed here: a confirmed button only returns its requirement
 * to the caller. Each pushed id and opened node must be closed again in the same pass of its loop.
 */
#include "space/scan/runtimecard.h"

#include "plat/host.h"
#include "space/scan/installers.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/button.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/widget_kit.h"

namespace scan {

namespace {

// Rows use their index as id and alerts count from here, which keeps the two apart for up to 100
// requirements.
constexpr std::uint32_t kFirstProblemId = 100;
constexpr std::string_view kRunGlyph = "\xEE\x82\xB2";  // U+E0B2

std::string source_of(const ToolRequirement& requirement) {
    return requirement.from.empty() ? std::string("The app") : requirement.from;
}

std::uint8_t tone_of(RuntimeStatus status) {
    switch (status) {
        case RuntimeStatus::Satisfied: return quorl::kToneSuccess;
        case RuntimeStatus::Mismatch: return quorl::kToneWarning;
        case RuntimeStatus::Missing: return quorl::kToneDanger;
        case RuntimeStatus::NotRead: return quorl::kToneNeutral;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a new status.
    return quorl::kToneNeutral;
}

quorl::Style fill_row() {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    return row;
}

}  // namespace

// Expects a Mismatch or a Missing row, the two that runtime_rows collects; any other status would
// be worded as not installed.
ProblemNotice problem_notice(const ProblemRow& row, const std::vector<std::string>& installers) {
    const std::string tool(tool_word(row.requirement.tool));
    const std::string source = source_of(row.requirement);
    const std::string& range = row.requirement.range;
    ProblemNotice notice;
    std::string explanation;
    if (row.status == RuntimeStatus::Mismatch) {
        const std::string installed = row.installed.value_or("");
        notice.heading = source + " wants " + tool + " " + range + ", PATH runs " + installed;
        explanation = "PATH runs " + tool + " " + installed + ", which " + source + " doesn't take (" + range + ").";
    } else {
        notice.heading = tool + " isn't installed";
        explanation = source + " asks for " + tool + ", and PATH has none.";
    }
    // The order matters: a command that can run comes first, then the reason one was refused, then
    // advice to follow by hand. Only this first branch sets notice.command, and without it the
    // card draws no button.
    if (auto command = install_command(row.requirement, installers)) {
        notice.body = explanation + " Install runs, with " + command->via + ": " + command->line();
        notice.command = command->line();
    } else if (install_value_refused(row.requirement, installers)) {
        notice.body = explanation + " The version in " + source + " can't be used in an install command";
    } else if (row.requirement.tool == Tool::Npm) {
        // Stands before the system package line, so npm is sent to Node even when such a line
        // exists.
        notice.body = explanation + " npm comes with Node: install Node.";
    } else if (auto line = system_install_line(row.requirement.tool, installers)) {
        notice.body = explanation + " Install it with the system's package manager: " + *line;
    } else if (plat::installs_with_winget()) {
        notice.body = explanation + " No version manager or winget was found to install it with.";
    } else {
        notice.body = explanation + " No version manager was found to install it with.";
    }
    return notice;
}

std::vector<ProblemRow> runtime_rows(quorl::Ctx& ctx, const std::vector<ToolRequirement>& wants,
                                     const RuntimeProbeState& probe) {
    std::vector<ProblemRow> problems;
    for (std::size_t i = 0; i < wants.size(); ++i) {
        const ToolRequirement& want = wants[i];
        const RequirementStatus status = requirement_status(want, probe.results);
        // The index keeps the ids apart when the same tool is wanted twice.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        quorl::open_node(ctx, fill_row());
        quorl::LabelOptions name;
        name.style = quorl::kFontMedium;
        quorl::label(ctx, tool_word(want.tool), name);
        quorl::LabelOptions dim;
        dim.colour = quorl::tone_colour(ctx, quorl::kToneNeutral);
        dim.width = 1;
        // The source text takes the width left over and is truncated, so a long one can't push the
        // answer out of the row.
        dim.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
        dim.truncate = true;
        const std::string source = source_of(want);
        quorl::label(ctx, want.range.empty() ? "named by " + source : source + " wants " + want.range, dim);
        quorl::LabelOptions answer;
        answer.colour = quorl::tone_colour(ctx, tone_of(status.status));
        switch (status.status) {
            case RuntimeStatus::Satisfied:
            case RuntimeStatus::Mismatch: quorl::label(ctx, status.installed.value_or(""), answer); break;
            case RuntimeStatus::Missing: quorl::label(ctx, "Not on PATH", answer); break;
            case RuntimeStatus::NotRead:
                // The spinner means an answer may still come: a probe is running or none has
                // delivered yet. "Not read" means the probe is done and had no result for this
                // tool. During a new probe, a tool with an earlier result keeps showing it.
                if (probe.probing || !probe.results) {
                    quorl::SpinnerOptions spin;
                    spin.size = 14;
                    quorl::spinner(ctx, spin);
                } else {
                    quorl::label(ctx, "Not read", answer);
                }
                break;
        }
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
        // NotRead is left out, so no alert claims a tool is missing before the probe has answered.
        if (status.status == RuntimeStatus::Mismatch || status.status == RuntimeStatus::Missing)
            problems.push_back({want, status.status, status.installed});
    }
    return problems;
}

std::optional<ToolRequirement> runtime_problems_card(quorl::Ctx& ctx, const std::vector<ToolRequirement>& wants,
                                                     const RuntimeProbeState& probe, bool install_allowed) {
    // Stays empty in a pass where no button is confirmed; if several were, the last one would win.
    std::optional<ToolRequirement> chosen;
    const std::vector<ProblemRow> problems = runtime_rows(ctx, wants, probe);
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const ProblemNotice notice = problem_notice(problems[i], probe.installers);
        quorl::push_id(ctx, kFirstProblemId + static_cast<std::uint32_t>(i));
        quorl::AlertOptions box;
        box.body = notice.body;
        box.kind = tone_of(problems[i].status);
        quorl::alert(ctx, notice.heading, box);
        // The button shows the whole command it runs, not a name for it.
        if (notice.command) {
            // When installing isn't allowed, the command still shows on a disabled button, so the
            // user can read it.
            if (install_allowed) {
                quorl::ConfirmOptions confirm;
                confirm.message = "Click again to run it";
                confirm.icon = kRunGlyph;
                confirm.variant = quorl::kButtonPrimary;
                // Hands back the requirement rather than the command text.
                if (quorl::confirm_button(ctx, *notice.command, confirm)) chosen = problems[i].requirement;
            } else {
                quorl::ButtonOptions off;
                off.icon = kRunGlyph;
                off.disabled = true;
                quorl::label_button(ctx, *notice.command, off);
            }
        }
        quorl::pop_id(ctx);
    }
    return chosen;
}

}  // namespace scan
