/*
 * Decides whether closing a pane, closing a space or quitting must first be confirmed by the user.
 * The three `confirm_` functions find the programs still running through `running_program`, build
 * a question from their names and return the answer of `plat::ask_choice`. When nothing is running
 * they return true without showing a question.
 */
#include "app/panes/closeguard.h"

#include <algorithm>

#include "app/panes/pane.h"
#include "plat/window.h"
#include "term/prompt.h"

namespace app {

namespace {

// Panes already closing or exited count as idle, so they never add a name to any of the three
// questions.
std::optional<std::string> pane_running_program(const Pane& pane) {
    if (pane.closing || pane.exited) return std::nullopt;
    return running_program(pane.grid, pane.program.console.activity());
}

}  // namespace

std::optional<std::string> running_program(const term::Terminal& grid, const plat::PaneActivity& activity) {
    if (!grid.own_shell_marks) return activity.foreground;
    // The prompt marks win over the process information: at the prompt nothing counts as running,
    // even if `activity` names a program.
    if (term::at_prompt_line(grid)) return std::nullopt;
    // The result can still be empty when neither name is known, and then the pane closes without a
    // question.
    return activity.foreground ? activity.foreground : activity.newest_child;
}

std::string close_pane_question(std::string_view program) {
    return "Close this pane? " + std::string(program) + " is still running.";
}

namespace {

// "QUESTION vim and htop are still running."
std::string programs_question(std::string_view question, const std::vector<std::string>& programs) {
    // Repeated names are dropped in order of first appearance, and the verb follows the distinct
    // names: two panes running vim read "vim is".
    std::vector<std::string> names;
    for (const std::string& p : programs)
        if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the last name is joined with "and": three names read "a, b and c".
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return std::string(question) + " " + list + (names.size() == 1 ? " is" : " are") + " still running.";
}

}  // namespace

std::string quit_question(const std::vector<std::string>& programs) {
    return programs_question("Quit tessaloo?", programs);
}

std::string close_space_question(const std::vector<std::string>& programs) {
    return programs_question("Close this space?", programs);
}

bool confirm_close_pane(const std::vector<Pane>& panes, std::size_t index) {
    // An index past the end has nothing to protect, so it needs no question.
    if (index >= panes.size()) return true;
    auto program = pane_running_program(panes[index]);
    if (!program) return true;
    return plat::ask_choice(close_pane_title, close_pane_question(*program), "Close", "Cancel");
}

bool confirm_close_space(const std::vector<Pane>& panes, std::uint64_t space) {
    std::vector<std::string> programs;
    for (const Pane& pane : panes)
        if (pane.group.space == space)
            if (auto program = pane_running_program(pane)) programs.push_back(std::move(*program));
    if (programs.empty()) return true;
    return plat::ask_choice(close_space_title, close_space_question(programs), "Close", "Cancel");
}

bool confirm_quit(const std::vector<Pane>& panes) {
    std::vector<std::string> programs;
    for (const Pane& pane : panes)
        if (auto program = pane_running_program(pane)) programs.push_back(std::move(*program));
    if (programs.empty()) return true;
    return plat::ask_choice(quit_question_title, quit_question(programs), "Quit", "Cancel");
}

}  // namespace app
