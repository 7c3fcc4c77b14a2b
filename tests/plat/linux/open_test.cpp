#include "plat/open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../env_fixture.h"
#include "core/file.h"
#include "core/path.h"

namespace fs = std::filesystem;

namespace {

// A folder with stand-ins for xdg-open and an editor: each writes the
// arguments it was given, each ended by a NUL byte, to its log.
class FakeOpeners {
public:
    FakeOpeners() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("tessaloo-open-" + std::string(info->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "files");
        script("xdg-open", "opened.log");
        script("fake-editor", "edited.log");
        env_.set("PATH", (root_ / "bin").string() + ":" + plat::env("PATH").value_or("/usr/bin:/bin"));
    }
    ~FakeOpeners() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string editor() const { return (root_ / "bin" / "fake-editor").string() + " -g"; }
    std::string file(const std::string& name) const {
        std::string path = (root_ / "files" / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    std::string files_dir() const { return (root_ / "files").string(); }

    // The arguments the opener was given; empty when it never ran.
    std::vector<std::string> wait_for(const std::string& log) const {
        fs::path path = root_ / log;
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto bytes = core::read_file(path.string());
        fs::remove(path);
        std::vector<std::string> args;
        if (!bytes) return args;
        for (std::size_t start = 0, end; (end = bytes->find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(bytes->substr(start, end - start));
        return args;
    }

private:
    void script(const std::string& name, const std::string& log) const {
        std::string target = (root_ / log).string();
        std::ofstream(root_ / "bin" / name) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << target << ".tmp'\nmv '" << target
                                            << ".tmp' '" << target << "'\n";
        fs::permissions(root_ / "bin" / name, fs::perms::owner_all);
    }

    fs::path root_;
    ScopedEnv env_;
};

constexpr std::string_view kNoOpener =
    "xdg-open, which tessaloo opens the browser with, is not installed. Install the xdg-utils package "
    "(on Debian or Ubuntu: sudo apt install xdg-utils) and try again.";

}  // namespace

TEST(OpenLink, urls_go_to_xdg_open_unchanged) {
    FakeOpeners fake;
    const std::string hostile = "https://example.com/?a=1&b=$(touch pwned);c|d'\"e";
    ASSERT_EQ(plat::open_link(core::LinkUrl{hostile}, std::nullopt), plat::OpenOutcome::Started);
    EXPECT_EQ(fake.wait_for("opened.log"), std::vector<std::string>{hostile});
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(OpenLink, files_go_to_the_editor_as_one_word_each_without_a_shell) {
    FakeOpeners fake;
    for (std::string name : {"plain.rs", "with space.rs", "quote\"s.rs", "semi;colon.rs", "dollar$(touch pwned).rs",
                             "line\nfeed.rs", "back`tick`.rs", "single'quote.rs"}) {
        std::string path = fake.file(name);
        ASSERT_EQ(plat::open_link(core::LinkFile{path, "42"}, fake.editor()), plat::OpenOutcome::Started) << name;
        EXPECT_EQ(fake.wait_for("edited.log"), (std::vector<std::string>{"-g", path + ":42"})) << name;
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(fake.files_dir() + "/pwned"));
}

TEST(OpenLink, refuses_editor_commands_with_command_processor_characters) {
    FakeOpeners fake;
    for (std::string name : {"a&b.rs", "a|b.rs", "100%.rs", "a>b.rs", "a<b.rs", "a^b.rs"}) {
        std::string path = fake.file(name);
        EXPECT_EQ(plat::open_link(core::LinkFile{path, std::nullopt}, fake.editor()), plat::OpenOutcome::Refused) << name;
    }
    EXPECT_EQ(plat::open_link(core::LinkFile{fake.file("ok.rs"), std::nullopt}, fake.editor() + " >log"),
              plat::OpenOutcome::Refused);
    // Nothing ran: the next run's log is the only one.
    ASSERT_EQ(plat::open_link(core::LinkFile{fake.file("ok.rs"), std::nullopt}, fake.editor()), plat::OpenOutcome::Started);
    EXPECT_EQ(fake.wait_for("edited.log"), (std::vector<std::string>{"-g", fake.files_dir() + "/ok.rs"}));
}

TEST(OpenLink, without_an_editor_the_folder_holding_the_file_is_shown) {
    FakeOpeners fake;
    std::string path = fake.file("shown.txt");
    for (std::optional<std::string_view> editor : {std::optional<std::string_view>(), std::optional<std::string_view>(" \t")}) {
        ASSERT_EQ(plat::open_link(core::LinkFile{path, "3"}, editor), plat::OpenOutcome::Started);
        EXPECT_EQ(fake.wait_for("opened.log"), std::vector<std::string>{fake.files_dir()});
    }
}

TEST(OpenLink, a_missing_opener_is_said_in_plain_words) {
    FakeOpeners fake;
    auto result = plat::open_link(core::LinkFile{fake.file("x.rs"), "7"}, "/nonexistent/editor");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "The editor \"/nonexistent/editor\" was not found. Check the editor setting in config.toml.");
    // Without xdg-open on PATH a web address says what to install.
    ScopedEnv only;
    only.set("PATH", fake.files_dir());
    result = plat::open_link(core::LinkUrl{"https://example.com/"}, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("sudo apt install xdg-utils"), std::string::npos) << result.error();
    EXPECT_EQ(result.error().find("Url("), std::string::npos) << "no developer's form of the link";
}

TEST(OpenPage, the_page_goes_to_xdg_open_alone_and_a_failure_it_reports_later_is_said) {
    FakeOpeners fake;
    const std::string page = fake.file("tessaloo-preview-1.html");
    std::mutex lock;
    std::condition_variable said;
    std::vector<std::string> failures;
    auto failed = [&](std::string words) {
        std::lock_guard held(lock);
        failures.push_back(std::move(words));
        said.notify_all();
    };
    ASSERT_TRUE(plat::open_page_in_browser(page, failed).has_value());
    EXPECT_EQ(fake.wait_for("opened.log"), std::vector<std::string>{page});

    // An opener that ends with xdg-open's "no tool found" status.
    const fs::path opener = fs::path(fake.files_dir()).parent_path() / "bin" / "xdg-open";
    std::ofstream(opener, std::ios::trunc) << "#!/bin/sh\nexit 3\n";
    fs::permissions(opener, fs::perms::owner_all);
    ASSERT_TRUE(plat::open_page_in_browser(page, failed).has_value());
    std::unique_lock held(lock);
    ASSERT_TRUE(said.wait_for(held, std::chrono::seconds(20), [&] { return !failures.empty(); }))
        << "the opener's failure was never said";
    EXPECT_EQ(failures, std::vector<std::string>{"xdg-open found no browser to open it with"});

    // One that cannot be started at all is said at once.
    held.unlock();
    fs::remove(opener);
    ScopedEnv only;
    only.set("PATH", fs::path(opener).parent_path().string());
    const auto missing = plat::open_page_in_browser(page, failed);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), kNoOpener);
}

// A service's page: the address goes to xdg-open as it is; a failure the
// opener reports later is said, and a missing opener is said in plain
// words that name what to install, never as a developer's line.
TEST(OpenAddress, an_address_goes_to_xdg_open_and_a_browser_that_did_not_start_is_said_in_plain_words) {
    FakeOpeners fake;
    std::mutex lock;
    std::condition_variable said;
    std::vector<std::string> failures;
    auto failed = [&](std::string words) {
        std::lock_guard held(lock);
        failures.push_back(std::move(words));
        said.notify_all();
    };
    const std::string address = "http://localhost:5173/?a=1&b=$(touch pwned)";
    ASSERT_TRUE(plat::open_address_in_browser(address, failed).has_value());
    EXPECT_EQ(fake.wait_for("opened.log"), std::vector<std::string>{address});
    EXPECT_FALSE(plat::open_address_in_browser("file:///etc/passwd", failed).has_value());

    const fs::path opener = fs::path(fake.files_dir()).parent_path() / "bin" / "xdg-open";
    std::ofstream(opener, std::ios::trunc) << "#!/bin/sh\nexit 4\n";
    fs::permissions(opener, fs::perms::owner_all);
    ASSERT_TRUE(plat::open_address_in_browser(address, failed).has_value());
    {
        std::unique_lock held(lock);
        ASSERT_TRUE(said.wait_for(held, std::chrono::seconds(20), [&] { return !failures.empty(); }))
            << "the opener's failure was never said";
        EXPECT_EQ(failures, std::vector<std::string>{"xdg-open could not start the browser"});
    }

    fs::remove(opener);
    ScopedEnv only;
    only.set("PATH", fs::path(opener).parent_path().string());
    const auto missing = plat::open_address_in_browser(address, failed);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), kNoOpener);
}
