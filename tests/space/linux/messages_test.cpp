// The pack dialogs' messages: what each changes, the action it asks for,
// and the jobs that action starts (through a host that records them).
#include "space/linux/messages.h"

#include <gtest/gtest.h>

namespace {

// The arguments follow the order the table rows use: virtualization, vmp state, wsl state, version
// verdict, registered. check_with(true, 0, 2, 0, true) is the check with nothing left to do, which
// setup_stage reports as 5; the rows below change one value of it at a time to reach an earlier
// stage.
pack::FeatureCheck check_with(bool virtualization, std::uint8_t vmp, std::uint32_t wsl, std::uint8_t verdict,
                              bool registered) {
    pack::FeatureCheck check;
    check.virtualization_on = virtualization;
    check.vmp_state = vmp;
    check.wsl_state = wsl;
    check.version_verdict = verdict;
    check.pack_registered = registered;
    return check;
}

// The defaults matter for comparisons in the offer test: a message built without a name or setting
// equals one whose name is empty and whose setting is 0. Kinds 0 and 14 read the name here, and
// kind 9 reads the setting.
pack::PackMessage message(std::uint8_t kind, std::string name = {}, std::uint8_t setting = 0) {
    return {kind, std::move(name), setting};
}

// Each row runs on a fresh state: before prepares it, apply_pack_message changes it and returns an
// action number, and after inspects what is left. No host takes part, so this test pins the state
// changes and numbers alone; the PackActions tests cover the jobs.
TEST(PackMessages, each_kind_changes_the_state_and_names_its_action) {
    struct Case {
        const char* name;
        pack::PackMessage message;
        std::function<void(pack::PackState&)> before;
        // The number apply_pack_message must return. 2 goes with messages that leave no main
        // action to run, including refused ones such as a second confirm. It does not rule out a
        // job: message 14 returns 2 here, yet run_pack_message starts a probe for it.
        std::uint8_t action;
        std::function<bool(const pack::PackState&)> after;
    };
    // Leaves the default state, so these rows also depend on the defaults: no dialog open, no
    // set-up running, nothing ticked, keep_data false and no hardware probed.
    auto none = [](pack::PackState&) {};
    const Case cases[] = {
        {"0 keeps the name for later", message(0, "Redis"), none, 3,
         [](const pack::PackState& s) { return s.pending_asking == "Redis" && s.dialog == pack::no_dialog; }},
        {"1 opens the main dialog with the pending name", message(1),
         [](pack::PackState& s) { s.pending_asking = "Redis"; s.saw_manual = true; }, 3,
         [](const pack::PackState& s) {
             // The pending name moves rather than being copied: it ends up in asking and
             // pending_asking is empty, so a later opening cannot pick up the same name again.
             return s.dialog == 0 && s.asking == "Redis" && !s.pending_asking && !s.saw_manual;
         }},
        {"1 with virtualization off opens its dialog", message(1),
         [](pack::PackState& s) { s.check = check_with(false, 0, 2, 0, false); }, 3,
         [](const pack::PackState& s) { return s.dialog == 4; }},
        {"3 with virtualization off still opens the manual dialog", message(3),
         [](pack::PackState& s) { s.check = check_with(false, 0, 2, 0, false); s.asking = "Valkey"; }, 3,
         [](const pack::PackState& s) { return s.dialog == 1 && s.asking == "Valkey"; }},
        {"2 forgets the name", message(2), [](pack::PackState& s) { s.pending_asking = "Redis"; }, 2,
         [](const pack::PackState& s) { return !s.pending_asking; }},
        {"4 closes and forgets a pending restart", message(4),
         [](pack::PackState& s) { s.dialog = 0; s.restart_needed = true; }, 2,
         [](const pack::PackState& s) { return s.dialog == pack::no_dialog && !s.restart_needed; }},
        {"5 starts the set-up when none runs", message(5), none, 4,
         [](const pack::PackState& s) { return s.dialog == 0; }},
        {"5 while a set-up runs", message(5), [](pack::PackState& s) { s.progress_kind = 1; }, 2,
         [](const pack::PackState& s) { return s.dialog == 0; }},
        {"6 with saved steps opens the virtualization dialog", message(6),
         [](pack::PackState& s) { s.saved_steps = std::array<std::string, 4>{}; }, 4,
         [](const pack::PackState& s) { return s.dialog == 4; }},
        {"7 restarts", message(7), none, 5, [](const pack::PackState&) { return true; }},
        {"8 opens the settings and clears an old result", message(8),
         [](pack::PackState& s) { s.settings_result = pack::SettingsResult{pack::NotAdded{"x"}}; }, 2,
         [](const pack::PackState& s) { return s.dialog == 2 && !s.settings_result; }},
        {"9 ticks a setting", message(9, {}, 2), [](pack::PackState& s) { s.ticked = {0}; }, 2,
         [](const pack::PackState& s) { return s.ticked == std::vector<std::uint8_t>{0, 2}; }},
        {"9 unticks it again", message(9, {}, 0), [](pack::PackState& s) { s.ticked = {0, 2}; }, 2,
         [](const pack::PackState& s) { return s.ticked == std::vector<std::uint8_t>{2}; }},
        {"10 with nothing ticked does nothing", message(10), none, 2,
         [](const pack::PackState&) { return true; }},
        {"10 adds the ticked settings", message(10), [](pack::PackState& s) { s.ticked = {1}; }, 6,
         [](const pack::PackState&) { return true; }},
        {"11 opens the removal keeping the data", message(11),
         [](pack::PackState& s) { s.remove_error = "old"; }, 2,
         [](const pack::PackState& s) { return s.dialog == 3 && s.keep_data && !s.remove_error; }},
        {"12 flips the tick", message(12), [](pack::PackState& s) { s.keep_data = true; }, 2,
         [](const pack::PackState& s) { return !s.keep_data; }},
        {"13 removes keeping the data", message(13),
         [](pack::PackState& s) { s.keep_data = true; }, 1,
         [](const pack::PackState& s) { return s.removing; }},
        {"13 removes for good", message(13), none, 0, [](const pack::PackState& s) { return s.removing; }},
        {"13 a second confirm does nothing", message(13), [](pack::PackState& s) { s.removing = true; }, 2,
         [](const pack::PackState& s) { return s.removing; }},
        {"14 opens the virtualization dialog for the name", message(14, "Redis"),
         [](pack::PackState& s) { s.pending_asking = "Valkey"; s.notice = "old"; }, 2,
         [](const pack::PackState& s) {
             // The name in the message wins over a pending one: Valkey was waiting, Redis arrives
             // with the message, and Valkey is dropped along with the old notice.
             return s.dialog == 4 && s.asking == "Redis" && !s.pending_asking && !s.notice;
         }},
        {"15 closes and forgets", message(15), [](pack::PackState& s) { s.dialog = 4; s.pending_asking = "x"; }, 2,
         [](const pack::PackState& s) { return s.dialog == pack::no_dialog && !s.pending_asking; }},
        {"16 before the probe does nothing", message(16), none, 2,
         [](const pack::PackState& s) { return !s.restarting; }},
        {"16 restarts once", message(16), [](pack::PackState& s) { s.hardware = pack::HardwareProbe{}; s.notice = "x"; },
         8, [](const pack::PackState& s) { return s.restarting && !s.notice; }},
        {"16 while restarting does nothing", message(16),
         [](pack::PackState& s) { s.hardware = pack::HardwareProbe{}; s.restarting = true; }, 2,
         [](const pack::PackState& s) { return s.restarting; }},
    };
    // The action is compared before after runs, because after reads the state that
    // apply_pack_message has just changed. The row's name is printed on failure, since many rows
    // share these two lines.
    for (const Case& c : cases) {
        pack::PackState state;
        c.before(state);
        EXPECT_EQ(pack::apply_pack_message(state, c.message), c.action) << c.name;
        EXPECT_TRUE(c.after(state)) << c.name;
    }
}

// The stage says which condition is missing, while the step is the position in the strip. Several
// stages share a step: 1, 2 and 3 all map to step 1.
TEST(PackMessages, the_stage_and_step_strip_follow_the_check_and_the_run) {
    struct Case {
        std::optional<pack::FeatureCheck> check;
        // 255 stands for no check yet, and the strip then has no current step, given as -1.
        std::uint8_t stage;
        int step;
    };
    // Each row with a check has at most one unmet condition. For example, vmp state 1 with
    // everything else met gives stage 1, and an unregistered pack gives stage 4 and step 2. With
    // all met the stage is 5 and the step jumps to 4, because step 3 is reached by a running
    // set-up, as shown below.
    const Case cases[] = {
        {std::nullopt, 255, -1},
        {check_with(false, 0, 2, 0, true), 0, 0},
        {check_with(true, 1, 2, 0, true), 1, 1},
        {check_with(true, 0, 1, 0, true), 2, 1},
        {check_with(true, 0, 2, 1, true), 3, 1},
        {check_with(true, 0, 2, 255, false), 4, 2},  // an unknown version counts as current
        {check_with(true, 0, 2, 0, true), 5, 4},
    };
    for (const Case& c : cases) {
        pack::PackState state;
        state.check = c.check;
        EXPECT_EQ(pack::setup_stage(state), c.stage);
        EXPECT_EQ(pack::step_strip_index(state), c.step) << int(c.stage);
    }
    // This state is built up without being reset, so each assertion shows which source wins. The
    // check alone would give 4, a failure in the import phase pulls it to 2, a needed restart
    // overrides that with 1, and a running set-up overrides them all with 3.
    pack::PackState state;
    state.check = check_with(true, 0, 2, 0, true);
    state.failure = pack::SetupFailure{};
    state.failure->phase = pack::kPhaseImport;
    EXPECT_EQ(pack::step_strip_index(state), 2);
    state.restart_needed = true;
    EXPECT_EQ(pack::step_strip_index(state), 1);
    // 0 is a running set-up whose fraction is not known, not the absence of one; that is
    // pack::no_setup.
    state.progress_kind = 0;
    state.progress_phase = pack::kPhaseLink;
    EXPECT_EQ(pack::step_strip_index(state), 3);
}

// A host that records the jobs asked for and answers whether they started.
struct RecordingHost {
    std::vector<pack::PackJob> jobs;
    // Set to false to make start_job refuse. The job is still recorded then, so a test of a
    // refusal should look at the state and not at the length of jobs.
    bool starts = true;
    // The returned host points back at this object, so it must not outlive it. Each call builds a
    // new host, but all of them record into the same jobs. Results and checks are dropped, so a
    // test that needs an answer feeds it in with apply_pack_event.
    pack::PackHost host() {
        pack::PackHost h;
        h.post_result = [](pack::PackResult) {};
        h.post_check = [](pack::FeatureCheck) {};
        h.start_job = [this](pack::PackJob job) {
            jobs.push_back(std::move(job));
            return starts;
        };
        return h;
    }
};

// One state runs through the whole test, and no job ever finishes in it, so the flags set by
// earlier messages stay set for the later ones.
TEST(PackActions, the_actions_start_their_jobs_once) {
    RecordingHost rec;
    pack::PackState state;
    // The last value, 6, is the one that must come out as memory_gb in the settings job.
    state.snapshot = pack::WslSnapshot{{}, 22631, 6};
    pack::run_pack_message(state, message(10), rec.host());
    EXPECT_TRUE(rec.jobs.empty());  // nothing ticked
    state.ticked = {0, 2};
    pack::run_pack_message(state, message(10), rec.host());
    ASSERT_EQ(rec.jobs.size(), 1u);
    // This reference points into rec.jobs, and the next recorded job may reallocate the vector.
    // Read it before sending another message.
    const auto& settings = std::get<pack::SettingsJob>(rec.jobs[0]);
    EXPECT_EQ(settings.ids, (std::vector<std::uint8_t>{0, 2}));
    EXPECT_EQ(settings.memory_gb, 6u);

    // The first confirm sets removing, which makes the second return action 2 and start nothing.
    // Message 11 was not sent, so keep_data still has its default of false and the job removes the
    // data too.
    pack::run_pack_message(state, message(13), rec.host());
    pack::run_pack_message(state, message(13), rec.host());
    ASSERT_EQ(rec.jobs.size(), 2u);  // the second confirm waits for the first
    EXPECT_FALSE(std::get<pack::RemoveJob>(rec.jobs[1]).keep_data);

    pack::run_pack_message(state, message(5), rec.host());
    ASSERT_EQ(rec.jobs.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<pack::SetupJob>(rec.jobs[2]));
    // The set-up is marked as running as soon as its job starts, without waiting for its first
    // progress. That mark is what holds back the second message 5 below.
    EXPECT_EQ(state.progress_kind, 0u);
    pack::run_pack_message(state, message(5), rec.host());
    EXPECT_EQ(rec.jobs.size(), 3u);  // one set-up at a time
}

// The held server moves out of the state into a stop job, and that job must be recorded before the
// removal.
TEST(PackActions, a_removal_stops_the_held_server_on_its_own_thread_first) {
    RecordingHost rec;
    pack::PackState state;
    state.server = pack::PackServer{};
    // The token is a mark: finding it in the job shows that this very server was handed over, not
    // a new empty one.
    state.server->token = "held";
    state.server_state = pack::ServerState::Running;
    pack::run_pack_message(state, message(13), rec.host());
    EXPECT_FALSE(state.server);
    EXPECT_EQ(state.server_state, pack::ServerState::Running);  // the next reconcile sets it
    ASSERT_EQ(rec.jobs.size(), 2u);
    const auto& stop = std::get<pack::StopServerJob>(rec.jobs[0]);
    ASSERT_TRUE(stop.server);
    EXPECT_EQ(stop.server->token, "held");
    EXPECT_EQ(pack::pack_job_name(rec.jobs[0]), "pack-stop");
    EXPECT_TRUE(std::holds_alternative<pack::RemoveJob>(rec.jobs[1]));
}

// Follows the dialog from opening to restart: message 14 starts the probe, the probe's answer
// unlocks message 16, and the restart job carries the name and the steps for that PC.
TEST(PackActions, the_virtualization_dialog_probes_once_and_restarts_with_its_help) {
    RecordingHost rec;
    pack::PackState state;
    pack::run_pack_message(state, message(14, "Redis"), rec.host());
    ASSERT_EQ(rec.jobs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<pack::BiosJob>(rec.jobs[0]));
    EXPECT_TRUE(state.probing);
    pack::run_pack_message(state, message(16), rec.host());  // before the probe answered
    EXPECT_EQ(rec.jobs.size(), 1u);
    // The recording host does not run the probe, so its answer is given by hand. The false result
    // means that no new check is asked for.
    ASSERT_FALSE(pack::apply_pack_event(state, pack::HardwareProbe{"LENOVO", false, 0}));
    pack::run_pack_message(state, message(16), rec.host());
    ASSERT_EQ(rec.jobs.size(), 2u);
    const auto& restart = std::get<pack::FirmwareRestartJob>(rec.jobs[1]);
    // Copied from the probe's answer; the job uses it to choose between a firmware restart and a
    // plain one.
    EXPECT_FALSE(restart.can_restart_to_firmware);
    EXPECT_EQ(restart.help.what, "Redis");
    // The first step depends on the probed maker: LENOVO selects the wording with F1 or F2.
    EXPECT_EQ(restart.help.steps[0],
              "Restart your PC and press F1 or F2 again and again as it starts (on Lenovo PCs), until its settings open.");
}

// Each message sets its waiting flag for a job that is then refused, so the flag has to be taken
// back. If it stayed, no result would ever arrive to clear it, and later messages of that kind
// would be ignored.
TEST(PackActions, a_job_that_cannot_start_leaves_nothing_waiting) {
    RecordingHost rec;
    rec.starts = false;  // a system without WSL
    pack::PackState state;
    pack::run_pack_message(state, message(5), rec.host());
    EXPECT_EQ(state.progress_kind, pack::no_setup);
    pack::run_pack_message(state, message(13), rec.host());
    EXPECT_FALSE(state.removing);
    EXPECT_EQ(state.remove_error, pack::kWindowsOnly);
    pack::run_pack_message(state, message(14, "Redis"), rec.host());
    EXPECT_FALSE(state.probing);
    // The refused probe left no hardware, and message 16 does nothing without it. Setting it here
    // gets past that condition to the refused restart itself.
    state.hardware = pack::HardwareProbe{};
    pack::run_pack_message(state, message(16), rec.host());
    EXPECT_FALSE(state.restarting);
}

// Choices 1 and 3 give two messages whose order counts: message 0 stores the name as pending, and
// the message after it opens the dialog with it. The other way round, the dialog would open before
// the name was there.
TEST(PackOffer, its_choices_become_pack_messages) {
    using Messages = std::vector<pack::PackMessage>;
    EXPECT_EQ(pack::pack_offer_choice(1, "Redis"), (Messages{message(0, "Redis"), message(1)}));
    EXPECT_EQ(pack::pack_offer_choice(3, "Redis"), (Messages{message(0, "Redis"), message(3)}));
    EXPECT_EQ(pack::pack_offer_choice(2, "Redis"), (Messages{message(2)}));
    EXPECT_EQ(pack::pack_offer_choice(14, "Redis and Valkey"), (Messages{message(14, "Redis and Valkey")}));
    EXPECT_EQ(pack::pack_offer_choice(8, "Redis"), (Messages{message(8)})) << "an added server's settings button";
    EXPECT_TRUE(pack::pack_offer_choice(9, "Redis").empty());
}

// The last argument decides whether the pack matters. With false the server is admitted even
// without a check; with true it is admitted when the pack is ready and refused when there is no
// check. In the two calls without a check the name is kept as pending, and with a ready pack it is
// not.
TEST(PackCaches, a_second_of_a_kind_waits_for_the_pack_and_each_names_what_asks_for_it) {
    pack::PackState state;
    EXPECT_TRUE(pack::admit_cache_server(state, "Redis", false));
    EXPECT_EQ(state.pending_asking, "Redis");
    EXPECT_FALSE(pack::admit_cache_server(state, "Valkey", true));
    EXPECT_EQ(state.pending_asking, "Valkey");
    pack::PackState ready;
    ready.check = check_with(true, 0, 2, 255, true);
    EXPECT_TRUE(pack::admit_cache_server(ready, "Redis", true));
    EXPECT_FALSE(ready.pending_asking);
}

// One call does what opening the dialog and pressing set-up would do. The state has no check yet,
// so the set-up must not wait for one.
TEST(PackContinue, a_start_after_the_restart_opens_the_pack_and_runs_the_set_up) {
    RecordingHost rec;
    pack::PackState state;
    pack::continue_pack_setup(state, rec.host());
    EXPECT_EQ(state.dialog, pack::main_dialog);
    ASSERT_EQ(rec.jobs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<pack::SetupJob>(rec.jobs[0]));
}

}  // namespace
