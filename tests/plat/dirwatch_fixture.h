#pragma once
// A folder watch on a fresh temporary folder, and a wait that looks for one
// reported path within a deadline.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "plat/dirwatch.h"
#include "tests/core/temp_folder.h"

class DirWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_unique_temp_folder("tessaloo-dirwatch-" +
                                       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_ / "src");
        auto watch = plat::open_dir_watch(core::path_to_utf8(dir_));
        ASSERT_TRUE(watch) << watch.error().message;
        watch_.emplace(std::move(*watch));
    }
    void TearDown() override {
        watch_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Waits in short steps until the watch reports `name` ("/" between parts)
    // or 10 s pass.
    bool reports(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            plat::WatchResult result = plat::wait_dir_changes(*watch_, 200);
            if (result.kind == plat::WatchResult::Kind::Failed) return false;
            for (std::string path : result.paths) {
                std::replace(path.begin(), path.end(), '\\', '/');
                if (path == name) return true;
            }
        }
        return false;
    }

    std::filesystem::path dir_;
    std::optional<plat::DirWatch> watch_;
};
