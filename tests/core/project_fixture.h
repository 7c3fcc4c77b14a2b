/*
 * Gives a test a folder that lives as long as the fixture object, with helpers that take paths
 * relative to it as UTF-8.
 */
#pragma once
// A fresh project folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

class ProjectFolder {
public:
    ProjectFolder() {
        // Only valid while a test runs: outside one there is no current test info to take the
        // names from.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = make_unique_temp_folder("tessaloo-project-" + std::string(info->test_suite_name()) + "-" + info->name());
    }
    ~ProjectFolder() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder when it is destroyed.
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    std::string dir() const { return core::path_to_utf8(path_); }
    std::string file(const std::string& relative) const { return core::path_to_utf8(path_ / core::path_from_utf8(relative)); }
    void write(const std::string& relative, const std::string& text) const {
        // A failure leaves only this helper; the calling test runs on.
        ASSERT_TRUE(core::write_file_atomic(file(relative), text));
    }
    std::string read(const std::string& relative) const {
        auto text = core::read_file(file(relative));
        return text ? *text : "<unreadable>";
    }
    bool exists(const std::string& relative) const {
        std::error_code ec;
        return std::filesystem::exists(path_ / core::path_from_utf8(relative), ec);
    }

private:
    std::filesystem::path path_;
};
