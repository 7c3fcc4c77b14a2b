/*
 * Works out what the Install dialog offers and the values a new Postgres row needs. The majors
 * come from kept data, the system's packages or the bundle table; the other functions find a free
 * number, probe for a port and describe a bundle.
 */
#include "space/pg/actions.h"

#include <algorithm>

#include "plat/loopback.h"
#include "space/pg/setup.h"

namespace pg {

namespace {
constexpr std::uint32_t kPortTries = 200;
constexpr std::size_t kNewestOffered = 3;
}  // namespace

std::pair<std::vector<std::uint32_t>, std::size_t> offered_majors(std::optional<std::uint32_t> yours,
                                                                  std::optional<std::uint32_t> kept,
                                                                  const std::vector<std::uint32_t>& installed) {
    // Kept data whose major has no bundle falls through to the usual offer.
    if (kept && bundle_of(*kept)) return {{*kept}, 0};
    std::vector<std::uint32_t> majors;
    for (std::uint32_t major : installed)
        if (bundle_of(major)) majors.push_back(major);
    // Counts back from the table's end, which needs at least three bundles there.
    if (majors.empty())
        for (std::size_t i = 0; i < kNewestOffered; ++i)
            majors.push_back(postgres_bundles[postgres_bundles.size() - 1 - i].major);
    // The user's own major goes last when it is not yet listed: 15 beside 19, 18 and 17 is
    // selected at index 3, while 18 is already at index 1.
    if (yours && bundle_of(*yours) && std::ranges::find(majors, *yours) == majors.end()) majors.push_back(*yours);
    std::size_t selected = 0;
    if (yours)
        if (auto it = std::ranges::find(majors, *yours); it != majors.end())
            selected = static_cast<std::size_t>(it - majors.begin());
    return {majors, selected};
}

std::uint32_t next_free_number(const std::vector<std::uint32_t>& numbers) {
    std::uint32_t n = 0;
    while (std::ranges::find(numbers, n) != numbers.end()) ++n;
    return n;
}

std::expected<std::uint16_t, std::string> first_free_port(std::uint16_t start, const std::vector<std::uint16_t>& taken) {
    // Computed in 32 bits so that a high start cannot wrap: 5432 gives 5631, and 65500 stops at
    // 65534.
    const std::uint32_t last = std::min<std::uint32_t>(std::uint32_t{start} + kPortTries - 1, 65534);
    for (std::uint32_t port = start; port <= last; ++port) {
        if (port == 0 || std::ranges::find(taken, port) != taken.end()) continue;
        // The listener is a temporary that ends with this test, so the port is probed, not
        // reserved.
        if (plat::TcpListener::open(static_cast<std::uint16_t>(port))) return static_cast<std::uint16_t>(port);
    }
    return std::unexpected("No free port from " + std::to_string(start) + " to " + std::to_string(last));
}

std::string bundle_choice_text(std::uint32_t major, bool from_system) {
    const PostgresBundle* bundle = bundle_of(major);
    if (!bundle) return {};
    if (from_system)
        return "The postgresql-" + std::to_string(major) + " package \u00b7 fixes until " + std::string(bundle->fixes_until);
    // Rounds up to whole units of 1024 * 1024 bytes, so one byte more than 358 of them shows as
    // 359.
    const std::uint64_t mb = (bundle->download_bytes + 1024 * 1024 - 1) / (1024 * 1024);
    return std::string(bundle->version) + " \u00b7 " + std::to_string(mb) + " MB download \u00b7 fixes until " +
           std::string(bundle->fixes_until);
}

}  // namespace pg
