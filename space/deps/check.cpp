/*
 * Looks up the newest version of each package at its registry and the known vulnerabilities at
 * OSV, with curl writing the answers to files in a private temporary folder. run_dependency_check
 * drives it: registry answers first, then version lists for npm ranges, then one OSV batch query,
 * then the details of each distinct vulnerability. The order matters, because the newest version a
 * range allows is the version OSV is asked about. Package names pass a check before they become
 * part of an address, and index lists tie requests and results back to their packages. A missing
 * answer leaves its fields empty, while an error from a batch call ends the check.
 */
#include "space/deps/check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/file.h"
#include "core/json.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/deps/curl.h"
#include "space/deps/ranges.h"
#include "space/deps/version.h"

namespace deps {

using core::Json;
using core::JsonArray;
using core::JsonText;
using core::JsonMember;
using core::JsonObject;

namespace {

// Signs a name may hold besides ASCII letters and digits. Spaces, quotes, "%", "?" and "#" are
// left out, because registry_url puts most names into a path without escaping them.
constexpr std::string_view kNameSigns = "-_.@/~!:";
// An answer file bigger than this is no usable answer.
constexpr std::size_t kMaxAnswer = 64 * 1024 * 1024;

// Compares ASCII ranges directly, so the result does not depend on the locale.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// "v1.2.3" becomes "1.2.3"; versions without the prefix pass unchanged.
std::string strip_v(std::string_view text) {
    while (text.starts_with('v')) text.remove_prefix(1);
    return std::string(text);
}

// A null value gives null back, so nested lookups can be chained and tested once at the end.
const Json* member(const Json* value, std::string_view key) { return value ? value->get(key) : nullptr; }
// Null both when the key is missing and when its value is not a string.
const JsonText* string_member(const Json* value, std::string_view key) {
    const Json* found = member(value, key);
    return found ? found->as_string() : nullptr;
}

// A file that is missing or cannot be read gives nothing, so callers can treat a request that
// failed like any other lack of an answer.
std::optional<Json> read_json(const std::filesystem::path& file) {
    auto bytes = core::read_file(file.string(), kMaxAnswer);
    if (!bytes) return std::nullopt;
    return core::json_parse(*bytes);
}

// The work folder and the files put in it, removed when the check ends:
// only what this run made goes, never anything else of that name.
class WorkFolder {
public:
    // Takes over a folder that already exists. Copying is ruled out because the copy's destructor
    // would delete the files while the other object still uses them.
    explicit WorkFolder(std::string path) : path_(std::move(path)) {}
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        // The files go first, since remove takes a folder only when it is empty. Errors go into a
        // code that is not looked at, so a file that was never written does no harm.
        for (const auto& file : made_) std::filesystem::remove(file, ignored);
        // This name is not handed out by file(), so it is not in made_ and has to be removed by
        // name.
        std::filesystem::remove(path_ / "curl.cfg", ignored);
        std::filesystem::remove(path_, ignored);  // only when empty
    }
    // Notes the path for removal and returns it, but creates nothing. The returned string is a
    // copy, so later growth of made_ does not affect it.
    std::string file(std::string_view name) {
        made_.push_back(path_ / name);
        return made_.back().string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::vector<std::filesystem::path> made_;
};

// Builds the address of one registry's answer, in the form registry_latest reads. An ecosystem not
// listed gives an empty string; the caller skips those by way of osv_ecosystem_name.
std::string registry_url(const Package& package, const CheckSources& sources) {
    const std::string& name = package.name;
    if (package.eco == "npm") {
        std::string escaped;
        // The slash of a scoped name must not split the path: "@scope/pkg" becomes "@scope%2fpkg".
        for (char c : name) escaped += c == '/' ? std::string("%2f") : std::string(1, c);
        return sources.npm + "/-/package/" + escaped + "/dist-tags";
    }
    if (package.eco == "pypi") return sources.pypi + "/pypi/" + name + "/json";
    if (package.eco == "gem") return sources.gem + "/api/v1/versions/" + name + "/latest.json";
    if (package.eco == "composer") return sources.composer + "/p2/" + core::ascii_lower(name) + ".json";
    if (package.eco == "pub") return sources.pub + "/api/packages/" + name;
    if (package.eco == "go") return sources.go + "/" + go_case_encode(name) + "/@latest";
    if (package.eco == "cargo") return sources.cargo + "/api/v1/crates/" + name;
    return {};
}

// Each ecosystem keeps the version under another key. An empty result means no usable release was
// found, and the caller counts that as a failed lookup.
std::string registry_latest(const Package& package, const Json& answer) {
    const std::string& eco = package.eco;
    const JsonText* text = nullptr;
    if (eco == "npm") text = string_member(&answer, "latest");
    if (eco == "pypi") text = string_member(member(&answer, "info"), "version");
    if (eco == "gem") text = string_member(&answer, "version");
    if (eco == "pub") text = string_member(member(&answer, "latest"), "version");
    if (eco == "go") text = string_member(&answer, "Version");
    if (eco == "cargo") {
        const Json* crate = member(&answer, "crate");
        text = string_member(crate, "max_stable_version");
        // Without a stable version on record the highest one is tried; the test at the end of the
        // function still decides whether it counts as a release.
        if (!text) text = string_member(crate, "max_version");
    }
    if (eco == "composer") {
        // The key must be lower case here, just as registry_url lowers the name in the address.
        const Json* versions = member(member(&answer, "packages"), core::ascii_lower(package.name));
        // The first entry that parses as a release wins, so the result follows the order of the
        // registry's list; versions are not compared.
        if (const JsonArray* list = versions ? versions->as_array() : nullptr)
            for (const Json& item : *list) {
                const JsonText* version = item.is_object() ? string_member(&item, "version") : nullptr;
                if (version && parse_release_version(version->view())) {
                    text = version;
                    break;
                }
            }
    }
    if (!text) return {};
    std::string latest = strip_v(text->view());
    // The text has to pass as a release of its ecosystem, otherwise the result is empty instead of
    // a version that cannot be compared.
    return release_version(latest, eco) ? latest : std::string();
}

// The versions a registry's answer lists as published: a PyPI release
// whose every file was yanked is left out.
std::vector<std::string> published_versions(const Package& package, const Json& answer) {
    std::vector<std::string> out;
    // Stays null for ecosystems other than npm and PyPI and for answers without the list, which
    // then give an empty result.
    const JsonObject* list = nullptr;
    if (package.eco == "npm") {
        if (const Json* versions = member(&answer, "versions")) list = versions->as_object();
    } else if (package.eco == "pypi") {
        if (const Json* releases = member(&answer, "releases")) list = releases->as_object();
    }
    if (!list) return out;
    for (const JsonMember& item : *list) {
        // The test for an empty file list matters: all_of is true for no files at all, and such a
        // release would be dropped as yanked.
        if (const JsonArray* files = item.value.as_array(); files && !files->empty() && package.eco == "pypi")
            if (std::all_of(files->begin(), files->end(), [](const Json& file) {
                    const Json* yanked = file.get("yanked");
                    // A file without the mark, or with one that is not a boolean, counts as not
                    // yanked.
                    return yanked && yanked->as_bool() == true;
                }))
                continue;
        // In both registries' lists the version is the key of the entry, not a field within it.
        out.emplace_back(item.key.view());
    }
    return out;
}

// npm's answer of a package's versions: the short form the installers read.
std::string npm_versions_url(const Package& package, const CheckSources& sources) {
    std::string escaped;
    for (char c : package.name) escaped += c == '/' ? std::string("%2f") : std::string(1, c);
    return sources.npm + "/" + escaped;
}

// Text without a line break is taken whole, and the carriage return of a Windows line ending is
// dropped.
std::string first_line(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    if (text.ends_with('\r')) text.remove_suffix(1);
    return std::string(core::trim_white_space(text));
}

// Outside PyPI the names must match exactly. For PyPI case is ignored, and the advisory's name is
// also tried with underscores as dashes, so "Foo_Bar" matches the package "foo-bar".
bool affected_name_matches(const Package& package, std::string_view affected) {
    if (package.eco != "pypi") return affected == package.name;
    if (core::ascii_iequals(affected, package.name)) return true;
    std::string dashed(affected);
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    return core::ascii_iequals(dashed, package.name);
}

// Two things must hold before the call, as neither is tested here: details has a string "id", and
// the package's ecosystem is known to osv_ecosystem_name. `pinned` is the version OSV was asked
// about.
Vuln vuln_from_details(const Package& package, std::string_view pinned, const Json& details) {
    Vuln vuln;
    vuln.id = string_member(&details, "id")->str();
    if (const JsonText* summary = string_member(&details, "summary"))
        vuln.summary = first_line(summary->view());
    else if (const JsonText* text = string_member(&details, "details"))
        vuln.summary = first_line(text->view());
    // The advisory's own severity goes first; the words in the matching entry are tried only while
    // it is still Unknown.
    if (const JsonText* word = string_member(member(&details, "database_specific"), "severity"))
        vuln.severity = severity_level(word->view());

    const std::string_view osv_name = *osv_ecosystem_name(package.eco);
    const Json* matched = nullptr;
    // One advisory may name several packages and ecosystems, so the entry for this package is
    // searched for and the first match is used.
    if (const JsonArray* affected = member(&details, "affected") ? details.get("affected")->as_array() : nullptr)
        for (const Json& entry : *affected) {
            if (!entry.is_object()) continue;
            const Json* named = member(&entry, "package");
            const JsonText* eco = string_member(named, "ecosystem");
            const JsonText* name = string_member(named, "name");
            if (eco && name && eco->view() == osv_name && affected_name_matches(package, name->view())) {
                matched = &entry;
                break;
            }
        }
    // Without a matching entry the id, summary and severity are still worth showing; only the
    // fixed version stays empty.
    if (!matched) return vuln;
    if (vuln.severity == Severity::Unknown) {
        if (const JsonText* word = string_member(member(matched, "database_specific"), "severity"))
            vuln.severity = severity_level(word->view());
        else if (const JsonText* other = string_member(member(matched, "ecosystem_specific"), "severity"))
            vuln.severity = severity_level(other->view());
    }
    const Json* ranges = member(matched, "ranges");
    if (const JsonArray* list = ranges ? ranges->as_array() : nullptr)
        for (const Json& range : *list) {
            const Json* events = member(&range, "events");
            const JsonArray* steps = events ? events->as_array() : nullptr;
            if (!steps) continue;
            for (const Json& event : *steps) {
                const JsonText* fixed = string_member(&event, "fixed");
                if (!fixed) continue;
                std::string candidate = strip_v(fixed->view());
                // Keeps the lowest fix above the pinned version. Pinned at 1.5.0 with fixes 1.2.4,
                // 2.0.1 and 1.5.3, the first is skipped, 2.0.1 is taken and 1.5.3 then replaces
                // it. A result other than 1 skips the candidate, so one equal to the pinned
                // version is passed over too.
                if (compare_versions(candidate, pinned) != 1) continue;
                if (vuln.fixed.empty() || compare_versions(candidate, vuln.fixed) == -1) vuln.fixed = std::move(candidate);
            }
        }
    return vuln;
}

// Most severe first, which relies on the Severity values rising with severity. The id breaks ties,
// so the order does not depend on how OSV listed them.
bool vuln_order(const Vuln& a, const Vuln& b) {
    if (a.severity != b.severity) return a.severity > b.severity;
    return a.id < b.id;
}

}  // namespace

// Starts from the defaults of CheckSources and replaces those with a usable address in `chosen`.
// An unknown key or a refused address is passed over silently, and of two entries with the same
// key the later one wins.
CheckSources check_sources(const std::vector<std::pair<std::string, std::string>>& chosen) {
    CheckSources sources;
    std::pair<std::string_view, std::string*> slots[] = {
        {"npm", &sources.npm}, {"pypi", &sources.pypi}, {"gem", &sources.gem}, {"composer", &sources.composer},
        {"pub", &sources.pub}, {"go", &sources.go},     {"cargo", &sources.cargo}, {"osv", &sources.osv},
    };
    for (const auto& [key, base] : chosen) {
        // Trailing slashes are cut because every path appended later starts with its own.
        std::string_view address = base;
        while (address.ends_with('/')) address.remove_suffix(1);
        const bool web = address.starts_with("https://") || address.starts_with("http://");
        // A "?" or "#" in the base would turn the appended path into part of a query or fragment.
        if (!web || address.find_first_of(" ?#") != std::string_view::npos || !fits_curl_config(address)) continue;
        for (auto& [name, slot] : slots)
            if (name == key) *slot = std::string(address);
    }
    return sources;
}

// Also used for vulnerability ids before they go into an address. A leading dash is refused, as it
// could be read as an option.
bool is_safe_package_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxPackageName || name.front() == '-') return false;
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return is_ascii_alnum(c) || kNameSigns.find(c) != std::string_view::npos; }))
        return false;
    // Goes through the parts between slashes. Empty, "." and ".." parts are refused, as they would
    // change which path is asked for. "a/" fails as well: after the slash the last part is empty.
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = name.find('/', at);
        const std::string_view segment = name.substr(at, slash == std::string_view::npos ? name.npos : slash - at);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

