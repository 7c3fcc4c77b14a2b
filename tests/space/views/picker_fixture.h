#pragma once
// A temporary folder tree of its own for each folder picker test; a folder
// named "locked" gets its rights back before the tree goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/path.h"

namespace views {

namespace fs = std::filesystem;

class PickerTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("picker-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    void folders(std::initializer_list<const char*> names) {
        for (const char* n : names) fs::create_directories(root_ / core::path_from_utf8(n));
    }
    std::string root() const { return core::path_to_utf8(root_); }
    fs::path root_;
};

}  // namespace views
