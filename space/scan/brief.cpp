/*
 * Turns a scan result and a file index into a Markdown brief and stores it inside the project
 * folder. The text grows by sections appended to one string, and writing is a separate step that
 * first compares it with the file on disk. No time or other changing mark goes into the text, so
 * equal input gives equal text and the file is left untouched.
 */
#include "space/scan/brief.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"

namespace scan {

namespace {

// Far past any brief the scan writes; a larger file is not its own.
constexpr std::size_t kMaxBriefFileBytes = 4 * 1024 * 1024;

// Unknown, like a value outside the enum, gives no label, so the app's line leaves the platform
// out.
std::optional<std::string_view> platform_label(scan::Platform platform) {
    switch (platform) {
    case scan::Platform::Web: return "Web app";
    case scan::Platform::Api: return "API only";
    case scan::Platform::Mobile: return "Mobile app";
    case scan::Platform::Desktop: return "Desktop app";
    case scan::Platform::Unknown: break;
    }
    return std::nullopt;
}

// The label is picked by the enum's numeric value, so the table must follow the enum's order. The
// remainder keeps the index inside the table, but a fifth kind would wrap round to the first label
// unless table and divisor grow with it.
std::string_view database_label(scan::DatabaseKind kind) {
    static constexpr std::string_view labels[] = {"Postgres", "MySQL", "SQLite", "MongoDB"};
    return labels[static_cast<std::size_t>(kind) % 4];
}

// Indexed by enum value as well, here with three entries: table and divisor must change together
// with the kinds.
std::string_view cache_label(scan::CacheKind kind) {
    static constexpr std::string_view labels[] = {"Redis", "Valkey", "Memcached"};
    return labels[static_cast<std::size_t>(kind) % 3];
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += between;
        out += parts[i];
    }
    return out;
}

// Gives, for example, "- `web/`: Flask 3, Python, pip, API only". Parts that weren't detected are
// skipped, and the root folder, whose dir is empty, is shown as "(root)".
std::string app_line(const scan::App& app, const std::vector<scan::PlatformChoice>& choices) {
    std::vector<std::string> parts;
    if (app.framework) parts.push_back(app.version.empty() ? *app.framework : *app.framework + " " + app.version);
    if (app.runtime) parts.push_back(*app.runtime);
    if (app.pm) parts.push_back(*app.pm);
    scan::Platform platform = app.platform;
    // A choice recorded for this folder overrides the detected platform, the first match winning.
    // A choice of Unknown therefore removes the label.
    for (const auto& choice : choices)
        if (choice.dir == app.dir) {
            platform = choice.platform;
            break;
        }
    if (auto label = platform_label(platform)) parts.emplace_back(*label);
    std::string label = app.dir.empty() ? "(root)" : "`" + app.dir + "/`";
    return "- " + label + ": " + (parts.empty() ? std::string("not identified") : joined(parts, ", ")) + "\n";
}

void append_scan(std::string& out, const scan::ScanResult& scan) {
    if (!scan.apps.empty()) {
        out += "\n## Apps\n\n";
        for (const auto& app : scan.apps) out += app_line(app, scan.platforms);
    }
    if (!scan.dbs.empty() || !scan.caches.empty()) {
        std::vector<std::string> items;
        for (const auto& db : scan.dbs) items.emplace_back(database_label(db.kind));
        for (const auto& cache : scan.caches) {
            std::string item(cache_label(cache.kind));
            if (cache.port) item += " on port " + std::to_string(*cache.port);
            items.push_back(std::move(item));
        }
        // The separator starts each further list line, so only the first item needs its marker
        // written here; the test above guarantees that there is one.
        out += "\n## Data\n\n- " + joined(items, "\n- ") + "\n";
    }
    if (!scan.ports.empty()) {
        out += "\n## Ports\n\n";
        for (const auto& port : scan.ports)
            out += "- " + std::to_string(port.port) + ": " + port.who + " (" + port.at + ")\n";
    }
    if (!scan.migrations.empty())
        out += "\nSchema changes are written as " + joined(scan.migrations, " or ") + " migrations.\n";
    // A scan without a route list and one with an empty list both leave the section out.
    if (scan.routes && !scan.routes->empty()) {
        const auto& routes = *scan.routes;
        // The heading counts all routes though the list stops at brief_route_limit; with three
        // beyond the limit, the last line says 3 more.
        out += "\n## API routes (" + std::to_string(routes.size()) + ")\n\n";
        for (std::size_t i = 0; i < routes.size() && i < brief_route_limit; ++i)
            out += "- " + routes[i].method + " " + routes[i].path + "  (" + routes[i].file + ":" +
                   std::to_string(routes[i].line) + ")\n";
        if (routes.size() > brief_route_limit)
            out += "- \xE2\x80\xA6 and " + std::to_string(routes.size() - brief_route_limit) + " more\n";
    }
}

void append_code(std::string& out, const scan::FileIndex& index) {
    out += "\n\n## Code\n\n" + std::to_string(index.file_count) + " files in " + std::to_string(index.folder_count) +
           " folders.";
    if (!index.languages.empty()) {
        // Summed over all languages and not just those shown, so the printed shares may add up to
        // less than 100. Sizes 300 and 100 give 75% and 25%; a total of zero gives 0% instead of a
        // division by zero.
        float total = 0;
        for (const auto& [name, size] : index.languages) total += static_cast<float>(size);
        std::vector<std::string> shares;
        for (std::size_t i = 0; i < index.languages.size() && i < brief_language_limit; ++i) {
            const auto& [name, size] = index.languages[i];
            const float percent = total == 0 ? 0.0f : static_cast<float>(size) * 100.0f / total;
            shares.push_back(name + " " + std::to_string(static_cast<long long>(std::lround(percent))) + "%");
        }
        out += " " + joined(shares, ", ") + ".";
    }
    out += "\n";
    std::map<std::string, std::uint64_t> counts;
    // Counts by the first part of the path: "src/ui/a.cpp" counts for "src", while a file in the
    // project root has no slash and is passed over.
    for (const auto& file : index.files)
        if (auto slash = file.find('/'); slash != std::string::npos) ++counts[file.substr(0, slash)];
    if (counts.empty()) return;
    std::vector<std::pair<std::string, std::uint64_t>> folders(counts.begin(), counts.end());
    // The map hands the folders over in name order and the stable sort keeps that order among
    // equal counts, so the line doesn't vary between runs over the same files.
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < folders.size() && i < brief_folder_limit; ++i)
        shown.push_back("`" + folders[i].first + "/` (" + std::to_string(folders[i].second) + ")");
    out += "\nTop folders: " + joined(shown, ", ") + ".\n";
}

}  // namespace

