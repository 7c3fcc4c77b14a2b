// The pack's set-up machine driven by recorded platform answers, in a pack
// folder of the test's own.
#include "space/linux/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/random.h"
#include "tests/space/linux/fakeserver.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named from six random bytes, so runs side by side don't meet each
// other's setup.json. EXPECT is used because ASSERT returns from its function, which a constructor
// doesn't allow. The destructor passes an error_code so that a failed clean-up can't throw.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-setup-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

constexpr std::uint64_t GiB = 1ull << 30;

// A PC as recorded answers, and what the run asked of it.
struct RecordedPc {
    // The defaults describe a PC with the feature and WSL in place and only the pack absent, so an
    // unchanged run goes through space, rootfs, import and start.
    pack::FeatureCheck check{2, {3, 0, 5, 0}, true, false, false, 0, 0};
    std::uint64_t boot = 1'700'000'000;
    pack::SpaceCheck space{100 * GiB, "C:", 16 * GiB};
    // 0 lets the run go on, 3010 is the Windows installer code for success that still needs a
    // restart, and the failing codes have their own test.
    int admin_exit = 0;
    bool registered = false;
    bool import_fails = false;
    std::uint16_t server_port = 0;
    std::string token = "t";

    // Grows over several runs. Only phases is emptied by run, so a test that runs twice clears
    // this itself between the runs.
    std::vector<std::string> asked;
    std::vector<std::uint8_t> phases;
    std::vector<bool> continues;

    // The callbacks hold this and read the fields when called, so a test can change a field
    // between runs and the next run sees it. The object has to outlive the platform it gave out.
    pack::SetupPlatform platform() {
        pack::SetupPlatform p;
        p.check_features = [this] { return check; };
        p.boot_time = [this] { return boot; };
        p.check_space = [this] {
            asked.push_back("space");
            return space;
        };
        p.download_installer = [this](const pack::ProgressSink& sink) -> std::expected<std::string, pack::DownloadFailure> {
            asked.push_back("installer");
            sink(true, 0.5f);
            return "C:\\pack\\wsl.3.0.5.0.x64.msi";
        };
        p.admin_step = [this](std::uint8_t vmp, const std::optional<std::string>& installer) -> std::expected<int, pack::AdminFailure> {
            // Records the feature state and the installer's path, with "-" where there is none, so
            // "admin 1 -" means the step ran without an installer.
            asked.push_back("admin " + std::to_string(vmp) + " " + installer.value_or("-"));
            return admin_exit;
        };
        p.continue_after_restart = [this](bool on) {
            continues.push_back(on);
            return true;
        };
        p.fetch_rootfs = [this](const pack::ProgressSink&) -> std::expected<std::string, pack::DownloadFailure> {
            asked.push_back("rootfs");
            return "C:\\pack\\kept.tar";
        };
        p.registered = [this] { return registered; };
        p.import = [this](const std::string& archive) -> std::expected<void, std::string> {
            asked.push_back("import " + archive);
            if (import_fails) {
                // The name is taken although the import failed, so a test finds registered false
                // again only if the set-up itself calls unregister.
                registered = true;  // half-imported
                return std::unexpected(std::string("The disk is full."));
            }
            registered = true;
            return {};
        };
        p.unregister = [this] {
            asked.push_back("unregister");
            registered = false;
        };
        p.start = [this]() -> std::expected<pack::PackServer, std::string> {
            asked.push_back("start");
            pack::PackServer server;
            server.port = server_port;
            server.token = token;
            server.vm_id_known = true;
            // Short waits, the longest 2 seconds, so a run whose server can't be reached still
            // ends quickly.
            server.times = {std::chrono::milliseconds(200), std::chrono::milliseconds(50), std::chrono::milliseconds(2000),
                            std::chrono::milliseconds(300), std::chrono::milliseconds(5)};
            // The VM route is refused every time, so a link has to come about through server_port.
            server.connect_vm = [](const plat::Guid&, const plat::Guid&, std::chrono::milliseconds) {
                return std::expected<plat::TcpStream, std::string>(std::unexpected(std::string("no VM here")));
            };
            return server;
        };
        // Linking isn't recorded: the real check_pack_link talks to whatever listens on the port,
        // which is why the tests that expect a link start a FakeServer.
        p.link = [](pack::PackServer& server) { return pack::check_pack_link(server); };
        return p;
    }
    // The folder is the only thing that carries set-up state from one run to the next. Calling run
    // again with the same folder therefore plays the program being started again.
    pack::SetupOutcome run(const Folder& folder) {
        phases.clear();
        return pack::run_pack_setup(folder.path.string(), platform(),
                                    [this](std::uint8_t phase, bool known, float) {
                                        // Reports with a known fraction are dropped, so phases
                                        // lists the steps begun and not every bit of download
                                        // progress.
                                        if (!known) phases.push_back(phase);
                                    });
    }
};

