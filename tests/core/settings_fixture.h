/*
 * Gives a test its own settings folder for as long as the fixture object lives, with helpers that
 * address files in it by name.
 */
#pragma once
// A fresh settings folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

class SettingsFolder {
public:
    SettingsFolder() {
        // Needs a running test, since the folder name is made from the names of its suite and
        // test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = make_unique_temp_folder("tessaloo-settings-" + std::string(info->test_suite_name()) + "-" + info->name());
    }
    ~SettingsFolder() {
        // Removal errors are dropped here and do not throw.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string dir() const { return core::path_to_utf8(path_); }
    std::string file(const std::string& name) const { return core::path_to_utf8(path_ / name); }
    void write(const std::string& name, const std::string& text) const { ASSERT_TRUE(core::write_file_atomic(file(name), text)); }
    std::string read(const std::string& name) const {
        // An unreadable file gives a marker text, so a comparison fails visibly without a separate
        // check.
        auto text = core::read_file(file(name));
        return text ? *text : "<unreadable>";
    }

private:
    std::filesystem::path path_;
};
