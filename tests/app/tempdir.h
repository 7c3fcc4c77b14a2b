#pragma once
// A folder made new for one test under the system's temporary folder (its
// name holds the test's name and a random part, so that runs at once never
// share it), removed with everything in it when the test ends. Declared
// before what works in it, it outlives that.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/path.h"
#include "tests/core/temp_folder.h"

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = make_unique_temp_folder("tessaloo-app-" + std::string(info->test_suite_name()) + "-" + info->name());
    }
    // On Windows a folder goes only once no program works in it: a pane the
    // test's App started ends a moment after the App.
    ~TempDir() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while (std::filesystem::remove_all(path, ec), ec && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string text() const { return core::path_to_utf8(path); }
    std::string file(const std::string& name) const { return core::path_to_utf8(path / core::path_from_utf8(name)); }
};
