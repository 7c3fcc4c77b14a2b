/*
 * Keeps copies of the files an upgrade may change, one folder for each upgrade, and puts them back
 * on request. files_to_save chooses the files, save_history_entry copies them and then writes
 * entry.json, and load_history lists the entries that read_history_entry accepts.
 * restore_history_entry reverses the save and deletes the folder. Paths are checked with
 * is_project_relative both when saving and when reading back, since entry.json may have been
 * edited in between.
 */
#include "space/deps/history.h"

#include <algorithm>

#include "core/file.h"
#include "core/json.h"

namespace deps {

using core::Json;
using core::JsonArray;
using core::JsonText;

namespace {

constexpr std::size_t kMaxEntryFile = 1024 * 1024;

// Ids are ordered as numbers because text order would put "1000" before "999".
__extension__ using Id = unsigned __int128;

// An id read as an unsigned decimal (one leading "+" allowed); 0 when it is
// none or passes 128 bits.
Id id_number(std::string_view id) {
    if (id.starts_with('+')) id.remove_prefix(1);
    if (id.empty()) return 0;
    Id value = 0;
    const Id most = ~Id(0);
    for (char c : id) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so value * 10 + digit cannot wrap. With a limit of 255, value
        // 25 and digit 5 pass, as 250 / 10 is 25, but digit 6 is refused, as 249 / 10 is 24.
        if (value > (most - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::string failure(const std::filesystem::path& where, const std::error_code& error) {
    return where.string() + ": " + error.message();
}

}  // namespace

std::vector<std::string> manifest_folders_up(std::string_view manifest) {
    std::vector<std::string> folders;
    std::string_view folder = manifest.substr(0, manifest.rfind('/') == std::string_view::npos ? 0 : manifest.rfind('/'));
    while (!folder.empty()) {
        folders.emplace_back(folder);
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
    }
    // The root is added after the loop, so a manifest without a slash still gives one folder, "".
    folders.emplace_back();
    return folders;
}

// Judges the text alone and never looks at the disk. "a/../b" fails at its second part, and "a//b"
// and "a/" fail on an empty one.
bool is_project_relative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find_first_of(":\\") != std::string_view::npos) return false;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        const std::string_view part = path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

std::vector<std::string> files_to_save(const std::filesystem::path& project, std::string_view manifest) {
    // The manifest goes in without a test that it exists; if it is missing, the copy in
    // save_history_entry fails and so does the save.
    std::vector<std::string> files{std::string(manifest)};
    // Parent folders count because a lock file at a workspace root can govern a nested manifest.
    // For "a/package.json" with a yarn.lock in both places the result is "a/package.json",
    // "a/yarn.lock", "yarn.lock".
    for (const std::string& folder : manifest_folders_up(manifest))
        for (std::string_view lock : kLockFiles) {
            const std::string candidate = folder.empty() ? std::string(lock) : folder + "/" + std::string(lock);
            std::error_code ignored;
            // A link is not followed: only the project's own files are saved.
            if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(project / candidate, ignored)))
                continue;
            // Keeps a manifest that is itself named like a lock file from being listed twice.
            if (std::find(files.begin(), files.end(), candidate) == files.end()) files.push_back(candidate);
        }
    return files;
}

std::filesystem::path history_folder(const std::filesystem::path& project) {
    return project / ".tessaloo" / "deps-history";
}

std::expected<HistoryEntry, std::string> save_history_entry(const std::filesystem::path& project, HistoryEntry entry,
                                                            std::uint64_t time_ms) {
    entry.id = std::to_string(time_ms);
    const std::filesystem::path folder = history_folder(project) / entry.id;
    if (!is_project_relative(entry.manifest)) return std::unexpected(entry.manifest + ": not a path inside the project");
    for (const std::string& file : entry.files) {
        if (!is_project_relative(file)) return std::unexpected(file + ": not a path inside the project");
        // The relative path is kept under "files", so "a/yarn.lock" and "yarn.lock" do not
        // overwrite each other.
        const std::filesystem::path destination = folder / "files" / file;
        std::error_code error;
        std::filesystem::create_directories(destination.parent_path(), error);
        if (!error)
            std::filesystem::copy_file(project / file, destination, std::filesystem::copy_options::overwrite_existing,
                                       error);
        if (error) return std::unexpected(failure(folder, error));
    }
    Json root = Json::object();
    root.set("eco", Json::string(entry.eco));
    root.set("name", Json::string(entry.name));
    root.set("from", Json::string(entry.from));
    root.set("to", Json::string(entry.to));
    root.set("manifest", Json::string(entry.manifest));
    Json files = Json::array();
    for (const std::string& file : entry.files) files.push(Json::string(file));
    root.set("files", std::move(files));
    // Written last on purpose: a save that stops halfway in a new folder leaves no entry.json, and
    // read_history_entry then skips that folder.
    if (auto written = core::write_file_atomic((folder / "entry.json").string(), core::json_to_text(root)); !written)
        return std::unexpected(folder.string() + ": " + written.error());
    return entry;
}

std::expected<void, std::string> restore_history_entry(const std::filesystem::path& project, const HistoryEntry& entry) {
    const std::filesystem::path folder = history_folder(project) / entry.id;
    // Also refuses an empty id, with which `folder` would be the whole history folder and
    // remove_all below would delete every entry.
    if (!is_project_relative(entry.id)) return std::unexpected(entry.id + ": not a history entry");
    // Files are put back one at a time. If a later one fails, the earlier ones stay restored, and
    // another try can start over because the saved copies are still there.
    for (const std::string& file : entry.files) {
        if (!is_project_relative(file)) return std::unexpected(file + ": not a path inside the project");
        // Copied beside the file, then renamed over it: the file is whole or
        // as it was, and no copy has to overwrite (which some systems' copy
        // refuses for an existing file).
        std::error_code error;
        const std::filesystem::path target = project / file;
        std::filesystem::path copy = target;
        copy += ".tessaloo-restore";
        // Clears what an interrupted restore left behind, as copy_file without options fails on an
        // existing target. The copy sits in the target's own folder, which keeps the rename on one
        // file system.
        std::filesystem::remove(copy, error);
        std::filesystem::copy_file(folder / "files" / file, copy, error);
        if (!error) std::filesystem::rename(copy, target, error);
        if (error) {
            // A second error code, so that the cleanup does not replace the error being reported.
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
            return std::unexpected(failure(target, error));
        }
    }
    std::error_code ignored;
    // Only reached when every file is back, so a folder that cannot be deleted does not turn the
    // restore into a failure.
    std::filesystem::remove_all(folder, ignored);
    return {};
}

std::optional<HistoryEntry> read_history_entry(const std::filesystem::path& item) {
    auto text = core::read_file((item / "entry.json").string(), kMaxEntryFile);
    if (!text) return std::nullopt;
    const auto root = core::json_parse(*text);
    const Json* files = root && root->is_object() ? root->get("files") : nullptr;
    const JsonArray* list = files ? files->as_array() : nullptr;
    if (!list) return std::nullopt;
    // A missing or non-string value reads as empty. That is enough to reject the entry for
    // "manifest", since an empty path is not project-relative, but not for the other keys.
    auto text_of = [&](std::string_view key) {
        const Json* value = root->get(key);
        const JsonText* s = value ? value->as_string() : nullptr;
        return s ? s->str() : std::string();
    };
    // The id is taken from the folder's name, not from the JSON, so it leads back to the folder
    // that was read.
    HistoryEntry entry{item.filename().string(), text_of("eco"), text_of("name"), text_of("from"),
                       text_of("to"),            text_of("manifest"), {}};
    for (const Json& file : *list)
        if (const JsonText* s = file.as_string()) entry.files.push_back(s->str());
    if (!is_project_relative(entry.manifest)) return std::nullopt;
    if (!std::all_of(entry.files.begin(), entry.files.end(), [](const std::string& f) { return is_project_relative(f); }))
        return std::nullopt;
    return entry;
}

std::vector<HistoryEntry> load_history(const std::filesystem::path& project) {
    std::vector<HistoryEntry> entries;
    std::error_code error;
    // A project without a history folder sets `error` at once and gives an empty list; an error
    // partway keeps the entries read so far.
    for (std::filesystem::directory_iterator it(history_folder(project), error), end; !error && it != end;
         it.increment(error))
        if (auto entry = read_history_entry(it->path())) entries.push_back(std::move(*entry));
    // Directory order is unspecified, and rollback_dependency depends on the newest entry being
    // last. Folder names that are not numbers count as 0 and come first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return id_number(a.id) < id_number(b.id); });
    return entries;
}

}  // namespace deps
