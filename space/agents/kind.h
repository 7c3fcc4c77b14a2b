#pragma once
// Which coding-agent tool, under the agents' name.

#include "core/agentkind.h"

namespace agents {

using AgentKind = core::AgentKind;

}  // namespace agents
