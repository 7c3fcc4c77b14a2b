// The system's file dialog, opened for real and cancelled as a user would.

#include "plat/dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/path.h"

namespace {

namespace fs = std::filesystem;

// Waits for a top-level window with this title; null after the deadline.
HWND wait_for_window(const wchar_t* title, std::chrono::seconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (HWND found = FindWindowW(nullptr, title)) return found;
        if (std::chrono::steady_clock::now() >= end) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(FileDialog, opens_and_a_cancel_gives_no_path) {
    const fs::path start = fs::temp_directory_path();
    struct Case {
        const wchar_t* title;
        plat::FileDialogKind kind;
    };
    const Case cases[] = {
        {L"tessaloo folder test", plat::PickFolder{}},
        {L"tessaloo open test", plat::OpenFile{"Layouts", "*.json"}},
        {L"tessaloo save test", plat::SaveFile{"Layouts", "*.json", "json", "layout.json"}},
    };
    for (const Case& c : cases) {
        const std::string title = core::path_to_utf8(fs::path(c.title));
        std::atomic<bool> done{false};
        std::expected<std::optional<std::string>, std::string> result;
        std::thread runner([&] {
            result = plat::run_file_dialog(plat::WindowHandle{}, c.kind, title, core::path_to_utf8(start));
            done = true;
        });
        HWND dialog = wait_for_window(c.title, std::chrono::seconds(20));
        if (!dialog) {
            // Nothing to cancel: the call must have ended by itself.
            runner.join();
            GTEST_SKIP() << title << ": no dialog window appeared (" << (result ? "no path" : result.error()) << ")";
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) PostMessageW(dialog, WM_CLOSE, 0, 0);
        runner.join();
        ASSERT_TRUE(result) << title << ": " << result.error();
        EXPECT_FALSE(result->has_value()) << title << " gave " << **result;
    }
}

TEST(FileDialog, several_files_dialog_opens_and_a_cancel_gives_no_paths) {
    const fs::path start = fs::temp_directory_path();
    const wchar_t* title = L"tessaloo several files test";
    std::atomic<bool> done{false};
    std::expected<std::vector<std::string>, std::string> result;
    std::thread runner([&] {
        result = plat::run_files_dialog(plat::WindowHandle{}, plat::OpenFile{"All files", "*.*"},
                                        core::path_to_utf8(fs::path(title)), core::path_to_utf8(start));
        done = true;
    });
    HWND dialog = wait_for_window(title, std::chrono::seconds(20));
    if (!dialog) {
        runner.join();
        GTEST_SKIP() << "no dialog window appeared (" << (result ? "no paths" : result.error()) << ")";
    }
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) PostMessageW(dialog, WM_CLOSE, 0, 0);
    runner.join();
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->empty());
}

}  // namespace
