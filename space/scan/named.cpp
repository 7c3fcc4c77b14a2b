/*
 * Reads settings, compose and schema files as plain text and collects the services they name. Each
 * reader loads its file through read_project_text, and those that take line-based settings cut it
 * with text_lines and hand the lines to classifiers that touch no files. What these find goes into
 * the ScanResult, where databases and caches hold one entry per kind with a list of sources. The
 * Prisma reader instead returns its kind to the caller. Lines and keys are views, so the loaded
 * text must outlive them.
 */
#include "space/scan/named.h"

#include <algorithm>
#include <array>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/toml.h"

namespace scan {

namespace {

// Changes only "a" to "z", so the bytes of other UTF-8 characters pass through whatever the
// locale.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The key of a "KEY=value" line, trimmed and without a leading "export ".
std::optional<std::string_view> setting_key(std::string_view line) {
    // The first "=" splits the line, so a value may hold more of them. "=x" gives an empty key and
    // "#KEY=x" one that starts with "#"; callers have to turn both away.
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = core::trim(line.substr(0, equals));
    if (key.size() >= 7 && key.starts_with("export ")) key = core::trim(key.substr(7));
    return key;
}

std::string_view file_name_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<DatabaseKind> database_of_url(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, DatabaseKind>, 6> schemes{{
        {"postgres", DatabaseKind::Postgres},
        {"mysql", DatabaseKind::MySql},
        {"mariadb", DatabaseKind::MySql},
        {"mongodb", DatabaseKind::MongoDb},
        {"sqlite", DatabaseKind::Sqlite},
        {"file:", DatabaseKind::Sqlite},
    }};
    const std::string text = core::ascii_lower(value);
    for (const auto& [prefix, kind] : schemes)
        if (text.starts_with(prefix)) return kind;
    return std::nullopt;
}

struct ComposeService {
    std::string name;
    std::string image;
    std::vector<std::uint16_t> ports;
};

// Follows the indentation of the lines instead of parsing YAML. A line at column zero opens or
// closes the services section, the first indented line in it sets the indent of service names, and
// deeper lines belong to the service added last. `in_ports` tells whether list items are port
// entries at the moment.
std::vector<ComposeService> compose_services(std::string_view text) {
    std::vector<ComposeService> services;
    bool in_services = false, in_ports = false;
    // The indent of service lines; none until the first line inside services.
    constexpr std::size_t unset = static_cast<std::size_t>(-1);
    std::size_t service_indent = unset;
    for (std::string_view raw : text_lines(text)) {
        // A comment after a value needs a space before its "#"; a "#" inside a word stays part of
        // the value.
        std::string_view line = raw.substr(0, raw.find(" #"));
        line = core::trim_end(line);
        const std::size_t indent = line.find_first_not_of(core::ascii_space) == std::string_view::npos
                                       ? line.size()
                                       : line.find_first_not_of(core::ascii_space);
        line = core::trim_start(line);
        if (line.empty() || line.starts_with('#')) continue;
        // Another top-level key, such as "volumes:", ends the section. The indent is forgotten, so
        // a later section measures its own.
        if (indent == 0) {
            in_services = line == "services:";
            service_indent = unset;
            in_ports = false;
            continue;
        }
        if (!in_services) continue;
        if (service_indent == unset) service_indent = indent;
        if (indent == service_indent) {
            in_ports = false;
            if (line.ends_with(':')) services.push_back({std::string(core::strip_quotes(line.substr(0, line.size() - 1))), {}, {}});
            continue;
        }
        // Deeper lines can come before a service name was accepted, and back() needs an entry.
        if (services.empty()) continue;
        ComposeService& service = services.back();
        if (line.starts_with("image:")) {
            service.image = std::string(core::strip_quotes(core::trim(line.substr(6))));
            in_ports = false;
        } else if (line.starts_with("ports:")) {
            in_ports = true;
        } else if (in_ports && line.starts_with('-')) {
            std::string_view entry = core::strip_quotes(core::trim(line.substr(1)));
            std::vector<std::string_view> parts;
            for (std::size_t start = 0;;) {
                std::size_t colon = entry.find(':', start);
                parts.push_back(entry.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
                if (colon == std::string_view::npos) break;
                start = colon + 1;
            }
            if (parts.size() >= 2) {
                std::string_view published = parts[parts.size() - 2];
                if (auto port = port_from_text(published.substr(0, published.find('-')))) service.ports.push_back(*port);
            }
        } else if (in_ports && line.starts_with("published:")) {
            // The long form spreads an entry over several lines. "- target: 80" goes through the
            // branch above, where "target" is no number and adds nothing; the "published:" line
            // after it supplies the port.
            if (auto port = port_from_text(core::strip_quotes(core::trim(line.substr(10))))) service.ports.push_back(*port);
        } else if (!(line.starts_with("target:") || line.starts_with("protocol:") || line.starts_with("mode:") ||
                     line.starts_with("host_ip:"))) {
            // Any other key ends the list. The keys tested above belong to a long-form entry and
            // leave it open for the next item.
            in_ports = false;
        }
    }
    return services;
}

}  // namespace

// The views point into `text`. A final newline starts no further line: "a\n" gives one line,
// "a\n\n" gives two, the second empty, and an empty text gives none.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> read_project_text(std::string_view project_folder, std::string_view path) {
    const std::string full = core::path_to_utf8(core::path_from_utf8(project_folder) / core::path_from_utf8(path));
    auto text = core::read_project_file(project_folder, full);
    if (!text || !core::is_utf8(*text)) return std::nullopt;
    return std::move(*text);
}

std::optional<std::uint16_t> port_from_text(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, so the value before the test is at most 65535 * 10 + 9 = 655359
        // and cannot overflow, however long the text. Leading zeros are accepted: "08080" is 8080.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void add_database_use(std::vector<DatabaseUse>& dbs, DatabaseKind kind, std::string_view source) {
    auto entry = std::find_if(dbs.begin(), dbs.end(), [&](const DatabaseUse& db) { return db.kind == kind; });
    if (entry == dbs.end()) {
        dbs.push_back({kind, {std::string(source)}});
        return;
    }
    if (std::find(entry->from.begin(), entry->from.end(), source) == entry->from.end())
        entry->from.emplace_back(source);
}

void add_cache_use(std::vector<Cache>& caches, CacheKind kind, std::optional<std::uint16_t> port, bool from_env,
                   std::string_view source) {
    auto entry = std::find_if(caches.begin(), caches.end(), [&](const Cache& cache) { return cache.kind == kind; });
    if (entry == caches.end()) {
        caches.push_back({kind, port, {std::string(source)}});
        return;
    }
    if (std::find(entry->from.begin(), entry->from.end(), source) == entry->from.end())
        entry->from.emplace_back(source);
    // With 6379 from a template, 6380 from ".env" replaces it, and 6381 from a later template
    // changes nothing. A source without a port leaves the known one in place.
    if (port && (from_env || !entry->port)) entry->port = port;
}

// The value's URL scheme decides first, and the key is consulted only when the scheme says
// nothing. The port is read afterwards and may stay empty: a line that names a cache without a
// usable port still counts.
std::optional<CacheSetting> classify_cache_setting(std::string_view line) {
    auto key = setting_key(line);
    if (!key || key->empty()) return std::nullopt;
    const std::string name = upper(*key);
    if (name.starts_with('#')) return std::nullopt;
    // Trimmed again after the quotes are gone, so spaces inside the quotes do not hide the scheme
    // or spoil the port.
    const std::string_view value = core::trim(core::strip_quotes(core::trim(line.substr(line.find('=') + 1))));
    const std::string scheme = core::ascii_lower(value);
    std::optional<CacheKind> kind;
    if (scheme.starts_with("redis://") || scheme.starts_with("rediss://")) kind = CacheKind::Redis;
    else if (scheme.starts_with("valkey://") || scheme.starts_with("valkeys://")) kind = CacheKind::Valkey;
    else if (scheme.starts_with("memcached://")) kind = CacheKind::Memcached;
    // The suffix is required, so a key such as "REDIS_PREFIX" does not count by its name alone. A
    // general "CACHE_HOST" is taken as Redis, after the more specific names have been tried.
    if (!kind && (name.ends_with("_URL") || name.ends_with("_HOST") || name.ends_with("_SERVERS") ||
                  name.ends_with("_PORT"))) {
        if (name.find("VALKEY") != std::string::npos) kind = CacheKind::Valkey;
        else if (name.find("MEMCACHE") != std::string::npos) kind = CacheKind::Memcached;
        else if (name.find("REDIS") != std::string::npos) kind = CacheKind::Redis;
        else if (name.starts_with("CACHE_") && name.size() > 5) kind = CacheKind::Redis;
    }
    if (!kind) return std::nullopt;
    CacheSetting setting{*kind, std::nullopt};
    // Here the whole value is the port, with no host to cut off.
    if (name.ends_with("_PORT")) {
        setting.port = port_from_text(value);
        return setting;
    }
    std::string_view rest = value;
    if (std::size_t scheme_end = rest.find("://"); scheme_end != std::string_view::npos) rest = rest.substr(scheme_end + 3);
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // A comma ends the host as well, so of a list such as "a:11211,b:11212" the first server gives
    // the port, 11211.
    std::string_view host = rest.substr(0, rest.find_first_of(",/?"));
    if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) setting.port = port_from_text(host.substr(colon + 1));
    return setting;
}

