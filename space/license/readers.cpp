/*
 * Gathers the licence that installed packages state, through three readers that return either
 * records or one ReadFailure. read_npm, read_cargo and read_python find the input;
 * npm_lock_packages, cargo_records and metadata_record turn it into records without touching the
 * disk or starting a program. Files go through read_text, whose error text tells a missing file
 * from an unreadable one. A reader that meets a failure returns at once and drops the records
 * gathered so far. No state outlives a call, so the readers can run in any order.
 */
#include "space/license/readers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/listing.h"
#include "plat/search_path.h"

namespace license {

namespace {

// Far past any package.json, lock file or METADATA a package manager writes.
constexpr std::size_t kMaxMetadataBytes = 64 * 1024 * 1024;
// read_npm compares the error of read_text with this exact text before it falls back to walking
// the folder, so no other failure may use the same words.
constexpr std::string_view kMissing = "it is missing";

// An empty folder stands for the project itself: join("", "package.json") gives "package.json",
// where a plain join would give "/package.json", a path from the root.
std::string join(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return std::string(folder) + "/" + std::string(name);
}

std::string absolute(const std::string& project, std::string_view relative) { return join(project, relative); }

// The folder's entries when it is one; nothing when it is missing or cannot
// be listed.
std::optional<std::vector<plat::FolderEntry>> entries_of(const std::string& project, std::string_view relative) {
    return plat::list_folder(absolute(project, relative));
}

std::string entry_text(const plat::FolderEntry& entry) { return entry.name; }

// The file as UTF-8 text, else why not in plain words.
std::expected<std::string, std::string> read_text(const std::string& project, const std::string& relative) {
    const std::string path = absolute(project, relative);
    // symlink_status does not follow a final link, so a link whose target is gone counts as
    // present and goes on to read_project_file instead of being called missing.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(core::path_from_utf8(path), ec)))
        return std::unexpected(std::string(kMissing));
    auto bytes = core::read_project_file(project, path, kMaxMetadataBytes);
    if (!bytes) return std::unexpected(bytes.error().message);
    if (core::valid_utf8(*bytes) != *bytes) return std::unexpected(std::string("it is not UTF-8 text"));
    std::string text = std::move(*bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

// Null both for a missing member and for one that is not a string, so callers need one test. The
// pointer looks into value and must not outlive it.
const core::JsonText* string_at(const core::Json& value, std::string_view key) {
    const core::Json* member = value.get(key);
    return member ? member->as_string() : nullptr;
}

bool is_true(const core::Json& value, std::string_view key) {
    const core::Json* member = value.get(key);
    return member && member->as_bool() == true;
}

// Reads one package folder for the walk in read_npm. A folder without a readable package.json, or
// whose file has no string "name", is passed over without failing the whole read. The name comes
// from the file, not the folder, and is matched exactly against dev_names.
std::optional<DependencyLicense> read_npm_package_dir(const std::string& project, const std::string& folder,
                                                      const NameSet& dev_names) {
    auto text = read_text(project, join(folder, "package.json"));
    if (!text) return std::nullopt;
    std::optional<core::Json> json = core::json_parse(*text);
    if (!json || !json->is_object()) return std::nullopt;
    const core::JsonText* name = string_at(*json, "name");
    if (!name) return std::nullopt;
    DependencyLicense record{name->str(), "", package_json_license(*json), "npm", false};
    if (const core::JsonText* version = string_at(*json, "version")) record.version = version->str();
    record.dev = dev_names.contains(record.name);
    return record;
}

}  // namespace

// Tries the forms in order: a string "license", an object "license" with a "type", then the older
// "licenses" array. An object without a type ends the search with an empty result; the array is
// not consulted.
std::string package_json_license(const core::Json& value) {
    if (!value.is_object()) return {};
    const core::Json* license = value.get("license");
    if (license && license->is_string()) return license->as_string()->str();
    if (license && license->is_object()) {
        const core::JsonText* type = string_at(*license, "type");
        return type ? type->str() : std::string();
    }
    const core::Json* licenses = value.get("licenses");
    if (!licenses || !licenses->is_array()) return {};
    std::string joined;
    // The listed licences are taken as a choice: types MIT and Apache-2.0 give "MIT OR
    // Apache-2.0". Items that are not objects, or have no string type, add nothing, not even a
    // separator.
    for (const core::Json& item : *licenses->as_array()) {
        if (!item.is_object()) continue;
        if (const core::JsonText* type = string_at(item, "type")) joined += (joined.empty() ? "" : " OR ") + type->str();
    }
    return joined;
}

std::optional<DependencyLicense> npm_lock_entry(std::string_view key, const core::Json& value) {
    DependencyLicense record;
    record.ecosystem = "npm";
    // A stated name wins over the key, since a package installed under an alias sits in a folder
    // that does not carry its real name.
    if (const core::JsonText* name = value.is_object() ? string_at(value, "name") : nullptr) {
        record.name = name->str();
    } else {
        constexpr std::string_view marker = "node_modules/";
        // The last marker counts, because packages nest: "node_modules/a/node_modules/@s/b" gives
        // "@s/b", scope included. A nameless entry whose key has no marker, such as
        // "packages/app", gives no record.
        const std::size_t at = key.rfind(marker);
        if (at == std::string_view::npos) return std::nullopt;
        record.name = std::string(key.substr(at + marker.size()));
    }
    if (const core::JsonText* version = string_at(value, "version")) record.version = version->str();
    record.dev = is_true(value, "dev") || is_true(value, "devOptional");
    record.license = package_json_license(value);
    return record;
}

std::vector<DependencyLicense> npm_lock_packages(const core::Json& packages) {
    std::vector<DependencyLicense> records;
    const core::JsonObject* members = packages.as_object();
    if (!members) return records;
    for (const core::JsonMember& member : *members) {
        if (member.key.empty()) continue;
        if (member.value.is_object() && is_true(member.value, "link")) continue;
        if (auto record = npm_lock_entry(member.key.view(), member.value)) records.push_back(std::move(*record));
    }
    return records;
}

// Each folder is read by its lock file or by the walk, and duplicates are kept: a package
// installed under two folders appears twice. dev_names matters only to the walk; lock entries
// carry their own dev flags.
ReaderResult read_npm(const std::string& project, const std::vector<std::string>& folders, const NameSet& dev_names) {
    std::vector<DependencyLicense> records;
    bool found = false;
    for (const std::string& folder : folders) {
        const std::string modules = join(folder, "node_modules");
        std::optional<std::vector<plat::FolderEntry>> entries = entries_of(project, modules);
        if (!entries) continue;
        // Set as soon as a node_modules folder can be listed, so an empty one gives an empty list
        // and not NotInstalled.
        found = true;
        const std::string lock_path = join(modules, ".package-lock.json");
        if (auto lock = read_text(project, lock_path)) {
            std::optional<core::Json> json = core::json_parse(*lock);
            const core::Json* packages = json && json->is_object() ? json->get("packages") : nullptr;
            if (!packages || !packages->is_object())
                return std::unexpected(ReadFailure{UnreadReason::Damaged, lock_path + " could not be read: it is not npm's lock file"});
            for (DependencyLicense& record : npm_lock_packages(*packages)) records.push_back(std::move(record));
            // The lock file already covers the installed packages, nested ones included, so
            // walking the folder as well would list packages twice.
            continue;
        } else if (lock.error() != kMissing) {
            // Only a missing lock file leads to the walk. One that is there but unreadable fails
            // the read, since the walk would miss nested packages without saying so.
            return std::unexpected(ReadFailure{UnreadReason::Damaged, lock_path + " could not be read: " + lock.error()});
        }
        // The walk sees the top level and one level of scopes: "@s" is listed and "@s/b" read. A
        // node_modules folder inside a package is not entered.
        for (const plat::FolderEntry& entry : *entries) {
            const std::string name = entry_text(entry);
            if (name.starts_with(".")) continue;
            const std::string path = join(modules, name);
            if (name.starts_with("@")) {
                if (auto scoped = entries_of(project, path))
                    for (const plat::FolderEntry& inner : *scoped)
                        if (auto record = read_npm_package_dir(project, join(path, entry_text(inner)), dev_names))
                            records.push_back(std::move(*record));
                continue;
            }
            if (auto record = read_npm_package_dir(project, path, dev_names)) records.push_back(std::move(*record));
        }
    }
    if (!found) return std::unexpected(ReadFailure{UnreadReason::NotInstalled, ""});
    return records;
}

// Whole seconds are given in seconds, other limits in milliseconds, so nothing is rounded: 30000
// gives "30 s", 1500 gives "1500 ms".
std::string cargo_silent_text(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0) return "cargo did not answer within " + std::to_string(ms / 1000) + " s";
    return "cargo did not answer within " + std::to_string(ms) + " ms";
}

namespace {

ReadFailure cargo_failure(std::string detail) { return {UnreadReason::OfflineReadFailed, std::move(detail)}; }

std::vector<std::string> normal_dependency_ids(const core::JsonArray& deps) {
    std::vector<std::string> ids;
    for (const core::Json& item : deps) {
        const core::Json* kinds = item.get("dep_kinds");
        bool counts = true;
        if (kinds && kinds->is_array()) {
            const core::JsonArray& list = *kinds->as_array();
            // One ordinary use is enough: the kinds null and "dev" together count, "dev" and
            // "build" together do not. A null or absent kind means ordinary. An entry without a
            // dep_kinds array counts too, but an empty array does not.
            counts = std::any_of(list.begin(), list.end(), [](const core::Json& kind) {
                if (!kind.is_object()) return true;
                const core::Json* k = kind.get("kind");
                return !k || k->is_null();
            });
        }
        if (!counts) continue;
        if (const core::JsonText* pkg = string_at(item, "pkg")) ids.push_back(pkg->str());
    }
    return ids;
}

}  // namespace

// Works in two passes: first the ids reachable from the workspace along ordinary dependencies,
// then the records of the packages outside the workspace, marked dev when not reached.
ReaderResult cargo_records(std::string_view answer) {
    std::optional<core::Json> json = core::json_parse(core::valid_utf8(answer));
    if (!json || !json->is_object()) return std::unexpected(cargo_failure("cargo's answer was not JSON"));
    const core::Json* members = json->get("workspace_members");
    if (!members || !members->is_array()) return std::unexpected(cargo_failure("cargo's answer named no workspace"));
    NameSet workspace;
    for (const core::Json& id : *members->as_array())
        if (const core::JsonText* text = id.as_string()) workspace.insert(text->str());
    const core::Json* packages = json->get("packages");
    if (!packages || !packages->is_array()) return std::unexpected(cargo_failure("cargo's answer listed no packages"));

    NameSet reachable;
    const core::Json* resolve = json->get("resolve");
    const core::Json* nodes = resolve ? resolve->get("nodes") : nullptr;
    if (nodes && nodes->is_array()) {
        std::unordered_map<std::string, std::vector<std::string>> graph;
        for (const core::Json& node : *nodes->as_array()) {
            const core::JsonText* id = node.is_object() ? string_at(node, "id") : nullptr;
            if (!id) continue;
            const core::Json* deps = node.get("deps");
            graph.emplace(id->str(), deps && deps->is_array() ? normal_dependency_ids(*deps->as_array())
                                                              : std::vector<std::string>{});
        }
        // The walk starts from the workspace members. A dependency is pushed only when first
        // inserted into reachable, so cycles end. If app uses serde ordinarily and tempfile for
        // tests, serde becomes reachable, while tempfile and whatever it alone needs do not.
        std::vector<std::string> stack(workspace.begin(), workspace.end());
        while (!stack.empty()) {
            // Moved out before pop_back destroys the element.
            const std::string id = std::move(stack.back());
            stack.pop_back();
            auto found = graph.find(id);
            if (found == graph.end()) continue;
            for (const std::string& dep : found->second)
                if (reachable.insert(dep).second) stack.push_back(dep);
        }
    } else {
        // Without a graph, dev use cannot be told, so the packages all count as reachable and get
        // dev false.
        for (const core::Json& package : *packages->as_array())
            if (const core::JsonText* id = string_at(package, "id")) reachable.insert(id->str());
    }

    std::vector<DependencyLicense> records;
    for (const core::Json& package : *packages->as_array()) {
        const core::JsonText* id = package.is_object() ? string_at(package, "id") : nullptr;
        if (!id || workspace.contains(id->str())) continue;
        DependencyLicense record;
        record.ecosystem = "cargo";
        const core::Json* source = package.get("source");
        // The stated licence wins even for a local package. A null or absent source marks a
        // package from a local path; one from a registry without a licence keeps the empty string.
        if (const core::JsonText* text = string_at(package, "license")) record.license = text->str();
        else if (!source || source->is_null()) record.license = std::string(kLocalPath);
        const core::JsonText* name = string_at(package, "name");
        if (!name) continue;
        record.name = name->str();
        if (const core::JsonText* version = string_at(package, "version")) record.version = version->str();
        record.dev = !reachable.contains(id->str());
        records.push_back(std::move(record));
    }
    return records;
}

ReaderResult read_cargo(const std::string& project, const CargoAsk& ask) {
    std::optional<std::string> program = ask.program ? ask.program : plat::find_program_on_path("cargo");
    if (!program) return std::unexpected(cargo_failure("cargo is not on the search path"));
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = {"metadata", "--offline", "--format-version", "1"};
    plan.folder = project;
    // Offline, and never a toolchain download behind the user's back.
    plan.env = {{"CARGO_NET_OFFLINE", "true"}, {"RUSTUP_AUTO_INSTALL", "0"}, {"CARGO_TERM_COLOR", "never"}};
    plan.output_after_exit = std::chrono::milliseconds(0);
    plan.needs_job = true;
    auto run = plat::run_captured(plan, ask.limit);
    if (!run) return std::unexpected(cargo_failure("cargo did not start: " + run.error().message));
    if (run->timed_out) return std::unexpected(cargo_failure(cargo_silent_text(ask.limit)));
    if (run->exit_code != 0) {
        std::string why(core::trim(core::valid_utf8(run->error)));
        if (const std::size_t end = why.find('\n'); end != std::string::npos) why.resize(end);
        return std::unexpected(cargo_failure("cargo metadata failed" + (why.empty() ? std::string() : ": " + why)));
    }
    return cargo_records(run->output);
}

std::string normalize_dist_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '.' || c == '_') c = '-';
    }
    return out;
}

