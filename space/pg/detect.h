#pragma once
// The Postgres a project already uses, read from its files only (it never
// connects): a DATABASE_URL in .env on this PC that is not the program's
// own, a Postgres service of its compose file, or one installed on this PC.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/pg/hints.h"

namespace pg {

struct YoursInfo {
    std::optional<std::string> env_url;
    enum class Source : std::uint8_t { None, Compose, ThisPc } source = Source::None;
    std::string compose_service;
    std::optional<std::uint32_t> major;
    bool operator==(const YoursInfo&) const = default;
};

struct ComposeFinding {
    std::string service;
    std::optional<std::uint32_t> major;
    bool operator==(const ComposeFinding&) const = default;
};
// The first Postgres service of a compose file's text.
std::optional<ComposeFinding> compose_postgres(std::string_view text);

// `own_port`: the program's own row's port when known, so that its URL is
// not taken for the user's. `installed`: the majors installed on this PC.
std::optional<YoursInfo> detect_yours(std::string_view project, std::optional<std::uint16_t> own_port,
                                      const std::vector<std::uint32_t>& installed);

// What the label of a row needs to know of the row itself.
struct YoursRow {
    bool installed = false;  // the program's own Postgres, set up
    bool busy = false;       // a job of its own runs (a set-up, a copy)
};
// The label of an idle, not installed row that stands for the user's own
// Postgres ("Your Postgres 16 · compose "db""); empty when the row is busy or
// installed, nothing was detected, or the detection names neither a compose
// service nor a .env URL.
std::string yours_row_label(const YoursRow& row, const std::optional<YoursInfo>& info);

}  // namespace pg
