/*
 * Checks the help for turning on virtualization in the firmware settings, from the texts shown to
 * the restart itself. The PC's maker and processor vendor select the wording of the steps, which
 * are then written to bios.json and read back from there. The restart functions take the command
 * to run as a callback, so the tests supply its outcome and look at its arguments without
 * restarting anything. The file test works in a random temporary folder that goes away with its
 * Folder object.
 */
#include "space/linux/firmware.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plat/random.h"

namespace {

namespace fs = std::filesystem;

// Holds a path two levels below the temporary folder: a parent with a random name and "pack"
// inside it. Neither is created here, so the write under test has to make both.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-bios-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name / "pack";  // made by the write
    }
    // Removes the random parent, not just "pack" inside it. The error_code form reports a failure
    // without throwing, which a destructor must not do.
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path.parent_path(), ignored);
    }
    // Gives the raw bytes, without line end conversion, and an empty string when the file can't be
    // opened.
    std::string read() const {
        std::ifstream in(path / "bios.json", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    fs::path path;
};

}  // namespace

// The expected keys are separated by spaces, and a key of several words would be split there.
// Makers are found under other names too: "Hewlett-Packard" gives HP and "Dynabook Inc." gives
// Toshiba.
TEST(FirmwareHelp, the_maker_table_reads_words_and_the_micro_star_text) {
    struct Case {
        std::string text;
        std::optional<pack::PcMaker> maker;
    } cases[] = {
        {"Dell Inc.", pack::PcMaker{"Dell", "F2"}},
        {"Hewlett-Packard", pack::PcMaker{"HP", "Esc F10"}},
        {"Micro-Star International Co., Ltd.", pack::PcMaker{"MSI", "Del"}},
        {"ASUSTeK COMPUTER INC.", pack::PcMaker{"ASUS", "F2 Del"}},
        {"Dynabook Inc.", pack::PcMaker{"Toshiba", "F2"}},
        {"LENOVO", pack::PcMaker{"Lenovo", "F1 F2"}},
        {"To Be Filled By O.E.M.", std::nullopt},
        {"Dellware", std::nullopt},  // a word, not a part of one
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::find_pc_maker(c.text), c.maker) << c.text;
    // 0 stands for Intel, 1 for AMD under either of its two names, and 2 for any other vendor.
    EXPECT_EQ(pack::cpu_vendor_of("GenuineIntel"), 0);
    EXPECT_EQ(pack::cpu_vendor_of("AMDisbetter!"), 1);
    EXPECT_EQ(pack::cpu_vendor_of("AuthenticAMD"), 1);
    EXPECT_EQ(pack::cpu_vendor_of("HygonGenuine"), 2);
}

// When Windows can restart into the settings, the first step names the button and no key, so the
// Dell case does not mention F2. Otherwise it names the maker's keys, or a general list when the
// maker is unknown. The vendor changes only the name of the setting in the second step.
TEST(FirmwareHelp, the_first_step_follows_the_restart_and_the_maker) {
    struct Case {
        const char* maker;  // null: none
        bool can_restart;
        std::uint8_t vendor;
        std::string first, second;
    } cases[] = {
        {"LENOVO", false, 0,
         "Restart your PC and press F1 or F2 again and again as it starts (on Lenovo PCs), until its settings open.",
         "Find Intel Virtualization Technology (VT-x). It's usually in an \"Advanced\", \"CPU Configuration\" or "
         "\"Security\" menu."},
        {nullptr, false, 1,
         "Restart your PC and press its settings key again and again as it starts (F2, F10, F12, Del, Esc).",
         "Find SVM Mode (AMD-V). It's usually in an \"Advanced\", \"CPU Configuration\" or \"Security\" menu."},
        {"Dell Inc.", true, 2, "Press Restart into BIOS settings. Your PC restarts into its settings.",
         "Find Virtualization Technology. It's usually in an \"Advanced\", \"CPU Configuration\" or \"Security\" menu."},
    };
    for (const Case& c : cases) {
        pack::HardwareProbe probe;
        // Assigned only when there is a text, because a string must not be made from a null
        // pointer.
        if (c.maker) probe.maker = c.maker;
        probe.can_restart_to_firmware = c.can_restart;
        probe.cpu_vendor = c.vendor;
        const auto steps = pack::firmware_help_steps(probe);
        EXPECT_EQ(steps[0], c.first);
        EXPECT_EQ(steps[1], c.second);
        EXPECT_EQ(steps[2], "Set it to Enabled.");
        EXPECT_EQ(steps[3], "Save and exit (often F10). When Windows is back, tessaloo checks again and goes on by itself.");
    }
    // A false first value rules the restart out. With a true one, 0 and 1 as the third value allow
    // it and 2 does not.
    EXPECT_TRUE(pack::can_restart_to_firmware({true, false, 0}));
    EXPECT_TRUE(pack::can_restart_to_firmware({true, true, 1}));
    EXPECT_FALSE(pack::can_restart_to_firmware({true, true, 2}));
    EXPECT_FALSE(pack::can_restart_to_firmware({false, false, 0}));
}

