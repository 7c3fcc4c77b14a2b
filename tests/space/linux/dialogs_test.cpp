// The pack's five dialogs drawn headless from recorded states: what each
// shows, which buttons it offers, and the message each click sends.
#include "space/linux/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "render/builtin.h"

namespace {

// Draws the dialogs without a window and plays the user: a test sets state, draws, looks for a
// text and clicks it. Messages pile up in sent and nothing here acts on them, so a test has to set
// by hand whatever state a click would lead to.
struct Frames {
    quorl::Ctx ctx;
    pack::PackState state;
    std::vector<pack::PackMessage> sent;

    Frames() {
        // A fixed size and scale keep the layout, and with it the click positions, the same on
        // every machine.
        ctx.window_width = 1200;
        ctx.window_height = 900;
        ctx.ui_scale = 1;
        auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
        const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
        // All four font roles share one face, so text of any role can be measured and laid out.
        for (std::uint32_t role = 0; role < 4; ++role) quorl::set_font_role(ctx, role, font);
        // Set for every test, since the pack can't run otherwise; the test of that case turns it
        // off again.
        state.available = true;
    }
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        pack::draw_pack_dialogs(ctx, state, sent);
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The text of a node must be equal as a whole, so "Remove" doesn't match the title "Remove the
    // tessaloo Linux pack?". The result is the middle of the node; if a text is drawn twice, the
    // later node wins.
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{n.x + n.w / 2, n.y + n.h / 2};
        return at;
    }
    bool shows(std::string_view text) const { return where(text).has_value(); }
    // The messages a click on the text sent; none when the text is not there.
    std::optional<std::vector<std::uint8_t>> click(std::string_view text) {
        // State may have changed since the last frame, so the dialog is drawn again before its
        // positions are read.
        frames(2);
        auto at = where(text);
        // No value is not equal to an empty list, so a comparison with Kinds{} proves two things:
        // the text is on screen, and clicking it sends nothing.
        if (!at) return std::nullopt;
        sent.clear();
        const auto x = static_cast<std::int32_t>(at->first), y = static_cast<std::int32_t>(at->second);
        // Move, press and release each get a frame of their own, because the dialogs see input
        // only while they are drawn. Folded into one frame, the press and the release could not be
        // told apart.
        quorl::mouse_move(ctx, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, true, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, false, x, y, 1);
        frame();
        std::vector<std::uint8_t> kinds;
        for (const pack::PackMessage& m : sent) kinds.push_back(m.kind);
        return kinds;
    }
};

using Kinds = std::vector<std::uint8_t>;

// Builds a check in which everything before the given stage is done and the stage itself is not.
// Stage 2, for example, has virtualization on, vmp_state 0 and wsl_state 1, so the dialog asks for
// Linux support next. Stage 4 has no bad field, only a pack that isn't registered yet, and stage 5
// is ready.
pack::FeatureCheck check_at_stage(std::uint8_t stage) {
    pack::FeatureCheck check;
    check.virtualization_on = stage != 0;
    check.vmp_state = stage == 1 ? 1 : 0;
    // The good value here is 2, while for vmp_state and version_verdict it is 0.
    check.wsl_state = stage == 2 ? 1 : 2;
    check.version_verdict = stage == 3 ? 1 : 0;
    check.pack_registered = stage == 5;
    return check;
}

TEST(PackDialogs, nothing_is_drawn_while_no_dialog_is_open) {
    Frames f;
    f.frames(2);
    EXPECT_FALSE(f.shows("The tessaloo Linux pack"));
    EXPECT_TRUE(f.sent.empty());
}

TEST(PackDialogs, dismissing_any_dialog_sends_the_dismiss_message) {
    for (std::uint8_t dialog : {0, 1, 2, 3, 4}) {
        Frames f;
        f.state.dialog = dialog;
        // The settings dialog draws nothing until it has a snapshot, so one is set for all five.
        f.state.snapshot = pack::WslSnapshot{};
        f.frames(2);
        // Drops what the first frames may have sent, so the message found below comes from Escape.
        f.sent.clear();
        quorl::key_press(f.ctx, quorl::kKeyEscape, 0);
        f.frame();
        // The release comes after the frame, so the dialog is drawn once while the key is down.
        quorl::key_release(f.ctx, quorl::kKeyEscape, 0);
        ASSERT_FALSE(f.sent.empty()) << int(dialog);
        EXPECT_EQ(f.sent.back().kind, pack::kDismiss) << int(dialog);
    }
}

