// Random text as one of a project's package manifests; the first byte picks
// which (package.json, pyproject.toml, requirements.txt, Cargo.toml, go.mod,
// Gemfile, composer.json, pubspec.yaml). The readers take UTF-8 text only,
// as read_manifest hands it to them; whatever it holds, every name, version
// and script they give is UTF-8 too (no character cut in two), versions are
// trimmed, and the file's own path and ecosystem are kept.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/utf8.h"
#include "space/vaults/manifest.h"

namespace {

constexpr std::array<std::string_view, 8> kNames = {"package.json", "pyproject.toml", "requirements.txt",
                                                    "cargo.toml",   "go.mod",         "gemfile",
                                                    "composer.json", "pubspec.yaml"};

void check_text(std::string_view text) {
    if (core::valid_utf8(text) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (core::valid_utf8(text) != text) return 0;
    const std::string_view name = kNames[data[0] % kNames.size()];
    const auto ecosystem = vaults::manifest_ecosystem(name);
    if (!ecosystem) std::abort();
    const std::string path = "apps/web/" + std::string(name);
    const vaults::Manifest manifest = vaults::parse_manifest(path, *ecosystem, name, text);
    if (manifest.path != path || manifest.ecosystem != *ecosystem) std::abort();
    for (const core::Dependency& dependency : manifest.dependencies) {
        check_text(dependency.name);
        check_text(dependency.version);
        if (core::trim_white_space(dependency.version) != dependency.version) std::abort();
    }
    for (const auto* list : {&manifest.engines, &manifest.scripts})
        for (const auto& [key, value] : *list) {
            check_text(key);
            check_text(value);
        }
    if (manifest.package_manager) check_text(*manifest.package_manager);
    if (name != "package.json" && (!manifest.scripts.empty() || manifest.package_manager)) std::abort();
    if (auto script = vaults::run_script(manifest); script && !vaults::script_command(manifest, *script)) std::abort();
    return 0;
}
