/*
 * Works out which runtime and package manager a manifest calls for, and which tools and version
 * ranges that implies. The ecosystem picks one detector, which looks in the manifest's own folder
 * and then in the project folder, so nearer files win over shared ones at the top. Each
 * requirement records the file or setting it came from, while the labels carry a shortened
 * version. Unreadable files count as absent, so detection falls through to the next source instead
 * of failing.
 */
#include "space/scan/detection.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/scan/managers.h"

namespace scan {

namespace {

namespace fs = std::filesystem;

// Version, toolchain and Cargo files are small; a larger one is not what it
// claims to be and counts as unreadable.
constexpr std::size_t small_file_limit = 1024 * 1024;

std::string join(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

// A file of `folder` (the project or one of its apps), read only where it
// really lies inside that folder.
std::optional<std::string> read_text(std::string_view folder, const std::string& path) {
    auto text = core::read_project_file(folder, path, small_file_limit);
    // Text that valid_utf8 would change is treated as unreadable, so no altered version or channel
    // name gets through.
    if (!text || core::valid_utf8(*text) != *text) return std::nullopt;
    return std::move(*text);
}

// The callback returns true to stop. Lines come without their "\n" but may still end in "\r", so
// callers trim them. A last line without a line break is visited too.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (each(text.substr(0, end))) return;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// A quoted TOML value ends at its closing quote, so a comment after it
// ("1.70" # lowest tested) is not part of it.
std::string_view toml_value(std::string_view text) {
    if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
        // The search starts at 1 to pass over the opening quote. If there is no closing quote, the
        // text goes on to strip_quotes below.
        std::size_t close = text.find(text.front(), 1);
        if (close != std::string_view::npos) return text.substr(1, close - 1);
    }
    return core::strip_quotes(text);
}

// The value of the first line `key = value` (white space allowed before the
// "="), trimmed and unquoted. "rust-version.workspace = true" does not set
// "rust-version".
std::optional<std::string> first_setting(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    for_each_line(text, [&](std::string_view line) {
        std::string_view trimmed = core::trim_white_space(line);
        if (!trimmed.starts_with(key)) return false;
        std::string_view rest = core::trim_white_space(trimmed.substr(key.size()));
        // A matching beginning is not enough: the key must be followed by "=", or a longer key
        // that starts with the same letters would match.
        if (!rest.starts_with('=')) return false;
        found = std::string(toml_value(core::trim_white_space(rest.substr(1))));
        return true;
    });
    return found;
}

// The error_code form makes a missing or unreachable file answer false instead of throwing.
bool regular_file(std::string_view folder, std::string_view name) {
    std::error_code ec;
    return fs::is_regular_file(core::path_from_utf8(join(folder, name)), ec);
}

// The result is a view into the manifest, so it must not outlive it.
std::optional<std::string_view> engine(const vaults::Manifest& manifest, std::string_view name) {
    for (const auto& [key, value] : manifest.engines)
        if (key == name) return value;
    return std::nullopt;
}

// The manifest's own folder, then the project folder; one folder for a
// manifest at the top.
struct Folders {
    std::array<std::string, 2> list;
    // Only the first `count` entries are visited. Without this limit a top-level manifest would
    // also be searched for in the second, empty folder name.
    std::size_t count = 1;
    auto begin() const { return list.begin(); }
    auto end() const { return list.begin() + static_cast<std::ptrdiff_t>(count); }
};

// For "apps/web/package.json" the list is <project>/apps/web and then <project>. The order
// matters, because the searches stop at the first hit.
Folders search_folders(std::string_view project_folder, std::string_view manifest_path) {
    Folders folders;
    std::size_t slash = manifest_path.rfind('/');
    if (slash == std::string_view::npos) {
        folders.list[0] = std::string(project_folder);
        return folders;
    }
    folders.list[0] = join(project_folder, manifest_path.substr(0, slash));
    folders.list[1] = std::string(project_folder);
    folders.count = 2;
    return folders;
}

struct Found {
    std::string text;
    std::string from;
};

// The first version file of `names` that answers, each name tried in every
// folder before the next name.
std::optional<Found> first_version_file(const Folders& folders, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        for (const std::string& folder : folders)
            if (auto text = read_version_file(folder, name)) return Found{std::move(*text), std::string(name)};
    return std::nullopt;
}

// Keeps two version parts: "3.12.4" becomes "Python 3.12". A version without digits leaves the
// bare name.
std::string labelled(std::string_view name, std::string_view version) {
    return label_with_version(name, version_prefix(version, 2));
}

RuntimeDetection detect_go(const vaults::Manifest& manifest) {
    auto go = engine(manifest, "go");
    // The go.mod version is a minimum, so 1.22 becomes the range ">=1.22". Without one the range
    // is empty, and Go is still required.
    std::string range = go ? ">=" + std::string(*go) : std::string();
    return {{{Tool::Go, std::move(range), "go.mod"}}, labelled("Go", go.value_or("")), std::nullopt};
}

// A toolchain file names the channel to use and so goes before the manifest's rust-version, which
// is only a lower bound.
RuntimeDetection detect_rust(std::string_view project_folder, const vaults::Manifest& manifest, const Folders& folders) {
    std::optional<RustToolchain> toolchain;
    for (const std::string& folder : folders)
        if ((toolchain = read_rust_toolchain(folder))) break;
    std::optional<std::string> minimum;
    if (auto text = read_text(project_folder, join(project_folder, manifest.path))) minimum = first_setting(*text, "rust-version");

    ToolRequirement wants{Tool::Rust, "", "Cargo.toml"};
    // This view points into `toolchain` or `minimum`, which is why the branches below copy those
    // texts and do not move them.
    std::string_view version;
    if (toolchain) {
        wants.range = toolchain->channel;
        wants.from = toolchain->file;
        version = toolchain->channel;
    } else if (minimum) {
        wants.range = ">=" + *minimum;
        wants.from = "rust-version";
        version = *minimum;
    }
    return {{std::move(wants)}, labelled("Rust", version), "Cargo"};
}

RuntimeDetection detect_python(const vaults::Manifest& manifest, const Folders& folders) {
    RuntimeDetection out;
    std::string version;
    if (auto file = first_version_file(folders, {".python-version"})) {
        // Copied first, because the next line moves the text away and the label still needs it.
        version = file->text;
        out.wants.push_back({Tool::Python, std::move(file->text), std::move(file->from)});
    } else if (auto requires_python = engine(manifest, "python")) {
        version = std::string(*requires_python);
        out.wants.push_back({Tool::Python, version, "requires-python"});
    } else {
        std::size_t slash = manifest.path.rfind('/');
        // With no version stated, the source is the manifest's bare file name:
        // "api/requirements.txt" gives "requirements.txt".
        out.wants.push_back({Tool::Python, "", manifest.path.substr(slash == std::string::npos ? 0 : slash + 1)});
    }
    out.runtime = labelled("Python", version);

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> locks{{
        {"uv.lock", "uv"},
        {"poetry.lock", "Poetry"},
        {"Pipfile.lock", "Pipenv"},
        {"Pipfile", "Pipenv"},
        {"pdm.lock", "PDM"},
    }};
    std::optional<std::string_view> manager;
    // Here folders come before names, so a poetry.lock beside the manifest wins over a uv.lock in
    // the project folder. Within one folder the order of the table decides.
    for (const std::string& folder : folders) {
        for (const auto& [file, name] : locks)
            if (entry_exists(folder, file)) {
                manager = name;
                break;
            }
        if (manager) break;
    }
    // Pip is the fallback for a requirements.txt only. A pyproject.toml without any of these lock
    // files leaves the manager unset.
    if (!manager && std::string_view(manifest.path).ends_with("requirements.txt")) manager = "pip";
    if (!manager) return out;

    // PDM is not in this table, so it is shown as the package manager but adds no tool
    // requirement.
    static constexpr std::array<std::pair<std::string_view, Tool>, 4> tools{{
        {"uv", Tool::Uv},
        {"Poetry", Tool::Poetry},
        {"Pipenv", Tool::Pipenv},
        {"pip", Tool::Pip},
    }};
    for (const auto& [name, tool] : tools)
        if (name == *manager) out.wants.push_back({tool, "", std::string(lock_file_for(name))});
    out.pm = std::string(*manager);
    return out;
}

// A packageManager setting is taken before any lock file. The manager found also decides the
// runtime: bun replaces Node, and a Deno configuration counts only when there is no manager.
RuntimeDetection detect_node(const vaults::Manifest& manifest, const Folders& folders) {
    struct Manager {
        std::string name, version, from;
    };
    std::optional<Manager> manager;
    if (manifest.package_manager) {
        std::string_view value = *manifest.package_manager;
        std::size_t at = value.find('@');
        std::string_view version = at == std::string_view::npos ? std::string_view{} : value.substr(at + 1);
        version = version.substr(0, version.find('+'));
        manager = Manager{std::string(value.substr(0, at)), std::string(version), "packageManager"};
    } else {
        for (const std::string& folder : folders)
            if (auto name = manager_from_lock_files(folder)) {
                // Looked up before the next line moves the name away.
                std::string from(lock_file_for(*name));
                manager = Manager{std::move(*name), "", std::move(from)};
                break;
            }
    }

    std::optional<std::string_view> deno_marker;
    for (const std::string& folder : folders) {
        for (std::string_view name : {"deno.json", "deno.jsonc"})
            if (regular_file(folder, name)) {
                deno_marker = name;
                break;
            }
        if (deno_marker) break;
    }

    RuntimeDetection out;
    if (manager && manager->name == "bun") {
        std::string_view range = engine(manifest, "bun").value_or("");
        out.wants.push_back({Tool::Bun, std::string(range), manager->from});
        out.runtime = labelled("Bun", range);
    } else if (!manager && deno_marker) {
        out.wants.push_back({Tool::Deno, "", std::string(*deno_marker)});
        out.runtime = "Deno";
        // Deno needs no separate package manager, so pm stays unset.
        return out;
    } else {
        std::string version;
        if (auto file = first_version_file(folders, {".nvmrc", ".node-version"})) {
            // Copied before the move below, as the label is built from it afterwards.
            version = file->text;
            out.wants.push_back({Tool::Node, std::move(file->text), std::move(file->from)});
        } else if (auto node = engine(manifest, "node")) {
            version = std::string(*node);
            out.wants.push_back({Tool::Node, version, "engines"});
        } else {
            out.wants.push_back({Tool::Node, "", "package.json"});
        }
        out.runtime = labelled("Node", version);
    }
    if (!manager) return out;

    // Bun was already added as the runtime and must not be listed twice. A name that
    // tool_from_word does not know adds no requirement but still appears in the label.
    if (auto tool = tool_from_word(manager->name); tool && *tool != Tool::Bun) {
        // The version from packageManager goes first. A manager found by its lock file has none,
        // so the manifest's engines entry for it is used, or else an empty range.
        std::string range = !manager->version.empty() ? manager->version
                                                      : std::string(engine(manifest, manager->name).value_or(""));
        out.wants.push_back({*tool, std::move(range), manager->from});
    }
    // Only the major version is shown: "9.1.0" gives "pnpm 9".
    out.pm = label_with_version(manager->name, version_prefix(manager->version, 1));
    return out;
}

}  // namespace

// Gives the first line that is neither blank nor a "#" comment, trimmed but otherwise as written,
// so "v20.11.0" keeps its "v". A file without such a line gives nothing, and the search goes on to
// the next candidate.
std::optional<std::string> read_version_file(std::string_view folder, std::string_view file_name) {
    auto text = read_text(folder, join(folder, file_name));
    if (!text) return std::nullopt;
    std::optional<std::string> found;
    for_each_line(*text, [&](std::string_view line) {
        std::string_view trimmed = core::trim_white_space(line);
        if (trimmed.empty() || trimmed.starts_with('#')) return false;
        found = std::string(trimmed);
        return true;
    });
    return found;
}

std::optional<RustToolchain> read_rust_toolchain(std::string_view folder) {
    if (auto text = read_text(folder, join(folder, "rust-toolchain.toml"))) {
        auto channel = first_setting(*text, "channel");
        // A readable rust-toolchain.toml settles the matter for this folder: without a channel the
        // plain file is not tried.
        if (!channel) return std::nullopt;
        return RustToolchain{std::move(*channel), "rust-toolchain.toml"};
    }
    auto plain = read_version_file(folder, "rust-toolchain");
    if (!plain) return std::nullopt;
    return RustToolchain{std::move(*plain), "rust-toolchain"};
}

std::string label_with_version(std::string_view name, std::string_view version) {
    std::string out(name);
    if (!version.empty()) out.append(" ").append(version);
    return out;
}

// Takes the first run of digits and dots and keeps up to `parts` of its numbers. With two parts,
// "v20.11.0" gives "20.11" and ">=3.9,<4" gives "3.9". Text without a digit, such as "lts/iron",
// gives an empty string.
std::string version_prefix(std::string_view text, std::size_t parts) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t start = 0;
    while (start < text.size() && !digit(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && (digit(text[end]) || text[end] == '.')) ++end;
    std::string_view run = text.substr(start, end - start);
    std::string out;
    for (std::size_t part = 0; part < parts; ++part) {
        std::size_t dot = run.find('.');
        if (part > 0) out += '.';
        out.append(run.substr(0, dot));
        // A version with fewer parts than asked for is kept as it is: "20" stays "20", with no
        // ".0" added.
        if (dot == std::string_view::npos) break;
        run.remove_prefix(dot + 1);
    }
    return out;
}

RuntimeDetection detect_runtime(std::string_view project_folder, const vaults::Manifest& manifest) {
    const std::string_view ecosystem = manifest.ecosystem;
    Folders folders = search_folders(project_folder, manifest.path);
    if (ecosystem == "npm") return detect_node(manifest, folders);
    if (ecosystem == "pypi") return detect_python(manifest, folders);
    if (ecosystem == "cargo") return detect_rust(project_folder, manifest, folders);
    if (ecosystem == "go") return detect_go(manifest);
    // This ecosystem and the two after it get fixed labels and no tool requirements. One that is
    // not named here gets an empty detection.
    if (ecosystem == "pub") return {{}, "Dart", std::nullopt};
    if (ecosystem == "gem") return {{}, "Ruby", "Bundler"};
    if (ecosystem == "composer") return {{}, "PHP", "Composer"};
    return {};
}

}  // namespace scan
