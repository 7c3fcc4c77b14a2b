/*
 * Creates a uniquely named folder on construction, lets a test write and read files in it by UTF-8
 * relative names, and deletes it all on destruction.
 */
#pragma once
// A temporary folder for Eco's tests: a project and the agents' homes in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/path.h"

namespace eco_test {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int counter = 0;
        // The random number keeps separate runs apart, the counter two folders of one process.
        path = std::filesystem::temp_directory_path() /
               ("tessaloo-eco-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code error;
        // Owner rights come back first, as a folder without them could not be emptied. The
        // error_code overloads keep failures from throwing out of the destructor.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path, error);
    }
    std::string text() const { return core::path_to_utf8(path); }
    std::string at(std::string_view name) const { return core::path_to_utf8(path / core::path_from_utf8(name)); }
    void write(std::string_view name, std::string_view bytes, bool append = false) const {
        const auto file = path / core::path_from_utf8(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        out << bytes;
    }
    std::string read(std::string_view name) const {
        auto bytes = core::read_file(at(name));
        // A failed read becomes visible text, so a comparison fails with it.
        return bytes ? *bytes : std::string("(unreadable)");
    }
};

}  // namespace eco_test
