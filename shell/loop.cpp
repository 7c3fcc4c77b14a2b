#include "shell/loop.h"

#include "plat/console.h"
#include "shell/editor.h"
#include "shell/exec.h"

namespace shell {
namespace {

std::expected<std::int32_t, std::string> run_prompts(ShellState& state, plat::Console& console, bool pane_mode) {
    for (;;) {
        if (state.exit_requested) return state.last_status;
        if (auto mode = console.editing_mode(); !mode) return std::unexpected(mode.error().message);
        LineEditor editor{.saved_prefix = {},
                          .line = {},
                          .commands = {lookup_variable(state, "PATH"), {}},
                          .console = console,
                          .history = state.history,
                          .history_index = state.history.size(),
                          .cursor = 0,
                          .pending_high = std::nullopt,
                          .pane_mode = pane_mode};
        EditorOutput out;
        auto outcome = read_line(editor, out);
        if (!outcome) return std::unexpected(outcome.error().message);
        if (auto mode = console.running_mode(); !mode) return std::unexpected(mode.error().message);
        switch (outcome->kind) {
            case LineOutcome::Kind::Line: execute_line(state, outcome->text, true); break;
            case LineOutcome::Kind::Interrupted: state.last_status = 130; break;
            case LineOutcome::Kind::EndOfInput: return state.last_status;
        }
    }
}

}  // namespace

std::expected<std::int32_t, std::string> shell_loop(ShellState& state, bool pane_mode) {
    auto console = plat::Console::open();
    if (!console) return std::unexpected(console.error().message);
    auto result = run_prompts(state, **console, pane_mode);
    (*console)->restore();
    return result;
}

}  // namespace shell