TEST(PackDialogs, the_main_dialog_shows_each_stage_with_its_buttons) {
    struct Case {
        // No value means that the check hasn't come back yet.
        std::optional<std::uint8_t> stage;
        std::string_view title;
        bool remove_and_settings, myself, main_button;
    };
    const Case cases[] = {
        {std::nullopt, "Checking this PC. Nothing is changed.", false, false, true},
        {0, "Virtualization is off on this PC", false, false, true},
        {1, "Next: turn on Virtual Machine Platform", false, true, true},
        {2, "Next: add Linux support to Windows", false, true, true},
        {3, "Next: update Linux support in Windows", false, false, true},
        {4, "Next: install the tessaloo Linux pack", false, false, true},
        {5, "The tessaloo Linux pack is ready", true, false, false},
    };
    for (const Case& c : cases) {
        Frames f;
        f.state.dialog = pack::main_dialog;
        if (c.stage) f.state.check = check_at_stage(*c.stage);
        f.frames(2);
        EXPECT_TRUE(f.shows("The tessaloo Linux pack")) << c.title;
        EXPECT_TRUE(f.shows(c.title)) << c.title;
        EXPECT_TRUE(f.shows("Close")) << c.title;
        EXPECT_EQ(f.shows("Remove"), c.remove_and_settings) << c.title;
        EXPECT_EQ(f.shows("Settings"), c.remove_and_settings) << c.title;
        EXPECT_EQ(f.shows("Do it myself"), c.myself) << c.title;
        // Continue is drawn even where it can't be used, so this column is about being visible and
        // the click below about being enabled.
        EXPECT_EQ(f.shows("Continue"), c.main_button) << c.title;
        // Continue waits for the check and for virtualization.
        const bool enabled = c.stage && *c.stage != 0 && c.main_button;
        if (c.main_button) {
            EXPECT_EQ(f.click("Continue"), enabled ? Kinds{pack::kContinue} : Kinds{}) << c.title;
        }
    }
    Frames f;
    f.state.dialog = pack::main_dialog;
    f.state.check = check_at_stage(5);
    EXPECT_EQ(f.click("Remove"), Kinds{pack::kOpenRemove});
    EXPECT_EQ(f.click("Settings"), Kinds{pack::kOpenSettings});
    EXPECT_EQ(f.click("Close"), Kinds{pack::kDismiss});
    // The open dialog follows the check: going from stage 5 to 1 swaps the buttons without opening
    // it again.
    f.state.check = check_at_stage(1);
    EXPECT_EQ(f.click("Do it myself"), Kinds{pack::kDoItMyself});
}

TEST(PackDialogs, a_failure_shows_its_callout_and_retry) {
    struct Case {
        std::uint8_t kind;
        std::string detail;
        bool myself;
    };
    // Both rows fail at stage 1, where "Do it myself" is normally offered, so its absence in the
    // first row comes from kind 2.
    for (const Case& c : {Case{2, "", false}, Case{3, "\nexit code 5", true}}) {
        Frames f;
        f.state.dialog = pack::main_dialog;
        f.state.check = check_at_stage(1);
        pack::SetupFailure failure;
        failure.title = "This step didn't finish";
        failure.text = "Press Retry.";
        failure.detail = c.detail;
        failure.kind = c.kind;
        f.state.failure = failure;
        f.frames(2);
        EXPECT_TRUE(f.shows("This step didn't finish"));
        // With an empty detail the text searched for is the bare label, which must then not be
        // drawn either.
        EXPECT_EQ(f.shows("\tDetails: " + c.detail), !c.detail.empty());
        EXPECT_EQ(f.shows("Do it myself"), c.myself);
        EXPECT_FALSE(f.shows("Continue"));
        // Retry takes the place of Continue and sends the same message, so whoever handles it sees
        // no difference between a first try and a later one.
        EXPECT_EQ(f.click("Retry"), Kinds{pack::kContinue});
    }
    // A ready pack with a failure offers Retry beside Remove and Settings.
    Frames f;
    f.state.dialog = pack::main_dialog;
    f.state.check = check_at_stage(5);
    f.state.failure = pack::SetupFailure{};
    f.frames(2);
    EXPECT_TRUE(f.shows("Remove"));
    EXPECT_TRUE(f.shows("Retry"));
}

TEST(PackDialogs, a_running_set_up_shows_its_phase_and_blocks_a_second) {
    Frames f;
    f.state.dialog = pack::main_dialog;
    f.state.check = check_at_stage(4);
    // This marks a set-up as running; the phase and the fraction describe how far it is.
    f.state.progress_kind = 1;
    f.state.progress_phase = pack::kPhaseRootfs;
    f.state.progress_fraction = 0.4f;
    f.frames(2);
    EXPECT_TRUE(f.shows("Getting the pack"));
    EXPECT_TRUE(f.shows("You can close this: it goes on in the background."));
    // At stage 4 Continue would normally work. It stays visible during the run but sends nothing,
    // so a second set-up can't be started from here.
    EXPECT_EQ(f.click("Continue"), Kinds{});
    // Nothing but the phase changes, so the new title and the hint about admin rights come from
    // it.
    f.state.progress_phase = pack::kPhaseEnable;
    f.frames(2);
    EXPECT_TRUE(f.shows("Turning on what Windows needs"));
    EXPECT_TRUE(f.shows("Windows asks once for admin rights."));
}

