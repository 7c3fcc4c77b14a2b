// The main window's command palette entries and its two samples (an
// approval card and an alert banner): what each entry does when chosen,
// the toasts that report what the user did, the Undo on "Alert marked
// handled", and the bookkeeping of the overlay being open.
//
// The widgets that draw the palette, the card and the banner hand their
// answers in through PaletteFrame; what the window must do comes back as
// plain command values in PaletteEffects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/toasts.h"

namespace quorl {

constexpr std::size_t kPaletteEntryCount = 29;

// A "Coming later" entry whose feature the program has: choosing it opens
// the feature rather than saying it comes later.
enum class PaletteFeature : std::uint8_t { kNone, kApiChecks, kEcoMode, kCodeReview, kReviews };

struct PaletteEntry {
    std::string_view label;
    std::uint32_t icon = 0; // a code point of the icon font
    std::string_view group;
    std::string_view shortcut;    // may be empty
    std::string_view phase;       // "Coming later" entries only
    std::string_view description; // "Coming later" entries only
    PaletteFeature built = PaletteFeature::kNone;
};
const std::array<PaletteEntry, kPaletteEntryCount>& palette_entries();

// A row as the palette widget shows it: the hint is the shortcut, or the
// phase of an entry that comes later (none for one that is built).
struct PaletteItem {
    std::string label;
    std::string icon; // UTF-8 of the icon's code point
    std::string group;
    std::string hint;
};
std::vector<PaletteItem> palette_items(bool dark);

// The sample approval card's content.
inline constexpr std::string_view kSampleAgent = "api";
inline constexpr std::string_view kSampleFolder = "D:\\work\\shop";
inline constexpr std::string_view kSampleReason = "The checkout route needs an orders table and input checks.";
inline constexpr std::string_view kSampleCommands =
    "npm install zod@3.23.8\nnpx prisma migrate dev --name add_orders\nnpm test -- orders";
inline constexpr std::string_view kSampleCardTitle = "Run these commands?";
std::string sample_card_subtitle();
// The card's height limit for a view of this height, in logical units.
float sample_card_size_limit(float view_height);
inline constexpr std::string_view kSampleBannerText =
    "Sample alert: api stopped on Local at 14:02 (exit code 1). Its log is in the App Manager.";
inline constexpr std::string_view kSampleBannerButton = "Mark handled";

struct QueuedToast {
    std::string title, detail;
    std::uint8_t kind = kToastPlain;
    bool undo = false; // carries the "Undo" action
};

// Kept by the views between frames.
struct PaletteViewState {
    bool open = false;
    std::vector<PaletteItem> items;
    bool items_dark = false;
    bool card_open = false;
    bool banner_shown = false;
    bool pending_undo = false;
    std::uint32_t undo_toast_id = 0;
    std::vector<QueuedToast> queue;
    bool overlay_was_open = false;
    bool kept_request = false;
    bool request = false;   // one-shot, taken by every palette_frame
    bool follow_up = false; // for the views: a kept request outlived the overlay
};

void queue_toast(PaletteViewState& state, std::string_view title, std::string_view detail,
                 std::uint8_t kind);

enum class CardAnswer : std::uint8_t { kNone, kApprove, kDeny };

// What this frame's widgets reported.
struct PaletteFrame {
    std::optional<std::size_t> chosen = std::nullopt; // entry index chosen in the palette
    CardAnswer card_answer = CardAnswer::kNone;
    bool banner_marked_handled = false;
    bool dark = false; // the current theme
};

struct AppCommandValue {
    std::uint32_t code = 0;
    std::int32_t index = -1; // the set-theme command's theme index
    bool operator==(const AppCommandValue&) const = default;
};
inline constexpr std::uint32_t kCommandSetTheme = 1;
inline constexpr std::int32_t kThemeLight = 0, kThemeDark = 1;

struct PaletteEffects {
    std::vector<AppCommandValue> commands;
    // The App Manager's work requests for opening the code map are to be sent.
    bool open_code_map = false;
    PaletteFeature open_feature = PaletteFeature::kNone;
};

// Rebuilds the palette's items when the theme's mode changed.
void refresh_palette_items(PaletteViewState& state, bool dark);

// One frame after the widgets ran: applies the choice and the answers,
// handles Undo of the marked alert, posts the queued toasts and keeps the
// overlay bookkeeping.
PaletteEffects palette_frame(PaletteViewState& state, const PaletteFrame& frame, ToastQueue& toasts);
// The same on the frame context's toasts; asks for a repaint when it posted any.
PaletteEffects palette_frame(Ctx& ctx, PaletteViewState& state, const PaletteFrame& frame);

} // namespace quorl
