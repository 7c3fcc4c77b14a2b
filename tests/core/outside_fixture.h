#pragma once
// A private file outside any project, for tests of the links a project folder
// may hold that lead out of it; removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class OutsideFile {
public:
    explicit OutsideFile(const std::string& text) {
        folder_ = std::filesystem::temp_directory_path() / ("tessaloo-outside-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        std::ofstream(path(), std::ios::binary) << text;
    }
    ~OutsideFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path path() const { return folder_ / "private"; }
    // What the file holds now.
    std::string text() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path folder_;
};

// Puts a link at `at` (its folders made) that leads to `target`; false where
// the system makes none, for the test to skip.
inline bool plant_link(const std::filesystem::path& target, const std::filesystem::path& at) {
    std::error_code ec;
    std::filesystem::create_directories(at.parent_path(), ec);
    std::filesystem::create_symlink(target, at, ec);
    return !ec;
}
