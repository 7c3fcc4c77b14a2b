#pragma once
// The project page's vaults card: under a tab strip, the names of the
// project's .env files ("Secrets"), its licences ("License", drawn by the
// licence feature) and its media files ("Assets"). It only
// shows what the project walk gathered; no file is opened, so no secret is
// ever read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/vaultlist.h"
#include "ui/quorl.h"

namespace vaults {

// What a media file is, which its row's icon shows.
enum class MediaKind : std::uint8_t { Picture, Video, Sound, Font };

// Borrowed for one frame.
struct VaultCardData {
    const std::optional<views::VaultList>* vault = nullptr;  // none until the walk has run
    const views::MediaList* media = nullptr;
    // The kind of a listed media file by its name; without it each is a picture.
    std::function<MediaKind(std::string_view path)> media_kind;
    // The licence tab's body, and the number of packages its risks name,
    // which the tab's label shows.
    std::function<void(quorl::Ctx&)> license_tab{};
    std::uint64_t license_problems = 0;
};

// The page's tab values.
inline constexpr std::int32_t kSecretsTab = 0;
inline constexpr std::int32_t kLicenseTab = 1;
inline constexpr std::int32_t kAssetsTab = 2;

// How one tab of the strip is labelled at a card width.
struct VaultTab {
    std::string label;  // "##id" when the word is hidden
    bool icon = false;
    std::int32_t value = 0;  // the page's tab value
    bool operator==(const VaultTab&) const = default;
};
std::vector<VaultTab> vault_tabs(float card_width, std::int32_t selected, std::uint64_t license_problems = 0);

// Draws the card; `selected` changes when the user picks a tab.
void vaults_card(quorl::Ctx& ctx, float card_width, std::int32_t& selected, const VaultCardData& data,
                 quorl::Colour background);

}  // namespace vaults