std::optional<std::string> mail_key(std::string_view line) {
    auto key = setting_key(line);
    if (!key) return std::nullopt;
    std::string name = upper(*key);
    // The shortest prefixes have five characters, so a shorter key cannot match. A leading "#"
    // means the line is commented out.
    if (name.empty() || name.starts_with('#') || name.size() < 5) return std::nullopt;
    static constexpr std::array<std::string_view, 9> prefixes{"SMTP_",     "MAIL_",     "EMAIL_",   "BREVO_",
                                                              "RESEND_",   "SENDGRID_", "POSTMARK_", "MAILGUN_",
                                                              "MAILERSEND_"};
    for (std::string_view prefix : prefixes)
        if (name.starts_with(prefix)) return name;
    return std::nullopt;
}

bool names_a_manifest(std::string_view source) {
    // The last " in " separates the name from the path: "ioredis in apps/api/package.json" leads
    // to "package.json". A source such as "compose.yml (cache)" has no such part and gives false.
    std::size_t in = source.rfind(" in ");
    if (in == std::string_view::npos) return false;
    const std::string name = core::ascii_lower(file_name_of(source.substr(in + 4)));
    static constexpr std::array<std::string_view, 8> manifests{"package.json", "pyproject.toml", "requirements.txt",
                                                               "cargo.toml",   "go.mod",         "gemfile",
                                                               "composer.json", "pubspec.yaml"};
    return std::find(manifests.begin(), manifests.end(), name) != manifests.end();
}