std::string build_brief(std::string_view project_name, const std::optional<scan::ScanResult>& scan,
                        const scan::FileIndex& index) {
    std::string out = "# " + std::string(project_name) +
                      ": project brief\n\nWritten by tessaloo from its scan of the code and kept current as the code "
                      "changes. Read it before exploring the repository.\n";
    if (scan) append_scan(out, *scan);
    // An index that isn't ready would give false counts, so its section waits for a later build.
    if (index.ready) append_code(out, index);
    return out;
}

// Returns true when the file was written, false when it already held this text, and an error
// naming the path otherwise.
std::expected<bool, BriefWriteError> write_brief(std::string_view project_folder, std::string_view text) {
    const std::string path =
        core::path_to_utf8(core::path_from_utf8(project_folder) / ".tessaloo" / "brief.md");
    auto old = core::read_project_file(project_folder, path, kMaxBriefFileBytes);
    if (old && *old == text) return false;
    // A missing file is the one read failure that lets the write go ahead. These three keep the
    // reader's own message and the others get the general one below; either way, what is there
    // isn't overwritten.
    if (!old && (old.error().outside_project || old.error().not_regular || old.error().too_large))
        return std::unexpected(BriefWriteError{path, old.error().message + ", so it is left as it is"});
    if (!old && !old.error().missing)
        return std::unexpected(BriefWriteError{path, "it could not be read, so it is left as it is"});
    if (auto written = core::write_file_atomic(path, text); !written)
        return std::unexpected(BriefWriteError{path, written.error()});
    return true;
}

// Puts the path before the reason, as in "brief.md: it could not be read, so it is left as it is".
std::string brief_problem(const BriefWriteError& error) {
    return "The project brief was not written: " + error.path + ": " + error.message;
}

}  // namespace scan