// Null when the outcome is a server or a restart. The pointer leads into the outcome, so callers
// keep that in a local variable first.
const pack::SetupFailure* failure_of(const pack::SetupOutcome& outcome) {
    return std::get_if<pack::SetupFailure>(&outcome);
}

}  // namespace

// Three runs over one folder: the first ends in a restart, the second comes before the restart has
// happened, and the third carries on from the stored phase to a linked server.
TEST(PackSetup, a_clean_pc_reaches_a_linked_server_across_one_restart) {
    Folder folder;
    FakeServer server("the-token");
    RecordedPc pc;
    pc.check = {0, {}, true, false, false, 1, 255};  // no WSL, the feature off
    pc.server_port = server.port();
    pc.token = "the-token";
    pc.admin_exit = 3010;

    ASSERT_TRUE(std::holds_alternative<pack::RestartNeeded>(pc.run(folder)));
    // The order matters: disk and memory are looked at before the download, and the installer has
    // to be there before the admin step is given its path.
    EXPECT_EQ(pc.asked, (std::vector<std::string>{"space", "installer", "admin 1 C:\\pack\\wsl.3.0.5.0.x64.msi"}));
    EXPECT_EQ(pc.continues, std::vector<bool>{true});
    // The boot time is stored with the phase, as it's what lets a later run tell whether the PC
    // has restarted since.
    EXPECT_EQ(pack::read_setup_state(folder.path.string()), (pack::SetupState{pc.boot, pack::kPhaseRestart}));

    // Same boot, even with virtualization now reported off: still waiting.
    pc.boot += 119;
    pc.check.virtualization_on = false;
    pc.asked.clear();
    ASSERT_TRUE(std::holds_alternative<pack::RestartNeeded>(pc.run(folder)));
    // The stored phase answers by itself, so not even the disk is looked at while the restart is
    // awaited.
    EXPECT_TRUE(pc.asked.empty());
    EXPECT_EQ(pc.phases, std::vector<std::uint8_t>{pack::kPhaseRestart});

    // After the restart Windows has the feature and WSL.
    pc.boot += 600;
    // The features are asked for again after the restart, so the recorded answer has to change
    // too. With the old one the run would need the admin step again.
    pc.check = {2, {3, 0, 5, 0}, true, false, false, 0, 0};
    pc.asked.clear();
    auto outcome = pc.run(folder);
    ASSERT_TRUE(std::holds_alternative<pack::PackServer>(outcome))
        << (failure_of(outcome) ? failure_of(outcome)->title + " " + failure_of(outcome)->detail : "restart");
    // The single false comes from the third run, which takes back the restart command. The waiting
    // run in between left it alone.
    EXPECT_EQ(pc.continues, (std::vector<bool>{true, false}));
    EXPECT_EQ(pc.asked, (std::vector<std::string>{"space", "rootfs", "import C:\\pack\\kept.tar", "start"}));
    // 4 and 5 are the start and the link, the two phases a ready PC reports. 2 and 3 come before
    // them, for fetching and importing the pack.
    EXPECT_EQ(pc.phases, (std::vector<std::uint8_t>{2, 3, 4, 5}));
    // The boot time is gone from the record, so a later run has no restart to wait for.
    EXPECT_EQ(pack::read_setup_state(folder.path.string()), (pack::SetupState{std::nullopt, pack::kPhaseLink}));
    EXPECT_TRUE(server.saw_line_starting("auth the-token"));
}