// Each line is tried for a database, a cache and a mail service independently. The source recorded
// is the template's path, without the key.
void scan_env_template(std::string_view project_folder, std::string_view path, ScanResult& result) {
    auto text = read_project_text(project_folder, path);
    if (!text) return;
    for (std::string_view line : text_lines(*text)) {
        if (std::size_t equals = line.find('='); equals != std::string_view::npos &&
                                                 !core::trim_start(line.substr(0, equals)).starts_with('#'))
            if (auto kind = database_of_url(core::strip_quotes(core::trim(line.substr(equals + 1)))))
                add_database_use(result.dbs, *kind, path);
        if (auto setting = classify_cache_setting(line)) add_cache_use(result.caches, setting->kind, setting->port, false, path);
        if (mail_key(line) && std::find(result.mail.begin(), result.mail.end(), path) == result.mail.end())
            result.mail.emplace_back(path);
    }
}

// Takes caches and mail from the project's own settings, but no databases. Its ports are passed
// with `from_env` true and so override those found elsewhere.
void scan_root_env(std::string_view project_folder, ScanResult& result) {
    auto text = read_project_text(project_folder, ".env");
    if (!text) return;
    for (std::string_view line : text_lines(*text)) {
        // A classified line is sure to have a key, so the setting_key result can be dereferenced.
        // The source holds the key as written, such as "REDIS_URL in .env", and not the value.
        if (auto setting = classify_cache_setting(line))
            add_cache_use(result.caches, setting->kind, setting->port, true, std::string(*setting_key(line)) + " in .env");
        // Adds one entry for each matching line, where a template adds its path once.
        if (auto key = mail_key(line)) result.mail.push_back(*key + " in .env");
    }
}

