/*
 * Checks both ends of the step that needs admin rights: the app, which builds an argument text and
 * starts itself elevated, and the elevated process, which parses those words, runs dism and
 * msiexec and turns their outcomes into one exit code. No real program runs: the launch is a
 * lambda with a chosen result, and the system is a set of recording callbacks. The two ends meet
 * in the argument text and the exit code, so a change to either must be made on both.
 */
#include "space/linux/adminstep.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The elevated side's system as a table of exit codes by program, with the
// calls and deletions it saw.
struct RecordedSystem {
    // A stored nullopt is a program that gave no exit code at all, which is not the same as an
    // absent entry.
    std::map<std::string, std::optional<int>> exits;  // absent: 0
    // Lower case here and upper case in installer_digest below, so the two match only if the
    // comparison ignores case.
    std::optional<std::string> msi_digest = std::string(64, 'a');
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> removed;
    // The callbacks capture this, so the RecordedSystem has to outlive the EnableSystem made from
    // it.
    pack::EnableSystem system() {
        pack::EnableSystem s;
        s.run = [this](const std::string& program, const std::vector<std::string>& args) -> std::optional<int> {
            std::vector<std::string> call{program};
            call.insert(call.end(), args.begin(), args.end());
            calls.push_back(call);
            auto found = exits.find(program);
            return found == exits.end() ? std::optional<int>(0) : found->second;
        };
        s.system_program = [](std::string_view name) { return "C:\\Windows\\System32\\" + std::string(name); };
        s.file_sha256 = [this](std::string_view) { return msi_digest; };
        s.remove_file = [this](std::string_view path) { removed.emplace_back(path); };
        s.installer_digest = std::string(64, 'A');
        return s;
    }
};

// exits is searched by the full path that system_program builds, so these two have to equal it to
// the letter.
constexpr std::string_view kDism = "C:\\Windows\\System32\\dism.exe";
constexpr std::string_view kMsiexec = "C:\\Windows\\System32\\msiexec.exe";

}  // namespace

TEST(AdminStep, the_argument_text_names_the_feature_state_installer_and_fail_switch) {
    // The state number becomes a word: 0 is on, 1 is off and 2 is unknown. The installer's path is
    // quoted because it may contain spaces, as in "a b".
    EXPECT_EQ(pack::admin_step_arguments(0, std::nullopt, false), "--pack-enable --vmp on");
    EXPECT_EQ(pack::admin_step_arguments(1, "C:\\Users\\a b\\wsl.msi", false),
              "--pack-enable --vmp off --msi \"C:\\Users\\a b\\wsl.msi\"");
    EXPECT_EQ(pack::admin_step_arguments(2, std::nullopt, true), "--pack-enable --vmp unknown --fail");
    EXPECT_EQ(pack::continue_command("C:\\Program Files\\tessaloo\\tessaloo.exe"),
              "\"C:\\Program Files\\tessaloo\\tessaloo.exe\" --pack-continue");
    // An unknown path and an empty one both give no command, not a pair of empty quotes with a
    // switch.
    EXPECT_EQ(pack::continue_command(std::nullopt), std::nullopt);
    EXPECT_EQ(pack::continue_command(""), std::nullopt);
}

TEST(AdminStep, a_declined_prompt_is_its_own_cause_and_other_launch_errors_name_their_code) {
    struct Case {
        // If the launch worked, the number is the exit code of the elevated process; if not, it is
        // the Windows error of the launch. 1223 is ERROR_CANCELLED, which Windows reports when the
        // user declines the prompt.
        plat::ElevatedRun run;
        std::string expected;
    } cases[] = {
        {{true, 3010}, "exit 3010"},
        {{true, 0}, "exit 0"},
        {{false, 1223}, "prompt_closed "},
        {{false, 5}, "step_failed Windows error 5"},
    };
    for (const Case& c : cases) {
        std::string seen;
        auto step = pack::run_admin_step("C:\\t\\tessaloo.exe", 1, std::nullopt, false,
                                         [&](std::string_view program, std::string_view args) {
                                             seen = std::string(program) + " " + std::string(args);
                                             return c.run;
                                         });
        // Folds exit code, cause and detail into one string, so that every row needs a single
        // comparison. A declined prompt has an empty detail, which leaves only the space after its
        // name.
        const std::string shown = step ? "exit " + std::to_string(*step)
                                       : std::string(step.error().cause == pack::AdminCause::prompt_closed
                                                         ? "prompt_closed "
                                                         : "step_failed ") +
                                             step.error().detail;
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(seen, "C:\\t\\tessaloo.exe --pack-enable --vmp off");
    }
    // Without its own path the app has nothing to start, so the step must fail before it calls the
    // launcher.
    bool ran = false;
    auto no_path = pack::run_admin_step(std::nullopt, 1, std::nullopt, false, [&](std::string_view, std::string_view) {
        ran = true;
        return plat::ElevatedRun{true, 0};
    });
    EXPECT_FALSE(no_path);
    EXPECT_FALSE(ran);
}

