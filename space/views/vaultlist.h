#pragma once
// What the project walk found for the vaults card, as the page's cards
// read it: the names of the .env files and of the media files. Plain
// values; no file is opened to gather them.

#include <cstdint>
#include <string>
#include <vector>

namespace views {

// The .env files the walk found.
struct VaultList {
    std::vector<std::string> env_paths;  // relative, "/" between names
    bool truncated = false;              // the walk stopped at its file limit
};

struct MediaList {
    bool loaded = false;
    std::uint64_t total = 0;          // media files found
    std::vector<std::string> paths;   // the first ones listed
};

}  // namespace views