TEST(PackSetup, a_ready_pc_runs_only_start_and_link) {
    Folder folder;
    FakeServer server("t");
    RecordedPc pc;
    pc.registered = true;
    // The feature check carries its own flag for the pack, apart from the registered callback.
    // Both are set so that the two answers agree.
    pc.check.pack_registered = true;
    pc.space.memory = 1 * GiB;  // not even looked at
    pc.server_port = server.port();
    EXPECT_TRUE(std::holds_alternative<pack::PackServer>(pc.run(folder)));
    EXPECT_EQ(pc.phases, (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(pc.asked, std::vector<std::string>{"start"});
}

TEST(PackSetup, memory_and_disk_are_checked_before_anything_changes) {
    // The memory limit lies between 3.4 and 3.6 GB, below the 4 GB the message names. One byte
    // under 2 GB of disk is refused though it's shown rounded as "2 GB". With WSL absent the need
    // rises to 2.3 GB, so 2 GB and 100 bytes fails there. An unknown size, 0 for memory or no
    // value for the disk, passes.
    struct Case {
        std::uint64_t memory;
        std::optional<std::uint64_t> free;
        std::uint8_t wsl_state;
        std::string title, text;
    } cases[] = {
        {static_cast<std::uint64_t>(3.4 * GiB), 100 * GiB, 2, "This PC has too little memory for the pack",
         "The pack needs a PC with at least 4 GB of memory, and this one has 3.4 GB. Nothing was changed, and "
         "everything else in tessaloo keeps working."},
        {static_cast<std::uint64_t>(3.6 * GiB), 100 * GiB, 2, "", ""},
        {0, 100 * GiB, 2, "", ""},  // memory not known passes
        {16 * GiB, 2 * GiB - 1, 2, "Not enough free disk space for the pack",
         "It needs 2 GB free on C:, and there's 2 GB. Free up some space, then press Retry. Nothing was changed."},
        // Installing WSL needs room for its installer too.
        {16 * GiB, 2 * GiB + 100, 0, "Not enough free disk space for the pack",
         "It needs 2.3 GB free on C:, and there's 2 GB. Free up some space, then press Retry. Nothing was changed."},
        {16 * GiB, std::nullopt, 0, "", ""},
    };
    for (const Case& c : cases) {
        Folder folder;
        RecordedPc pc;
        pc.space = {c.free, "C:", c.memory};
        pc.check.wsl_state = c.wsl_state;
        // The verdict and the feature state follow wsl_state, so that a PC without WSL looks like
        // the clean one of the first test.
        pc.check.version_verdict = c.wsl_state == 2 ? 0 : 255;
        pc.check.vmp_state = c.wsl_state == 2 ? 0 : 1;
        // Where WSL is absent and the sizes pass, the admin step runs, and this code ends the run
        // in a restart and not in a failure.
        pc.admin_exit = 3010;
        auto outcome = pc.run(folder);
        const pack::SetupFailure* failure = failure_of(outcome);
        if (c.title.empty()) {
            // A passing case may still fail later, as no server listens for it. Only kind 2, the
            // one for memory and disk, would be wrong here. The message reads failure only when
            // the check fails, and then it isn't null.
            EXPECT_TRUE(!failure || failure->kind != 2) << c.memory << " " << failure->title;
            continue;
        }
        ASSERT_TRUE(failure) << c.memory;
        EXPECT_EQ(failure->title, c.title);
        EXPECT_EQ(failure->text, c.text);
        EXPECT_EQ(failure->kind, 2);
        EXPECT_EQ(pc.asked, std::vector<std::string>{"space"});  // nothing else ran
    }
}

TEST(PackSetup, the_admin_steps_exit_codes_and_causes_become_their_messages) {
    // Code 11 has a kind of its own and no detail. The others share kind 3 and keep the exit code
    // in the detail, after a line break.
    struct Case {
        int exit;
        std::string title, detail;
        std::uint8_t kind;
    } cases[] = {
        {11, "Virtual Machine Platform is blocked on this PC", "", 1},
        {5, "The admin step stopped unexpectedly", "\nexit code 5", 3},
        {10, "Windows didn't turn on Virtual Machine Platform", "\nexit code 10", 3},
        {20, "Linux support for Windows didn't download correctly", "\nexit code 20", 3},
        {21, "Windows couldn't install Linux support", "\nexit code 21", 3},
    };
    for (const Case& c : cases) {
        Folder folder;
        RecordedPc pc;
        // Only the feature is off and WSL is present, so the admin step runs without an installer
        // download before it.
        pc.check.vmp_state = 1;
        pc.admin_exit = c.exit;
        auto outcome = pc.run(folder);
        ASSERT_TRUE(failure_of(outcome)) << c.exit;
        EXPECT_EQ(failure_of(outcome)->title, c.title);
        EXPECT_EQ(failure_of(outcome)->detail, c.detail);
        EXPECT_EQ(failure_of(outcome)->kind, c.kind);
        EXPECT_EQ(failure_of(outcome)->phase, pack::kPhaseEnable);
    }
    Folder folder;
    RecordedPc off;
    // Without a stored restart, virtualization being off ends the run at once, before the space
    // check. The first test shows the same answer being passed over while a restart is awaited.
    off.check.virtualization_on = false;
    auto outcome = off.run(folder);
    ASSERT_TRUE(failure_of(outcome));
    EXPECT_EQ(failure_of(outcome)->kind, 0);
    EXPECT_TRUE(off.asked.empty());

    // The recorded admin step returns nothing but exit codes, so these causes are built by hand
    // and turned into messages directly.
    const pack::SetupCause declined = pack::make_cause(pack::CauseKind::prompt_closed);
    EXPECT_EQ(pack::setup_failure(declined, 0).title, "The admin prompt was closed");
    const pack::SetupCause manual = pack::make_cause(pack::CauseKind::manual_install);
    EXPECT_TRUE(pack::setup_failure(manual, 0).manual);
    const pack::SetupCause download = pack::make_cause(pack::CauseKind::download_failed, "curl: (6)");
    // The same cause is worded by its phase: the enable phase downloads Linux support, the rootfs
    // phase the pack.
    EXPECT_EQ(pack::setup_failure(download, pack::kPhaseEnable).title, "Linux support for Windows couldn't be downloaded");
    EXPECT_EQ(pack::setup_failure(download, pack::kPhaseRootfs).title, "The pack couldn't be downloaded");
}

TEST(PackSetup, a_failed_import_leaves_nothing_registered) {
    Folder folder;
    RecordedPc pc;
    pc.import_fails = true;
    auto outcome = pc.run(folder);
    ASSERT_TRUE(failure_of(outcome));
    EXPECT_EQ(failure_of(outcome)->title, "The pack couldn't be installed");
    EXPECT_EQ(failure_of(outcome)->detail, "The disk is full.");
    // Being the last call, it also shows that the server wasn't started after the failed import.
    EXPECT_EQ(pc.asked.back(), "unregister");
    EXPECT_FALSE(pc.registered);
}

TEST(PackSetup, a_damaged_setup_file_starts_again_at_the_feature_check) {
    Folder folder;
    // A member in a wrong form is dropped by itself: a boot time in quotes is lost while the phase
    // beside it stays. Negative, fractional and exponent forms don't count, nor does a number
    // beyond 64 bits such as 99999999999999999999. Text that isn't a JSON object gives the empty
    // state.
    struct Case {
        std::string text;
        pack::SetupState state;
    } cases[] = {
        {"{\"phase\": \"restart\", \"restart_boot\": 1700000000}", {1700000000, pack::kPhaseRestart}},
        // Each member counts only in its own form.
        {"{\"phase\": \"restart\", \"restart_boot\": \"1700000000\"}", {std::nullopt, pack::kPhaseRestart}},
        {"{\"phase\": \"sideways\", \"restart_boot\": -5}", {}},
        {"{\"restart_boot\": 1.5e9}", {}},
        {"{\"restart_boot\": 99999999999999999999}", {}},
        {"not json", {}},
        {"[1]", {}},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, so the file is written out and closed before the next line
        // reads it. Opening it also empties what the case before left.
        std::ofstream(folder.path / "setup.json") << c.text;
        EXPECT_EQ(pack::read_setup_state(folder.path.string()), c.state) << c.text;
    }
    // A run over a damaged file starts from the feature check.
    std::ofstream(folder.path / "setup.json") << "{\"restart_boot\": [";
    RecordedPc pc;
    pc.check.vmp_state = 1;
    pc.admin_exit = 3010;
    EXPECT_TRUE(std::holds_alternative<pack::RestartNeeded>(pc.run(folder)));
    // Reaching the admin step shows that the cut-off text was taken as no record at all, neither
    // as a failure nor as a restart to wait for.
    EXPECT_EQ(pc.asked.back(), "admin 1 -");
}

TEST(PackSetup, sizes_drives_and_boot_times_read_as_the_messages_need) {
    EXPECT_EQ(pack::gigabytes_text(4294967296), "4 GB");
    // 2515271680 / 1073741824 is 2.34, shown with one decimal. A whole number is shown without
    // one, as the 4 GB above.
    EXPECT_EQ(pack::gigabytes_text(2515271680), "2.3 GB");
    EXPECT_EQ(pack::gigabytes_text(0), "0 GB");
    EXPECT_EQ(pack::drive_label("D:\\Users\\a\\pack"), "D:");
    EXPECT_EQ(pack::drive_label("e:"), "E:");
    // Paths without a drive letter, like this one and the network share below, get words that
    // still fit into a message.
    EXPECT_EQ(pack::drive_label("/home/a/pack"), "your system drive");
    EXPECT_EQ(pack::drive_label("\\\\server\\share"), "your system drive");
    // The clock is in seconds and the uptime in milliseconds: 1000 less about 400 seconds gives
    // 600. An uptime longer than the clock's value, or a clock below zero, gives 0 and doesn't
    // wrap around.
    EXPECT_EQ(pack::boot_time_from(1000, 400'500), 600u);
    EXPECT_EQ(pack::boot_time_from(100, 400'000), 0u);
    EXPECT_EQ(pack::boot_time_from(-1, 0), 0u);
}
