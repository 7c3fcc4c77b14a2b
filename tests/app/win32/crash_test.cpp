// The crash path of the windowed program, which has no standard error to
// report to: a fatal error at start still leaves its record in crash.log.
// A conpty.dll beside the program without the pseudo-console functions
// makes the first pane stop the program with its own message.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/crash.h"
#include "core/path.h"
#include "plat/paths.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowedCrash, a_fatal_error_at_start_is_written_to_the_crash_log) {
    const fs::path built = core::path_from_utf8(plat::program_path()).parent_path() / "tessaloo.exe";
    if (!fs::exists(built)) GTEST_SKIP() << "tessaloo.exe is not built beside the tests";
    const fs::path root = fs::temp_directory_path() / "tessaloo-crash-test";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "settings");
    fs::copy_file(built, root / "tessaloo.exe");
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // A library that loads but has none of the three functions.
    fs::copy_file(fs::path(system) / "version.dll", root / "conpty.dll");

    std::wstring line = L"\"" + (root / "tessaloo.exe").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // no standard handles at all, as when started from the desktop
    PROCESS_INFORMATION info{};
    SetEnvironmentVariableW(L"TESSALOO_DIR", (root / "settings").c_str());
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &startup, &info);
    SetEnvironmentVariableW(L"TESSALOO_DIR", nullptr);
    ASSERT_TRUE(started) << GetLastError();
    CloseHandle(info.hThread);

    const fs::path log = root / "settings" / "crash.log";
    std::string record;
    for (int i = 0; i < 600 && record.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        record = read_text(log);
    }
    const bool ended = WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    EXPECT_EQ(record.rfind("unix time ", 0), 0u) << record;
    EXPECT_NE(record.find(std::string(", tessaloo ") + app::program_version + ": "), std::string::npos) << record;
    EXPECT_NE(record.find("ConPTY needs Windows 10 1809 or later\n"), std::string::npos) << record;
    EXPECT_TRUE(ended) << "the program did not end after its fatal error";
    fs::remove_all(root, ec);
}

}  // namespace
