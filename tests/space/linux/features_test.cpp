/*
 * Checks how version numbers are read from text and how the feature check turns a machine's
 * answers into its result. Machine holds those answers as plain fields, and its sources() wraps
 * them in callbacks that check_features calls, so a test sets a field, runs the check and compares
 * the result. The callbacks read the fields at the time of the call, not when sources() was built.
 * Nothing here asks the real system for its state.
 */
#include "space/linux/features.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using pack::Version4;

// A machine as the feature check sees it.
struct Machine {
    bool firmware = true;
    bool hypervisor = false;
    // The raw output, line end included: "1" gives vmp_state 0, "2" gives 1, and "3", no output or
    // noise gives 2.
    std::optional<std::string> powershell = "1\r\n";
    pack::WslRun wsl{true, true, "WSL version: 2.3.26.0\r\nKernel version: 5.15.167.4-1\r\n"};
    bool registered = true;
    // std::less<> lets find() take the string_view it is given without building a std::string
    // first.
    std::map<std::string, std::string, std::less<>> env;
    // Counts the calls, so that a test can tell a skipped query from one whose answer was ignored.
    int powershell_runs = 0;

    // The callbacks keep a pointer to this Machine, so it must outlive the sources and stay where
    // it is.
    pack::FeatureSources sources() {
        pack::FeatureSources s;
        s.firmware_virtualization = [this] { return firmware; };
        s.hypervisor_present = [this] { return hypervisor; };
        s.vmp_install_state = [this] {
            ++powershell_runs;
            return powershell;
        };
        s.run_wsl = [this](const std::vector<std::string>& args) {
            EXPECT_EQ(args, std::vector<std::string>{"--version"});
            return wsl;
        };
        s.pack_registered = [this] { return registered; };
        s.env = [this](std::string_view name) -> std::optional<std::string> {
            auto found = env.find(name);
            if (found == env.end()) return std::nullopt;
            return found->second;
        };
        return s;
    }
};

}  // namespace

