/*
 * Prepares updates, rollbacks and installs and starts each as one command through start_run. An
 * update checks its input, saves the files, pins the requirement where that applies and only then
 * runs; a rollback puts the files back first and then reinstalls from them. All three do nothing
 * without a project or while another job is busy, and problems found after that mostly reach the
 * user through the host's notice.
 */
#include "space/deps/jobs.h"

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/text.h"
#include "space/deps/pin.h"
#include "space/deps/version.h"

namespace deps {

namespace {

constexpr std::size_t kMaxRequirements = 4 * 1024 * 1024;

void notice(const JobHost& host, std::string title, std::string body, core::ToastLevel level) {
    if (host.notice) host.notice({std::move(title), std::move(body), level});
}

}  // namespace

void update_dependency(UpdatesState& state, const std::vector<Declared>& declared, std::string_view eco,
                       std::string_view name, std::string_view version, const JobHost& host) {
    if (host.run.project.empty() || run_busy(state)) return;
    // Name and ecosystem must both match, since two ecosystems can hold packages of the same name.
    // A package that is no longer declared ends the request silently.
    const auto row = std::find_if(declared.begin(), declared.end(),
                                  [&](const Declared& d) { return d.eco == eco && d.name == name; });
    if (row == declared.end()) return;
    const std::string title = row->name + " was not updated";
    // The name and version end up in a command and the manifest in file paths, so all three are
    // checked while nothing has been written yet.
    if (!is_registry_package_name(row->eco, row->name)) return notice(host, title, unsafe_name_message(row->name), core::ToastLevel::Error);
    if (!is_safe_version(version))
        return notice(host, title, std::string(version) + ": not a version tessaloo will pass to a command",
                      core::ToastLevel::Error);
    if (!is_project_relative(row->manifest))
        return notice(host, title, row->manifest + ": not a path inside the project", core::ToastLevel::Error);
    const std::filesystem::path project = host.run.project;
    const PackageManager manager = detect_package_manager(host.run.project, row->manifest, row->eco);
    const auto command =
        upgrade_command(manager, row->name, version, row->dev, requirement_form(row->version, row->eco));
    if (!command) return notice(host, title, unsafe_name_message(row->name), core::ToastLevel::Error);

    // A pinned requirements file that its hashes guard is left alone before anything is saved.
    std::optional<std::string> pinned_text;
    const std::string manifest_path = (project / row->manifest).string();
    if (manager == PackageManager::Pip && is_requirements_file(row->manifest)) {
        // A file that cannot be read skips the pinning and the update goes on; only a Hashed
        // refusal stops it.
        if (auto text = core::read_file(manifest_path, kMaxRequirements)) {
            auto pinned = pin_requirements_file(*text, row->name, version);
            if (pinned.refusal == PinRefusal::Hashed)
                return notice(host, title, "requirements.txt pins it with hashes: update them with your own tool",
                              core::ToastLevel::Error);
            // Held in memory until the history entry exists. Written now, it would be the changed
            // file that is saved for Rollback.
            pinned_text = std::move(pinned.text);
        }
    }

    HistoryEntry entry{"", row->eco, row->name, row->version, std::string(version), row->manifest,
                       files_to_save(project, row->manifest)};
    auto saved = save_history_entry(project, std::move(entry), host.now_ms ? host.now_ms() : 0);
    if (!saved)
        return notice(host, title, "Its files could not be saved for Rollback first: " + saved.error(),
                      core::ToastLevel::Error);
    // Added at the end, which keeps the history oldest first. The entry stays even if the command
    // cannot start, because the requirements file may already be changed.
    state.history.push_back(std::move(*saved));
    if (pinned_text) (void)core::write_file_atomic(manifest_path, *pinned_text, core::NewFileAccess::usual);

    if (auto error = start_run(state, row->name, "Updating " + row->name + " to " + std::string(version),
                               UpdateJob::Update, *command, manifest_folder(host.run.project, row->manifest), host.run))
        notice(host, title, *error + ". Rollback puts its files back.", core::ToastLevel::Error);
}

void rollback_dependency(UpdatesState& state, std::string_view eco, std::string_view name, const JobHost& host) {
    if (host.run.project.empty() || run_busy(state)) return;
    // Searches from the back, so the newest update of the package is undone first and a second
    // rollback reaches the one before it.
    const auto found = std::find_if(state.history.rbegin(), state.history.rend(),
                                    [&](const HistoryEntry& e) { return e.eco == eco && e.name == name; });
    if (found == state.history.rend()) return;
    // A copy, because the erase below destroys the element that `found` refers to while its fields
    // are still needed.
    const HistoryEntry entry = *found;
    if (auto restored = restore_history_entry(host.run.project, entry); !restored)
        return notice(host, entry.name + " was not rolled back", restored.error(), core::ToastLevel::Error);
    // A reverse iterator's base lies one past its element: for a match at index 1, found.base() is
    // index 2, and advancing once first gives index 1, the element to erase.
    state.history.erase(std::next(found).base());

    // Detected after the restore, so the manager is chosen with the old manifest and lock files in
    // place.
    const PackageManager manager = detect_package_manager(host.run.project, entry.manifest, entry.eco);
    // Falls back to the whole requirement text when no single version can be taken from it.
    const std::string version = pinned_version(entry.from, entry.eco).value_or(entry.from);
    const auto command = reinstall_command(manager, entry.manifest, entry.name, version);
    std::optional<std::string> error;
    if (!command)
        error = unsafe_name_message(entry.name);
    else
        error = start_run(state, entry.name, "Rolling " + entry.name + " back to " + entry.from, UpdateJob::Rollback,
                          *command, manifest_folder(host.run.project, entry.manifest), host.run);
    // A warning, not an error: the files are already restored and only the installed packages may
    // differ from them.
    if (error)
        notice(host, entry.name + "'s files are back", *error + ": install its packages again yourself.",
               core::ToastLevel::Warning);
    // Runs whether or not the command started, since the manifest has changed either way.
    if (host.rescan) host.rescan();
}

// The whole trimmed text must equal a known command, so "npm install x" gives nothing, although it
// begins like one.
std::optional<ToolCommand> known_install_command(std::string_view text) {
    static constexpr std::string_view kKnown[] = {"npm install",    "pnpm install", "yarn install",
                                                  "bun install",    "uv sync",      "poetry install",
                                                  "pipenv install --dev"};
    const std::string_view trimmed = core::trim_white_space(text);
    if (std::find(std::begin(kKnown), std::end(kKnown), trimmed) == std::end(kKnown)) return std::nullopt;
    ToolCommand command;
    for (std::size_t at = 0; at < trimmed.size();) {
        // At the last word find returns npos, and min turns that into the text's length. For "uv
        // sync" the words span 0 to 2 and 3 to 7, then `at` is 8 and the loop ends. The known
        // commands use single spaces, so no word is empty.
        const std::size_t end = std::min(trimmed.find(' ', at), trimmed.size());
        const std::string word(trimmed.substr(at, end - at));
        if (command.tool.empty())
            command.tool = word;
        else
            command.args.push_back(word);
        at = end + 1;
    }
    return command;
}

void install_dependencies(UpdatesState& state, std::string_view folder, const ToolCommand& install, const JobHost& host) {
    if (host.run.project.empty() || run_busy(state)) return;
    // An empty folder means the project root. It is let through before is_project_relative, which
    // refuses empty paths.
    if (!folder.empty() && !is_project_relative(folder)) return;
    const std::string title = folder.empty() ? std::string("The dependencies") : std::string(folder) + "'s dependencies";
    const std::string where =
        folder.empty() ? host.run.project : (std::filesystem::path(host.run.project) / folder).string();
    if (auto error = start_run(state, "Installing " + core::ascii_lower(title), title, UpdateJob::Install, install,
                               where, host.run))
        notice(host, title + " were not installed", *error, core::ToastLevel::Error);
}

}  // namespace deps