TEST(FirmwareHelp, bios_json_holds_what_then_the_steps_and_reads_back) {
    Folder folder;
    const auto steps = pack::firmware_help_steps({std::nullopt, false, 0});
    ASSERT_TRUE(pack::write_bios_json({"Redis", steps}, folder.path.string()));
    const std::string text = folder.read();
    const std::size_t what = text.find("\"what\": \"Redis\"");
    ASSERT_NE(what, std::string::npos) << text;
    // The order in the file matters here, not just the presence of both keys: "what" has to come
    // before "steps".
    EXPECT_LT(what, text.find("\"steps\"")) << text;
    EXPECT_EQ(pack::read_bios_steps(folder.path.string()), steps);

    // Writes over the file of the first half. Without a name the key is left out altogether, not
    // written as null or empty.
    ASSERT_TRUE(pack::write_bios_json({std::nullopt, steps}, folder.path.string()));
    EXPECT_EQ(folder.read().find("\"what\""), std::string::npos);
    pack::delete_bios_json(folder.path.string());
    EXPECT_EQ(pack::read_bios_steps(folder.path.string()), std::nullopt);

    // This is well-formed JSON, but with one step in place of the full set, so reading has to
    // check the content as well as the syntax.
    std::ofstream(folder.path / "bios.json") << "{\"steps\": [\"one\"]}";
    EXPECT_EQ(pack::read_bios_steps(folder.path.string()), std::nullopt);  // a damaged file shows no steps
}

// Result 0 is declined, 1 failed and 2 accepted. A run that did not start is declined only with
// code 1223 and failed with code 2. One that started also needs exit code 0: {true, 1} is still a
// failure.
TEST(FirmwareHelp, the_restarts_report_declined_failed_and_accepted) {
    struct Case {
        plat::ElevatedRun run;
        std::uint8_t result;
    } cases[] = {{{false, 1223}, 0}, {{false, 2}, 1}, {{true, 1}, 1}, {{true, 0}, 2}};
    for (const Case& c : cases) {
        std::string arguments;
        EXPECT_EQ(pack::restart_into_firmware("C:\\t.exe", [&](std::string_view, std::string_view args) {
                      arguments = std::string(args);
                      return c.run;
                  }),
                  c.result);
        EXPECT_EQ(arguments, "--pack-firmware-restart");
    }
    // Without a program path the result is a failure, even though this callback would report
    // success.
    EXPECT_EQ(pack::restart_into_firmware(std::nullopt, [](std::string_view, std::string_view) {
                  return plat::ElevatedRun{true, 0};
              }),
              1);
    // No message means success. The arguments ask for a restart with no delay.
    std::vector<std::string> seen;
    EXPECT_EQ(pack::restart_pc([&](const std::vector<std::string>& args) {
                  seen = args;
                  return std::optional<int>(0);
              }),
              std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::string>{"/r", "/t", "0"}));
    // An empty exit code means the command gave no result, and the user is told how to restart by
    // hand.
    EXPECT_EQ(pack::restart_pc([](const std::vector<std::string>&) { return std::optional<int>(); }),
              "Windows didn't restart. Restart your PC from the Start menu.");
}
