/*
 * Turns the Eco state into the texts, rows and buttons that the card shows. build_eco_view is the
 * entry: it assembles a fresh model from the pending preview, the recent sessions, the measures
 * status and the toggle history, then moves it into the state under a higher revision. The text
 * helpers hold no state, and the rows drawn from sessions say so when Eco is off instead of
 * showing old figures. The measures status is read as it stands in the state, so it has to be
 * refreshed before the view is built.
 */
#include "space/eco/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "space/eco/state.h"
#include "space/eco/tokens.h"

namespace eco {

namespace {

// Seven days, the same span check_measures gives the ledger; changing one alone would make the
// session totals and the savings cover different periods.
constexpr std::uint64_t kWeekSeconds = 604'800;

bool is_muted(const EcoState& state, std::string_view kind) {
    return std::ranges::find(state.muted, kind) != state.muted.end();
}

// Nothing pending gives no preview. Otherwise either `error` is set, or `path` and `shown` are: a
// failed plan and a target outside the allowed places both leave the latter two empty.
std::optional<PreviewModel> preview_of(const EcoState& state) {
    if (!state.pending) return std::nullopt;
    const Preview p = *state.pending;
    PreviewModel preview;
    preview.title = p.measure == Measure::code_map
                        ? std::string("Add the code map tools to ") + (p.agent == AgentKind::claude ? "Claude Code" : "Codex")
                        : add_to_file_label(p.agent);
    auto plan = plan_measure_change(p.measure, p.agent, state.project, state.program, state.homes.codex);
    if (!plan) {
        preview.error = plan.error();
    } else if (!target_is_allowed(plan->target, state.project, state.homes.codex)) {
        // The target is checked before its path or text is put in the model, so a refused change
        // shows only the reason.
        preview.error = std::string(kOutsideProject);
    } else {
        preview.path = shown_target(plan->target, state.project);
        preview.shown = plan->shown;
    }
    return preview;
}

// Compares average tokens a session, by kind of prompt, between sessions begun with Eco off (index
// 0) and on (index 1). Off sessions of 10000 and 14000 tokens give 12000; the division drops any
// fraction.
std::vector<KindRow> kind_rows(const EcoState& state) {
    struct Sums {
        std::uint64_t sum[2] = {0, 0};
        std::uint32_t count[2] = {0, 0};
    };
    // Indexed by the PromptKind value, so a new kind needs a larger array here as well as a place
    // in kOrder.
    Sums kinds[7];
    for (const auto& [id, session] : state.sessions) {
        // A session without tokens would pull the average down, and one without a first prompt
        // cannot be given a kind.
        if (session.total_tokens == 0 || session.first_prompt.empty()) continue;
        bool on = false;
        // The last matching toggle wins, which relies on the list being in time order. Toggles at
        // 100 (on) and 200 (off) make a session first seen at 150 count as on; one seen before 100
        // counts as off.
        for (const Toggle& toggle : state.toggles)
            if (toggle.time <= session.first_seen) on = toggle.on;
        Sums& sums = kinds[static_cast<int>(prompt_kind(session.first_prompt))];
        sums.sum[on] += session.total_tokens;
        ++sums.count[on];
    }
    static constexpr PromptKind kOrder[] = {PromptKind::features,  PromptKind::bug_fixes, PromptKind::tests_and_builds,
                                            PromptKind::refactors, PromptKind::questions, PromptKind::chores,
                                            PromptKind::other};
    std::vector<KindRow> rows;
    for (PromptKind kind : kOrder) {
        const Sums& s = kinds[static_cast<int>(kind)];
        // A kind is listed only with sessions on both sides: there is nothing to compare
        // otherwise, and the divisions below would be by zero.
        if (s.count[0] == 0 || s.count[1] == 0) continue;
        rows.push_back({std::string(prompt_kind_label(kind)), s.sum[0] / s.count[0], s.sum[1] / s.count[1], s.count[0],
                        s.count[1]});
    }
    return rows;
}

}  // namespace

namespace {
constexpr std::string_view kReadWhileOn = "Read while Eco is on";
}  // namespace

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string saved_summary(std::uint64_t saved, std::uint64_t count, std::string_view one, std::string_view many) {
    // The count decides, not the amount: runs that saved nothing are still measured and get a
    // figure.
    if (count == 0) return "Nothing measured yet";
    return format_tokens(saved) + " saved, " + counted(count, one, many);
}

std::string figure_text(std::uint64_t before, std::uint64_t with) {
    std::string text = format_tokens(before) + " \u2192 " + format_tokens(with);
    if (before == 0) return text;
    const double change = (static_cast<double>(with) / static_cast<double>(before) - 1.0) * 100.0;
    char buffer[32];
    // std::round takes halves away from zero, where printf alone would normally round them to
    // even: 200 to 225 is +12.5 and shows as +13%.
    std::snprintf(buffer, sizeof buffer, " (%+.0f%%)", std::round(change));
    return text + buffer;
}

std::string add_to_file_label(AgentKind agent) {
    return std::string("Add to ") + (agent == AgentKind::claude ? "CLAUDE.md" : "AGENTS.md");
}

std::string add_to_agent_label(AgentKind agent) {
    return std::string("Add to ") + (agent == AgentKind::claude ? "Claude Code" : "Codex");
}

// The pointers lead into `state.sessions`, so they hold only while those sessions stay in place.
std::vector<const SessionRecord*> recent_sessions(const EcoState& state, std::uint64_t now, std::uint64_t window) {
    std::vector<const SessionRecord*> out;
    // Adding the window to `last_seen`, rather than taking it from `now`, avoids unsigned
    // wrap-around when `now` is smaller than the window.
    for (const auto& [id, session] : state.sessions)
        if (session.last_seen + window >= now) out.push_back(&session);
    std::ranges::stable_sort(out, [](const SessionRecord* a, const SessionRecord* b) {
        if (a->last_seen != b->last_seen) return a->last_seen > b->last_seen;
        // Equal times fall back to the id, so the order stays the same from one build to the next.
        return a->session_id < b->session_id;
    });
    return out;
}

void build_eco_view(EcoState& state, std::uint64_t now) {
    PanelModel model;
    model.preview = preview_of(state);
    if (state.on) model.cards = tip_cards(state, now);
    const auto week = recent_sessions(state, now, kWeekSeconds);
    std::uint64_t total = 0;
    const SessionRecord* with_startup = nullptr;
    for (const SessionRecord* session : week) {
        total += session->total_tokens;
        // The list is newest first, so this keeps the latest session that has a startup figure.
        if (!with_startup && session->startup_tokens != 0) with_startup = session;
    }
    const MeasuresStatus& s = state.status;
    const bool on = state.on;
    // Offers one button for each agent whose file still lacks the measure; with both in place the
    // list is empty.
    auto buttons = [](bool claude_missing, bool codex_missing, Measure measure, auto label) {
        std::vector<AddButton> out;
        if (claude_missing) out.push_back({label(AgentKind::claude), {measure, AgentKind::claude}});
        if (codex_missing) out.push_back({label(AgentKind::codex), {measure, AgentKind::codex}});
        return out;
    };
    // Off, the sessions are not read: figures left from before would say
    // otherwise.
    model.rows.push_back({"Token breakdown",
                          !on            ? std::string(kReadWhileOn)
                          : week.empty() ? std::string("No session this week")
                                         : counted(week.size(), "session", "sessions") + ", " + format_tokens(total) +
                                               " tokens",
                          {}, on, on && !week.empty()});
    // This row and the code map row rest on files and the ledger, not on sessions, so they keep
    // their figures while Eco is off. One agent having the measure is enough for it to be in
    // effect.
    model.rows.push_back({"Quiet runner", saved_summary(s.ledger.run_saved, s.ledger.run_count, "run", "runs"),
                          buttons(!s.quiet_in_claude_md, !s.quiet_in_agents_md, Measure::quiet_runner, add_to_file_label),
                          s.quiet_in_claude_md || s.quiet_in_agents_md, s.ledger.run_count != 0});
    model.rows.push_back({"Code map for agents", saved_summary(s.ledger.map_saved, s.ledger.map_count, "read", "reads"),
                          buttons(!s.map_in_mcp_json, !s.map_in_codex, Measure::code_map, add_to_agent_label),
                          s.map_in_mcp_json || s.map_in_codex, s.ledger.map_count != 0});
    model.rows.push_back({"Fresh-start nudge", "Not measured", {}, on && !is_muted(state, "fresh"), false});
    model.rows.push_back({"Do it without AI", "Not measured", {}, on && !is_muted(state, "chore"), false});
    model.rows.push_back({"Lean start",
                          !on            ? std::string(kReadWhileOn)
                          : with_startup ? format_tokens(with_startup->startup_tokens) + " tokens at start"
                                         : std::string("No session yet"),
                          {}, on && !is_muted(state, "lean"), on && with_startup != nullptr});
    model.rows.push_back({"Model hint", "Not measured", {}, on && !is_muted(state, "model"), false});
    // The shared project brief counts as measured once its file is written.
    model.rows.push_back({"Shared project brief", s.brief_exists ? "Written" : "Written while Eco is on",
                          buttons(!s.brief_in_claude_md, !s.brief_in_agents_md, Measure::brief_line, add_to_file_label),
                          s.brief_exists && (s.brief_in_claude_md || s.brief_in_agents_md), s.brief_exists});
    model.kind_rows = kind_rows(state);
    model.built_on = on;
    // Taken from the old model, so it must come before the move that replaces it. The rising
    // number lets a reader tell that the model was rebuilt.
    model.revision = state.model.revision + 1;
    state.model = std::move(model);
}

}  // namespace eco