// Numbers left out become 0, so "3.0" reads as 3.0.0.0. Spaces around the text and one plus sign
// before a number are accepted. A number must fit 32 bits: 4294967295 passes and 4294967296 makes
// the whole text invalid.
TEST(FeatureVersion, reads_two_to_four_numbers) {
    struct Case {
        std::string text;
        std::optional<Version4> version;
    } cases[] = {
        {"3.0.5.0", Version4{3, 0, 5, 0}},
        {" 2.0.14 ", Version4{2, 0, 14, 0}},
        {"3.0", Version4{3, 0, 0, 0}},
        {"+1.+2", Version4{1, 2, 0, 0}},
        {"4294967295.1", Version4{4294967295u, 1, 0, 0}},
        {"4294967296.1", std::nullopt},
        {"3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2a", std::nullopt},
        {"++1.2", std::nullopt},
        {"1.-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::parse_version4(c.text), c.version) << c.text;
}

// Blank lines are passed over to find the first line with text, but a version on a later line does
// not count. The words around the number are free, so translated output works too.
TEST(FeatureVersion, takes_the_first_dotted_run_of_the_first_line) {
    struct Case {
        std::string output;
        std::optional<Version4> version;
    } cases[] = {
        {"WSL-Version: 2.0.14.0\r\nKernelversion: 5.15\r\n", Version4{2, 0, 14, 0}},
        {"\r\n  \r\nversion de WSL : 3.0.5.0\r\n", Version4{3, 0, 5, 0}},
        {"WSL 2 ..3.0.. build", Version4{3, 0, 0, 0}},  // a bare number is skipped, dots trimmed
        {"WSL 1.2.3.4.5 then 3.0.5.0", std::nullopt},  // the first dotted run decides
        {"Windows Subsystem for Linux\r\nWSL version: 2.0.14.0\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::wsl_version_in(c.output), c.version) << c.output;
}

TEST(FeatureCheck, reads_each_answer_into_its_field) {
    Machine m;
    pack::FeatureCheck ready = pack::check_features(m.sources());
    EXPECT_TRUE(ready.virtualization_on);
    EXPECT_EQ(ready.vmp_state, 0);
    EXPECT_EQ(ready.wsl_state, 2u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(ready.wsl_version, (Version4{2, 3, 26, 0}));
    EXPECT_EQ(ready.version_verdict, 1);  // older than 3.0.5.0
    EXPECT_TRUE(ready.pack_registered);

    struct Case {
        std::string name;
        std::function<void(Machine&)> change;
        std::uint32_t wsl_state;
        std::uint8_t verdict;
        std::uint8_t vmp;
    } cases[] = {
        {"current WSL", [](Machine& m) { m.wsl.text = "WSL version: 3.0.5.0\n"; }, 2, 0, 0},
        {"newer WSL", [](Machine& m) { m.wsl.text = "WSL version: 10.0\n"; }, 2, 0, 0},
        {"wsl.exe missing", [](Machine& m) { m.wsl = {}; }, 0, 255, 0},
        {"wsl.exe failed", [](Machine& m) { m.wsl.success = false; }, 1, 255, 0},
        {"no version on the first line", [](Machine& m) { m.wsl.text = "Usage:\nWSL version: 3.0.5.0\n"; }, 1, 255, 0},
        {"feature off", [](Machine& m) { m.powershell = "2"; }, 2, 1, 1},
        {"feature absent", [](Machine& m) { m.powershell = "3\r\n"; }, 2, 1, 2},
        {"no PowerShell", [](Machine& m) { m.powershell.reset(); }, 2, 1, 2},
        {"PowerShell noise", [](Machine& m) { m.powershell = "1 2"; }, 2, 1, 2},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh Machine, so no case sees the change of another.
        Machine changed;
        c.change(changed);
        const pack::FeatureCheck check = pack::check_features(changed.sources());
        EXPECT_EQ(check.wsl_state, c.wsl_state) << c.name;
        EXPECT_EQ(check.version_verdict, c.verdict) << c.name;
        EXPECT_EQ(check.vmp_state, c.vmp) << c.name;
    }

    // A hypervisor that already runs counts as virtualization on.
    Machine hyperv;
    hyperv.firmware = false;
    hyperv.hypervisor = true;
    EXPECT_TRUE(pack::check_features(hyperv.sources()).virtualization_on);
    hyperv.hypervisor = false;
    EXPECT_FALSE(pack::check_features(hyperv.sources()).virtualization_on);
}

// Each switch replaces an answer: the first turns virtualization off although the firmware reports
// it on, the second gives vmp_state 1.
TEST(FeatureCheck, test_switches_count_only_at_exactly_one) {
    Machine m;
    m.env = {{"TESSALOO_PACK_TEST_FIRMWARE_OFF", "1"}, {"TESSALOO_PACK_TEST_ENABLE_FAIL", "1"}};
    const pack::FeatureCheck both = pack::check_features(m.sources());
    EXPECT_FALSE(both.virtualization_on);
    EXPECT_EQ(both.vmp_state, 1);
    EXPECT_EQ(m.powershell_runs, 0);  // Windows is not asked

    // "true" and "1 " with its trailing space are not "1", so the machine's own answers come back
    // and the PowerShell count goes from 0 to 1.
    m.env = {{"TESSALOO_PACK_TEST_FIRMWARE_OFF", "true"}, {"TESSALOO_PACK_TEST_ENABLE_FAIL", "1 "}};
    const pack::FeatureCheck neither = pack::check_features(m.sources());
    EXPECT_TRUE(neither.virtualization_on);
    EXPECT_EQ(neither.vmp_state, 0);
    EXPECT_EQ(m.powershell_runs, 1);
}

// Spaces and tabs around a name and its case are ignored, but the whole name must match:
// "tessaloo2" is not the pack.
TEST(FeatureCheck, the_pack_is_registered_by_its_name_in_any_case) {
    EXPECT_TRUE(pack::names_hold_pack({"Ubuntu", " TessaLoo\t"}));
    EXPECT_FALSE(pack::names_hold_pack({"tessaloo2", "Ubuntu"}));
    EXPECT_FALSE(pack::names_hold_pack({}));
}