TEST(AdminStep, the_enable_words_are_checked_before_anything_runs) {
    struct Case {
        // These are the words after --pack-enable. A value of --msi that starts with / or - is
        // refused, since msiexec would read it as a switch. --vmp as the last word has no value
        // and is reported as a word that isn't taken.
        std::vector<std::string> words;
        std::string error;  // empty: accepted
    } cases[] = {
        {{"--vmp", "off", "--msi", "C:\\p\\wsl.msi", "--fail"}, ""},
        {{"--vmp", "on"}, ""},
        {{"--vmp", "maybe"}, "--vmp takes on, off or unknown, not maybe"},
        {{"--msi", "C:\\p\\wsl.msi"}, "--pack-enable needs --vmp on, off or unknown"},
        {{"--vmp", "off", "--msi", "/quiet"}, "--msi takes the installer's path, not /quiet"},
        {{"--vmp", "off", "--msi", "-x"}, "--msi takes the installer's path, not -x"},
        {{"--vmp", "off", "--other"}, "--pack-enable doesn't take --other"},
        {{"--vmp"}, "--pack-enable doesn't take --vmp"},
    };
    for (const Case& c : cases) {
        auto request = pack::parse_enable_arguments(c.words);
        EXPECT_EQ(request ? std::string() : request.error(), c.error) << c.words.size();
    }
}

TEST(AdminStep, the_elevated_step_exits_with_the_outcome_of_each_program) {
    struct Case {
        std::string vmp;
        bool msi;
        std::optional<int> dism, msiexec;
        bool digest_matches;
        // 3010 is the Windows code for success with a restart still needed, and it wins over a 0
        // from the other program. A dism failure gives 10, or 11 for its code 1260; a digest that
        // doesn't match gives 20 and a failed msiexec 21.
        int exit;
        // dism runs for off and unknown and is skipped for on, so on with an installer is one run
        // and off with an installer is two.
        std::size_t runs;
    } cases[] = {
        {"off", false, 0, 0, true, 0, 1},
        {"off", false, 3010, 0, true, 3010, 1},
        {"off", false, 1260, 0, true, 11, 1},
        {"off", false, 87, 0, true, 10, 1},
        {"unknown", false, std::nullopt, 0, true, 10, 1},
        {"on", true, 0, 0, true, 0, 1},
        {"on", true, 0, 3010, true, 3010, 1},
        {"off", true, 3010, 0, true, 3010, 2},
        {"on", true, 0, 1603, true, 21, 1},
        {"on", true, 0, std::nullopt, true, 21, 1},
        {"on", true, 0, 0, false, 20, 0},
        {"off", true, 1260, 0, true, 11, 1},  // the installer waits for the feature
    };
    for (const Case& c : cases) {
        RecordedSystem recorded;
        // Both programs get an answer in every row, even one that should not run; the number of
        // recorded calls shows which did.
        recorded.exits[std::string(kDism)] = c.dism;
        recorded.exits[std::string(kMsiexec)] = c.msiexec;
        if (!c.digest_matches) recorded.msi_digest = std::string(64, 'b');
        pack::EnableRequest request{c.vmp, c.msi ? std::optional<std::string>("C:\\p\\wsl.msi") : std::nullopt, false};
        EXPECT_EQ(pack::run_enable_step(request, recorded.system()), c.exit) << c.vmp << c.msi << c.dism.value_or(-1);
        EXPECT_EQ(recorded.calls.size(), c.runs) << c.vmp << c.msi;
        // An installer with the wrong digest is deleted as well as refused, so it can't be picked
        // up again later.
        EXPECT_EQ(recorded.removed.size(), c.digest_matches ? 0u : 1u);
    }
    RecordedSystem recorded;
    pack::run_enable_step({"off", "C:\\p\\wsl.msi", false}, recorded.system());
    ASSERT_EQ(recorded.calls.size(), 2u);
    // The feature comes before the installer that depends on it. Both commands carry /norestart,
    // so a needed restart comes back as 3010 and doesn't happen in the middle of the step.
    EXPECT_EQ(recorded.calls[0], (std::vector<std::string>{std::string(kDism), "/online", "/enable-feature",
                                                           "/featurename:VirtualMachinePlatform", "/all", "/norestart"}));
    EXPECT_EQ(recorded.calls[1],
              (std::vector<std::string>{std::string(kMsiexec), "/i", "C:\\p\\wsl.msi", "/qn", "/norestart"}));

    // Without a published digest no installer is trusted.
    RecordedSystem untrusted;
    pack::EnableSystem system = untrusted.system();
    system.installer_digest.clear();
    EXPECT_EQ(pack::run_enable_step({"on", "C:\\p\\wsl.msi", false}, system), 20);
    EXPECT_TRUE(untrusted.calls.empty());

    RecordedSystem failing;
    // The table would answer 0 for dism, so the 10 comes from the fail switch, which ends the step
    // before any program runs.
    EXPECT_EQ(pack::run_enable_step({"off", std::nullopt, true}, failing.system()), 10);
    EXPECT_TRUE(failing.calls.empty());
}
