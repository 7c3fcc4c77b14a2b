#include "ui/widgets/palette_cmd.h"

#include <algorithm>

#include "core/utf8.h"

namespace quorl {
namespace {

constexpr std::uint32_t kDarkModeIcon = 0xE11E;
constexpr std::size_t kThemeEntry = 8;
constexpr std::size_t kCardEntry = 9;
constexpr std::size_t kAlertEntry = 10;
constexpr std::size_t kFirstLaterEntry = 11;
constexpr float kCardMargin = 32, kCardMax = 560, kCardMin = 280;

constexpr std::string_view kLater = "Coming later";
constexpr std::string_view kPhase8 = "Phase 8";
constexpr std::string_view kServers = "tessaloo-server: server setup, manual deploy and domains";
constexpr std::string_view kPhase9 = "Phase 9";
constexpr std::string_view kWatchers = "watchers, error grouping, backups and alerts";
constexpr std::string_view kPhase10 = "Phase 10";
constexpr std::string_view kHosting = "git hosting, the version tracker and pipelines";
constexpr std::string_view kPhase11 = "Phase 11";
constexpr std::string_view kReviewer = "tasks: the code reviewer, the bug finder and budgets";

constexpr std::array<PaletteEntry, kPaletteEntryCount> kEntries = {{
    {"Load a project\xE2\x80\xA6", 0xE247, "Workspace", "Ctrl Shift O", {}, {}},
    {"Open layout\xE2\x80\xA6", 0xE1C1, "Workspace", {}, {}, {}},
    {"Save layout as\xE2\x80\xA6", 0xE14D, "Workspace", {}, {}, {}},
    {"Workspace note", 0xE596, "Workspace", {}, {}, {}},
    {"Close workspace", 0xE10E, "Workspace", {}, {}, {}},
    {"Open the code map", 0xE0E2, "Local", {}, {}, {}},
    {"Roles", 0xE1A4, "Local", {}, {}, {}},
    {"Manager prompt and project files", 0xE0CC, "Local", {}, {}, {}},
    {"Switch between light and dark", 0xE178, "Local", {}, {}, {}},
    {"Sample: approve an agent's commands", 0xE158, "Samples", {}, {}, {}},
    {"Sample: an alert", 0xE193, "Samples", {}, {}, {}},
    {"Write tessaloo.toml", 0xE0C0, kLater, {}, "Phase 2", "the project file, tessaloo.toml, and the local runner"},
    {"Show changes (diff)", 0xE093, kLater, {}, "Phase 3", "git on the desktop and the diff viewer"},
    {"Run the API checks", 0xE1D0, kLater, {}, "Phase 5", "the API node and its checks", PaletteFeature::kApiChecks},
    {"Add a server", 0xE153, kLater, {}, kPhase8, kServers},
    {"Deploy to staging", 0xE286, kLater, {}, kPhase8, kServers},
    {"Logs of a service on a server", 0xE181, kLater, {}, kPhase8, kServers},
    {"Set up a domain", 0xE0E8, kLater, {}, kPhase8, kServers},
    {"Alerts and activity", 0xE059, kLater, {}, kPhase9, kWatchers},
    {"Backups", 0xE041, kLater, {}, kPhase9, kWatchers},
    {"Promote staging to prod", 0xE04D, kLater, {}, kPhase10, kHosting},
    {"Roll back prod", 0xE148, kLater, {}, kPhase10, kHosting},
    {"Pipelines", 0xE529, kLater, {}, kPhase10, kHosting},
    {"Code reviewer", 0xE0BA, kLater, {}, kPhase11, kReviewer, PaletteFeature::kCodeReview},
    {"Bug finder", 0xE20C, kLater, {}, kPhase11, kReviewer},
    {"Budgets", 0xE204, kLater, {}, kPhase11, kReviewer},
    {"Reviews and issues", 0xE117, kLater, {}, "Phase 12", "reviews of agents' work and issues",
     PaletteFeature::kReviews},
    {"Plugins", 0xE061, kLater, {}, "Phase 13", "plugins"},
    {"Eco Mode", 0xE1B4, kLater, {}, "Step 1.24", "Eco Mode: fewer agent tokens for the same work",
     PaletteFeature::kEcoMode},
}};

// App commands of the entries that send one directly (-1: none).
constexpr std::array<std::int32_t, kThemeEntry> kEntryCommands = {31, 34, 35, 39, 36, -1, 54, 47};

std::string concat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

void choose(PaletteViewState& state, std::size_t entry, bool dark, PaletteEffects& effects) {
    if (entry < kEntryCommands.size()) {
        if (kEntryCommands[entry] >= 0) effects.commands.push_back({std::uint32_t(kEntryCommands[entry]), -1});
        else effects.open_code_map = true;
    } else if (entry == kThemeEntry) {
        effects.commands.push_back({kCommandSetTheme, dark ? kThemeLight : kThemeDark});
    } else if (entry == kCardEntry) {
        state.card_open = true;
    } else if (entry == kAlertEntry) {
        queue_toast(state, "api stopped on Local",
                    "Sample. It exited with code 1 at 14:02: Cannot find module 'zod'.", kToastDanger);
        state.banner_shown = true;
        state.pending_undo = false;
    } else if (entry >= kFirstLaterEntry && entry < kEntries.size() && kEntries[entry].built != PaletteFeature::kNone) {
        effects.open_feature = kEntries[entry].built;
    } else if (entry >= kFirstLaterEntry && entry < kEntries.size()) {
        const PaletteEntry& e = kEntries[entry];
        queue_toast(state, concat({e.label, " comes in ", e.phase}),
                    concat({e.phase, " brings ", e.description, "."}), kToastInfo);
    }
}

} // namespace

const std::array<PaletteEntry, kPaletteEntryCount>& palette_entries() { return kEntries; }

std::vector<PaletteItem> palette_items(bool dark) {
    std::vector<PaletteItem> items;
    items.reserve(kEntries.size());
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        const PaletteEntry& e = kEntries[i];
        PaletteItem item;
        item.label = e.label;
        core::append_utf8(item.icon, i == kThemeEntry && dark ? kDarkModeIcon : e.icon);
        item.group = e.group;
        item.hint = e.built != PaletteFeature::kNone ? std::string_view() : e.phase.empty() ? e.shortcut : e.phase;
        items.push_back(std::move(item));
    }
    return items;
}

