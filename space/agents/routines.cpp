#include "space/agents/routines.h"

namespace agents {

std::vector<core::Json> suggestion_items(std::span<const core::JsonArray* const> arrays) {
    std::vector<core::Json> items;
    for (const core::JsonArray* array : arrays) {
        if (!array) continue;
        for (const core::Json& item : *array) {
            const core::Json* type = item.get("type");
            if (type && type->as_string() && *type->as_string() == "setMode") continue;
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace agents
