#pragma once
// Plain words for a Postgres that failed: three known failures turned into
// one sentence each, the line to show for a service that exited with an
// error, and the label of a row that stands for the user's own Postgres.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pg {

// How many of a service's newest log lines are searched for a reason.
inline constexpr std::size_t kReasonLines = 40;

// The hint of the first line that shows a known failure; rows of the table
// are tried in order for each line.
std::optional<std::string> postgres_error_hint(std::span<const std::string> lines);
std::optional<std::string> line_hint(std::string_view line);

enum class YoursSource : std::uint8_t { Compose, ThisPc, Env };
struct YoursLabel {
    std::optional<std::uint32_t> major;
    YoursSource source = YoursSource::Env;
    std::string compose_service;  // for Compose
};
// "Your Postgres 16 · compose "db"", "Your Postgres 16 · on this PC", "Your Postgres · from .env".
std::string own_postgres_label(const YoursLabel& yours);

}  // namespace pg
