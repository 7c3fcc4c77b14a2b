/*
 * Turns a manifest and an ecosystem name into a package manager, and a package manager into the
 * argument vectors that move or reinstall packages. The functions fit in a row:
 * detect_package_manager picks the tool, requirement_form reads the operator of the old
 * requirement, and upgrade_command joins both with a name and a version that it checks itself.
 * Nothing is run or written here; pin_requirements_file hands the new text back to its caller. A
 * command of nullopt means a refused name or version, and no state is kept between calls.
 */
#include "space/deps/manager.h"

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/json.h"
#include "core/text.h"
#include "space/deps/check.h"
#include "space/deps/history.h"
#include "space/deps/pin.h"
#include "space/deps/version.h"

namespace deps {

using core::Json;
using core::JsonArray;
using core::JsonText;

namespace {

constexpr std::size_t kMaxManifest = 4 * 1024 * 1024;

// Tries the lock file in each folder that manifest_folders_up gives, so a package inside a
// workspace can be matched by a lock file kept elsewhere in that list. An empty folder stands for
// the project root.
bool lock_nearby(std::string_view project, std::string_view manifest, std::string_view lock) {
    for (const std::string& folder : manifest_folders_up(manifest)) {
        const std::filesystem::path file =
            std::filesystem::path(project) / (folder.empty() ? std::string(lock) : folder + "/" + std::string(lock));
        // The error_code overload does not throw; a path that cannot be examined counts as having
        // no lock file.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(file, ignored)) return true;
    }
    return false;
}

// Takes off every leading "v", so "v1.2.3" and "1.2.3" give the same word. The result can be empty
// (from "v") or start with "-" (from "v-1"), so a version that was checked before must be checked
// again after this.
std::string strip_v(std::string_view text) {
    while (text.starts_with('v')) text.remove_prefix(1);
    return std::string(text);
}

}  // namespace

std::string command_text(const ToolCommand& command) {
    std::string text = command.tool;
    for (const std::string& arg : command.args)
        text += arg.find(' ') == std::string::npos ? " " + arg : " \"" + arg + "\"";
    return text;
}

bool is_safe_version(std::string_view version) {
    // A tool could read a word with a leading "-" as an option. The set below also leaves out
    // blanks, "@", ":" and "=", so a version cannot add a part to a spec such as name@version. A
    // PyPI epoch ("1!2.0") is refused for the same reason.
    if (version.empty() || version.size() > kMaxVersionWord || version.front() == '-') return false;
    return std::all_of(version.begin(), version.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '+';
    });
}

bool is_name_for(PackageManager manager, std::string_view name) {
    switch (manager) {
    case PackageManager::Npm:
    case PackageManager::Pnpm:
    case PackageManager::Yarn:
    case PackageManager::Bun: return is_npm_package_name(name);
    case PackageManager::Uv:
    case PackageManager::Poetry:
    case PackageManager::Pip: return is_pypi_package_name(name);
    default: return is_safe_package_name(name);
    }
}

std::string unsafe_name_message(std::string_view name) {
    return std::string(name) + ": not a name tessaloo will pass to a command";
}

bool is_requirements_file(std::string_view manifest) {
    // A test of the path's end: "api/requirements.txt" and "dev-requirements.txt" count,
    // "requirements-dev.txt" does not.
    return manifest.size() > 15 && manifest.ends_with("requirements.txt");
}

PackageManager detect_package_manager(std::string_view project, std::string_view manifest, std::string_view eco) {
    // These four ecosystems have one tool each, so they are answered without reading the manifest.
    if (eco == "go") return PackageManager::Go;
    if (eco == "gem") return PackageManager::Bundler;
    if (eco == "cargo") return PackageManager::Cargo;
    if (eco == "composer") return PackageManager::Composer;
    // A manifest that cannot be read becomes empty text, and detection goes on with the lock files
    // and defaults.
    const std::string text =
        core::read_file((std::filesystem::path(project) / manifest).string(), kMaxManifest).value_or(std::string());
    if (eco == "npm") {
        if (const auto root = core::json_parse(text); root && root->is_object()) {
            const Json* named = root->get("packageManager");
            if (const JsonText* value = named ? named->as_string() : nullptr) {
                const std::string_view tool = value->view().substr(0, value->view().find('@'));
                if (tool == "npm") return PackageManager::Npm;
                if (tool == "pnpm") return PackageManager::Pnpm;
                if (tool == "yarn") return PackageManager::Yarn;
                if (tool == "bun") return PackageManager::Bun;
            }
        }
        // The first lock file found wins, so a project holding both pnpm-lock.yaml and yarn.lock
        // is taken as pnpm's. The manifest's own packageManager field has already had its say.
        if (lock_nearby(project, manifest, "pnpm-lock.yaml")) return PackageManager::Pnpm;
        if (lock_nearby(project, manifest, "yarn.lock")) return PackageManager::Yarn;
        if (lock_nearby(project, manifest, "bun.lockb") || lock_nearby(project, manifest, "bun.lock"))
            return PackageManager::Bun;
        return PackageManager::Npm;
    }
    if (eco == "pypi") {
        // The file's name decides before any lock file does: a requirements file is pip's even
        // beside a uv.lock.
        if (is_requirements_file(manifest)) return PackageManager::Pip;
        if (lock_nearby(project, manifest, "uv.lock")) return PackageManager::Uv;
        if (lock_nearby(project, manifest, "poetry.lock")) return PackageManager::Poetry;
        if (text.find("[tool.poetry") != std::string::npos) return PackageManager::Poetry;
        return PackageManager::Pip;
    }
    return text.find("sdk: flutter") != std::string::npos ? PackageManager::Flutter : PackageManager::Dart;
}

