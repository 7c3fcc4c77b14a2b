#pragma once
// The dependency check: the latest release of every declared package, from
// its ecosystem's registry, and the known vulnerabilities of the version in
// use, from the OSV database. At most three curl runs per check: the
// registries, one batch query, the details of the distinct advisories.
// Blocks: it runs on a thread of its own.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deps {

enum class Severity : std::uint8_t { Unknown, Low, Moderate, High, Critical };

struct Vuln {
    std::string id;
    std::string summary;  // one line; empty when unknown
    std::string fixed;    // the lowest fixing version above the one in use; empty when unknown
    Severity severity = Severity::Unknown;
    friend bool operator==(const Vuln&, const Vuln&) = default;
};

struct Package {
    std::string name;
    std::string eco;      // "npm", "pypi", "gem", "composer", "pub", "go", "cargo" or another key
    std::string version;  // an exact version or a requirement
};

struct PackageCheck {
    std::string eco;
    std::string name;
    std::string checked;  // the package's version as listed
    std::string latest;   // without leading "v"; empty when unknown
    std::vector<Vuln> vulns;  // highest severity first, then by id
    // The newest published version the range `checked` allows (npm, PyPI);
    // empty when unknown, or when `checked` is one exact version.
    std::string allowed{};
    friend bool operator==(const PackageCheck&, const PackageCheck&) = default;
};

struct DepsCheck {
    std::vector<PackageCheck> entries;
    std::uint64_t time = 0;    // seconds since the epoch when the check started
    std::uint64_t failed = 0;  // registry requests without a usable answer
    bool osv = true;           // the vulnerability database answered, or had nothing to answer
    friend bool operator==(const DepsCheck&, const DepsCheck&) = default;
};

// Where the check asks: scheme and host of each registry and of OSV.
struct CheckSources {
    std::string npm = "https://registry.npmjs.org";
    std::string pypi = "https://pypi.org";
    std::string gem = "https://rubygems.org";
    std::string composer = "https://repo.packagist.org";
    std::string pub = "https://pub.dev";
    std::string go = "https://proxy.golang.org";
    std::string cargo = "https://crates.io";
    std::string osv = "https://api.osv.dev";
};

// The sources with the settings' choices applied: each an http or https
// address that curl's configuration can hold, else the default stays.
CheckSources check_sources(const std::vector<std::pair<std::string, std::string>>& chosen);

inline constexpr std::string_view kVulnerabilityDatabase = "OSV";
inline constexpr std::size_t kMaxPackageName = 255;

// 1 to 255 bytes of ASCII letters, digits and "-_.@/~!:", not starting with
// "-", and no empty, "." or ".." segment between "/"s. Nothing else reaches
// a URL or a command.
bool is_safe_package_name(std::string_view name);
// A name as npm's registry writes one: an optional "@scope/", then a name of
// letters, digits and "-._~!" not starting with "." or "_". No version,
// tag or address ("x@http:/host/x.tgz" would make npm fetch that address).
bool is_npm_package_name(std::string_view name);
// A PyPI project name: letters and digits, with ".", "_" and "-" between
// them; no version, extra, marker or address.
bool is_pypi_package_name(std::string_view name);
// is_safe_package_name, and for npm and PyPI their own grammar as well.
bool is_registry_package_name(std::string_view eco, std::string_view name);
// Every ASCII capital becomes "!" and its lower-case letter.
std::string go_case_encode(std::string_view module_path);
std::optional<std::string_view> osv_ecosystem_name(std::string_view eco);
Severity severity_level(std::string_view word);
std::string_view severity_name(Severity severity);

std::expected<DepsCheck, std::string> run_dependency_check(const std::vector<Package>& packages, std::uint64_t time,
                                                           const CheckSources& sources = {});

}  // namespace deps
