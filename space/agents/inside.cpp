#include "space/agents/inside.h"

#include <algorithm>
#include <system_error>

#include "core/path.h"

namespace agents {

std::optional<std::filesystem::path> resolved_inside(const std::filesystem::path& root, std::string_view relative) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    std::filesystem::path joined = std::filesystem::weakly_canonical(base / core::path_from_utf8(relative), ec);
    if (ec) return std::nullopt;
    // weakly_canonical keeps a trailing separator as an empty last element.
    if (!joined.empty() && joined.filename().empty()) joined = joined.parent_path();
    auto [base_end, joined_at] = std::mismatch(base.begin(), base.end(), joined.begin(), joined.end());
    if (base_end != base.end()) return std::nullopt;
    return joined;
}

}  // namespace agents