RequirementForm requirement_form(std::string_view requirement, std::string_view eco) {
    std::string_view text = core::trim_white_space(requirement);
    if (text.starts_with('^')) return RequirementForm::Caret;
    // Must come before the plain "~" test, which would take "~>1.2" and "~=1.2" for tilde ranges.
    if (text.starts_with("~>") || text.starts_with("~=")) return RequirementForm::ManagersOwn;
    if (text.starts_with('~')) return RequirementForm::Tilde;
    // Remembered before the signs are taken off: "=1.2.3" and "==1.2.3" are exact in every
    // ecosystem, while a bare "1.2.3" depends on the ecosystem below.
    const bool operator_equal = text.starts_with('=');
    while (text.starts_with('=')) text.remove_prefix(1);
    text = core::trim_white_space(text);
    // Two parts ("4.17") are a range to npm, so only a full version is a pin.
    const auto release = parse_release_version(text);
    if (!release || release->size() < 3 || text.find('+') != std::string_view::npos) return RequirementForm::ManagersOwn;
    if (operator_equal) return RequirementForm::Exact;
    if (eco == "cargo") return RequirementForm::Caret;
    if (eco == "npm" || eco == "composer" || eco == "pub") return RequirementForm::Exact;
    return RequirementForm::ManagersOwn;
}

std::optional<ToolCommand> upgrade_command(PackageManager manager, std::string_view name, std::string_view version,
                                           bool dev, RequirementForm form) {
    // Checked for every manager up front, even for Bundler, whose command leaves the version out.
    if (!is_name_for(manager, name) || !is_safe_version(version)) return std::nullopt;
    const std::string n(name);
    const std::string v(version);
    // Development flags go last, after those for the form: an exact npm update ends in
    // "--save-exact --save-dev".
    auto with_dev = [dev](ToolCommand command, std::vector<std::string> flag) {
        if (dev) command.args.insert(command.args.end(), flag.begin(), flag.end());
        return command;
    };
    const bool exact = form == RequirementForm::Exact, tilde = form == RequirementForm::Tilde;
    // The package argument as the manager saves it when it keeps a range as typed.
    const std::string ranged = n + "@" + (tilde ? "~" : "") + v;
    // npm is given the plain version and a flag for the prefix it saves. Caret and ManagersOwn add
    // no flag, so npm's configured prefix applies.
    auto npm_form = [&](ToolCommand command) {
        if (exact) command.args.push_back("--save-exact");
        if (tilde) command.args.push_back("--save-prefix=~");
        return command;
    };
    const std::string pub_prefix = dev ? "dev:" : "";
    // A caret dev dependency becomes "dev:http:^1.2.0", an exact one "dev:http:1.2.0". Tilde is
    // written with "^" too, as Pub has no tilde operator.
    const std::string pub_spec = pub_prefix + n + (exact ? ":" : ":^") + v;
    switch (manager) {
    case PackageManager::Npm: return with_dev(npm_form({"npm", {"install", n + "@" + v}}), {"--save-dev"});
    case PackageManager::Pnpm:
        return with_dev(exact ? ToolCommand{"pnpm", {"add", n + "@" + v, "--save-exact"}} : ToolCommand{"pnpm", {"add", ranged}},
                        {"-D"});
    case PackageManager::Yarn: {
        ToolCommand command{"yarn", {"add", n + "@" + v}};
        if (exact) command.args.push_back("--exact");
        if (tilde) command.args.push_back("--tilde");
        return with_dev(std::move(command), {"-D"});
    }
    case PackageManager::Bun:
        return with_dev(exact ? ToolCommand{"bun", {"add", n + "@" + v, "--exact"}} : ToolCommand{"bun", {"add", ranged}},
                        {"-d"});
    case PackageManager::Cargo:
        // Cargo reads a bare version as a caret range, so Caret needs no sign here.
        return with_dev({"cargo", {"add", n + "@" + (exact ? "=" : tilde ? "~" : "") + v}}, {"--dev"});
    case PackageManager::Uv: return with_dev({"uv", {"add", n + "==" + v}}, {"--dev"});
    case PackageManager::Poetry: {
        const std::string op = form == RequirementForm::Caret ? "^" : tilde ? "~" : "";
        return with_dev({"poetry", {"add", n + "@" + op + v}}, {"--group", "dev"});
    }
    // pip installs the version but does not write it to a manifest, and it has no development flag
    // to add.
    case PackageManager::Pip: return ToolCommand{"python", {"-m", "pip", "install", n + "==" + v}};
    case PackageManager::Go: {
        const std::string bare = strip_v(v);
        // The first check saw the text with its "v"; what is left after stripping may be empty or
        // start with "-".
        if (!is_safe_version(bare)) return std::nullopt;
        return ToolCommand{"go", {"get", n + "@v" + bare}};
    }
    case PackageManager::Composer:
        return with_dev({"composer", {"require", n + ":" + (exact ? "" : tilde ? "~" : "^") + v}}, {"--dev"});
    // Bundler chooses the version itself, within what the Gemfile allows.
    case PackageManager::Bundler: return ToolCommand{"bundle", {"update", n}};
    case PackageManager::Dart: return ToolCommand{"dart", {"pub", "add", pub_spec}};
    case PackageManager::Flutter: return ToolCommand{"flutter", {"pub", "add", pub_spec}};
    }
    return std::nullopt;
}