// Stricter than the general check: a slash is allowed only between scope and name. "@scope/pkg"
// passes; "a/b" and "@a/b/c" fail, because a part may not contain a slash.
bool is_npm_package_name(std::string_view name) {
    if (!is_safe_package_name(name)) return false;
    auto is_part = [](std::string_view part) {
        if (part.empty() || part.front() == '.' || part.front() == '_') return false;
        return std::all_of(part.begin(), part.end(), [](char c) {
            return is_ascii_alnum(c) || std::string_view("-._~!").find(c) != std::string_view::npos;
        });
    };
    if (name.front() == '@') {
        const std::size_t slash = name.find('/');
        if (slash == std::string_view::npos) return false;
        return is_part(name.substr(1, slash - 1)) && is_part(name.substr(slash + 1));
    }
    return is_part(name);
}

// The general check has to run first: it refuses the empty name, for which front and back must not
// be called.
bool is_pypi_package_name(std::string_view name) {
    if (!is_safe_package_name(name) || !is_ascii_alnum(name.front()) || !is_ascii_alnum(name.back())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return is_ascii_alnum(c) || c == '.' || c == '_' || c == '-'; });
}

bool is_registry_package_name(std::string_view eco, std::string_view name) {
    if (eco == "npm") return is_npm_package_name(name);
    if (eco == "pypi") return is_pypi_package_name(name);
    return is_safe_package_name(name);
}

