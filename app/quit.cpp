#include "app/quit.h"

#include "core/names.h"

namespace app {

std::string busy_question(std::size_t count) {
    const bool one = count == 1;
    return std::to_string(count) + " terminal" + (one ? " is" : "s are") + " still busy. Quit and end " +
           (one ? "it" : "them") + "?";
}

QuitOutcome decide_quit(const QuitFacts& facts, bool busy_confirmed, const std::function<bool()>& save_workspace) {
    if (facts.zen && !busy_confirmed) {
        std::size_t busy = 0;
        for (const QuitPane& pane : facts.panes) {
            if (pane.closing) continue;
            if (pane.busy ? *pane.busy : pane.agent != AgentCode::None) ++busy;
        }
        if (busy > 0) return {QuitAction::AskFirst, 0, busy_question(busy)};
    }
    for (std::size_t i = 0; i < facts.panes.size(); ++i) {
        const QuitPane& pane = facts.panes[i];
        if (!pane.closing && pane.note_dirty && !pane.note_warned && !core::trim_white_space(pane.note).empty()) {
            return {QuitAction::ShowPaneNote, i, {}};
        }
    }
    if (facts.project_open && !facts.workspace_note_shown && save_workspace && save_workspace()) {
        return {QuitAction::ShowWorkspaceNote, 0, {}};
    }
    return {QuitAction::Quit, 0, {}};
}

}  // namespace app
