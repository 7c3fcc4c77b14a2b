// What the pack panel's job results change in the pack's state, and the
// jobs themselves run with recorded platform answers.
#include "space/linux/jobs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plat/random.h"
#include "space/linux/pack.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder that lives as long as the object. Do not copy one: the first copy destroyed
// would delete the folder under the other.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from its function
        // with a value and cannot be used in a constructor. The random name keeps tests that run
        // at the same time out of each other's files.
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-jobs-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Folder() {
        // The overload with an error code is used so that a file that cannot be deleted does not
        // throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string text() const { return path.string(); }
    fs::path path;
};

// The kind decides how the state reacts: 0 means virtualization is off and opens its dialog, while
// 2 and 3 are kept as failures to show. Title and text are fillers that no test compares.
pack::SetupFailure failure_of_kind(std::uint8_t kind, std::uint8_t phase = pack::kPhaseEnable) {
    pack::SetupFailure failure;
    failure.title = "title";
    failure.text = "text";
    failure.kind = kind;
    failure.phase = phase;
    return failure;
}

// Four different texts, so that steps read back from bios.json show both a lost step and a changed
// order.
const std::array<std::string, 4> kSteps = {"one", "two", "three", "four"};

// An outcome has to end the run, choose the dialog and decide what survives. The same saved steps
// and old notice are present before every row, so the columns show what each outcome clears.
TEST(PackEvents, a_set_up_outcome_chooses_the_dialog_and_asks_for_a_check) {
    struct Case {
        const char* name;
        // A function that builds the outcome when its row runs, so the table does not have to hold
        // or copy outcomes.
        std::function<pack::SetupOutcome()> outcome;
        std::uint8_t dialog_before, dialog_after;
        bool steps_kept, restart_needed, failure_kept;
    };
    // Kind 0 opens dialog 4 from anywhere, keeps the steps and is not stored as a failure. The
    // other outcomes move dialog 4 to 0 and leave any other value alone: 255 stays closed and 1
    // stays on the manual dialog.
    const Case cases[] = {
        {"virtualization off opens its dialog", [] { return pack::SetupOutcome{failure_of_kind(0)}; }, 0, 4, true,
         false, false},
        {"virtualization off from no dialog", [] { return pack::SetupOutcome{failure_of_kind(0)}; }, 255, 4, true,
         false, false},
        {"a restart leaves the virtualization dialog", [] { return pack::SetupOutcome{pack::RestartNeeded{}}; }, 4, 0,
         false, true, false},
        {"another failure is kept", [] { return pack::SetupOutcome{failure_of_kind(3)}; }, 4, 0, false, false, true},
        {"a failure with no dialog open", [] { return pack::SetupOutcome{failure_of_kind(2)}; }, 255, 255, false,
         false, true},
        {"a running server", [] { return pack::SetupOutcome{pack::PackServer{}}; }, 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        pack::PackState state;
        state.dialog = c.dialog_before;
        // Pretends that a set-up is running, so that the return to no_setup below is a real
        // change.
        state.progress_kind = 0;
        state.saved_steps = kSteps;
        state.notice = "old";
        EXPECT_TRUE(pack::apply_pack_event(state, pack::PackResult{c.outcome()})) << c.name;
        EXPECT_EQ(state.progress_kind, pack::no_setup) << c.name;
        EXPECT_EQ(state.dialog, c.dialog_after) << c.name;
        EXPECT_EQ(state.saved_steps.has_value(), c.steps_kept) << c.name;
        EXPECT_EQ(state.restart_needed, c.restart_needed) << c.name;
        EXPECT_EQ(state.failure.has_value(), c.failure_kept) << c.name;
        // The notice is checked just for the virtualization dialog, so the other rows leave open
        // what happens to it.
        if (c.dialog_after == pack::virtualization_dialog) {
            EXPECT_FALSE(state.notice) << c.name;
        }
    }
}

// Calls apply_pack_result directly because apply_pack_event returns just whether to check again,
// and this test also needs the server action that comes with it.
TEST(PackEvents, a_set_up_server_is_held_and_gets_its_idle_timer) {
    pack::PackState state;
    state.progress_kind = 0;
    const pack::PackStep step = pack::apply_pack_result(state, pack::SetupOutcome{pack::PackServer{}});
    EXPECT_TRUE(step.check);
    EXPECT_TRUE(state.server);
    EXPECT_EQ(state.server_state, pack::ServerState::Running);
    EXPECT_EQ(step.server.action, 2);
    // Action 2 asks for an idle timer, and the generation goes with it. The timer hands the number
    // back when it expires, and it is compared with the state's to tell a current timer from an
    // old one.
    EXPECT_EQ(step.server.generation, state.idle_generation);
}

// Progress means that the set-up got past the virtualization problem, so its dialog gives way to
// the main one and the saved steps are dropped.
TEST(PackEvents, progress_stores_the_phase_and_leaves_the_virtualization_dialog) {
    pack::PackState state;
    state.dialog = pack::virtualization_dialog;
    state.saved_steps = kSteps;
    // The middle value says whether the fraction is known and becomes progress_kind: true gives 1,
    // false gives 0. Both still mean a running set-up, and neither asks for a new check.
    EXPECT_FALSE(pack::apply_pack_event(state, pack::SetupProgressed{3, true, 0.5f}));
    EXPECT_EQ(state.progress_phase, 3);
    EXPECT_EQ(state.progress_kind, 1u);
    EXPECT_FLOAT_EQ(state.progress_fraction, 0.5f);
    EXPECT_EQ(state.dialog, pack::main_dialog);
    EXPECT_FALSE(state.saved_steps);
    EXPECT_FALSE(pack::apply_pack_event(state, pack::SetupProgressed{4, false, 0}));
    EXPECT_EQ(state.progress_kind, 0u);
}

// Both results end the removal and ask for a new check. A failure keeps the dialog open with its
// text; a success goes to the main dialog and throws the old check away, because it describes a
// pack that is gone.
TEST(PackEvents, a_removal_reopens_the_main_dialog_or_keeps_its_failure) {
    pack::PackState state;
    state.dialog = pack::remove_dialog;
    state.removing = true;
    state.check = pack::FeatureCheck{};
    EXPECT_TRUE(pack::apply_pack_event(state, pack::Removed{"The export failed"}));
    EXPECT_FALSE(state.removing);
    EXPECT_EQ(state.remove_error, "The export failed");
    EXPECT_EQ(state.dialog, pack::remove_dialog);
    EXPECT_TRUE(state.check);
    // The failure above cleared this flag, so it is set again to stand for a second attempt.
    state.removing = true;
    EXPECT_TRUE(pack::apply_pack_event(state, pack::Removed{}));
    EXPECT_EQ(state.dialog, pack::main_dialog);
    EXPECT_FALSE(state.check);
}

// The ticks are the user's choice and must survive a refusal, in the same order, so that they can
// try again. They go once the settings are really added.
TEST(PackEvents, added_settings_clear_the_ticks_and_a_refusal_keeps_them) {
    pack::PackState state;
    state.ticked = {2, 0};
    EXPECT_FALSE(pack::apply_pack_event(state, pack::SettingsResult{pack::NotAdded{"The file is not text"}}));
    EXPECT_EQ(state.ticked, (std::vector<std::uint8_t>{2, 0}));
    ASSERT_TRUE(state.settings_result);
    EXPECT_TRUE(std::holds_alternative<pack::NotAdded>(*state.settings_result));
    EXPECT_FALSE(pack::apply_pack_event(state, pack::SettingsResult{pack::Added{{"wsl2.memory"}}}));
    EXPECT_TRUE(state.ticked.empty());
    // The snapshot was empty until here.
    EXPECT_TRUE(state.snapshot);  // read again, so the dialog shows what is present
    EXPECT_TRUE(std::holds_alternative<pack::Added>(*state.settings_result));
}

TEST(PackEvents, a_probe_ends_probing) {
    pack::PackState state;
    state.probing = true;
    EXPECT_FALSE(pack::apply_pack_event(state, pack::HardwareProbe{"Dell Inc.", true, 0}));
    EXPECT_FALSE(state.probing);
    ASSERT_TRUE(state.hardware);
    EXPECT_EQ(state.hardware->maker, "Dell Inc.");
}

// Each row starts with a restart under way and an old notice, so an accepted restart must clear
// the notice and the other results must replace it.
TEST(PackEvents, a_firmware_restart_result_becomes_the_notice) {
    struct Case {
        std::uint8_t result;
        std::optional<bool> hardware_can;  // none: not probed
        std::optional<std::string_view> notice;
        // Compared just when the row has hardware; in the row without a probe this value is not
        // read.
        bool can_after;
    };
    // The result alone does not choose the text. A failed restart into the firmware settings,
    // where the probe had said it was possible, also turns can_restart_to_firmware off, so the
    // next try takes the plain restart. A closed prompt leaves it on, because nothing was learnt
    // about the PC.
    const Case cases[] = {
        {pack::kRestartPromptClosed, true, "The admin prompt was closed, so your PC didn't restart.", true},
        {pack::kRestartAccepted, true, std::nullopt, true},
        {pack::kRestartFailed, std::nullopt, "Windows didn't restart. Restart from the Start menu and use the key below.",
         false},
        {pack::kRestartFailed, true, "This PC can't restart straight into its settings: use its key below.", false},
        {pack::kRestartFailed, false, "Windows didn't restart. Restart from the Start menu and use the key below.",
         false},
    };
    for (const Case& c : cases) {
        pack::PackState state;
        state.restarting = true;
        state.notice = "old";
        if (c.hardware_can) state.hardware = pack::HardwareProbe{std::nullopt, *c.hardware_can, 0};
        EXPECT_FALSE(pack::apply_pack_event(state, pack::FirmwareRestarted{c.result}));
        EXPECT_FALSE(state.restarting);
        EXPECT_EQ(state.notice, c.notice) << int(c.result);
        if (state.hardware) {
            EXPECT_EQ(state.hardware->can_restart_to_firmware, c.can_after) << int(c.result);
        }
    }
}

// The loop gives the server one reason to stay at a time: first a running cache with no dialog,
// then an open dialog with no cache. Either one must be enough.
TEST(PackServerWanted, a_running_pack_cache_or_an_open_dialog_outlives_the_idle_stop) {
    for (bool cache : {true, false}) {
        pack::PackState state;
        state.server = pack::PackServer{};
        // The server was put in the state by hand, so reconciling is what marks it as running and
        // arms its first timer.
        pack::ServerAction armed = pack::reconcile_pack_server(state);
        ASSERT_EQ(armed.action, 2);
        state.dialog = cache ? pack::no_dialog : pack::main_dialog;
        // Takes the cache as an argument but reads the dialog from the state, so the dialog has to
        // be set before this call. The answer is stored in server_wanted, which the expiry then
        // consults.
        pack::want_pack_server(state, cache);
        EXPECT_TRUE(state.server_wanted);
        // Spared: the same timer waits once more, so the stop comes later.
        const pack::ServerAction spared = pack::apply_server_event(state, pack::IdleExpired{armed.generation});
        EXPECT_EQ(spared.action, 2);
        // The generation must stay the same. A new number would make the waiting timer look
        // outdated, and its next expiry would be ignored.
        EXPECT_EQ(spared.generation, armed.generation);
        EXPECT_TRUE(state.server);
        EXPECT_EQ(state.server_state, pack::ServerState::Running);
        // Once nothing wants it, that timer's next expiry stops it.
        state.dialog = pack::no_dialog;
        pack::want_pack_server(state, false);
        EXPECT_FALSE(state.server_wanted);
        // Action 3 asks for the stop, and the state lets go of the server in the same step.
        EXPECT_EQ(pack::apply_server_event(state, pack::IdleExpired{armed.generation}).action, 3);
        EXPECT_FALSE(state.server);
        EXPECT_EQ(state.server_state, pack::ServerState::Off);
    }
}

// Starts from a check that passes and breaks one condition per row, so a false result can be
// traced to that condition.
TEST(PackReady, each_missing_condition_and_a_pack_needing_an_update_keep_it_from_running) {
    // Every condition is written out instead of relying on the defaults, so that a changed default
    // cannot make a row fail for another reason.
    pack::FeatureCheck ready;
    ready.wsl_state = 2;
    ready.virtualization_on = true;
    ready.pack_registered = true;
    ready.vmp_state = 0;
    ready.version_verdict = 0;
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(pack::FeatureCheck&);
        bool runs;
    } cases[] = {
        {"all there", [](pack::FeatureCheck&) {}, true},
        {"no version shown counts as ready", [](pack::FeatureCheck& c) { c.version_verdict = 255; }, true},
        {"an older WSL needs an update", [](pack::FeatureCheck& c) { c.version_verdict = 1; }, false},
        {"virtualization off", [](pack::FeatureCheck& c) { c.virtualization_on = false; }, false},
        {"no WSL version found", [](pack::FeatureCheck& c) { c.wsl_state = 1; }, false},
        {"the platform feature off", [](pack::FeatureCheck& c) { c.vmp_state = 1; }, false},
        {"the platform feature not determined", [](pack::FeatureCheck& c) { c.vmp_state = 2; }, false},
        {"the pack not registered", [](pack::FeatureCheck& c) { c.pack_registered = false; }, false},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row; changing ready itself would carry one row's missing condition
        // into the next.
        pack::FeatureCheck check = ready;
        c.change(check);
        EXPECT_EQ(pack::pack_ready(check), c.runs) << c.name;
    }
    // Without a check nothing is known, and that must count as not ready.
    EXPECT_FALSE(pack::pack_ready(std::nullopt));
}