std::string sample_card_subtitle() {
    return concat({"The ", kSampleAgent, " agent asks to run these commands in ", kSampleFolder, "."});
}

float sample_card_size_limit(float view_height) {
    return std::max(kCardMin, std::min(view_height - kCardMargin, kCardMax));
}

void queue_toast(PaletteViewState& state, std::string_view title, std::string_view detail, std::uint8_t kind) {
    state.queue.push_back({std::string(title), std::string(detail), kind, false});
}

void refresh_palette_items(PaletteViewState& state, bool dark) {
    if (!state.items.empty() && state.items_dark == dark) return;
    state.items = palette_items(dark);
    state.items_dark = dark;
}

PaletteEffects palette_frame(PaletteViewState& state, const PaletteFrame& frame, ToastQueue& toasts) {
    PaletteEffects effects;
    bool request = state.request;
    state.request = false;
    refresh_palette_items(state, frame.dark);

    if (frame.chosen) choose(state, *frame.chosen, frame.dark, effects);

    // The card closes on its first answer, so one frame carries at most one.
    if (state.card_open && frame.card_answer != CardAnswer::kNone) {
        state.card_open = false;
        if (frame.card_answer == CardAnswer::kApprove)
            queue_toast(state, "Approved (sample)",
                        concat({"Nothing ran: the ", kSampleAgent,
                                " agent's commands run once agents have their tools (Phase 7)."}),
                        kToastSuccess);
        else
            queue_toast(state, "Denied (sample)", concat({"The ", kSampleAgent, " agent is told not to run them."}),
                        kToastPlain);
    }

    if (state.banner_shown && frame.banner_marked_handled) {
        state.banner_shown = false;
        state.queue.push_back({"Alert marked handled", "Sample: nothing was changed.", kToastPlain, true});
    }

    if (state.pending_undo) {
        Toast* t = find_toast(toasts, state.undo_toast_id);
        if (!t) {
            state.pending_undo = false; // expired: its Undo is gone with it
        } else if (t->action_clicked) {
            t->action_clicked = false;
            state.pending_undo = false;
            state.banner_shown = true;
        }
    }

    for (QueuedToast& q : state.queue) {
        ToastOptions options;
        options.body = std::move(q.detail);
        options.kind = q.kind;
        if (q.undo) {
            options.action_label = "Undo";
            options.has_action = true;
        }
        std::uint32_t id = push_toast(toasts, q.title, options);
        if (q.undo) {
            state.undo_toast_id = id;
            state.pending_undo = true;
        }
    }
    state.queue.clear();

    bool overlay_open = state.open || state.card_open;
    if (overlay_open && !state.overlay_was_open) state.kept_request = request;
    if (!overlay_open && state.overlay_was_open) {
        if (state.kept_request) state.follow_up = true;
        state.kept_request = false;
    }
    state.overlay_was_open = overlay_open;
    return effects;
}

PaletteEffects palette_frame(Ctx& ctx, PaletteViewState& state, const PaletteFrame& frame) {
    ToastQueue& toasts = toast_queue(ctx);
    std::uint32_t before = toasts.next_id;
    PaletteEffects effects = palette_frame(state, frame, toasts);
    if (toasts.next_id != before) ctx.repaint_requested = true;
    return effects;
}

} // namespace quorl
