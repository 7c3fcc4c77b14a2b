#include "space/tasks/results.h"

#include <utility>

namespace tasks {

std::optional<core::Toast> issues_done(CardModel& cards, IssuesState state) {
    std::optional<core::Toast> toast;
    if (const auto* failed = std::get_if<IssuesFailed>(&state); failed && std::holds_alternative<IssuesReading>(cards.issues))
        toast = core::Toast{"GitHub's issues could not be read", failed->message, core::ToastLevel::Error};
    // The failure is kept too: a view left waiting would wait for ever.
    issues_read(cards, std::move(state));
    return toast;
}

std::string code_map_done(BoardState& board, const CodeMapScan& scan, std::int64_t now) {
    build_board(board, scan, now);
    const auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return "Code map: " + counted(scan.files.size(), "file", "files") + ", " + counted(scan.edges.size(), "link", "links");
}

}  // namespace tasks