// Two timers can be pending at once when a server is spared, stops and starts again. The
// generation is what keeps the first timer from ending the second server's time early.
TEST(PackServerWanted, an_older_idle_timer_never_stops_a_server_armed_again_since) {
    pack::PackState state;
    state.server = pack::PackServer{};
    const pack::ServerAction first = pack::reconcile_pack_server(state);
    ASSERT_EQ(first.action, 2);
    // An open dialog spares it: the first timer waits once more.
    state.dialog = pack::main_dialog;
    pack::want_pack_server(state, false);
    ASSERT_EQ(pack::apply_server_event(state, pack::IdleExpired{first.generation}).action, 2);
    // Meanwhile the server stops and starts again, and gets a timer of its own.
    state.dialog = pack::no_dialog;
    // With the dialog closed nothing wants the server any more. Without this call the late expiry
    // below could be held off by server_wanted, and the test would not show that the generation
    // did it.
    pack::want_pack_server(state, false);
    EXPECT_EQ(pack::apply_server_event(state, pack::Stopped{}).action, 0);
    // Puts the state where a server that is gone leaves it, so that the Started event begins from
    // nothing.
    state.server.reset();
    state.server_state = pack::ServerState::Off;
    const pack::ServerAction second = pack::apply_server_event(state, pack::Started{});
    ASSERT_EQ(second.action, 2);
    // The rest of the test depends on this: with equal numbers the two expiries could not be told
    // apart.
    ASSERT_NE(second.generation, first.generation);
    // The first timer's late expiry leaves the new server running.
    EXPECT_EQ(pack::apply_server_event(state, pack::IdleExpired{first.generation}).action, 0);
    EXPECT_TRUE(state.server);
    EXPECT_EQ(state.server_state, pack::ServerState::Running);
    // The old expiry must not disarm the new timer either, or the new server would be left with no
    // timer to stop it.
    EXPECT_TRUE(state.idle_armed);
    // Its own timer stops it.
    EXPECT_EQ(pack::apply_server_event(state, pack::IdleExpired{second.generation}).action, 3);
    EXPECT_FALSE(state.server);
    EXPECT_EQ(state.server_state, pack::ServerState::Off);
}

