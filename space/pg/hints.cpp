/*
 * Searches Postgres log lines for fixed phrases and answers with one sentence of advice, and
 * builds the label of the user's own server. The match is case-sensitive and keeps no state; text
 * without a known phrase gives nothing, and make_cluster in setup.cpp then falls back to the last
 * line printed.
 */
#include "space/pg/hints.h"


namespace pg {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::optional<std::string> line_hint(std::string_view line) {
    if (contains(line, "administrative permissions"))
        return "Postgres won't run for an administrator. Start tessaloo without \"Run as administrator\" and try again.";
    // The second: the old server's lock is gone but some of its processes
    // still hold its shared memory, as when it was killed while stopping.
    if ((contains(line, "lock file") && contains(line, "already exists")) ||
        (contains(line, "pre-existing shared memory block") && contains(line, "is still in use")))
        return "Another Postgres is still using this project's data. Wait a moment, or end it in Task Manager.";
    if (contains(line, "could not bind") || contains(line, "Address already in use"))
        return "Its port is taken by another app. Run it again: tessaloo picks a free one.";
    return std::nullopt;
}

// The earliest line with a known phrase wins, whatever the order of the tests in line_hint: a bind
// failure in the first line beats a lock file in the second. No lines give nothing.
std::optional<std::string> postgres_error_hint(std::span<const std::string> lines) {
    for (const std::string& line : lines)
        if (auto hint = line_hint(line)) return hint;
    return std::nullopt;
}

std::string own_postgres_label(const YoursLabel& yours) {
    std::string label = "Your Postgres";
    if (yours.major) label += " " + std::to_string(*yours.major);
    switch (yours.source) {
        case YoursSource::Compose: label += " \u00b7 compose \"" + yours.compose_service + "\""; break;
        case YoursSource::ThisPc: label += " \u00b7 on this PC"; break;
        case YoursSource::Env: label += " \u00b7 from .env"; break;
    }
    return label;
}

}  // namespace pg