TEST(PackDialogs, a_pending_restart_offers_later_and_restart_now_only) {
    Frames f;
    f.state.dialog = pack::main_dialog;
    f.state.check = check_at_stage(2);
    // A pending restart goes before the stage: stage 2 alone would show "Close" and "Do it
    // myself".
    f.state.restart_needed = true;
    f.frames(2);
    EXPECT_TRUE(f.shows("Finishing setup."));
    EXPECT_FALSE(f.shows("Close"));
    EXPECT_FALSE(f.shows("Do it myself"));
    EXPECT_EQ(f.click("Restart now"), Kinds{pack::kRestartNow});
    // Later is an ordinary dismiss with another label.
    EXPECT_EQ(f.click("Later"), Kinds{pack::kDismiss});
}

TEST(PackDialogs, where_the_pack_cannot_run_the_main_dialog_says_so) {
    Frames f;
    // This also goes before the missing check, which would otherwise show the checking text and a
    // Continue button.
    f.state.available = false;
    f.state.dialog = pack::main_dialog;
    f.frames(2);
    EXPECT_TRUE(f.shows(pack::kWindowsOnly));
    EXPECT_FALSE(f.shows("Continue"));
    EXPECT_EQ(f.click("Close"), Kinds{pack::kDismiss});
}

TEST(PackDialogs, the_manual_dialog_shows_both_commands_and_what_is_done) {
    Frames f;
    f.state.dialog = pack::manual_dialog;
    // There is no check yet, so neither step can be marked as done and the dialog promises to keep
    // looking.
    f.frames(2);
    EXPECT_TRUE(f.shows("1. Turn on Virtual Machine Platform"));
    EXPECT_TRUE(f.shows("2. Install WSL"));
    EXPECT_FALSE(f.shows("Done"));
    EXPECT_TRUE(f.shows("tessaloo checks every few seconds."));
    f.state.check = check_at_stage(2);  // the feature is on, WSL is not
    // Virtualization that is off takes the place of the line about checking, while the finished
    // first step keeps its mark.
    f.state.check->virtualization_on = false;
    f.frames(2);
    EXPECT_TRUE(f.shows("Done"));
    EXPECT_TRUE(f.shows("Virtualization is off on this PC"));
    EXPECT_FALSE(f.shows("tessaloo checks every few seconds."));
    EXPECT_EQ(f.click("Close"), Kinds{pack::kDismiss});
}

TEST(PackDialogs, the_settings_dialog_ticks_offered_settings_and_adds_them) {
    // One build below the limit for setting 3 and one exactly on it: it is offered at 22621 but
    // not at 22000.
    for (std::uint32_t build : {22000u, 22621u}) {
        Frames f;
        f.state.dialog = pack::settings_dialog;
        // Setting 1 is already in the user's file. The 4 is also passed to setting_label below, so
        // that the labels searched for are the ones drawn.
        f.state.snapshot = pack::WslSnapshot{{1}, build, 4};
        f.frames(2);
        EXPECT_TRUE(f.shows("Settings for all Linux on this PC"));
        EXPECT_EQ(f.shows(pack::setting_label(3, 4)), build >= 22621) << build;
        EXPECT_TRUE(f.shows("Already in your settings file, so tessaloo leaves it as it is."));
        EXPECT_EQ(f.click("Add"), Kinds{});  // nothing ticked
        EXPECT_EQ(f.click(pack::setting_label(1, 4)), Kinds{});  // present: not a tick box to change
        ASSERT_EQ(f.click(pack::setting_label(2, 4)), Kinds{pack::kTickSetting});
        EXPECT_EQ(f.sent[0].setting, 2);
        // The click above only sent a message with the number of the setting. Add stays without
        // effect until ticked holds something, so the tick is set by hand.
        f.state.ticked = {2};
        EXPECT_EQ(f.click("Add"), Kinds{pack::kAddSettings});
        EXPECT_EQ(f.click("Back"), Kinds{pack::kOpenMain});
    }
    struct Result {
        pack::SettingsResult result;
        std::string_view title;
    };
    // An Added with an empty list is a success that changed nothing, and it gets a title of its
    // own.
    const Result results[] = {{pack::Added{{"wsl2.memory"}}, "Added"},
                              {pack::Added{}, "Nothing to add"},
                              {pack::NotAdded{"The file is not text"}, "Not added"}};
    for (const Result& r : results) {
        Frames f;
        f.state.dialog = pack::settings_dialog;
        f.state.snapshot = pack::WslSnapshot{};
        f.state.settings_result = r.result;
        f.frames(2);
        EXPECT_TRUE(f.shows(r.title)) << r.title;
    }
    // Without a snapshot it waits.
    Frames f;
    f.state.dialog = pack::settings_dialog;
    // The title is missing as well, so nothing half filled is shown while the snapshot is being
    // read.
    f.frames(2);
    EXPECT_FALSE(f.shows("Settings for all Linux on this PC"));
}

