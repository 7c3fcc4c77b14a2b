#include "app/record.h"

#include <fstream>

#include "core/path.h"
#include "plat/paths.h"

namespace app {

void record_pane_output(std::uint64_t pane, std::string_view bytes) {
    std::optional<std::string> folder = plat::env("TESSALOO_RECORD");
    if (!folder || folder->empty()) return;
    // Opened and closed per chunk, so that the file is whole whenever the
    // program stops.
    std::ofstream file(core::path_from_utf8(*folder) / ("pane-" + std::to_string(pane) + ".out"),
                       std::ios::binary | std::ios::app);
    if (!file) return;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string resize_marker(std::uint32_t columns, std::uint32_t rows) {
    return "\x1b_tessaloo-resize;" + std::to_string(columns) + ";" + std::to_string(rows) + "\x1b\\";
}

}  // namespace app
