/*
 * Runs one frame of the prompt box for the card named by key, working directly on that card's
 * stored text and chips. Attachments handed over since the last frame join the prompt first, then
 * the composer widget edits it, and its result flags are applied afterwards. A pasted link and a
 * removed chip are handled before sending, so a prompt sent in the same frame already reflects
 * them. Requests leave as page actions.
 */
#include "space/tasks/cardcomposer.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "space/tasks/display.h"
#include "space/views/labeltext.h"
#include "space/tasks/taskbox.h"
#include "space/tasks/texts.h"
#include "ui/widgets/composer.h"

namespace tasks {

namespace {

constexpr std::string_view kLabel = "card-composer";

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

}  // namespace

std::int32_t composer_rows(float h, bool chips) {
    const float c = chips ? 36.0f : 0.0f;
    // A height of 200 with chips gives (200 - 64 - 36) / 20 = 5 rows.
    const float rows = std::floor((h - 64 - c) / 20);
    // Written as a negation so that a NaN height also ends up as 1 row. The upper limit below is
    // applied before the cast, which keeps the value in integer range.
    if (!(rows >= 1)) return 1;
    return std::int32_t(std::min(rows, float(kComposerMaxRows)));
}

void card_composer(quorl::Ctx& ctx, std::span<const AgentChoice> agents, CardComposerState& state,
                   std::string_view title, std::string_view key, float h, PageActions& actions) {
    auto found = state.prompts.find(key);
    // The key is copied into a new string only on a card's first showing. Map entries do not move,
    // so the reference taken below stays valid.
    if (found == state.prompts.end()) found = state.prompts.emplace(std::string(key), PendingPrompt{}).first;
    PendingPrompt& prompt = found->second;
    for (Attachment& a : state.pending) prompt.attachments.push_back(std::move(a));
    // Emptied at once, or the moved-from attachments would be added again in the next frame.
    state.pending.clear();

    const std::string agent_icon = icon_text(0xE412);
    std::vector<quorl::ModelChoice> choices;
    for (const AgentChoice& agent : agents) choices.push_back({agent.name, agent.detail, {}, agent_icon});
    if (choices.empty())
        choices.push_back({"No coding agents yet", "Start Claude Code or Codex in a terminal, then ask again.", {},
                           agent_icon});
    state.agent = std::clamp(state.agent, 0, std::int32_t(choices.size()) - 1);

    // The text is copied before the composer runs, as the widget may insert the paste in this same
    // frame; pasted_link then gets both the old and the new text.
    std::optional<std::string> before_paste;
    if (quorl::composer_has_focus(ctx, kLabel) && ctx.key_presses[quorl::kKeyV] && ctx.modifiers == quorl::kCtrl) {
        before_paste = prompt.text;
        actions.push_back(page::PastePicture{std::string(key)});
    }

    std::vector<std::string> names;
    for (const Attachment& a : prompt.attachments) names.push_back(views::attachment_label(static_cast<std::uint8_t>(a.kind), a.text));
    // These views point into names, which must be complete by now and outlive the composer call.
    std::vector<std::string_view> chips(names.begin(), names.end());
    const std::string placeholder = "Ask about " + std::string(title) + "… paste a picture or a link";
    quorl::ComposerOptions options;
    options.placeholder = placeholder;
    options.attachments = chips;
    options.removed_attachment = &prompt.removed_chip;
    options.models = choices;
    options.selected_model = &state.agent;
    options.max_chars = kCardPromptChars;
    options.max_rows = composer_rows(h, !chips.empty());
    options.min_rows = 1;
    const bool no_agent = agents.empty();
    options.send_label = no_agent ? "Set up a coding agent first" : "Send (Enter)";
    options.disabled = no_agent;
    const std::uint32_t flags = quorl::prompt_composer(ctx, kLabel, prompt.text, options);

    if (before_paste)
        if (std::optional<PastedLink> link = pasted_link(*before_paste, prompt.text)) {
            prompt.text = std::move(link->text);
            prompt.attachments.push_back({AttachmentKind::Link, std::move(link->address)});
        }
    // The index counts the chips as the composer saw them. A link added just above goes to the
    // end, so it does not shift that index.
    if ((flags & quorl::kComposerRemove) && prompt.removed_chip >= 0 &&
        std::size_t(prompt.removed_chip) < prompt.attachments.size())
        prompt.attachments.erase(prompt.attachments.begin() + prompt.removed_chip);
    if (flags & quorl::kComposerAttach) actions.push_back(page::AttachFiles{true});
    if ((flags & quorl::kComposerSend) && !no_agent) {
        // The attachments are moved out while the text is copied trimmed; both are then cleared so
        // that the card starts with an empty prompt.
        actions.push_back(page::AskAboutCard{std::string(key), trim_text(prompt.text), std::move(prompt.attachments),
                                             std::max(state.agent, 0)});
        prompt.text.clear();
        prompt.attachments.clear();
        ctx.repaint_requested = true;
    }
}

}  // namespace tasks
