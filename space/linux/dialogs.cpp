/*
 * Draws the pack's dialogs, at most one per call, from a PackState it only reads, and appends what
 * the user does to a list of PackMessage. draw_pack_dialogs picks the dialog by its number, then
 * draws its content and its button row inside one sheet. A click changes nothing here: the new
 * look appears once the state has been updated from the messages and is drawn again. Containers,
 * ids and the sheet are opened and closed in pairs, so an early return between the two would upset
 * the layout that follows.
 */
#include "space/linux/dialogs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/utf8.h"
#include "ui/widgets/alert.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/code.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/meters.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace pack {

namespace {

constexpr std::uint8_t kNeutral = quorl::kToneNeutral;
constexpr std::uint8_t kInfo = quorl::kToneBlue;
constexpr std::uint8_t kSuccess = quorl::kToneSuccess;
constexpr std::uint8_t kWarning = quorl::kToneWarning;
constexpr std::uint8_t kError = quorl::kToneDanger;

// `line` is the description under the title; the virtualization dialog has none, as its callout
// explains the matter. `gap` is the space between the items of the content column.
struct DialogLook {
    std::string_view title;
    float width;
    std::optional<std::string_view> line;
    float gap;
};

// Indexed by PackState::dialog, so the order has to match the dialog ids that draw_pack_dialogs
// switches on. The last entry belongs to its default case.
constexpr std::array<DialogLook, 5> kDialogs = {{
    {"The tessaloo Linux pack", 580,
     "It runs the services that have no Windows build, like Redis, the same as your servers run them. tessaloo "
     "never touches your own Linux setups.",
     14},
    {"Turn on Virtual Machine Platform and install WSL", 720,
     "Open a terminal as administrator, run these two commands, then restart your PC if Windows asks. tessaloo "
     "notices when it's done and does the rest.",
     14},
    {"Settings for all Linux on this PC", 580,
     "tessaloo adds only what you tick, to a Windows settings file all your Linux setups share, and changes nothing "
     "else in it. They apply the next time Linux starts.",
     10},
    {"Remove the tessaloo Linux pack?", 480,
     "Services that need it stop until it's set up again. Virtual Machine Platform stays on: other apps may use it.",
     10},
    {"Turn on virtualization", 640, std::nullopt, 14},
}};

struct StageCallout {
    std::uint8_t tone;
    std::string_view title, text;
};
// Indexed by setup_stage: 0 is virtualization off, 5 is ready. main_buttons tests the numbers 0,
// 1, 2 and 5 directly, so a new or moved entry has to be carried over there.
constexpr std::array<StageCallout, 6> kStages = {{
    {kWarning, "Virtualization is off on this PC",
     "It's turned on in your PC's BIOS settings. Once it's on, tessaloo checks again and goes on."},
    {kInfo, "Next: turn on Virtual Machine Platform",
     "A Windows feature the pack runs on. It takes one admin prompt, and may need one restart."},
    {kInfo, "Next: add Linux support to Windows",
     "Microsoft's own, installed with one admin prompt. Your files and apps are not touched."},
    {kInfo, "Next: update Linux support in Windows",
     "The version on this PC is too old, or known not to work. Updating it takes one admin prompt."},
    {kInfo, "Next: install the tessaloo Linux pack",
     "Windows is ready. tessaloo downloads the pack, a small private Linux, and sets it up."},
    {kSuccess, "The tessaloo Linux pack is ready", "Services that need it run in it now."},
}};

void callout(quorl::Ctx& ctx, std::uint8_t tone, std::string_view title, std::string_view text) {
    quorl::AlertOptions options;
    options.kind = tone;
    options.body = text;
    (void)quorl::alert(ctx, title, options);
}

void note(quorl::Ctx& ctx, std::string_view text) {
    quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), true);
}

void spinner_row(quorl::Ctx& ctx, std::string_view text) {
    quorl::Style row;
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::busy_spinner(ctx, 14);
    quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
}

// Any progress kind but no_setup counts as running, including those without a measured fraction.
bool setup_runs(const PackState& state) { return state.progress_kind != no_setup; }

