#pragma once
// The task box: where the user writes work for the project. What is sent
// becomes a backlog task that the Manager reads, to answer it or to plan it.
// Besides text it takes files, pasted pictures and links as chips, and "@"
// mentions of team agents and project files offered while the user types.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/pageaction.h"

namespace tasks {

// Kept by the station from frame to frame.
struct TaskBoxState {
    std::string text;
    std::vector<Attachment> attachments;
    // Handed over since the last frame (a saved picture, a picked file);
    // appended to the attachments at the start of the next frame.
    std::vector<Attachment> pending;
    std::int32_t selected_chip = -1;
    bool focus_request = false;  // one-shot: take the focus, cursor at the end
    bool has_focus = false;
};

}  // namespace tasks
