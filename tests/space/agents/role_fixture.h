#pragma once
// A project folder and a settings folder of their own for each role test,
// removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

class RoleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = make_unique_temp_folder(std::string("tessaloo-roles-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::create_directories(root_ / "project");
        std::filesystem::create_directories(root_ / "settings");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string project() const { return core::path_to_utf8(root_ / "project"); }
    std::string settings() const { return core::path_to_utf8(root_ / "settings"); }
    std::filesystem::path roles_dir() const { return root_ / "project" / ".tessaloo" / "roles"; }
    std::filesystem::path root() const { return root_; }

    void write_file(std::string_view name, std::string_view text) const {
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(roles_dir() / std::string(name)), text));
    }
    void write_role(std::string_view name, std::string_view text) const {
        write_file(std::string(name) + ".md", text);
    }

private:
    std::filesystem::path root_;
};