// Icons of the program's icon font.
constexpr std::uint32_t kIconRemove = 0xE1B2, kIconSettings = 0xE154, kIconRestart = 0xE0A9;

// Buttons take their icon as text, so the code point is encoded as UTF-8: 0xE1B2 becomes the three
// bytes EE 86 B2.
std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// Holds views, not copies: label and tooltip have to outlive the push call. The string literals
// used in these dialogs do.
struct Button {
    std::string_view label;
    std::uint8_t variant;
    std::optional<std::string_view> tooltip;
    bool disabled;
    std::uint32_t icon = 0;  // 0: none
    Button(std::string_view label, std::uint8_t variant = quorl::kButtonSecondary,
           std::optional<std::string_view> tooltip = std::nullopt, bool disabled = false)
        : label(label), variant(variant), tooltip(tooltip), disabled(disabled) {}
    // Returns the button itself, so an icon can be chained onto a temporary inside the push call;
    // the temporary lives until that call is over.
    Button& with_icon(std::uint32_t code) {
        icon = code;
        return *this;
    }
};

bool push(quorl::Ctx& ctx, const Button& b) {
    quorl::ButtonOptions options;
    options.variant = b.variant;
    options.tooltip = b.tooltip;
    options.disabled = b.disabled;
    // `lead` below only views this string, so it has to stay alive until quorl::button has
    // returned.
    const std::string icon = b.icon ? glyph(b.icon) : std::string();
    const std::optional<std::string_view> lead = b.icon ? std::optional<std::string_view>(icon) : std::nullopt;
    // The second test makes sure a disabled button never counts as pressed, whatever the widget
    // answers.
    return quorl::button(ctx, b.label, lead, options) && !b.disabled;
}

// For messages that are a kind alone. kTickSetting carries a setting's id, so settings_content
// builds it by hand.
void send(std::vector<PackMessage>& out, std::uint8_t kind) { out.push_back(PackMessage{kind, {}, 0}); }

// The button row, right-aligned with 8 pixels between buttons.
void begin_buttons(quorl::Ctx& ctx) {
    // Leaves the row open; draw_pack_dialogs closes it with end_container after the buttons.
    quorl::sheet_actions(ctx);
}

// Kinds 1 and 2 are shown as warnings, all others as errors. Kind 2 also takes "Do it myself" away
// in main_buttons.
void failure_view(quorl::Ctx& ctx, const SetupFailure& failure) {
    callout(ctx, failure.kind == 1 || failure.kind == 2 ? kWarning : kError, failure.title, failure.text);
    if (!failure.detail.empty()) note(ctx, "\tDetails: " + failure.detail);
}

void setup_progress_view(quorl::Ctx& ctx, const PackState& state) {
    quorl::ProgressOptions options;
    options.label = phase_name(state.progress_phase);
    options.width = 1;
    options.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    // Only progress kind 1 has a fraction worth showing; for the others the bar just moves.
    options.indeterminate = state.progress_kind != 1;
    // Keeps the bar within its track: a fraction of 1.2 draws as full, a negative one as empty.
    quorl::progress_bar(ctx, std::clamp(state.progress_fraction, 0.0f, 1.0f), options);
    note(ctx, state.progress_phase == kPhaseEnable ? "Windows asks once for admin rights."
                                                    : "You can close this: it goes on in the background.");
}

