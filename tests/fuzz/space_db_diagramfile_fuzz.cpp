// Random bytes as a project's db-diagram.txt. Whatever they hold, the reader
// gives a map whose text reads back to the same map, and writing that again
// gives the same text; every view kept has a finite zoom above 0 and every
// number is finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "space/db/diagramfile.h"

namespace {

void check_numbers(const db::SavedDiagrams& saved) {
    for (const auto& [key, diagram] : saved) {
        if (diagram.view && (!std::isfinite(diagram.view->pan_x) || !std::isfinite(diagram.view->pan_y) ||
                             !std::isfinite(diagram.view->zoom) || diagram.view->zoom <= 0))
            std::abort();
        for (const auto& [box, at] : diagram.boxes)
            if (box.empty() || !std::isfinite(at.first) || !std::isfinite(at.second)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const db::SavedDiagrams saved = db::parse_diagram_file(bytes);
    check_numbers(saved);
    const std::string first = db::format_diagram_file(saved);
    const db::SavedDiagrams reread = db::parse_diagram_file(first);
    check_numbers(reread);
    if (reread.size() != saved.size()) std::abort();
    const std::string second = db::format_diagram_file(reread);
    if (second != first) std::abort();
    if (db::parse_diagram_file(second) != reread) std::abort();
    return 0;
}
