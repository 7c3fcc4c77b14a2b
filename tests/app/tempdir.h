#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/path.h"

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("tessaloo-app-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string text() const { return core::path_to_utf8(path); }
    std::string file(const std::string& name) const { return core::path_to_utf8(path / core::path_from_utf8(name)); }
};
