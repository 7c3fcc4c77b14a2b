#pragma once
// A folder made new for one test under the system's temporary folder. Its
// name holds a random part and it is made here (a name already taken is
// never reused), so that two runs of the same tests at once, or two folders
// of one test, never share one.

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

inline std::filesystem::path make_unique_temp_folder(const std::string& prefix) {
    constexpr int kTries = 100;  // each clash means the random name was taken
    std::random_device random;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; attempt < kTries && !ec; ++attempt) {
        std::filesystem::path folder = base / (prefix + "-" + std::to_string(random()) + std::to_string(random()));
        if (std::filesystem::create_directory(folder, ec)) return folder;
    }
    throw std::runtime_error("no new temporary folder for " + prefix + (ec ? ": " + ec.message() : ""));
}
