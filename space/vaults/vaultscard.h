#pragma once
// The project page's vaults card: under a tab strip, the names of the
// project's .env files ("Secrets") and its media files ("Assets"). It only
// shows what the project walk gathered; no file is opened, so no secret is
// ever read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace views {

// The .env files the walk found.
struct VaultList {
    std::vector<std::string> env_paths;  // relative, "/" between names
    bool truncated = false;              // the walk stopped at its file limit
};

struct MediaList {
    bool loaded = false;
    std::uint64_t total = 0;          // media files found
    std::vector<std::string> paths;   // the first ones listed
};

// Borrowed for one frame.
struct VaultCardData {
    const std::optional<VaultList>* vault = nullptr;  // none until the walk has run
    const MediaList* media = nullptr;
};

// The page's tab values.
inline constexpr std::int32_t kSecretsTab = 0;
inline constexpr std::int32_t kAssetsTab = 2;

// How one tab of the strip is labelled at a card width.
struct VaultTab {
    std::string label;  // "##id" when the word is hidden
    bool icon = false;
    std::int32_t value = 0;  // the page's tab value
    bool operator==(const VaultTab&) const = default;
};
std::vector<VaultTab> vault_tabs(float card_width, std::int32_t selected);

// Draws the card; `selected` changes when the user picks a tab.
void vaults_card(quorl::Ctx& ctx, float card_width, std::int32_t& selected, const VaultCardData& data,
                 quorl::Colour background);

}  // namespace views