// The step strip is drawn in every case; below it the first state that applies wins: no pack on
// this system, setup running, restart needed, failure, still checking, and last the stage's own
// callout. A running setup therefore hides the failure of an earlier try.
void main_content(quorl::Ctx& ctx, const PackState& state) {
    static constexpr std::array<std::string_view, 4> kSteps = {"Virtualization", "Windows", "Pack", "Ready"};
    quorl::steps(ctx, kSteps, step_strip_index(state));
    if (!state.available) {
        callout(ctx, kError, kWindowsOnly, "Services that need it, like Redis, stay off on this PC.");
        return;
    }
    // Comes on top of the callout below rather than in its place, and only while nothing more
    // pressing has to be said.
    if (state.saw_manual && !setup_runs(state) && !state.failure && !state.restart_needed)
        callout(ctx, kSuccess, "Windows is ready", "tessaloo saw what you set up by hand.");
    if (setup_runs(state)) {
        setup_progress_view(ctx, state);
    } else if (state.restart_needed) {
        callout(ctx, kInfo, "Finishing setup.", "tessaloo needs to restart your PC once. It goes on by itself after the restart.");
    } else if (state.failure) {
        // 255 means the stage isn't known yet. It has to be caught here, as kStages has six
        // entries and is indexed with the stage right after.
        failure_view(ctx, *state.failure);
    } else if (const std::uint8_t stage = setup_stage(state); stage == 255) {
        spinner_row(ctx, "Checking this PC. Nothing is changed.");
    } else {
        callout(ctx, kStages[stage].tone, kStages[stage].title, kStages[stage].text);
    }
}

void main_buttons(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    // A pending restart replaces the whole row. "Later" sends the same kDismiss as "Close" does;
    // only its tooltip differs.
    if (state.restart_needed) {
        if (push(ctx, Button{"Later", quorl::kButtonSecondary, "tessaloo goes on by itself after your next restart"}))
            send(out, kDismiss);
        if (push(ctx, Button{"Restart now", quorl::kButtonPrimary}.with_icon(kIconRestart))) send(out, kRestartNow);
        return;
    }
    const bool idle = !setup_runs(state);
    const std::uint8_t stage = setup_stage(state);
    const bool ready = stage == 5;
    if (!state.available) {
        if (push(ctx, Button{"Close"})) send(out, kDismiss);
        return;
    }
    // Removing the pack and changing its settings are offered only once it is ready and no setup
    // is running.
    if (idle && ready) {
        if (push(ctx, Button{"Remove", quorl::kButtonSecondary, "Remove the pack from this PC"}.with_icon(kIconRemove)))
            send(out, kOpenRemove);
        if (push(ctx, Button{"Settings", quorl::kButtonSecondary, "Optional settings for all Linux on this PC"}.with_icon(
                          kIconSettings)))
            send(out, kOpenSettings);
    }
    // Stages 1 and 2 are what the manual dialog's two commands cover: turning on the feature and
    // installing WSL. The later stages have no commands to offer.
    if ((stage == 1 || stage == 2) && idle && (!state.failure || state.failure->kind != 2))
        if (push(ctx, Button{"Do it myself"})) send(out, kDoItMyself);
    if (push(ctx, Button{"Close", quorl::kButtonSecondary,
                   idle ? std::nullopt : std::optional<std::string_view>("Setup goes on in the background")}))
        send(out, kDismiss);
    // A ready pack has nothing left to continue. With a failure the button stays, so that "Retry"
    // can be reached even at stage 5.
    if (ready && !state.failure) return;
    Button main{state.failure ? "Retry" : "Continue", quorl::kButtonPrimary};
    // The first reason that applies gives the tooltip. A missing check matters only while idle:
    // with a setup running and no check, it reads "Setting up". Stage 0 blocks the button because
    // the set-up can't go on without virtualization.
    if (!state.check && idle) {
        main.disabled = true;
        main.tooltip = "Checking this PC first";
    } else if (!idle) {
        main.disabled = true;
        main.tooltip = "Setting up";
    } else if (stage == 0) {
        main.disabled = true;
        main.tooltip = "Virtualization has to be on first";
    }
    // "Retry" and "Continue" send the same message, so the receiver tells them apart, if it needs
    // to, by its own state.
    if (push(ctx, main)) send(out, kContinue);
}

