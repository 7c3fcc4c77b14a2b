#pragma once
// The program's own entry routine: a one-shot command-line mode, or the start
// of the GUI up to the hand-over to the event loop.

#include <span>
#include <string>
#include <vector>

namespace app {

enum class Mode { Gui, Hook, ZenCleanup, Note, Guard, Mcp, Run };

// Only the first argument after the program path counts, compared exactly.
Mode mode_of(std::span<const std::string> args);

// What the note and guard modes get: every argument after the mode's word.
std::vector<std::string> note_arguments(std::span<const std::string> args);

// Runs the mode and returns the process exit code.
int run(std::span<const std::string> args);

}  // namespace app