// Recorded steps of the jobs and what they were asked.
struct RecordedJobs {
    Folder folder;
    pack::SetupOutcome outcome{pack::RestartNeeded{}};
    std::optional<std::string> restart_failure;
    std::uint8_t firmware_result = pack::kRestartAccepted;
    // Every call in order. A text sets the command that continues the set-up, and an empty entry
    // clears it.
    std::vector<std::optional<std::string>> runonce;
    int restarts = 0, firmware_restarts = 0;
    std::optional<bool> removed_keeping;
    std::vector<pack::PackResult> posted;

    // The steps capture this object, so it has to stay in place while a job uses them. They are
    // built anew for each run, but the answers are read when a step is called.
    pack::PackJobSteps steps() {
        pack::PackJobSteps s;
        s.folder = folder.text();
        s.setup = [this](const pack::SetupProgress& progress) {
            progress(pack::kPhaseRootfs, false, 0);
            progress(pack::kPhaseRootfs, true, 0.25f);
            // Just a failure is passed on; anything else set as outcome comes back as
            // RestartNeeded. A test that needs a running server as the outcome has to extend this
            // lambda.
            pack::SetupOutcome copy{pack::RestartNeeded{}};
            if (auto* failure = std::get_if<pack::SetupFailure>(&outcome)) copy = *failure;
            return copy;
        };
        s.restart = [this] {
            ++restarts;
            return restart_failure;
        };
        s.restart_into_firmware = [this] {
            ++firmware_restarts;
            return firmware_result;
        };
        s.set_runonce = [this](std::optional<std::string> command) { runonce.push_back(std::move(command)); };
        s.continue_command = "\"t.exe\" --pack-continue";
        // Packs both arguments into one text so that a test can see them in the result: two ids
        // and 6 give "2@6".
        s.add_settings = [](const std::vector<std::uint8_t>& ids, std::uint32_t memory) {
            return pack::SettingsResult{pack::Added{{std::to_string(ids.size()) + "@" + std::to_string(memory)}}};
        };
        // Always fails, so that the test can follow the error text from here to the posted
        // Removed.
        s.remove = [this](bool keep) -> std::expected<void, std::string> {
            removed_keeping = keep;
            return std::unexpected(std::string("Not removed: busy"));
        };
        s.probe = [] { return pack::HardwareProbe{"LENOVO", false, 1}; };
        return s;
    }
    // Calls the job directly instead of through a thread. The tests read posted as soon as this
    // returns, so a job must have posted all its results by then.
    void run(const pack::PackJob& job) {
        pack::run_pack_job(job, steps(), [this](pack::PackResult result) { posted.push_back(std::move(result)); });
    }
    bool bios_json() const { return fs::exists(folder.path / "bios.json"); }
    // A failed ASSERT leaves this helper but not the test that called it; the test then goes on
    // without the file.
    void write_bios() { ASSERT_TRUE(pack::write_bios_json({"Redis", kSteps}, folder.text())); }
};

