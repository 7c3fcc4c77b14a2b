// Random JSON into the workspace reader. Whatever it reads must write out
// and read back to the same JSON, and hold its invariants.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = core::json_parse(text);
    if (!value) return 0;
    auto workspace = core::workspace_from_json(*value, "/p/project");
    if (!workspace) {
        if (value->is_object()) std::abort();
        return 0;
    }
    if (workspace->sessions.empty() || workspace->active_session >= workspace->sessions.size()) std::abort();
    if (workspace->pulse_width < 240.0f || workspace->pulse_width > 360.0f || workspace->version < 2) std::abort();
    for (const auto& session : workspace->sessions) {
        if (!(session.zoom > 0.0f)) std::abort();
        for (const auto& node : session.nodes) {
            if (!(node.w > 0.0f) || !(node.h > 0.0f) || node.role.empty()) std::abort();
        }
    }
    std::string first = core::json_to_text(core::workspace_to_json(*workspace, true));
    auto reread = core::json_parse(first);
    if (!reread) std::abort();
    auto again = core::workspace_from_json(*reread, "/p/project");
    if (!again || core::json_to_text(core::workspace_to_json(*again, true)) != first) std::abort();
    return 0;
}
