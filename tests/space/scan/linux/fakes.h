#pragma once
// Fake programs for the probe and installer tests: small shell scripts in a
// folder of the test's own, which the test puts first on the PATH it hands
// over. Removed with the folder when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/temp_folder.h"

namespace scan::test {

struct FakeFolder {
    std::filesystem::path path;
    FakeFolder() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = make_unique_temp_folder("tessaloo-probe-" + std::string(info->name()));
    }
    ~FakeFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    FakeFolder(const FakeFolder&) = delete;
    FakeFolder& operator=(const FakeFolder&) = delete;

    std::string text() const { return path.string(); }
    // The folder first, then the system's own programs that scripts use.
    std::string first_on_path() const { return text() + ":/usr/bin:/bin"; }
    std::string file(const std::string& name) const { return (path / name).string(); }

    // A script `name` running `body` under /bin/sh, executable unless told.
    void program(const std::string& name, const std::string& body, bool executable = true) const {
        std::ofstream(path / name) << "#!/bin/sh\n" << body << "\n";
        using std::filesystem::perms;
        std::filesystem::permissions(path / name, executable ? perms::owner_all : perms::owner_read | perms::owner_write);
    }
};

}  // namespace scan::test
