#pragma once
// Whether an app's dependencies have been installed, judged from its
// folders alone (nothing is run), with the fixed command that installs
// them; and which declared dependencies are missing from the installed ones.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"
#include "space/vaults/manifest.h"

namespace scan {

// A marker this much older than its lock file still counts as fresh:
// installers touch the two a moment apart.
inline constexpr int kInstallSlackSeconds = 2;

// `folder` is the app's folder relative to the project ("" for the root),
// `pm` its package-manager label ("pnpm 9") and `has_dependencies` whether
// its manifest declares any. The command is always one of a fixed few,
// whatever `pm` holds; nothing for a folder that does not lie inside the
// project.
std::optional<InstallHint> check_install(std::string_view project_folder, std::string_view folder,
                                         std::string_view ecosystem, const std::optional<std::string>& pm,
                                         bool has_dependencies);

// The declared dependencies of the "npm" and "pypi" manifests that are not
// installed, sorted by ecosystem and name, each once. A manifest with no
// environment to look in is not checked.
std::vector<MissingDependency> find_absent(std::string_view project_folder,
                                           const std::vector<vaults::Manifest>& manifests);

// The distributions installed in one site-packages folder, as lower-case
// names with "-" and "." turned to "_"; empty when it cannot be listed.
std::set<std::string> read_site_packages(std::string_view folder);

// A Python package name as read_site_packages keeps it.
std::string python_package_key(std::string_view name);

// Whether a path relative to the project stays inside it: no "..", no
// root, no drive and no "\" between names.
bool is_inside_relative_path(std::string_view path);

}  // namespace scan
