#pragma once
// What the project page's vaults card shows: the names of the project's
// .env files and its media files, gathered off the UI thread by one walk of
// the project folder that opens no file, and the card's selected tab.

#include <cstdint>
#include <optional>
#include <string>

#include "space/vaults/vaultscard.h"

namespace tasks {

struct VaultCardState {
    std::string project;  // the project the data was read for; empty before
    bool reading = false;
    bool stale = false;  // the folder changed since the last walk
    std::optional<views::VaultList> vault;
    views::MediaList media;
    std::int32_t tab = vaults::kSecretsTab;
};

// One finished walk.
struct VaultRead {
    std::string project;
    views::VaultList vault;
    views::MediaList media;
};

// At most this many media paths are listed; the total counts them all.
inline constexpr std::size_t kListedMedia = 500;

// Runs on a job thread.
VaultRead read_vault(const std::string& project);

// True when the open project's walk is yet to start; marks it started.
bool start_vault_read(VaultCardState& state, const std::optional<std::string>& open_project);
// A walk for another project than the open one is dropped.
void vault_read_done(VaultCardState& state, const std::optional<std::string>& open_project, VaultRead read);

// The card's wanted height in logical pixels.
float vault_card_height(const VaultCardState& state);

}  // namespace tasks
