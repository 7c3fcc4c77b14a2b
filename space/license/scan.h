#pragma once
// The licence scan of a project: its own licence, and the licences of the
// installed packages its manifests declare, grouped by canonical licence.
// Reads only local files and asks cargo offline; runs off the UI thread and
// never fails as a whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/license/classify.h"
#include "space/license/readers.h"
#include "space/vaults/manifest.h"

namespace license {

struct LicenseGroup {
    std::string license;  // canonical text, or "Local path"
    std::vector<DependencyLicense> packages;  // never empty
    LicenseClass license_class = LicenseClass::Unknown;
    bool operator==(const LicenseGroup&) const = default;
};

struct UnreadEcosystem {
    std::string_view ecosystem;
    std::uint64_t declared = 0;  // distinct names the manifests declare
    UnreadReason reason = UnreadReason::NotInstalled;
    std::string detail;          // the reader's words, when it had some
    bool operator==(const UnreadEcosystem&) const = default;
};

struct LicenseReport {
    std::vector<std::string> sources;
    std::optional<std::string> license;
    LicenseClass license_class = LicenseClass::None;
    std::vector<LicenseGroup> groups;
    std::vector<UnreadEcosystem> unread;
    bool operator==(const LicenseReport&) const = default;
};

inline constexpr std::string_view kEcosystems[] = {"npm", "cargo", "pypi", "go", "composer", "gem", "pub"};

std::vector<std::string> manifest_folders(const std::vector<vaults::Manifest>& manifests, std::string_view ecosystem);
NameSet dev_dependency_names(const std::vector<vaults::Manifest>& manifests, std::string_view ecosystem);

// How the readers reach outside programs; tests put their own cargo in.
struct ScanOptions {
    CargoAsk cargo;
};

LicenseReport scan_licenses(const std::string& project, const std::vector<vaults::Manifest>& manifests,
                            const ScanOptions& options = {});

// The records grouped, ordered as the report shows them.
std::vector<LicenseGroup> group_licenses(std::vector<DependencyLicense> records);

}  // namespace license
