#pragma once
// Edits of a pane that its project's workspace keeps: its title and the
// place of its card on the canvas.

#include <cstddef>
#include <string_view>

namespace app {

struct Project;
struct Screen;
struct Terminals;

// A cleaned non-empty title becomes the pane's own; an empty one gives back
// "Terminal N" and lets the folder name show again. An index past the end
// does nothing.
void rename_pane(Terminals& terminals, Screen& screen, Project& project, std::size_t index, std::string_view text);

}  // namespace app
