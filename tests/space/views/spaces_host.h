/*
 * Backs a views::SpacesHost with one in-memory vector of panes, so that view code can list, focus,
 * leave, close and open panes in a test. The callbacks built by host() capture the TestPanes
 * object by pointer, so it must outlive each host made from it and stay at its address. Closing
 * only flags a pane, which keeps the indices of the others steady, and ids rise by one per pane
 * and are not reused.
 */
#pragma once
// A pane list for the spaces' tests: what the views' host reaches of the
// panes, kept in memory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/notes/notestore.h"
#include "space/views/spaces.h"

struct TestPane {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> space;
    bool closing = false;
    std::string start_folder;
    notes::NoteText note;
    bool attention = false;
};

struct TestPanes {
    std::vector<TestPane> panes;
    std::size_t focused = 0;
    std::uint64_t next_id = 0;
    int repaints = 0;

    // A live pane of the project.
    void add_project_pane() { panes.push_back({next_id++, std::nullopt, false, "/", {}, false}); }

    views::SpacesHost host() {
        views::SpacesHost host;
        host.panes = [this] {
            std::vector<views::SpacePane> out;
            for (const TestPane& pane : panes) out.push_back({pane.id, pane.space, pane.closing});
            return out;
        };
        host.focused = [this] { return focused; };
        // The index is not checked here: it must be below panes.size(). Focusing a pane also
        // clears its call for attention.
        host.focus = [this](std::size_t index) {
            focused = index;
            panes[index].attention = false;
        };
        // The nearest live pane of its space, else the nearest live pane.
        host.leave = [this](std::size_t index) {
            // The first pass accepts only live panes of the same space, the second any live pane.
            // Below zero, index - distance wraps to a huge value, which at < panes.size() rejects.
            // From index 1 with live neighbours 0 and 2 of the same space, 0 is tried first and
            // wins. With no live pane left, the focus stays.
            for (bool same : {true, false})
                for (std::size_t distance = 1; distance < panes.size(); ++distance)
                    for (std::size_t at : {index - distance, index + distance})
                        if (at < panes.size() && !panes[at].closing && (!same || panes[at].space == panes[index].space)) {
                            focused = at;
                            return;
                        }
        };
        host.close_panes = [this](std::uint64_t space) {
            // A project pane has an empty space, which equals no number, so it stays open.
            for (TestPane& pane : panes)
                if (pane.space == space) pane.closing = true;
        };
        host.open_terminal = [this](std::uint64_t space, std::string folder, std::optional<core::SpaceNote> note) {
            TestPane pane{next_id++, space, false, std::move(folder), {}, false};
            if (note) pane.note = notes::note_from_space(*note);
            panes.push_back(std::move(pane));
            return std::optional<std::string>();
        };
        host.folder = [this](std::size_t index) { return std::optional<std::string>(panes[index].start_folder); };
        host.note = [this](std::size_t index) { return notes::space_note(panes[index].note); };
        host.note_saved = [this](std::size_t index) { notes::mark_note_saved(panes[index].note); };
        // Relayout and repaint raise the same counter, so a test cannot tell them apart by it.
        host.relayout = [this] { ++repaints; };
        host.repaint = [this] { ++repaints; };
        return host;
    }
};