void command_step_row(quorl::Ctx& ctx, int n, std::string_view title, std::string_view command, bool done) {
    // Both rows name their widgets "command" and "copy"; the row's number as an outer id keeps the
    // two pairs apart.
    quorl::push_id(ctx, static_cast<std::uint32_t>(n));
    quorl::Style line;
    line.gap = 8;
    line.align = quorl::Align::Center;
    quorl::row(ctx, line);
    quorl::text(ctx, std::to_string(n) + ". " + std::string(title), 1, 13, quorl::theme_marker(5), false);
    if (done) {
        quorl::BadgeOptions badge;
        badge.tone = kSuccess;
        quorl::badge(ctx, "Done", badge);
    }
    quorl::end_container(ctx);
    quorl::Style code_row;
    code_row.gap = 8;
    code_row.align = quorl::Align::Center;
    quorl::row(ctx, code_row);
    quorl::CodeViewOptions code;
    code.language = "cmd";
    quorl::code_view(ctx, "command", command, code);
    // Copies the same string that is displayed, so what the user pastes can't differ from what was
    // shown.
    quorl::copy_button(ctx, "copy", command);
    quorl::end_container(ctx);
    quorl::pop_id(ctx);
}

void manual_content(quorl::Ctx& ctx, const PackState& state) {
    // Uses the same encoding as the elevated step's state: 0 is on. Without a check both flags are
    // false, so neither row shows "Done" before something is known.
    const bool vmp_on = state.check && state.check->vmp_state == 0;
    const bool wsl_on = state.check && state.check->wsl_state == 2;
    command_step_row(ctx, 1, "Turn on Virtual Machine Platform",
                     "dism.exe /online /enable-feature /featurename:VirtualMachinePlatform /all /norestart", vmp_on);
    command_step_row(ctx, 2, "Install WSL", "wsl --install --no-distribution", wsl_on);
    // Without a check the spinner is shown; the warning needs a check that found virtualization
    // off.
    if (!state.check || state.check->virtualization_on)
        spinner_row(ctx, "tessaloo checks every few seconds.");
    else
        callout(ctx, kWarning, "Virtualization is off on this PC",
                "Turn it on in your PC's BIOS settings first: these commands need it.");
}

// Dereferences the snapshot without a test; draw_pack_dialogs doesn't get here without one. Which
// settings are offered depends on the snapshot's build.
void settings_content(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    const WslSnapshot& snapshot = *state.snapshot;
    for (std::uint8_t id : offered_settings(snapshot.build)) {
        quorl::push_id(ctx, id);
        const bool present = std::ranges::find(snapshot.present, id) != snapshot.present.end();
        // A local copy, made anew from the state at each drawing. A setting already in the file
        // shows as ticked but disabled, so it can't be unticked here.
        bool ticked = present || std::ranges::find(state.ticked, id) != state.ticked.end();
        quorl::ToggleOptions options;
        options.disabled = present;
        options.description = present ? "Already in your settings file, so tessaloo leaves it as it is."
                                       : setting_description(id);
        // Ticking and unticking send the same message with just the id, so the receiver has to
        // flip the setting itself.
        if (quorl::checkbox_with(ctx, setting_label(id, snapshot.memory_gb), ticked, options) && !present)
            out.push_back(PackMessage{kTickSetting, {}, id});
        quorl::pop_id(ctx);
    }
    // There is no result until an attempt to add settings has ended; then its outcome is drawn
    // below the list.
    if (!state.settings_result) return;
    if (const auto* added = std::get_if<Added>(&*state.settings_result)) {
        // Adding can succeed without changing the file. An empty list gets the neutral callout, so
        // "Added" isn't claimed for nothing.
        if (added->settings.empty())
            callout(ctx, kNeutral, "Nothing to add", "Those settings were already there.");
        else
            callout(ctx, kSuccess, "Added", "They apply the next time Linux starts on this PC.");
    } else {
        callout(ctx, kError, "Not added", std::get<NotAdded>(*state.settings_result).error);
    }
}

void settings_buttons(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    // Goes to the main dialog instead of closing, unlike the left button of the other dialogs.
    if (push(ctx, Button{"Back"})) send(out, kOpenMain);
    Button add{"Add", quorl::kButtonPrimary};
    // Looks only at the user's own ticks. Boxes ticked because the setting is already in the file
    // don't enable "Add".
    if (state.ticked.empty()) {
        add.disabled = true;
        add.tooltip = "Tick a setting first";
    }
    if (push(ctx, add)) send(out, kAddSettings);
}

