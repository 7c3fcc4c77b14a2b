/*
 * Helpers that write files and folders below a test's temporary folder and read them back, taking
 * relative paths in UTF-8.
 */
#pragma once
// Small project trees written by a test: files with their text, and empty
// folders.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/path.h"
#include "tests/app/tempdir.h"

inline void put_file(const TempDir& dir, const std::string& relative, const std::string& text) {
    const auto path = dir.path / core::path_from_utf8(relative);
    // An ofstream does not create missing folders, so they must exist first.
    std::filesystem::create_directories(path.parent_path());
    // Binary keeps each "\n" as one byte on Windows too.
    std::ofstream(path, std::ios::binary) << text;
}

inline void put_folder(const TempDir& dir, const std::string& relative) {
    std::filesystem::create_directories(dir.path / core::path_from_utf8(relative));
}

inline std::string file_text(const TempDir& dir, const std::string& relative) {
    // A file that cannot be opened reads as "", just like an empty one.
    std::ifstream in(dir.path / core::path_from_utf8(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
