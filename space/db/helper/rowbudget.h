#pragma once
// How much of a server's answer the helper holds while it reads: the rows
// it keeps must fit one frame to the workspace, and a server that sends more
// rows than Execute asked for is not read further. Either breach is found
// as the rows arrive, never after holding them, and ends the connection.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "space/db/wire.h"

namespace dbhelper {

inline constexpr std::string_view kAnswerTooLarge =
    "The server's answer is larger than the 64 MiB the helper passes on, so the connection was closed. "
    "Ask for fewer rows or leave out the largest columns.";
inline constexpr std::string_view kMoreRowsThanAsked =
    "The server sent more rows than were asked for, so the connection was closed.";

class RowBudget {
public:
    // `asked`: the rows Execute asked for (0: every row, no count kept).
    explicit RowBudget(std::uint32_t asked = 0, std::size_t max_bytes = db::max_frame_bytes)
        : asked_(asked), max_bytes_(max_bytes) {}

    // One more row arrived; false when the server sent it beyond what was asked.
    bool arrived();
    // A row of `bytes` is kept; false once the kept rows pass the limit.
    bool keep(std::size_t bytes);
    std::size_t kept_bytes() const { return kept_bytes_; }

private:
    std::uint32_t asked_;
    std::size_t max_bytes_;
    std::uint64_t arrived_ = 0;
    std::size_t kept_bytes_ = 0;
};

}  // namespace dbhelper