void remove_content(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    // The checkbox works on a copy; kToggleKeep asks the receiver to flip the stored choice, and
    // the next drawing shows it.
    bool keep = state.keep_data;
    quorl::ToggleOptions options;
    options.disabled = state.removing;
    options.description =
        "Saved in tessaloo's folder. Setting the pack up again brings it back. Unticked, it's deleted for good, and "
        "the services that ran in it, like Redis, leave this project.";
    if (quorl::checkbox_with(ctx, "Keep the pack's data", keep, options) && !state.removing) send(out, kToggleKeep);
    if (state.removing) spinner_row(ctx, "Removing the pack.");
    // Independent of the spinner: an error is shown whenever the state holds one.
    if (state.remove_error) callout(ctx, kError, "Not removed", *state.remove_error);
}

// Both buttons are disabled while the removal runs, so a second click can't ask for it again.
void remove_buttons(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    if (push(ctx, Button{"Cancel", quorl::kButtonSecondary, std::nullopt, state.removing})) send(out, kDismiss);
    if (push(ctx, Button{"Remove", quorl::kButtonDanger, std::nullopt, state.removing})) send(out, kConfirmRemove);
}

// Fresh steps and steps saved before a restart both come as four strings, so the same function
// draws either. Ids count from 0, the printed numbers from 1.
void numbered_steps(quorl::Ctx& ctx, const std::array<std::string, 4>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        quorl::Style row;
        row.gap = 8;
        quorl::row(ctx, row);
        quorl::text(ctx, std::to_string(i + 1) + ".", 1, 15, quorl::theme_marker(5), false);
        quorl::text(ctx, steps[i], 0, 12, quorl::theme_marker(6), true);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
}

// For PCs that can't restart straight into their firmware settings: shows which keys open them.
void setup_keys_row(quorl::Ctx& ctx, const HardwareProbe& probe) {
    quorl::Style row;
    row.gap = 3;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    // Empty both when the probe found no maker and when the maker isn't in the table; either way
    // only the generic keys are shown. A known maker gets its own keys first, with the generic
    // ones after them.
    const std::optional<PcMaker> maker = probe.maker ? find_pc_maker(*probe.maker) : std::nullopt;
    if (maker) {
        note(ctx, std::string(maker->name) + " PCs:");
        quorl::key_caps(ctx, maker->keys);
        note(ctx, "  Other PCs:");
    } else {
        note(ctx, "Most PCs use one of:");
    }
    quorl::key_caps(ctx, kGenericSetupKeys);
    quorl::end_container(ctx);
}

// Works with three levels of knowledge: a hardware probe, steps saved before the restart, or
// nothing yet. `asking`, when set, names what needs virtualization, so the title can say so.
void virtualization_content(quorl::Ctx& ctx, const PackState& state) {
    const std::string title =
        state.asking ? "\"" + *state.asking + "\" needs virtualization, which is turned off on this PC."
                     : std::string("The tessaloo Linux pack needs virtualization, which is turned off on this PC.");
    // Stays empty until the hardware is known, as both the option's name and the way into the
    // settings depend on it.
    std::string text;
    if (state.hardware)
        text = "Turn on " + std::string(firmware_option_name(state.hardware->cpu_vendor)) +
               " in your PC's BIOS settings. " +
               (state.hardware->can_restart_to_firmware ? "tessaloo can restart your PC straight into them."
                                                         : "Restart your PC and press its settings key while it starts.");
    callout(ctx, kWarning, title, text);
    // A check in progress takes precedence over the note on the saved steps, because "still off"
    // may be about to change.
    if (setup_runs(state))
        spinner_row(ctx, "Checking again whether virtualization is on.");
    else if (state.saved_steps)
        note(ctx, "It's still off after the restart. Here are the steps again.");
    // Steps made from the current probe win over saved ones. The saved ones fill the wait after a
    // restart, so the user isn't left with a spinner alone.
    if (state.hardware)
        numbered_steps(ctx, firmware_help_steps(*state.hardware));
    else if (state.saved_steps)
        numbered_steps(ctx, *state.saved_steps);
    else
        spinner_row(ctx, "Reading this PC's settings. Nothing is changed.");
    if (state.hardware && !state.hardware->can_restart_to_firmware) setup_keys_row(ctx, *state.hardware);
    if (state.notice) callout(ctx, kInfo, *state.notice, {});
    label(ctx,
          "Take a photo of these steps with your phone: you'll need them while your PC is in its settings. tessaloo "
          "also shows them again after the restart.");
}

