#pragma once
// The worker's reads over one connection: a batch of a key scan, and a part
// of one key's value. Only commands that read.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "space/redis/browser.h"
#include "space/redis/client.h"
#include "space/redis/texts.h"

namespace redis {

// How many names a scan step asks for, and how much of a value one read shows.
inline constexpr std::size_t kScanCount = 500;
inline constexpr std::size_t kRowsPerRead = 200;
inline constexpr std::size_t kTextPerRead = 256u << 10;
// A scan step's facts sent ahead are shown only when asked for within this
// long; later they are asked again.
inline constexpr std::chrono::milliseconds kAheadFresh{2000};
// How many steps past the one asked for have their facts out at once.
inline constexpr std::size_t kStepsAhead = 4;

// A read that failed: the link (then the browser changes state), or only
// the command (then its words show where it was asked).
struct ReadFailure {
    std::optional<LinkFailure> link;
    std::string message;
};

std::expected<ScanBatch, ReadFailure> scan_batch(Connection& connection, const Scan& scan);
std::expected<KeyRead, ReadFailure> read_value(Connection& connection, const ReadKey& read);

}  // namespace redis
