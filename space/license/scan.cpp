/*
 * Builds the licence report: the project's own licence first, then the licences of its
 * dependencies, one ecosystem at a time. Manifests supply the declared names and folders, a reader
 * per ecosystem turns them into records, and group_licenses makes the groups from the records of
 * all ecosystems together. A reader that fails costs only its own ecosystem, which goes to the
 * unread list while the loop carries on.
 */
#include "space/license/scan.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"
#include "space/license/project.h"

namespace license {

namespace {

std::string lower(std::string_view text) { return core::ascii_lower(text); }

}  // namespace

// The part before the last slash, so "web/package.json" gives "web" and a manifest at the root
// gives an empty folder. Only a repeat directly after its twin is dropped, and the order of the
// manifests is kept.
std::vector<std::string> manifest_folders(const std::vector<vaults::Manifest>& manifests, std::string_view ecosystem) {
    std::vector<std::string> folders;
    for (const vaults::Manifest& manifest : manifests) {
        if (manifest.ecosystem != ecosystem) continue;
        const std::size_t slash = manifest.path.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : manifest.path.substr(0, slash);
        if (folders.empty() || folders.back() != folder) folders.push_back(std::move(folder));
    }
    return folders;
}

NameSet dev_dependency_names(const std::vector<vaults::Manifest>& manifests, std::string_view ecosystem) {
    NameSet names;
    for (const vaults::Manifest& manifest : manifests)
        if (manifest.ecosystem == ecosystem)
            for (const core::Dependency& dependency : manifest.dependencies)
                if (dependency.dev) names.insert(dependency.name);
    return names;
}

std::vector<LicenseGroup> group_licenses(std::vector<DependencyLicense> records) {
    std::vector<DependencyLicense> unique;
    std::set<std::tuple<std::string, std::string, std::string_view>> seen;
    // The first record of a name, version and ecosystem stays, with its own licence and dev flag;
    // two versions of one package both stay. The key copies the strings, so moving the record
    // afterwards leaves it intact.
    for (DependencyLicense& record : records)
        if (seen.emplace(record.name, record.version, record.ecosystem).second) unique.push_back(std::move(record));

    std::map<std::string, LicenseGroup> by_license;
    for (DependencyLicense& record : unique) {
        const bool local = record.license == kLocalPath;
        // Spellings with the same canonical text share a group. A local path is no licence, so it
        // skips canonical_license.
        const std::string key = local ? std::string(kLocalPath) : canonical_license(record.license);
        auto [at, fresh] = by_license.try_emplace(key);
        if (fresh) {
            at->second.license = key;
            at->second.license_class = local ? LicenseClass::LocalPath : license_class(record.license);
        }
        at->second.packages.push_back(std::move(record));
    }
    std::vector<LicenseGroup> groups;
    for (auto& [key, group] : by_license) groups.push_back(std::move(group));
    // Largest group first, ties by name without case: MIT with 40, ISC with 7 and Apache-2.0 with
    // 7 come out as MIT, Apache-2.0, ISC.
    std::stable_sort(groups.begin(), groups.end(), [](const LicenseGroup& a, const LicenseGroup& b) {
        if (a.packages.size() != b.packages.size()) return a.packages.size() > b.packages.size();
        return lower(a.license) < lower(b.license);
    });
    for (LicenseGroup& group : groups)
        std::stable_sort(group.packages.begin(), group.packages.end(),
                         [](const DependencyLicense& a, const DependencyLicense& b) { return lower(a.name) < lower(b.name); });
    return groups;
}

LicenseReport scan_licenses(const std::string& project, const std::vector<vaults::Manifest>& manifests,
                            const ScanOptions& options) {
    LicenseReport report;
    ProjectLicense own = project_license(project, manifests);
    report.sources = std::move(own.sources);
    report.license = std::move(own.license);
    report.license_class = own.license_class;

    std::vector<DependencyLicense> records;
    for (std::string_view ecosystem : kEcosystems) {
        NameSet declared;
        for (const vaults::Manifest& manifest : manifests)
            if (manifest.ecosystem == ecosystem)
                for (const core::Dependency& dependency : manifest.dependencies) declared.insert(dependency.name);
        // An ecosystem that declares nothing appears neither in the groups nor as unread.
        if (declared.empty()) continue;
        ReaderResult read;
        if (ecosystem == "npm")
            read = read_npm(project, manifest_folders(manifests, ecosystem), dev_dependency_names(manifests, ecosystem));
        else if (ecosystem == "cargo")
            read = read_cargo(project, options.cargo);
        else if (ecosystem == "pypi")
            read = read_python(project, manifest_folders(manifests, ecosystem), dev_dependency_names(manifests, ecosystem));
        else
            read = std::unexpected(ReadFailure{UnreadReason::NotReadYet, ""});
        if (read) {
            for (DependencyLicense& record : *read) records.push_back(std::move(record));
        } else {
            // The ecosystem view points into kEcosystems, whose literals outlive the report.
            report.unread.push_back({ecosystem, declared.size(), read.error().reason, read.error().detail});
        }
    }
    report.groups = group_licenses(std::move(records));
    return report;
}

}  // namespace license