void virtualization_buttons(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& out) {
    if (push(ctx, Button{"Not now", quorl::kButtonSecondary,
                   "Only what needs the pack stays off. Everything else keeps working."}))
        send(out, kNotNow);
    // Until the hardware is known the label assumes a direct restart into the settings. The button
    // is disabled for that time, so the guess can't be acted on.
    const bool firmware = !state.hardware || state.hardware->can_restart_to_firmware;
    Button restart{firmware ? "Restart into BIOS settings" : "Restart now", quorl::kButtonPrimary};
    restart.with_icon(kIconRestart);
    // Once a restart is under way the button stays disabled, whatever else the state says.
    // Otherwise it needs both a known PC and no running setup.
    if (state.restarting) {
        restart.disabled = true;
        restart.tooltip = "Restarting";
    } else if (!setup_runs(state) && state.hardware) {
        restart.tooltip = firmware ? "One admin prompt, then your PC restarts into its settings"
                                   : "Your PC restarts. Press its settings key as it starts";
    } else {
        restart.disabled = true;
        restart.tooltip = "Checking this PC first";
    }
    // Sent under either label, so the message alone doesn't say whether the PC can open its
    // settings by itself.
    if (push(ctx, restart)) send(out, kRestartForFirmware);
}

}  // namespace

// The order has to match the phase numbers: 2 gives "Getting the pack". A number past the end,
// such as 6, gives an empty label instead of reading outside the array.
std::string_view phase_name(std::uint8_t phase) {
    static constexpr std::array<std::string_view, 6> kNames = {
        "Turning on what Windows needs", "Waiting for the restart", "Getting the pack",
        "Installing the pack",           "Starting the pack",       "Connecting to the pack"};
    return phase < kNames.size() ? kNames[phase] : std::string_view{};
}

void draw_pack_dialogs(quorl::Ctx& ctx, const PackState& state, std::vector<PackMessage>& messages) {
    // A number past the table means that no dialog is open.
    if (state.dialog >= kDialogs.size()) return;
    // Nothing is drawn until the snapshot is there, since settings_content reads it without a
    // test.
    if (state.dialog == settings_dialog && !state.snapshot) return;
    const DialogLook& look = kDialogs[state.dialog];
    quorl::SheetOptions options;
    options.description = look.line;
    options.width = look.width;
    // Set anew at each drawing; the sheet clears it when the user closes it by its own means.
    bool open = true;
    if (quorl::sheet(ctx, look.title, open, options)) {
        quorl::Style column;
        column.gap = look.gap;
        column.width = quorl::fill();
        quorl::column(ctx, column);
        switch (state.dialog) {
            case main_dialog: main_content(ctx, state); break;
            case manual_dialog: manual_content(ctx, state); break;
            case settings_dialog: settings_content(ctx, state, messages); break;
            case remove_dialog: remove_content(ctx, state, messages); break;
            default: virtualization_content(ctx, state); break;
        }
        // The content column has to end before the button row begins, or the buttons would be laid
        // out inside it.
        quorl::end_container(ctx);
        begin_buttons(ctx);
        switch (state.dialog) {
            case main_dialog: main_buttons(ctx, state, messages); break;
            case manual_dialog:
                if (push(ctx, Button{"Close"})) send(messages, kDismiss);
                break;
            case settings_dialog: settings_buttons(ctx, state, messages); break;
            case remove_dialog: remove_buttons(ctx, state, messages); break;
            default: virtualization_buttons(ctx, state, messages); break;
        }
        // Closes the row that begin_buttons opened; the sheet itself ends after it.
        quorl::end_container(ctx);
        quorl::end_sheet(ctx);
    }
    // Outside the block above, so closing the sheet is reported even when its body wasn't drawn.
    // The message comes after those of the buttons, and is the same kDismiss that "Close" sends.
    if (!open) send(messages, kDismiss);
}

}  // namespace pack
