/*
 * Gathers the file lists for the vaults card and keeps its state in step with the open project. A
 * walk is claimed by start_vault_read, run by read_vault without touching the card state, and
 * handed back through vault_read_done. The `reading` flag allows one walk at a time.
 */
#include "space/tasks/vaultcard.h"

#include <algorithm>
#include <utility>

#include "space/scan/files.h"
#include "space/scan/languages.h"
#include "space/vaults/vault.h"

namespace tasks {

namespace {

constexpr float kRow = 28;
constexpr float kFrame = 63;
constexpr std::size_t kFewestRows = 3;
constexpr std::size_t kMostMediaRows = 6;

}  // namespace

VaultRead read_vault(const std::string& project) {
    VaultRead read;
    read.project = project;
    vaults::VaultFiles files = vaults::collect_vault_files(project);
    read.vault.env_paths = std::move(files.env_paths);
    read.vault.truncated = files.truncated;
    read.media.loaded = true;
    for (std::string& path : scan::project_files(project))
        if (scan::media_kind(path)) read.media.paths.push_back(std::move(path));
    // Sorted before the cut so the listed paths are the first in order. With 730 files, total is
    // 730 and 500 are kept.
    std::sort(read.media.paths.begin(), read.media.paths.end());
    read.media.total = read.media.paths.size();
    if (read.media.paths.size() > kListedMedia) read.media.paths.resize(kListedMedia);
    return read;
}

bool start_vault_read(VaultCardState& state, const std::optional<std::string>& open_project) {
    if (!open_project || state.reading) return false;
    if (state.project == *open_project && !state.stale) return false;
    state.reading = true;
    // Cleared at the start, not the end, so a change flagged during the walk still causes another.
    state.stale = false;
    return true;
}

void vault_read_done(VaultCardState& state, const std::optional<std::string>& open_project, VaultRead read) {
    // Cleared even when the result is dropped, or no further walk could start.
    state.reading = false;
    if (!open_project || read.project != *open_project) return;
    if (state.project != read.project) state.tab = vaults::kSecretsTab;
    state.project = std::move(read.project);
    state.vault = std::move(read.vault);
    state.media = std::move(read.media);
}

// Media rows stop at six, .env rows have no limit. Ten media files and two .env files give 6 rows:
// 7 * 28 + 63 = 259.
float vault_card_height(const VaultCardState& state) {
    std::size_t rows = kFewestRows;
    if (state.media.loaded) rows = std::max(rows, std::clamp<std::size_t>(state.media.paths.size(), 1, kMostMediaRows));
    if (state.vault) rows = std::max(rows, state.vault->env_paths.size());
    return float(rows + 1) * kRow + kFrame;
}

}  // namespace tasks
