#pragma once
// Eco Mode's state for the open project: the settings kept in
// `.tessaloo/eco.json`, the sessions and measures the reader thread brings,
// the pending preview and the panel model built from all of it. UI thread
// only, but for the generation counter the reader thread watches.

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "space/eco/action.h"
#include "space/eco/measures.h"
#include "space/eco/panel.h"
#include "space/eco/session.h"

namespace eco {

struct Toggle {
    std::uint64_t time = 0;
    bool on = false;
    bool operator==(const Toggle&) const = default;
};

struct EcoState {
    std::string project;
    std::vector<Toggle> toggles;  // oldest first
    std::vector<std::string> muted;
    bool on = false;
    std::map<std::string, SessionRecord> sessions;
    MeasuresStatus status;
    std::optional<Preview> pending;
    std::set<std::string> dismissed;
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Where the agents keep their folders and the program's own path, fixed
    // when the state is built so that previews and writes agree.
    AgentHomes homes;
    std::string program;
    PanelModel model;
};

// What the reader thread hands over: the changed sessions and the status.
struct EcoUpdate {
    std::string project;
    std::vector<SessionRecord> sessions;
    MeasuresStatus status;
    std::vector<std::string> notes;  // warnings of the log reader, each shown once
};

std::string settings_path(std::string_view project);

// A missing or damaged eco.json gives the defaults (off); the file is left as it is.
EcoState load_eco_state(std::string project, AgentHomes homes, std::string program, std::uint64_t now);
std::expected<void, std::string> save_eco_settings(const EcoState& state);

// Preview, Cancel, Dismiss and Mute; the others belong to the host. True when
// the settings changed and want saving.
bool apply_eco_action(EcoState& state, const EcoAction& action, std::uint64_t now);
// Switch: records the toggle; switching off stops the reader and drops the preview.
void switch_eco(EcoState& state, bool on, std::uint64_t now);
void apply_eco_update(EcoState& state, EcoUpdate update, std::uint64_t now);

}  // namespace eco
