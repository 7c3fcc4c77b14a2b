/*
 * Runs the command palette with its sample card and sample banner, and turns what the user did
 * into overlay actions. In a frame the banner comes first, because its result is an argument of
 * run_command_palette. That function gathers the chosen entry, the card's answer and the banner's
 * result into one PaletteFrame, and palette_frame applies it to the shared PaletteViewState. The
 * effects it returns become actions in palette_actions.
 */
#include "space/views/palette.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "space/views/logpanel.h"
#include "space/views/mainbuild.h"
#include "space/views/space.h"
#include "ui/quorl.h"
#include "ui/widgets/commands.h"

namespace views {

namespace {

constexpr float banner_inset = 8;
// The dialog's side padding, which the command text does not wrap into.
constexpr float dialog_padding = 24;
constexpr float widest_card = 520;

// Any value other than 1 or 0 counts as no answer, which is how a card that is still undecided
// passes through.
quorl::CardAnswer answer_of(std::uint8_t decision) {
    if (decision == 1) return quorl::CardAnswer::kApprove;
    if (decision == 0) return quorl::CardAnswer::kDeny;
    return quorl::CardAnswer::kNone;
}

}  // namespace

void open_command_palette(quorl::PaletteViewState& state) { state.open = true; }

bool sample_banner(quorl::Ctx& ctx, const quorl::PaletteViewState& state, float scale, const core::Rect& content,
                   std::vector<HitRegion>& hits) {
    if (!state.banner_shown) return false;
    // A scale of zero or less falls back to 1, since the padding below divides by it.
    const float s = scale > 0 ? scale : 1.0f;
    // Rounded to whole pixels first, then turned back into logical units for the layout. At scale
    // 1.3, 8 units are 10.4 pixels, so the inset is 10 pixels and the padding 10 / 1.3, about 7.7
    // units.
    const float inset = std::round(banner_inset * s);
    quorl::Style holder;
    holder.width = quorl::fill();
    holder.padding = inset / s;
    quorl::open_node(ctx, holder);
    // The widget clears its own copy; the palette's state changes with the
    // rest of the frame's answers.
    bool shown = true;
    const std::uint32_t id = quorl::id_from_label(ctx, "alert-banner");
    // In window pixels, like `content`: 400 wide at scale 1.5 has an inset of 12 and leaves 376.
    // Content narrower than both insets gives 0 rather than a negative width.
    const auto width = static_cast<std::int32_t>(std::max(0.0f, static_cast<float>(content.w) - 2 * inset));
    const bool handled = sample_alert_banner(ctx, quorl::Style{}, {true, width, s, &shown});
    quorl::end_container(ctx);
    hits.push_back({id, content});
    return handled;
}

ApprovalRequest sample_approval_request(float view_height, float dialog_width) {
    ApprovalRequest request;
    request.reason = std::string(quorl::kSampleReason);
    request.commands = std::string(quorl::kSampleCommands);
    request.shell = "PowerShell";
    request.height = quorl::sample_card_size_limit(view_height);
    // The command text gets the dialog's width less both paddings, so 520 leaves 472. Dialogs
    // narrower than 168 still get 120.
    request.width = std::max(dialog_width - 2 * dialog_padding, 120.0f);
    request.sample = true;
    return request;
}

// Actions keep the order of `effects.commands`, followed by the code map and then at most one
// feature. A command code without a case here yields no action.
std::vector<OverlayAction> palette_actions(const quorl::PaletteEffects& effects) {
    std::vector<OverlayAction> actions;
    for (const quorl::AppCommandValue& command : effects.commands) {
        switch (command.code) {
            case quorl::kCommandSetTheme:
                // A negative index becomes theme 0; cast directly, it would turn into a huge
                // unsigned number.
                actions.push_back(act::SetTheme{static_cast<std::uint32_t>(std::max(command.index, 0))});
                break;
            case 31: actions.push_back(act::LoadProject{}); break;
            case 34: actions.push_back(act::OpenLayout{}); break;
            case 35: actions.push_back(act::SaveWorkspaceAs{}); break;
            case 36: actions.push_back(act::CloseWorkspace{}); break;
            case 39: actions.push_back(act::ToggleWorkspaceNote{}); break;
            case 47: actions.push_back(act::OpenManagerFiles{}); break;
            // The roles are read afresh as the Roles dialog opens on them.
            case 54: actions.push_back(act::OpenRoles{}); break;
            default: break;
        }
    }
    if (effects.open_code_map) actions.push_back(act::OpenCodeMap{});
    if (effects.open_feature == quorl::PaletteFeature::kApiChecks) actions.push_back(act::OpenApiBench{});
    if (effects.open_feature == quorl::PaletteFeature::kEcoMode) actions.push_back(act::OpenEcoCard{});
    if (effects.open_feature == quorl::PaletteFeature::kCodeReview) actions.push_back(act::StartCodeReview{});
    if (effects.open_feature == quorl::PaletteFeature::kReviews) actions.push_back(act::OpenReviews{});
    return actions;
}

void run_command_palette(quorl::Ctx& ctx, quorl::PaletteViewState& state, float view_height, bool banner_handled,
                         std::vector<OverlayAction>& actions) {
    // Refreshed before the copy below. The copy keeps the order of state.items, so the index the
    // palette returns is also an index into that list.
    quorl::refresh_palette_items(state, ctx.dark);
    std::vector<quorl::CommandItem> items;
    items.reserve(state.items.size());
    for (const quorl::PaletteItem& item : state.items) {
        quorl::CommandItem shown;
        shown.label = item.label;
        shown.icon = item.icon;
        shown.group = item.group;
        if (!item.hint.empty()) shown.shortcut = item.hint;
        items.push_back(shown);
    }
    quorl::PaletteFrame frame;
    frame.dark = ctx.dark;
    const std::int32_t chosen = quorl::command_palette(ctx, state.open, items);
    // Zero is a valid choice, the first entry, so a negative result leaves `chosen` unset instead
    // of storing a number.
    if (chosen >= 0) frame.chosen = static_cast<std::size_t>(chosen);

    // The card is drawn while open and for its closing; a close without an
    // answer (its close button, Escape) is no answer.
    std::uint8_t decision = undecided;
    // The dialog works on a copy of the flag, so that a close with an answer can be told from one
    // without.
    bool card_open = state.card_open;
    quorl::SheetOptions options;
    // Set before the call below, which also uses this width to size the request's command text.
    options.width = dialog_width(ctx.window_width, widest_card);
    const std::string subtitle = quorl::sample_card_subtitle();
    options.description = subtitle;
    command_approval_dialog(ctx, quorl::kSampleCardTitle, card_open, options,
                            sample_approval_request(view_height, options.width), decision);
    frame.card_answer = answer_of(decision);
    // A close without an answer is applied here. With an answer, state.card_open stays set and
    // palette_frame receives the answer while the state still has the card open.
    if (!card_open && frame.card_answer == quorl::CardAnswer::kNone) state.card_open = false;
    frame.banner_marked_handled = banner_handled;

    // Taken after a plain close was applied, so the comparison below sees just the changes
    // palette_frame makes.
    const bool was_shown = state.banner_shown, was_open = state.card_open;
    quorl::PaletteEffects effects = quorl::palette_frame(ctx, state, frame);
    for (OverlayAction& a : palette_actions(effects)) actions.push_back(std::move(a));
    // What changed shows in the next frame: the card, the banner, their toasts.
    if (frame.chosen || state.banner_shown != was_shown || state.card_open != was_open)
        ctx.repaint_frames = std::max(ctx.repaint_frames, 2);
}

}  // namespace views