void scan_compose_file(std::string_view project_folder, std::string_view path, ScanResult& result) {
    const std::string name = core::ascii_lower(file_name_of(path));
    // Only the start and the end of the name are fixed, so variants such as
    // "docker-compose.dev.yml" pass.
    if (!(name.starts_with("docker-compose") || name.starts_with("compose")) ||
        !(name.ends_with(".yml") || name.ends_with(".yaml")))
        return;
    if (auto text = read_project_text(project_folder, path)) scan_compose_text(path, *text, result);
}

void scan_compose_text(std::string_view path, std::string_view text, ScanResult& result) {
    for (const auto& service : compose_services(text)) {
        // The tag is cut first, then the path before the name: "library/redis:7" becomes
        // "library/redis" and then "redis". The comparisons below need this bare, lower-case name.
        std::string image = service.image.substr(0, service.image.find(':'));
        if (std::size_t slash = image.rfind('/'); slash != std::string::npos) image = image.substr(slash + 1);
        image = core::ascii_lower(image);
        const std::string source = std::string(path) + " (" + service.name + ")";
        if (image == "postgres" || image == "postgis" || image == "pgvector")
            add_database_use(result.dbs, DatabaseKind::Postgres, source);
        else if (image == "mysql" || image == "mariadb") add_database_use(result.dbs, DatabaseKind::MySql, source);
        else if (image == "mongo" || image == "mongodb") add_database_use(result.dbs, DatabaseKind::MongoDb, source);
        std::optional<std::uint16_t> first;
        // A cache entry holds a single port, so it gets the service's first published one. All of
        // them go into `result.ports` below, whatever the image is.
        if (!service.ports.empty()) first = service.ports.front();
        if (image == "redis" || image == "redis-stack" || image == "redis-stack-server" || image == "keydb")
            add_cache_use(result.caches, CacheKind::Redis, first, false, source);
        else if (image == "valkey") add_cache_use(result.caches, CacheKind::Valkey, first, false, source);
        else if (image == "memcached") add_cache_use(result.caches, CacheKind::Memcached, first, false, source);
        for (std::uint16_t port : service.ports) result.ports.push_back({port, service.name, std::string(path), false});
    }
}

// An empty folder stands for the project itself. Putting "/" before "prisma" in that case would
// make the path absolute, and joining it in read_project_text would drop the project folder.
std::string prisma_schema_path(std::string_view manifest_folder) {
    return manifest_folder.empty() ? std::string("prisma/schema.prisma")
                                   : std::string(manifest_folder) + "/prisma/schema.prisma";
}

std::optional<DatabaseKind> read_prisma_provider(std::string_view project_folder, std::string_view manifest_folder) {
    auto text = read_project_text(project_folder, prisma_schema_path(manifest_folder));
    if (!text) return std::nullopt;
    std::size_t start = text->find("datasource");
    if (start == std::string::npos) return std::nullopt;
    // The block ends at the first "}", which keeps a "provider" line of a later generator block
    // from being read. Without a "}" it runs to the end of the text.
    std::size_t end = text->find('}', start);
    std::string_view block = std::string_view(*text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (std::string_view line : text_lines(block)) {
        // The first line that starts with "provider" decides; an unlisted value there gives
        // nothing, and no later line is tried. A line commented out with "//" does not match.
        if (!core::trim_start(line).starts_with("provider")) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view value = core::strip_quotes(core::trim(line.substr(equals + 1)));
        // CockroachDB speaks the PostgreSQL wire protocol and is counted as Postgres.
        if (value == "postgresql" || value == "postgres" || value == "cockroachdb") return DatabaseKind::Postgres;
        if (value == "mysql") return DatabaseKind::MySql;
        if (value == "sqlite") return DatabaseKind::Sqlite;
        if (value == "mongodb") return DatabaseKind::MongoDb;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace scan
