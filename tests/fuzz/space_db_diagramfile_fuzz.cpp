// Random bytes as a project's db-diagram.txt. Whatever they hold, the reader
// gives a map in which every number is finite, every zoom above 0 and no key
// holds a line feed. Its text reads back to the same map unless a key held a
// carriage return (written as a space, so two keys may become one); from
// the second writing on the text no longer changes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "space/db/diagramfile.h"

namespace {

bool has_return(std::string_view key) { return key.find('\r') != std::string_view::npos; }

// True when a key holds a carriage return.
bool check(const db::SavedDiagrams& saved) {
    bool returns = false;
    for (const auto& [key, diagram] : saved) {
        if (key.find('\n') != std::string::npos) std::abort();
        returns = returns || has_return(key);
        if (diagram.view && (!std::isfinite(diagram.view->pan_x) || !std::isfinite(diagram.view->pan_y) ||
                             !std::isfinite(diagram.view->zoom) || diagram.view->zoom <= 0))
            std::abort();
        for (const auto& [box, at] : diagram.boxes)
        {
            if (box.empty() || box.find('\n') != std::string::npos) std::abort();
            if (!std::isfinite(at.first) || !std::isfinite(at.second)) std::abort();
            returns = returns || has_return(box);
        }
    }
    return returns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const db::SavedDiagrams saved = db::parse_diagram_file(bytes);
    const bool returns = check(saved);
    const std::string first = db::format_diagram_file(saved);
    const db::SavedDiagrams reread = db::parse_diagram_file(first);
    if (check(reread)) std::abort();
    if (!returns && reread != saved) std::abort();
    const std::string second = db::format_diagram_file(reread);
    if (!returns && second != first) std::abort();
    if (db::format_diagram_file(db::parse_diagram_file(second)) != second) std::abort();
    return 0;
}