// bios.json is written before every run, so the job has to remove it when the set-up got past
// virtualization, and keep it when it did not.
TEST(PackJobs, the_set_up_reports_progress_then_its_outcome_and_keeps_bios_json_only_while_virtualization_is_off) {
    // 0 is virtualization off and 3 another failure. 255 is no failure kind: it leaves the outcome
    // at RestartNeeded, so the loop also covers a run that did not fail.
    for (std::uint8_t kind : {0, 3, 255}) {
        RecordedJobs pc;
        if (kind != 255) pc.outcome = failure_of_kind(kind);
        pc.write_bios();
        pc.run(pack::SetupJob{});
        // Two reports from the recorded set-up and then the outcome, in that order; the pointers
        // below index into these three.
        ASSERT_EQ(pc.posted.size(), 3u);
        const auto* first = std::get_if<pack::SetupProgressed>(&pc.posted[0]);
        const auto* second = std::get_if<pack::SetupProgressed>(&pc.posted[1]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->phase, pack::kPhaseRootfs);
        EXPECT_FALSE(first->known);
        EXPECT_TRUE(second->known);
        EXPECT_FLOAT_EQ(second->fraction, 0.25f);
        ASSERT_TRUE(std::holds_alternative<pack::SetupOutcome>(pc.posted[2]));
        EXPECT_EQ(pc.bios_json(), kind == 0) << int(kind);
    }
}

