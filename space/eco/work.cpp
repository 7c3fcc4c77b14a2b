/*
 * Connects the Eco state to the host's thread, clipboard, toasts and clock. Opening a project
 * loads its state and starts a reader, whose reports come back through apply_eco_event, while the
 * card's actions go through handle_eco_action. The generation counter shared with the reader ties
 * these together: raising it ends a reader that holds an older number.
 */
#include "space/eco/work.h"

#include <utility>
#include <variant>

#include "core/overloaded.h"

namespace eco {

namespace {

void save(const EcoState& state, const EcoHost& host) {
    if (auto saved = save_eco_settings(state); !saved)
        host.toast({"Eco Mode's setting was not saved", settings_path(state.project) + ": " + saved.error(),
                    core::ToastLevel::Error});
}

}  // namespace

void open_eco(EcoState& state, std::string project, const EcoHost& host) {
    // Must come before the load, which replaces the counter; a reader still running on the old one
    // could then no longer be stopped through the state.
    close_eco(state);
    state = load_eco_state(std::move(project), host.homes, host.program, host.now());
    start_eco_reader(state, host);
}

void close_eco(EcoState& state) {
    state.generation->fetch_add(1);
    state = EcoState{};
}

void start_eco_reader(EcoState& state, const EcoHost& host) {
    if (!state.on || state.project.empty()) return;
    ReaderSetup setup;
    setup.project = state.project;
    setup.worktrees = host.worktrees;
    setup.homes = state.homes;
    setup.generation = state.generation;
    // fetch_add returns the old value, hence the + 1: from 4 the counter goes to 5, the new reader
    // owns 5 and one that owns 4 ends.
    setup.own_generation = state.generation->fetch_add(1) + 1;
    setup.send = host.send;
    if (!host.start_thread([setup = std::move(setup)] { eco_reader_loop(setup); }))
        host.toast({"Eco Mode could not start its reader", "The token breakdown stays empty until tessaloo restarts.",
                    core::ToastLevel::Error});
}

void handle_eco_action(EcoState& state, const EcoAction& action, const EcoHost& host) {
    if (state.project.empty()) return;
    const std::uint64_t now = host.now();
    std::visit(core::Overloaded{
                   [&](const Switch& s) {
                       switch_eco(state, s.on, now);
                       save(state, host);
                       // Does nothing after a switch to off, because state.on is already false.
                       start_eco_reader(state, host);
                       if (state.on && host.write_brief) host.write_brief();
                   },
                   [&](const Write&) {
                       if (!state.pending) return;
                       const Preview pending = *state.pending;
                       auto written = write_measure_change(pending.measure, pending.agent, state.project, state.program,
                                                           state.homes.codex);
                       if (written) host.toast({"Written", *written, core::ToastLevel::Success});
                       else host.toast({"Not written", written.error(), core::ToastLevel::Error});
                       // The preview is dropped after a failed write too, and the measures are
                       // read again so the view shows what is now on disk.
                       state.pending.reset();
                       state.status = check_measures(state.project, now, state.homes);
                       build_eco_view(state, now);
                   },
                   [&](const Copy& c) {
                       host.copy(c.text);
                       host.toast({"Copied", c.text, core::ToastLevel::Success});
                   },
                   [&](const auto& other) {
                       if (apply_eco_action(state, other, now)) save(state, host);
                   },
               },
               action);
}

void apply_eco_event(EcoState& state, Event& event, const EcoHost& host) {
    // A report sent before a switch-off or a change of project can still arrive; it is dropped
    // together with its notes.
    if (!state.on || event.project != state.project) return;
    for (const std::string& note : event.notes) host.toast({"Eco Mode", note, core::ToastLevel::Warning});
    apply_eco_update(state, std::move(event), host.now());
}

}  // namespace eco
