/*
 * Turns a feature into an agent's command line, then follows the started pane through a list of
 * records that the caller owns and passes in. The caller starts the pane itself and hands its id
 * to record_build; later calls find the record by feature and take the pane's live state from
 * their arguments, so no pane state is cached here. A change request that is sent resets the
 * record's start time, which is what builds_to_review measures from. The card placement at the end
 * is plain geometry and touches no records.
 */
#include "space/tasks/build.h"

#include <algorithm>
#include <cmath>

#include "space/tasks/texts.h"
#include "term/prompt.h"

namespace tasks {

namespace {
// Has to equal kBuildSessionEnded in cardbuild.h, because card_build compares the phase with that
// value exactly.
constexpr std::uint8_t kSessionEnded = 2;
}  // namespace

std::expected<BuildStart, std::string> plan_feature_build(const FeatureFacts& feature, const AgentTools& tools,
                                                          agents::PaneShell configured, std::string_view path_text) {
    std::optional<agents::AgentKind> kind;
    auto found = [&](agents::AgentKind k) { return tools.located[static_cast<std::size_t>(k)].has_value(); };
    // None is ruled out first so that it is not used as an index into located. A preferred agent
    // that was not found falls through to the fixed order below.
    if (tools.preferred != agents::AgentKind::None && found(tools.preferred)) kind = tools.preferred;
    else if (found(agents::AgentKind::ClaudeCode)) kind = agents::AgentKind::ClaudeCode;
    else if (found(agents::AgentKind::Codex)) kind = agents::AgentKind::Codex;
    if (!kind) return std::unexpected(std::string("No coding agent is installed. Install one from the AI panel."));
    BuildStart start;
    start.kind = *kind;
    start.shell = configured == agents::PaneShell::Cmd ? agents::PaneShell::OwnShell : configured;
    // Trimmed a second time because the cut can land right after a space.
    start.title = trim_text(first_chars(trim_text(feature.name), kBuildTitleChars));
    // The command and the quoted prompt both take start.shell, not configured: they are typed into
    // the shell that really runs, and the two differ when cmd is configured.
    start.command = agents::agent_command(*kind, start.shell, *tools.located[static_cast<std::size_t>(*kind)], path_text);
    start.command += *kind == agents::AgentKind::Codex ? " --full-auto" : " --permission-mode acceptEdits";
    start.command += " " + agents::quote_for_shell(start.shell, feature_prompt(feature));
    return start;
}

std::vector<std::uint64_t> forget_build(Builds& builds, std::uint32_t feature) {
    // The pane ids are collected before the erase, since they are lost with the records. Closing
    // the panes is left to the caller.
    std::vector<std::uint64_t> panes;
    for (const BuildRecord& record : builds)
        if (record.feature == feature) panes.push_back(record.pane);
    std::erase_if(builds, [feature](const BuildRecord& record) { return record.feature == feature; });
    return panes;
}

std::vector<std::uint64_t> record_build(Builds& builds, std::uint32_t feature, std::uint64_t pane,
                                        std::chrono::steady_clock::time_point now) {
    std::vector<std::uint64_t> old = forget_build(builds, feature);
    builds.push_back(BuildRecord{now, pane, feature, false});
    return old;
}

// The pointer goes into the vector, so do not keep it across record_build or forget_build.
const BuildRecord* build_of(const Builds& builds, std::uint32_t feature) {
    for (const BuildRecord& record : builds)
        if (record.feature == feature) return &record;
    return nullptr;
}

std::uint8_t build_phase(const Builds& builds, std::uint32_t feature, const BuildPaneLookup& pane) {
    const BuildRecord* record = build_of(builds, feature);
    if (!record) return kSessionEnded;
    // An empty lookup function counts the same as a pane that is gone, which gives the ended
    // phase.
    const std::optional<BuildPaneState> state = pane ? pane(record->pane) : std::nullopt;
    if (!state || state->ended) return kSessionEnded;
    return state->working ? 1 : 0;
}

std::vector<std::uint32_t> builds_to_review(const Builds& builds, const BuildPaneLookup& pane,
                                            std::chrono::steady_clock::time_point now,
                                            std::chrono::steady_clock::duration settle) {
    std::vector<std::uint32_t> features;
    for (const BuildRecord& record : builds) {
        // With a settle time of 5 s, a build started at 100 s is skipped until 105 s. This gives
        // the agent time to begin before an idle pane is taken for a finished one.
        if (now - record.start < settle) continue;
        const std::optional<BuildPaneState> state = pane ? pane(record.pane) : std::nullopt;
        if (!state || state->ended || !state->working) features.push_back(record.feature);
    }
    return features;
}

std::string change_request_bytes(std::string_view text, bool bracketed) {
    std::string clean;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without its ESC, a paste end mark inside the text becomes plain characters and cannot
        // close the bracketed paste early.
        if (text[i] == '\x1b') continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        clean.push_back(text[i]);
    }
    std::string bytes;
    if (bracketed) {
        bytes = "\x1b[200~" + clean + "\x1b[201~";
    } else {
        // Outside a bracketed paste a line break could submit the text half way, so "a\nb" is
        // typed as "a b" and then the carriage return.
        std::replace(clean.begin(), clean.end(), '\n', ' ');
        bytes = clean;
    }
    return bytes + "\r";
}

