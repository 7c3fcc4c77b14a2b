#pragma once
// The licence of the project itself: its licence files, recognised by their
// wording, beat the licence field of its manifests; a manifest field beats
// a licence file whose wording is not recognised.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/license/classify.h"
#include "space/vaults/manifest.h"

namespace license {

bool is_license_file_name(std::string_view name);
// The regular files of the folder that pass is_license_file_name, as written.
std::vector<std::string> license_file_names(const std::string& folder);

struct TextLicense {
    std::string identifier;  // "Custom" when the wording is not known
    LicenseClass license_class = LicenseClass::Unknown;
    bool operator==(const TextLicense&) const = default;
};
TextLicense license_from_text(std::string_view text);

// A line reader for `license = ...` in the wanted [sections] of a TOML file.
std::optional<std::string> toml_license_value(std::string_view text, const std::vector<std::string_view>& sections);
// The licence field of package.json, composer.json, Cargo.toml or
// pyproject.toml; nothing for other manifests and for "SEE LICENSE ...".
std::optional<std::string> manifest_license(const std::string& project, const vaults::Manifest& manifest);

struct ProjectLicense {
    std::vector<std::string> sources;  // licence files read, then the manifest used
    std::optional<std::string> license;
    LicenseClass license_class = LicenseClass::None;
    bool operator==(const ProjectLicense&) const = default;
};
ProjectLicense project_license(const std::string& project, const std::vector<vaults::Manifest>& manifests);

}  // namespace license
