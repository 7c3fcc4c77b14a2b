#pragma once
// The API bench's saved entries: a request of the project's requests.json or
// checks.json together with the result of its last run.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace checks {

struct LastRun {
    std::uint16_t status = 0;  // HTTP status; 0 when unknown
    std::string reason;
    std::uint32_t ms = 0;
    std::uint64_t at = 0;  // seconds since 1970
    std::string head;
    friend bool operator==(const LastRun&, const LastRun&) = default;
};

struct SavedRequest {
    core::Json request;  // the entry as saved: the bench reads its fields
    LastRun last;
    bool made = false;  // the program made it, rather than the user
};

// An unsigned number member that fits `max`; anything else (a sign, a
// fraction, an exponent, a text, a number too large) is none.
std::optional<std::uint64_t> read_unsigned(const core::Json& value, std::uint64_t max);

// The entry and its last run; none when the entry is not an object.
std::optional<SavedRequest> read_saved_request(const core::Json& value);

// Every entry of a saved file (an array of entries, or an object whose
// "requests" or "checks" member is one). A file that does not read gives
// its message and is left as it is.
std::expected<std::vector<SavedRequest>, std::string> load_saved_requests(std::string_view path);

}  // namespace checks
