#pragma once
// The one quit request of the menu, the tray and the window's close action:
// it asks before ending busy agents in Zen mode and shows a note that holds
// unsaved text before anything is lost.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/commandline.h"

namespace app {

// The coding agent a pane runs, as its typed command line told.
using AgentCode = agents::AgentKind;

// What the request needs to know of one pane.
struct QuitPane {
    bool closing = false;
    std::optional<bool> busy;  // the agents' last report; none when none came
    AgentCode agent = AgentCode::None;
    bool note_dirty = false;
    std::string_view note;
    // Its note is shown already, saying it is not saved: quitting again drops it.
    bool note_warned = false;
};

struct QuitFacts {
    bool zen = false;
    std::vector<QuitPane> panes;
    bool project_open = false;
    bool workspace_note_shown = false;  // the notes panel has focus on it
};

enum class QuitAction {
    AskFirst,           // show `question` titled quit_question_title; quit again on yes
    ShowPaneNote,       // focus pane `pane` and open its note
    ShowWorkspaceNote,  // open the workspace note: it could not be saved
    Quit,
};

struct QuitOutcome {
    QuitAction action = QuitAction::Quit;
    std::size_t pane = 0;
    std::string question;
};

inline constexpr std::string_view quit_question_title = "Quit tessaloo";

// "1 terminal is still busy. Quit and end it?" and its plural.
std::string busy_question(std::size_t count);

// Pane notes come before the workspace; `save_workspace` runs the full save
// and says whether the workspace note still holds unsaved, non-empty text.
// `busy_confirmed` is set when the user already said yes to the question.
QuitOutcome decide_quit(const QuitFacts& facts, bool busy_confirmed, const std::function<bool()>& save_workspace);

}  // namespace app
