#pragma once
// How much of each programming language a project folder holds, how many
// files and folders it has, and which files are pictures, video, sound or
// fonts. Reads sizes only, never contents; runs on a background thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/files.h"

namespace scan {

// Bounds of the lists that cross to the UI thread; the counts go on past them.
inline constexpr std::size_t kMaxStatsMedia = 500;
inline constexpr std::size_t kMaxStatsFiles = 20000;

struct LanguageShare {
    std::string name;
    std::uint64_t bytes = 0;
    std::uint32_t colour = 0;  // 0xRRGGBB
    friend bool operator==(const LanguageShare&, const LanguageShare&) = default;
};

struct LanguageStats {
    std::vector<LanguageShare> languages;  // with at least one byte, most bytes first, ties by name
    std::vector<std::string> media;        // at most kMaxStatsMedia, in path order
    std::vector<std::string> files;        // at most kMaxStatsFiles, in path order
    std::uint64_t file_count = 0;
    // Folders that hold a counted file at any depth, the project's own not included.
    std::uint64_t folder_count = 0;
    std::uint64_t media_count = 0;
    bool ready = false;  // false only in a record that measured nothing yet
};

enum class MediaKind : std::uint8_t { Picture = 0, Video = 1, Sound = 2, Font = 3 };

// By the extension of the path's last name, in any letter case.
std::optional<MediaKind> media_kind(std::string_view path);

// The size of a listed path, or nothing when it is no longer a file.
using SizeOf = std::function<std::optional<std::uint64_t>(const std::string& path)>;

// Measures `paths` (relative, "/" between names; repeats count once).
LanguageStats measure_files(std::vector<std::string> paths, const SizeOf& size_of);
// The same, with the sizes known (a walk's own).
LanguageStats measure_sized_files(std::vector<SizedFile> files);
// Measures the project's file list (git's, else a walk). Never fails: a
// folder it cannot read gives empty lists and zero counts.
LanguageStats language_stats(std::string_view project);

}  // namespace scan