// When a field repeats, a later Name, Version or License-Expression replaces the earlier one,
// while the first usable Classifier stays.
std::optional<DependencyLicense> metadata_record(std::string_view text, const NameSet& dev_names) {
    std::optional<std::string> name, version, license, classifier, expression;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
        // The header ends at the first empty line, so a "License: x" inside the description that
        // follows is not taken for a field.
        if (line.empty()) break;
        if (const std::size_t colon = line.find(": "); colon != std::string_view::npos) {
            const std::string_view key = line.substr(0, colon);
            const std::string value(core::trim_white_space(line.substr(colon + 2)));
            if (key == "Name") name = value;
            else if (key == "Version") version = value;
            else if (key == "License") {
                // Some packages put the whole licence text here. A value over 60 bytes, or
                // "unknown" in any case, is dropped so that it does not stand as a licence name.
                if (value.size() <= 60 && !core::ascii_iequals(value, "unknown")) license = value;
            } else if (key == "Classifier" && value.starts_with("License :: ") && !classifier) {
                // The search succeeds because the value starts with "License :: ", and 4 is the
                // length of " :: ". "License :: OSI Approved :: MIT License" gives "MIT License";
                // the bare "License :: OSI Approved" names no licence, and a later classifier may
                // still be taken.
                const std::size_t last = value.rfind(" :: ");
                const std::string part = value.substr(last + 4);
                if (part != "OSI Approved") classifier = part;
            } else if (key == "License-Expression") {
                expression = value;
            }
        }
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    if (!name) return std::nullopt;
    DependencyLicense record{*name, version.value_or(""), "", "pypi", false};
    // The most exact statement wins: the expression, then the classifier, then the free-text
    // field.
    record.license = expression ? *expression : classifier ? *classifier : license.value_or("");
    // Both sides are normalised, so "Typing_Extensions" matches "typing-extensions". That is why
    // the set is scanned: a lookup would compare the spellings as they stand.
    const std::string key = normalize_dist_name(*name);
    record.dev = std::any_of(dev_names.begin(), dev_names.end(),
                             [&](const std::string& dev) { return normalize_dist_name(dev) == key; });
    return record;
}