// A restart that works has nothing to report, because the PC goes down. One that fails is posted
// as a set-up outcome, so it is shown the same way as other set-up failures.
TEST(PackJobs, a_plain_restart_reports_only_its_failure) {
    RecordedJobs pc;
    pc.run(pack::RestartJob{});
    EXPECT_EQ(pc.restarts, 1);
    EXPECT_TRUE(pc.posted.empty());
    pc.restart_failure = "Windows didn't restart. Restart your PC from the Start menu.";
    pc.run(pack::RestartJob{});
    ASSERT_EQ(pc.posted.size(), 1u);
    const auto& outcome = std::get<pack::SetupOutcome>(pc.posted[0]);
    const auto& failure = std::get<pack::SetupFailure>(outcome);
    // The message is split after its first sentence, which becomes the title without its full
    // stop. The rest becomes the text, with a sentence about going on added, and the detail keeps
    // the whole message.
    EXPECT_EQ(failure.title, "Windows didn't restart");
    EXPECT_EQ(failure.text, "Restart your PC from the Start menu. tessaloo goes on by itself after.");
    EXPECT_EQ(failure.detail, *pc.restart_failure);
    EXPECT_EQ(failure.kind, 3);
    EXPECT_EQ(failure.phase, pack::kPhaseRestart);
}