// The Go module proxy protocol writes a capital as "!" and the small letter, so "Foo/Bar" is asked
// for as "!foo/!bar".
std::string go_case_encode(std::string_view module_path) {
    std::string out;
    for (char c : module_path) {
        if (c >= 'A' && c <= 'Z') {
            out += '!';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// The spelling is the one OSV uses, capitals included. The list also decides which ecosystems take
// part at all: run_dependency_check asks neither a registry nor OSV about one that gives nothing
// here.
std::optional<std::string_view> osv_ecosystem_name(std::string_view eco) {
    if (eco == "npm") return "npm";
    if (eco == "pypi") return "PyPI";
    if (eco == "gem") return "RubyGems";
    if (eco == "composer") return "Packagist";
    if (eco == "pub") return "Pub";
    if (eco == "go") return "Go";
    if (eco == "cargo") return "crates.io";
    return std::nullopt;
}

// "medium" and "moderate" are one level. Any other word, an empty one included, is Unknown, which
// lets vuln_from_details go on to its next source.
Severity severity_level(std::string_view word) {
    if (core::ascii_iequals(word, "low")) return Severity::Low;
    if (core::ascii_iequals(word, "medium") || core::ascii_iequals(word, "moderate")) return Severity::Moderate;
    if (core::ascii_iequals(word, "high")) return Severity::High;
    if (core::ascii_iequals(word, "critical")) return Severity::Critical;
    return Severity::Unknown;
}

std::string_view severity_name(Severity severity) {
    switch (severity) {
    case Severity::Low: return "low";
    case Severity::Moderate: return "moderate";
    case Severity::High: return "high";
    case Severity::Critical: return "critical";
    case Severity::Unknown: break;
    }
    return "unknown";
}

// Returns one entry per package in the order given, also for packages that were never asked about.
// `time` is stored as passed in.
std::expected<DepsCheck, std::string> run_dependency_check(const std::vector<Package>& packages, std::uint64_t time,
                                                           const CheckSources& sources) {
    auto made = plat::make_private_temp_folder("tessaloo-deps-");
    if (!made) return std::unexpected(made.error());
    // From here on each return, also one with an error, removes the folder again.
    WorkFolder work(*made);
    const std::string folder = work.path().string();

    DepsCheck check;
    check.time = time;

    // Registries.
    std::vector<CurlRequest> requests;
    std::vector<std::size_t> asked;  // the package each request is for
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const Package& package = packages[i];
        // A package skipped here keeps an empty latest version and is not counted as failed.
        if (!is_registry_package_name(package.eco, package.name) || !osv_ecosystem_name(package.eco)) continue;
        // The file is named after the package's index, not its name, because names may hold
        // slashes.
        requests.push_back({registry_url(package, sources), work.file("r" + std::to_string(i) + ".json")});
        asked.push_back(i);
    }
    if (auto batch = run_curl_batch(folder, requests); !batch) return std::unexpected(batch.error());
    // Every entry exists before the first answer is read, so the same index i serves both packages
    // and check.entries from here on.
    for (const Package& package : packages) check.entries.push_back({package.eco, package.name, package.version, {}, {}});
    for (std::size_t r = 0; r < requests.size(); ++r) {
        const std::size_t i = asked[r];
        auto answer = read_json(requests[r].output);
        std::string latest = answer ? registry_latest(packages[i], *answer) : std::string();
        // No file, an unreadable answer and an answer without a release all count as failed.
        if (latest.empty())
            ++check.failed;
        else
            check.entries[i].latest = std::move(latest);
        // PyPI's answer lists the releases along with the latest version, so no second request is
        // needed. When the range allows nothing published, the field stays empty.
        if (answer && packages[i].eco == "pypi")
            check.entries[i].allowed =
                newest_allowed(packages[i].version, "pypi", published_versions(packages[i], *answer)).value_or("");
    }

    // npm's latest comes without the version list: a range that is no one
    // exact version asks for that list too, to show the newest it allows.
    std::vector<CurlRequest> lists;
    std::vector<std::size_t> listed;
    for (const std::size_t i : asked) {
        const Package& package = packages[i];
        // Asks only where the list can help: the registry knew the package and the text is a
        // range. "^1.2.0" is asked for; "1.2.3" is already exact and is not.
        if (package.eco != "npm" || check.entries[i].latest.empty() || parse_semver(package.version) ||
            !is_version_range(package.version, "npm"))
            continue;
        lists.push_back({npm_versions_url(package, sources), work.file("v" + std::to_string(i) + ".json")});
        listed.push_back(i);
    }
    static const std::string kShortForm[] = {"-H", "Accept: application/vnd.npm.install-v1+json; q=1.0, application/json; q=0.8"};
    if (auto batch = run_curl_batch(folder, lists, kShortForm); !batch) return std::unexpected(batch.error());
    for (std::size_t r = 0; r < lists.size(); ++r) {
        const std::size_t i = listed[r];
        if (auto answer = read_json(lists[r].output))
            check.entries[i].allowed =
                newest_allowed(packages[i].version, "npm", published_versions(packages[i], *answer)).value_or("");
    }

    // Vulnerabilities: one batch query for every pinned package.
    Json queries = Json::array();
    // queried and pins grow in step with the queries. Results are matched by position alone, so an
    // entry added to one of the three without the others would give packages the wrong
    // vulnerabilities.
    std::vector<std::size_t> queried;
    std::vector<std::string> pins;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const auto osv_name = osv_ecosystem_name(packages[i].eco);
        // A range is checked at the version it stands for now: the newest it allows.
        const std::string& allowed = check.entries[i].allowed;
        // A range "^1.2.0" whose newest allowed version is 1.4.1 is checked as 1.4.1. Without an
        // allowed version the text itself must name one, through pinned_version; otherwise the
        // package is left out of the query.
        const auto pinned = !osv_name          ? std::nullopt
                            : !allowed.empty() ? std::optional<std::string>(allowed)
                                               : pinned_version(packages[i].version, packages[i].eco);
        if (!pinned) continue;
        Json named = Json::object();
        named.set("name", Json::string(packages[i].name));
        named.set("ecosystem", Json::string(*osv_name));
        Json query = Json::object();
        query.set("package", std::move(named));
        query.set("version", Json::string(*pinned));
        queries.push(std::move(query));
        queried.push_back(i);
        pins.push_back(*pinned);
    }
    // With no requests this is false, so a list of packages that were all skipped does not end in
    // the offline error.
    const bool registries_silent = !requests.empty() && check.failed == requests.size();
    if (!queried.empty()) {
        Json body = Json::object();
        body.set("queries", std::move(queries));
        // The body goes through a file, so its size does not run into the limit on the length of a
        // command line.
        const std::string query_file = work.file("osv-query.json");
        if (auto written = core::write_file_atomic(query_file, json_to_compact_text(body)); !written)
            return std::unexpected(written.error());
        const std::string batch_file = work.file("osv-batch.json");
        auto command = curl_command();
        if (!command) return std::unexpected(command.error());
        command->args.insert(command->args.end(), {"-X", "POST", "-H", "Content-Type: application/json",
                                                    "--data-binary", "@" + query_file, "-o", batch_file,
                                                    sources.osv + "/v1/querybatch"});
        (void)run_curl(*command);  // no answer shows as no file

        const auto answer = read_json(batch_file);
        const Json* results = member(answer ? &*answer : nullptr, "results");
        const JsonArray* list = results ? results->as_array() : nullptr;
        // A missing file, text that is not JSON and an answer without a list of results all end
        // here, and the registry results are still returned if there are any.
        if (!list) {
            check.osv = false;
        } else {
            // Limited to the shorter of the two lists: with five packages queried and three
            // results, the last two packages get no vulnerabilities and no index runs past an end.
            std::vector<std::vector<std::string>> ids(std::min(list->size(), queried.size()));
            // One vulnerability may concern several packages; the set makes sure its details are
            // fetched once.
            std::set<std::string> distinct;
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const Json* vulns = member(&(*list)[k], "vulns");
                if (const JsonArray* found = vulns ? vulns->as_array() : nullptr)
                    for (const Json& vuln : *found)
                        if (const JsonText* id = vuln.is_object() ? string_member(&vuln, "id") : nullptr) {
                            ids[k].push_back(id->str());
                            // An id that does not fit into an address is not fetched, but it stays
                            // in ids and is listed below without details.
                            if (is_safe_package_name(id->view())) distinct.insert(id->str());
                        }
            }
            std::vector<CurlRequest> fetches;
            std::map<std::string, std::string> details_file;
            std::size_t j = 0;
            for (const std::string& id : distinct) {
                fetches.push_back({sources.osv + "/v1/vulns/" + id, work.file("v" + std::to_string(j++) + ".json")});
                details_file[id] = fetches.back().output;
            }
            if (auto batch = run_curl_batch(folder, fetches); !batch) return std::unexpected(batch.error());
            std::map<std::string, std::optional<Json>> details;
            // Each file is parsed once, however many packages share the id. One that cannot be
            // read is kept as an empty optional.
            for (const auto& [id, file] : details_file) details[id] = read_json(file);
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const Package& package = packages[queried[k]];
                auto& vulns = check.entries[queried[k]].vulns;
                for (const std::string& id : ids[k]) {
                    auto found = details.find(id);
                    // Null both for an id that was never fetched and for one whose details could
                    // not be read.
                    const Json* detail = found != details.end() && found->second ? &*found->second : nullptr;
                    // The test for "id" is what vuln_from_details relies on. Without usable
                    // details the vulnerability is still reported, by its id and with Unknown
                    // severity.
                    if (detail && string_member(detail, "id"))
                        vulns.push_back(vuln_from_details(package, pins[k], *detail));
                    else
                        vulns.push_back({id, {}, {}, Severity::Unknown});
                }
                std::stable_sort(vulns.begin(), vulns.end(), vuln_order);
            }
        }
    }
    // Only silence from both sides is an error. When one of them answered, the partial result is
    // returned, with check.failed and check.osv telling what is missing.
    if (registries_silent && !check.osv)
        return std::unexpected("Neither the package registries nor " + std::string(kVulnerabilityDatabase) +
                               " answered. Is this PC offline?");
    return check;
}

}  // namespace deps