ReaderResult read_python(const std::string& project, const std::vector<std::string>& folders, const NameSet& dev_names) {
    std::vector<DependencyLicense> records;
    bool found = false;
    for (const std::string& folder : folders) {
        for (std::string_view env_name : {".venv", "venv"}) {
            const std::string env = join(folder, env_name);
            // Windows environments use Lib/site-packages; elsewhere the path has a version level,
            // such as lib/python3.12/site-packages, so each entry of lib becomes a candidate.
            // Candidates that cannot be listed drop out below.
            std::vector<std::string> candidates{join(join(env, "Lib"), "site-packages")};
            if (auto lib = entries_of(project, join(env, "lib")))
                for (const plat::FolderEntry& entry : *lib)
                    candidates.push_back(join(join(join(env, "lib"), entry_text(entry)), "site-packages"));
            for (const std::string& candidate : candidates) {
                std::optional<std::vector<plat::FolderEntry>> entries = entries_of(project, candidate);
                if (!entries) continue;
                found = true;
                for (const plat::FolderEntry& entry : *entries) {
                    const std::string name = entry_text(entry);
                    if (!name.ends_with(".dist-info")) continue;
                    const std::string path = join(join(candidate, name), "METADATA");
                    auto text = read_text(project, path);
                    std::optional<DependencyLicense> record;
                    if (text) record = metadata_record(*text, dev_names);
                    // A package whose own description cannot be read would
                    // leave a hole in the list that no one sees: the whole
                    // environment is reported unread instead.
                    if (!record)
                        return std::unexpected(ReadFailure{
                            UnreadReason::Damaged,
                            path + " could not be read: " + (text ? std::string("it names no package") : text.error())});
                    records.push_back(std::move(*record));
                }
            }
        }
    }
    if (!found) return std::unexpected(ReadFailure{UnreadReason::NotInstalled, ""});
    return records;
}

}  // namespace license
