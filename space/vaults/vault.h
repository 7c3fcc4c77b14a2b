#pragma once
// The vault of a project folder: its environment, configuration and
// database files, the dependencies its manifests declare, and the sizes of
// its agent instruction files, gathered in one pass over the folder tree.
// Runs on a background thread and touches nothing shared; the caller hands
// the result to the UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/classify.h"
#include "space/vaults/manifest.h"

namespace vaults {

struct VaultFile {
    std::string path;  // relative to the project folder, '/' between components
    core::VaultCategory category;

    friend bool operator==(const VaultFile&, const VaultFile&) = default;
};

struct VaultDependency {
    std::string name;
    std::string version;  // possibly empty
    bool dev = false;
    std::string manifest;   // path of the manifest that declared it
    std::string ecosystem;  // "npm", "cargo", ...
};

struct VaultScan {
    std::vector<VaultFile> files;  // at most max_files
    std::vector<VaultDependency> dependencies;  // one per ecosystem and name
    std::vector<Manifest> manifests;            // in the order of files
    std::uint64_t claude_md_size = 0;
    std::uint64_t agents_md_size = 0;
    bool truncated = false;  // the file limit stopped the collection

    static constexpr std::size_t max_files = 300;
    // Folder levels entered below the project folder.
    static constexpr int max_depth = 3;
};

// Never fails: what cannot be listed or read is left out. Symbolic links
// and junctions are never followed, and heavy folders (node_modules,
// target, .git, ...) are never entered.
VaultScan vault_scan(const std::string& project_folder);

// The names of the project's environment files, found by the same walk and
// in the same order; no file is opened. `truncated` as in VaultScan.
struct VaultFiles {
    std::vector<std::string> env_paths;
    bool truncated = false;
};
VaultFiles collect_vault_files(const std::string& project_folder);

// For each manifest the scan would read (its files as vault_scan finds them)
// that the project reader refuses: "requirements.txt was not read (why); its
// dependencies are not listed", for a notice.
std::vector<std::string> unread_manifests(const std::string& project_folder);

}  // namespace vaults