std::expected<bool, std::string> send_to_build(Builds& builds, std::uint32_t feature, const BuildPane& pane,
                                               std::string_view text, std::chrono::steady_clock::time_point now) {
    auto record = std::find_if(builds.begin(), builds.end(), [&](const BuildRecord& r) { return r.feature == feature; });
    if (record == builds.end() || !pane.grid || pane.exited || !pane.write) return false;
    if (term::at_prompt_line(*pane.grid))
        return std::unexpected(std::string("The build's agent has stopped: start the build again"));
    pane.write(change_request_bytes(text, pane.grid->modes.bracketed_paste));
    // Restarts the settle time, so builds_to_review does not report the feature again before the
    // agent has picked up the new text.
    record->start = now;
    record->flag = false;
    return true;
}

namespace {

// The comparisons are strict: cards that only share an edge do not overlap.
bool overlaps(const CardRect& a, const CardRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

double grid_up(double value) { return std::ceil(value / kCardGrid) * kCardGrid; }

bool is_free(const std::vector<CardRect>& cards, double x, double y, double w, double h) {
    // The margin is half a unit less than kCardGap, so a card placed exactly one gap away still
    // counts as free.
    const CardRect grown{x - kCardMargin, y - kCardMargin, w + 2 * kCardMargin, h + 2 * kCardMargin};
    return std::none_of(cards.begin(), cards.end(), [&](const CardRect& card) { return overlaps(grown, card); });
}

}  // namespace

CardRect place_new_card(const std::vector<CardRect>& cards, const std::optional<CardRect>& anchor, double w, double h,
                        double wanted_x, double wanted_y) {
    if (!anchor) return {wanted_x, wanted_y, w, h};
    // An anchor at x 10 with width 101 ends at 111; adding the gap gives 135, which rounds up to
    // 136 on the grid of 8. Only the axis moved along is snapped, the other keeps the anchor's
    // value.
    const double first_x = grid_up(anchor->x + anchor->w + kCardGap);
    const double first_y = anchor->y;
    if (is_free(cards, first_x, first_y, w, h)) return {first_x, first_y, w, h};
    const double below_y = grid_up(anchor->y + anchor->h + kCardGap);
    if (is_free(cards, anchor->x, below_y, w, h)) return {anchor->x, below_y, w, h};
    std::optional<CardRect> best;
    double best_distance = 0;
    for (const CardRect& card : cards) {
        const std::pair<double, double> spots[] = {{grid_up(card.x + card.w + kCardGap), card.y},
                                                   {card.x, grid_up(card.y + card.h + kCardGap)}};
        for (auto [x, y] : spots) {
            if (!is_free(cards, x, y, w, h)) continue;
            const double distance = (x - first_x) * (x - first_x) + (y - first_y) * (y - first_y);
            // Squared distances are enough for comparing. On a tie the earlier card's spot stays,
            // so the result depends on the order of cards.
            if (!best || distance < best_distance) {
                best = CardRect{x, y, w, h};
                best_distance = distance;
            }
        }
    }
    // The wanted position is returned without a test, so here the new card may cover another.
    return best.value_or(CardRect{wanted_x, wanted_y, w, h});
}

}  // namespace tasks