// Name and version matter only to pip without a requirements file, so they are checked only there;
// the other commands are fixed words.
std::optional<ToolCommand> reinstall_command(PackageManager manager, std::string_view manifest, std::string_view name,
                                             std::string_view version) {
    switch (manager) {
    case PackageManager::Npm: return ToolCommand{"npm", {"install"}};
    case PackageManager::Pnpm: return ToolCommand{"pnpm", {"install"}};
    case PackageManager::Yarn: return ToolCommand{"yarn", {"install"}};
    case PackageManager::Bun: return ToolCommand{"bun", {"install"}};
    case PackageManager::Cargo: return ToolCommand{"cargo", {"fetch"}};
    case PackageManager::Uv: return ToolCommand{"uv", {"sync"}};
    case PackageManager::Poetry: return ToolCommand{"poetry", {"install"}};
    case PackageManager::Pip:
        if (is_requirements_file(manifest)) return ToolCommand{"python", {"-m", "pip", "install", "-r", "requirements.txt"}};
        if (!is_name_for(manager, name) || !is_safe_version(version)) return std::nullopt;
        return ToolCommand{"python", {"-m", "pip", "install", std::string(name) + "==" + std::string(version)}};
    case PackageManager::Go: return ToolCommand{"go", {"mod", "download"}};
    case PackageManager::Composer: return ToolCommand{"composer", {"install"}};
    case PackageManager::Bundler: return ToolCommand{"bundle", {"install"}};
    case PackageManager::Dart: return ToolCommand{"dart", {"pub", "get"}};
    case PackageManager::Flutter: return ToolCommand{"flutter", {"pub", "get"}};
    }
    return std::nullopt;
}

PinResult pin_requirements_file(std::string_view text, std::string_view name, std::string_view version) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // The "\r" of a CRLF end is dropped, and lines are joined again with "\n". A "\r" at the
        // end of a text without a final "\n" stays part of its line.
        if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    bool matched = false;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Tells the line that has just matched from those after it, so the hash search runs once.
        const bool before = matched;
        std::string line = pin_requirement_line(lines[i], name, version, matched);
        if (matched && !before) {
            // The package's own line and the continuation lines after it.
            bool hashed = lines[i].find("--hash=") != std::string_view::npos;
            // Follows the backslashes: for "flask==1.0 \" and then "--hash=sha256:..." the second
            // line sets hashed, and the whole file is refused before any text is returned.
            for (std::size_t j = i; !hashed && j + 1 < lines.size() && lines[j].ends_with('\\'); ++j)
                hashed = lines[j + 1].find("--hash=") != std::string_view::npos;
            if (hashed) return {std::nullopt, PinRefusal::Hashed};
        }
        if (i > 0) out += '\n';
        out += line;
    }
    if (!matched) return {std::nullopt, PinRefusal::NotListed};
    // A final "\n" made no extra empty line in the split above, so it has to be put back here.
    if (text.ends_with('\n')) out += '\n';
    return {std::move(out), std::nullopt};
}

std::string manifest_folder(std::string_view project, std::string_view manifest) {
    const std::size_t slash = manifest.rfind('/');
    if (slash == std::string_view::npos) return std::string(project);
    return (std::filesystem::path(project) / manifest.substr(0, slash)).string();
}

}  // namespace deps
