#pragma once
// Small shared routines of the coding-agent area: the permission-suggestion
// filter.

#include <span>
#include <vector>

#include "core/json.h"

namespace agents {

// The elements of the arrays in order, copied, leaving out every object whose
// "type" is "setMode".
std::vector<core::Json> suggestion_items(std::span<const core::JsonArray* const> arrays);

}  // namespace agents
