#pragma once
// What the agents' runs report to the window: a run's output line, error
// line or end, and a Manager run's tool call waiting for its answer.

#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include "space/agents/handback.h"
#include "space/agents/modellist.h"
#include "space/agents/toolrelay.h"

namespace agents {

// One output line, error line or end of a Manager's or task's agent run.
struct AgentLineArrived {
    std::uint64_t key = 0;
    std::uint64_t generation = 0;
    AgentEvent event;
};
// A Manager run's tool call; the listener's thread waits on `answer`.
struct ToolAsked {
    ToolRequest request;
    std::shared_ptr<std::promise<std::expected<std::string, std::string>>> answer;
};

// The models the coding-agent tools offer, listed for that project.
struct ModelsListed {
    std::string project;
    AgentModels models;
};

using Event = std::variant<AgentLineArrived, ToolAsked, ModelsListed>;

}  // namespace agents
