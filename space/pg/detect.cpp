/*
 * Works out which Postgres a project already uses and words the label for it. detect_yours gathers
 * a local DATABASE_URL first, then takes its source from the compose file, or failing that from
 * the majors installed on this PC; the URL travels along with either. compose_postgres is a small
 * line scanner, not a YAML parser, and leaves the version to tag_major. yours_row_label then
 * decides whether the finding is enough to show.
 */
#include "space/pg/detect.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/pg/url.h"

namespace pg {

namespace {

// The order is the order of preference: detect_yours stops at the first one it can read.
constexpr std::array<std::string_view, 4> kComposeFiles = {"compose.yaml", "compose.yml", "docker-compose.yml",
                                                           "docker-compose.yaml"};
constexpr std::array<std::string_view, 5> kImages = {"postgres", "postgresql", "postgis", "pgvector", "timescaledb"};
// A URL without a host counts as local, and the IPv6 loopback is matched with and without its URL
// brackets.
constexpr std::array<std::string_view, 5> kLocalHosts = {"", "localhost", "127.0.0.1", "::1", "[::1]"};
// The largest compose file read.
constexpr std::size_t kMaxComposeBytes = 1024 * 1024;

std::string_view unquoted(std::string_view text) {
    while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    return text;
}

// The major is the number after the last "pg" of the tag, or at its start when there is no "pg":
// "0.7.0-pg16" and "16-alpine" both give 16, "latest" gives none. Numbers outside 9 to 99, or too
// large to parse, give none as well.
std::optional<std::uint32_t> tag_major(std::string_view tag) {
    const std::size_t pg = tag.rfind("pg");
    std::string_view rest = pg == std::string_view::npos ? tag : tag.substr(pg + 2);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    std::uint32_t major = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + digits, major);
    if (digits == 0 || ec != std::errc() || major < 9 || major > 99) return std::nullopt;
    return major;
}

}  // namespace

std::optional<ComposeFinding> compose_postgres(std::string_view text) {
    bool in_services = false;
    std::optional<std::string> current;
    std::optional<std::size_t> first_indent;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Measured before the line is trimmed, since the indent is what tells a service's name
        // from the keys inside it.
        const std::size_t indent = line.size() - core::trim_start(line).size();
        line = core::trim(line);
        if (line.empty() || line.starts_with('#')) continue;
        // A key at the margin starts a new section, so an image under anything but "services:" is
        // passed over.
        if (indent == 0) {
            in_services = line == "services:";
            current.reset();
            continue;
        }
        if (!in_services) continue;
        if (line.ends_with(':') && line.find(' ') == std::string_view::npos) {
            // The first key under "services:" sets the depth of service names. With "db:" at 2
            // spaces, an "environment:" at 4 is deeper and leaves `current` at "db".
            if (!first_indent || indent <= *first_indent) {
                if (!first_indent) first_indent = indent;
                current = std::string(unquoted(line.substr(0, line.size() - 1)));
            }
            continue;
        }
        if (!line.starts_with("image:")) continue;
        const std::string_view image = unquoted(core::trim(line.substr(6)));
        std::optional<std::string_view> tag;
        std::string_view name = image;
        if (const std::size_t colon = image.rfind(':'); colon != std::string_view::npos) {
            const std::string_view after = image.substr(colon + 1);
            // A "/" after the last colon means that the colon belongs to a registry's port:
            // "localhost:5000/postgres" has no tag, "postgres:16" has the tag "16".
            if (after.find('/') == std::string_view::npos) {
                tag = after;
                name = image.substr(0, colon);
            }
        }
        // Only the last part of the path is compared, so a registry or owner named like a Postgres
        // image doesn't count.
        const std::string_view segment = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
        const bool postgres = std::ranges::any_of(
            kImages, [&](std::string_view entry) { return segment.find(entry) != std::string_view::npos; });
        if (!postgres) continue;
        return ComposeFinding{current.value_or("db"), tag ? tag_major(*tag) : std::nullopt};
    }
    return std::nullopt;
}

std::optional<YoursInfo> detect_yours(std::string_view project, std::optional<std::uint16_t> own_port,
                                      const std::vector<std::uint32_t>& installed) {
    YoursInfo info;
    if (auto value = env_value(project, "DATABASE_URL")) {
        const auto url = parse_pg_url(*value);
        // A remote host is not taken for a Postgres on this PC. Without `own_port` there is
        // nothing to compare, and any port passes.
        if (url && std::ranges::find(kLocalHosts, url->host) != kLocalHosts.end() &&
            (!own_port || url->port != *own_port))
            info.env_url = *value;
    }
    for (std::string_view file : kComposeFiles) {
        const std::string path = core::path_to_utf8(core::path_from_utf8(project) / core::path_from_utf8(file));
        auto text = core::read_project_file(project, path, kMaxComposeBytes);
        // Text that valid_utf8 would change is skipped, and the next file name gets its turn.
        if (!text || core::valid_utf8(*text) != *text) continue;
        if (auto found = compose_postgres(*text)) {
            info.source = YoursInfo::Source::Compose;
            info.compose_service = found->service;
            info.major = found->major;
            return info;
        }
        break;  // only the first readable compose file is looked at
    }
    if (!installed.empty()) {
        info.source = YoursInfo::Source::ThisPc;
        // The newest installed major stands for this PC. max_element needs the list not to be
        // empty, which the test above ensures.
        info.major = *std::ranges::max_element(installed);
        return info;
    }
    if (info.env_url) return info;
    return std::nullopt;
}

std::string yours_row_label(const YoursRow& row, const std::optional<YoursInfo>& info) {
    if (row.installed || row.busy || !info) return {};
    // A Postgres that is merely installed on this PC doesn't show that the project uses it, so it
    // needs a DATABASE_URL beside it.
    if (info->source != YoursInfo::Source::Compose && !info->env_url) return {};
    YoursLabel label;
    label.major = info->major;
    label.compose_service = info->compose_service;
    // The last case, Source::None, gets here only with a DATABASE_URL, as the test above returned
    // otherwise.
    label.source = info->source == YoursInfo::Source::Compose  ? YoursSource::Compose
                   : info->source == YoursInfo::Source::ThisPc ? YoursSource::ThisPc
                                                               : YoursSource::Env;
    return own_postgres_label(label);
}

}  // namespace pg
