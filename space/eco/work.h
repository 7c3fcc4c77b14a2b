#pragma once
// Eco Mode's part of the App: the state of the open project, what the card's
// actions do, and the reader thread's start and its reports. The App holds
// the state and builds the host once; the same code runs with a test host.

#include <cstdint>
#include <functional>
#include <string>

#include "core/toast.h"
#include "space/eco/action.h"
#include "space/eco/events.h"
#include "space/eco/reader.h"
#include "space/eco/state.h"

namespace eco {

struct EcoHost {
    std::function<void(core::Toast)> toast;
    std::function<void(const std::string&)> copy;  // puts the text on the clipboard
    // Starts `body` on a thread of its own; false when it could not start.
    std::function<bool(std::function<void()> body)> start_thread;
    std::function<bool(Event)> send;  // false once the App is gone
    std::function<void()> write_brief;  // brings .tessaloo/brief.md up to date
    std::function<std::uint64_t()> now;  // seconds since 1970
    std::string worktrees;  // the folder the project's task worktrees go in; may be empty
    AgentHomes homes;
    std::string program;
};

// Builds the state of the project that just opened and starts its reader when on.
void open_eco(EcoState& state, std::string project, const EcoHost& host);
// The project closes: its reader stops and the state is emptied.
void close_eco(EcoState& state);
// Starts a reader for the state when Eco Mode is on; an earlier one ends.
void start_eco_reader(EcoState& state, const EcoHost& host);
void handle_eco_action(EcoState& state, const EcoAction& action, const EcoHost& host);
// A reader's report: applied only for the open project while Eco Mode is on.
void apply_eco_event(EcoState& state, Event& event, const EcoHost& host);

}  // namespace eco
