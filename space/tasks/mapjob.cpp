/*
 * Connects the scanner, the board and the map file without knowing the window around them:
 * threads, messages and writing come in as functions. A scan started here ends in `post`, and
 * `running` is cleared elsewhere. Edits set a due time, which save_pending_code_map compares with
 * the time it is given.
 */
#include "space/tasks/mapjob.h"

#include <limits>
#include <utility>

#include "space/tasks/mapfile.h"

namespace tasks {

CodeMapScan board_scan(const scan::CodeMapBuild& build) {
    CodeMapScan out;
    out.files.reserve(build.files.size());
    for (const scan::CodeFile& file : build.files) {
        CodeFile card;
        card.title = file.title;
        card.path = file.path;
        // A line count beyond 32 bits is held at the largest value instead of wrapping to a small
        // one.
        card.lines = static_cast<std::uint32_t>(std::min<std::uint64_t>(file.lines, std::numeric_limits<std::uint32_t>::max()));
        card.side = static_cast<std::uint8_t>(file.side);
        card.kind = static_cast<std::uint8_t>(file.kind);
        out.files.push_back(std::move(card));
    }
    out.edges = build.links;
    out.truncated = build.truncated;
    return out;
}

bool start_code_map_scan(bool& running, const std::optional<std::string>& project, const MapJobHost& host) {
    if (!project || running) return false;
    // The thread gets its own copies of `post` and the folder, so neither argument has to outlive
    // this call.
    if (!host.start_thread([post = host.post, folder = *project] { post(folder, board_scan(scan::build_code_map(folder))); })) {
        host.toast({"The code map was not built", "The system could not start a thread for it.", core::ToastLevel::Error});
        return false;
    }
    running = true;
    host.log("Code map: scanning");
    return true;
}

void schedule_map_save(std::optional<MapClock::time_point>& pending, MapClock::time_point now) {
    // Edits at 0 and 500 ms give one save, due at 1300 ms.
    pending = now + map_save_delay;
}

std::optional<core::Toast> save_pending_code_map(std::optional<MapClock::time_point>& pending, MapClock::time_point now,
                                                 const BoardState& map, const std::optional<std::string>& project,
                                                 const MapWriter& write) {
    if (!pending || now < *pending) return std::nullopt;
    // Cleared before the write, so a failure is not retried on each call.
    pending.reset();
    if (!project) return std::nullopt;
    auto saved = write(map, *project);
    if (saved) return std::nullopt;
    return core::Toast{"The code map was not saved", map_file_path(*project) + ": " + saved.error(), core::ToastLevel::Error};
}

}  // namespace tasks