TEST(PackDialogs, the_remove_dialog_confirms_once_and_shows_its_failure) {
    Frames f;
    f.state.dialog = pack::remove_dialog;
    f.state.keep_data = true;
    f.frames(2);
    EXPECT_TRUE(f.shows("Remove the tessaloo Linux pack?"));
    EXPECT_EQ(f.click("Keep the pack's data"), Kinds{pack::kToggleKeep});
    EXPECT_EQ(f.click("Remove"), Kinds{pack::kConfirmRemove});
    EXPECT_EQ(f.click("Cancel"), Kinds{pack::kDismiss});
    // During the removal the two buttons and the tick box stay visible but send nothing, so it
    // can't be confirmed twice, cancelled halfway or changed in what it keeps.
    f.state.removing = true;
    f.frames(2);
    EXPECT_TRUE(f.shows("Removing the pack."));
    EXPECT_EQ(f.click("Remove"), Kinds{});
    EXPECT_EQ(f.click("Cancel"), Kinds{});
    EXPECT_EQ(f.click("Keep the pack's data"), Kinds{});
    // The error is shown once the removal is over, with the dialog still open.
    f.state.removing = false;
    f.state.remove_error = "The export failed";
    f.frames(2);
    EXPECT_TRUE(f.shows("Not removed"));
    EXPECT_TRUE(f.shows("The export failed"));
}

TEST(PackDialogs, the_virtualization_dialog_follows_the_probe) {
    Frames f;
    f.state.dialog = pack::virtualization_dialog;
    // The name of whatever asked for virtualization opens the sentence; without one, further down,
    // the sentence names the pack itself.
    f.state.asking = "Redis";
    f.frames(2);
    EXPECT_TRUE(f.shows("\"Redis\" needs virtualization, which is turned off on this PC."));
    EXPECT_TRUE(f.shows("Reading this PC's settings. Nothing is changed."));
    EXPECT_EQ(f.click("Restart into BIOS settings"), Kinds{});  // checking first
    // The way out works while the hardware is still being read; only the restart has to wait.
    EXPECT_EQ(f.click("Not now"), Kinds{pack::kNotNow});

    // Steps kept from before the restart.
    f.state.saved_steps = std::array<std::string, 4>{"Step one", "Step two", "Step three", "Step four"};
    // hardware is still unset here, so the kept steps don't wait for a new probe.
    f.frames(2);
    EXPECT_TRUE(f.shows("It's still off after the restart. Here are the steps again."));
    EXPECT_TRUE(f.shows("Step three"));

    // A Lenovo that cannot restart into its settings: the keys and a plain restart.
    f.state.saved_steps.reset();
    f.state.asking.reset();
    // The false says that this PC can't restart into its settings, which leads to the key texts
    // and a plain restart. The maker's name picks F1 or F2 and gives Lenovo its own row before the
    // other PCs.
    f.state.hardware = pack::HardwareProbe{"LENOVO", false, 0};
    f.state.notice = "Windows didn't restart. Restart from the Start menu and use the key below.";
    f.frames(2);
    EXPECT_TRUE(f.shows("The tessaloo Linux pack needs virtualization, which is turned off on this PC."));
    EXPECT_TRUE(f.shows("Restart your PC and press F1 or F2 again and again as it starts (on Lenovo PCs), until its "
                        "settings open."));
    EXPECT_TRUE(f.shows("Lenovo PCs:"));
    EXPECT_TRUE(f.shows("  Other PCs:"));
    EXPECT_TRUE(f.shows(*f.state.notice));
    EXPECT_FALSE(f.shows("Restart into BIOS settings"));
    // Both restart buttons send this same message, so the handler can't tell from the kind which
    // label was clicked.
    EXPECT_EQ(f.click("Restart now"), Kinds{pack::kRestartForFirmware});

    // One that can: no keys row.
    f.state.hardware = pack::HardwareProbe{std::nullopt, true, 1};
    f.state.notice.reset();
    f.frames(2);
    EXPECT_FALSE(f.shows("Most PCs use one of:"));
    EXPECT_TRUE(f.shows("Press Restart into BIOS settings. Your PC restarts into its settings."));
    EXPECT_EQ(f.click("Restart into BIOS settings"), Kinds{pack::kRestartForFirmware});
    // Once a restart is under way the button stays in place but can't ask for a second one.
    f.state.restarting = true;
    EXPECT_EQ(f.click("Restart into BIOS settings"), Kinds{});
}

}  // namespace