// The steps and the continue command have to be in place before the restart, since nothing can be
// saved once it begins. They are taken back just when the user closes the prompt.
TEST(PackJobs, the_firmware_restart_keeps_its_help_and_undoes_it_when_the_prompt_is_closed) {
    struct Case {
        bool can;
        std::uint8_t firmware_result;
        // Read by the plain restart alone, so it has an effect just in the rows where can is
        // false.
        std::optional<std::string> plain_failure;
        std::uint8_t result;
        bool bios_kept;
        // 1 means that the command was set and left; 2 means that it was set and then cleared.
        std::size_t runonce_calls;
    };
    // A failed restart keeps both the file and the command, because the user can still restart by
    // hand and will need the help then. In the last row the plain restart answers "no", which the
    // job turns into kRestartFailed.
    const Case cases[] = {
        {true, pack::kRestartAccepted, std::nullopt, pack::kRestartAccepted, true, 1},
        {true, pack::kRestartPromptClosed, std::nullopt, pack::kRestartPromptClosed, false, 2},
        {true, pack::kRestartFailed, std::nullopt, pack::kRestartFailed, true, 1},
        {false, pack::kRestartAccepted, std::nullopt, pack::kRestartAccepted, true, 1},
        {false, pack::kRestartAccepted, "no", pack::kRestartFailed, true, 1},
    };
    for (const Case& c : cases) {
        RecordedJobs pc;
        pc.firmware_result = c.firmware_result;
        pc.restart_failure = c.plain_failure;
        pc.run(pack::FirmwareRestartJob{{"Redis", kSteps}, c.can});
        ASSERT_EQ(pc.posted.size(), 1u);
        EXPECT_EQ(std::get<pack::FirmwareRestarted>(pc.posted[0]).result, c.result);
        // Exactly one way is tried. When the firmware restart fails, the job does not fall back to
        // a plain one, which would bring the PC up without opening its settings.
        EXPECT_EQ(pc.firmware_restarts, c.can ? 1 : 0);
        EXPECT_EQ(pc.restarts, c.can ? 0 : 1);
        EXPECT_EQ(pc.bios_json(), c.bios_kept);
        if (c.bios_kept) {
            EXPECT_EQ(pack::read_bios_steps(pc.folder.text()), kSteps);
        }
        ASSERT_EQ(pc.runonce.size(), c.runonce_calls);
        EXPECT_EQ(pc.runonce[0], "\"t.exe\" --pack-continue");
        if (c.runonce_calls == 2) {
            EXPECT_EQ(pc.runonce[1], std::nullopt);
        }
    }
}

// Three jobs share one recorder, so their results appear in posted in the order they were run.
TEST(PackJobs, settings_removal_and_probe_hand_back_their_results) {
    RecordedJobs pc;
    pc.run(pack::SettingsJob{{0, 2}, 6});
    pc.run(pack::RemoveJob{true});
    pc.run(pack::BiosJob{});
    ASSERT_EQ(pc.posted.size(), 3u);
    EXPECT_EQ(std::get<pack::Added>(std::get<pack::SettingsResult>(pc.posted[0])).settings,
              (std::vector<std::string>{"2@6"}));
    // The flag has to reach the step unchanged, since it decides whether the user's data is kept.
    EXPECT_EQ(pc.removed_keeping, true);
    EXPECT_EQ(std::get<pack::Removed>(pc.posted[1]).error, "Not removed: busy");
    EXPECT_EQ(std::get<pack::HardwareProbe>(pc.posted[2]).maker, "LENOVO");
}

// Both restart jobs share one name, while the others here have their own. The name for stopping a
// server is checked with the removal in the messages test.
TEST(PackJobs, each_job_runs_on_its_named_thread) {
    EXPECT_EQ(pack::pack_job_name(pack::SetupJob{}), "pack-setup");
    EXPECT_EQ(pack::pack_job_name(pack::RestartJob{}), "pack-restart");
    EXPECT_EQ(pack::pack_job_name(pack::FirmwareRestartJob{}), "pack-restart");
    EXPECT_EQ(pack::pack_job_name(pack::SettingsJob{}), "pack-settings");
    EXPECT_EQ(pack::pack_job_name(pack::RemoveJob{}), "pack-remove");
    EXPECT_EQ(pack::pack_job_name(pack::BiosJob{}), "pack-bios");
}

}  // namespace
