/*
 * Maps a tool and the names of the installers at hand to one install command. A single chooser
 * walks a fixed order of preference for each tool; install_command and install_value_refused both
 * run it and read different halves of its answer, so they agree when given the same arguments.
 * Text taken from a requirement's range has to pass usable_in_command before it becomes part of an
 * argument. The system package managers are handled apart, by a table that yields a line of text
 * instead of an argument vector.
 */
#include "space/scan/installers.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "plat/host.h"
#include "space/scan/version.h"

namespace scan {

namespace {

// Three outcomes: a command; neither field set, when no installer applies; or `refused`, when an
// installer applies but the value meant for it can't be used. A refusal never comes with a
// command.
struct Choice {
    std::optional<InstallCommand> command;
    bool refused = false;
};

bool has(const std::vector<std::string>& installers, std::string_view name) {
    return std::find(installers.begin(), installers.end(), name) != installers.end();
}

// Splits at spaces and skips runs of them. There is no quoting, so it suits fixed command texts
// and not values that may hold a space.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < line.size()) {
        std::size_t space = line.find(' ', from);
        if (space == std::string_view::npos) space = line.size();
        if (space > from) out.emplace_back(line.substr(from, space - from));
        from = space + 1;
    }
    return out;
}

// A fixed command with values from the project appended as whole
// arguments, each after a fixed prefix ("node@").
Choice command(std::string_view fixed, std::string via, std::vector<std::string> values = {},
               std::string_view prefix = {}) {
    // All values are checked before anything is built, and one bad value refuses the whole
    // command. The check sees the bare value: with its prefix, "node@20" would fail on the "@".
    for (const std::string& value : values)
        if (!usable_in_command(value)) return {std::nullopt, true};
    InstallCommand made{words(fixed), std::move(via)};
    for (std::string& value : values) made.args.push_back(std::string(prefix) + value);
    return {std::move(made), false};
}

Choice winget(std::string_view id) { return {winget_command(id), false}; }

// Python's interpreter as the PATH names it ("python3" on a stock Debian);
// "python" when none was found.
std::string python_word(const std::vector<std::string>& installers) {
    // The order of python_names() decides which name wins, not the order of `installers`.
    for (std::string_view name : plat::python_names())
        if (has(installers, name)) return std::string(name);
    return "python";
}

// The first two dot-separated parts: 3.12 of 3.12.4.
std::string major_minor(std::string_view version) {
    std::size_t first = version.find('.');
    if (first == std::string_view::npos) return std::string(version);
    // For "3.12" there is no second dot; substr then takes npos as its length and keeps the whole
    // text.
    std::size_t second = version.find('.', first + 1);
    return std::string(version.substr(0, second));
}

// The order of the tests is the order of preference, and the first installer present settles the
// result. A refused value ends the search too: it does not fall through to the next installer.
Choice choose(const ToolRequirement& requirement, const std::vector<std::string>& installers) {
    const std::optional<std::string> wanted = wanted_version(requirement.range);
    const std::string name(tool_word(requirement.tool));
    switch (requirement.tool) {
        case Tool::Node:
            // "--lts" is part of the fixed text because as a value it would be refused for its
            // leading "-".
            if (has(installers, "fnm"))
                return wanted ? command("fnm install", "fnm", {*wanted}) : command("fnm install --lts", "fnm");
            if (has(installers, "volta")) return command("volta install", "Volta", {wanted.value_or("lts")}, "node@");
            if (has(installers, "nvm")) return command("nvm install", "nvm", {wanted.value_or("lts")});
            if (has(installers, "winget")) return winget("OpenJS.NodeJS.LTS");
            return {};
        case Tool::Bun:
            if (has(installers, "winget")) return winget("Oven-sh.Bun");
            return {};
        case Tool::Deno:
            if (has(installers, "winget")) return winget("DenoLand.Deno");
            return {};
        case Tool::Python:
            if (has(installers, "uv"))
                return wanted ? command("uv python install", "uv", {*wanted}) : command("uv python install", "uv");
            // pyenv is passed over when no version is wanted, since its install command is given
            // one here; winget is tried next.
            if (has(installers, "pyenv") && wanted) return command("pyenv install", "pyenv", {*wanted});
            if (has(installers, "winget")) {
                // The package id carries the minor version: a wanted 3.12.4 gives
                // "Python.Python.3.12". The check is made here because winget_command() takes its
                // id as it is.
                std::string minor = wanted ? major_minor(*wanted) : "3.12";
                if (!usable_in_command(minor)) return {std::nullopt, true};
                return winget("Python.Python." + minor);
            }
            return {};
        case Tool::Go:
            if (has(installers, "winget")) return winget("GoLang.Go");
            return {};
        case Tool::Rust:
            if (has(installers, "rustup")) {
                // Rust reads the range itself instead of `wanted`, so a channel name such as
                // "nightly" gets through. ">=1.75" becomes "1.75" and an empty range becomes
                // "stable"; whatever else is left in the text must pass the check in command().
                std::string_view toolchain = core::trim(requirement.range, core::line_blanks);
                while (toolchain.starts_with(">=")) toolchain.remove_prefix(2);
                const std::string channel = toolchain.empty() ? "stable" : std::string(toolchain);
                return command("rustup toolchain install", "rustup", {channel});
            }
            if (has(installers, "winget")) return winget("Rustlang.Rustup");
            return {};
        case Tool::Npm:
            return {};  // npm comes with Node
        case Tool::Pnpm:
        case Tool::Yarn:
            // With 9 wanted for pnpm the last argument is "pnpm@9"; without a version it is the
            // bare name.
            if (has(installers, "npm"))
                return wanted ? command("npm install -g", "npm", {*wanted}, name + "@")
                              : command("npm install -g", "npm", {name});
            if (has(installers, "corepack")) return command("corepack enable", "corepack", {name});
            if (requirement.tool == Tool::Pnpm && has(installers, "winget")) return winget("pnpm.pnpm");
            return {};
        case Tool::Uv:
            // uv is a Python package too: without winget, pipx or pip installs it.
            if (has(installers, "winget")) return winget("astral-sh.uv");
            if (has(installers, "pipx")) return command("pipx install", "pipx", {name});
            // This last resort tests for nothing, so the tool always gets a command. If no Python
            // was found the word is "python", and run_install reports it when the PATH lacks it.
            return command(python_word(installers) + " -m pip install --user", "pip", {name});
        case Tool::Poetry:
        case Tool::Pipenv:
            if (has(installers, "uv")) return command("uv tool install", "uv", {name});
            if (has(installers, "pipx")) return command("pipx install", "pipx", {name});
            return command(python_word(installers) + " -m pip install --user", "pip", {name});
        case Tool::Pip:
            return command(python_word(installers) + " -m ensurepip --upgrade", "Python");
    }
    return {};
}

}  // namespace

// Arguments are not quoted, so one that holds a space looks like two. The result is for reading;
// running needs `args`.
std::string InstallCommand::line() const {
    std::string joined;
    for (const std::string& arg : args) {
        if (!joined.empty()) joined += ' ';
        joined += arg;
    }
    return joined;
}

bool usable_in_command(std::string_view value) {
    // A leading "-" would let the value be read as an option. "1.2-beta" passes, while "^20", "a
    // b" and the empty string do not.
    if (value.empty() || value.front() == '-') return false;
    for (char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

InstallCommand winget_command(std::string_view package_id) {
    // The id has to follow "--id" directly, so it is added before the other options. Those options
    // accept the agreements and turn prompts off, which matters because run_install gives the
    // installer no input to answer with.
    InstallCommand made{words("winget install -e --id"), "winget"};
    made.args.emplace_back(package_id);
    for (std::string& word : words("--accept-source-agreements --accept-package-agreements --disable-interactivity"))
        made.args.push_back(std::move(word));
    return made;
}

std::optional<InstallCommand> install_command(const ToolRequirement& requirement,
                                              const std::vector<std::string>& installers) {
    return choose(requirement, installers).command;
}

std::optional<std::string> system_install_line(Tool tool, const std::vector<std::string>& installers) {
    // Rows are indexed by the numeric value of Tool. A new or moved tool needs the same change in
    // every row, or the entries after it name the wrong packages.
    struct Manager {
        std::string_view program;
        std::string_view command;
        // The package of each tool, in Tool order; empty where it has none.
        std::array<std::string_view, tool_count> packages;
    };
    // Node, Bun, Deno, Python, Go, Rust, npm, pnpm, Yarn, uv, Poetry, Pipenv, pip
    static const std::array<Manager, 4> managers{{
        {"apt-get", "sudo apt-get install",
         {"nodejs", "", "", "python3", "golang", "rustc cargo", "npm", "", "yarnpkg", "", "python3-poetry", "pipenv",
          "python3-pip"}},
        {"dnf", "sudo dnf install",
         {"nodejs", "", "", "python3", "golang", "rust cargo", "npm", "", "yarnpkg", "uv", "poetry", "pipenv",
          "python3-pip"}},
        {"pacman", "sudo pacman -S",
         {"nodejs", "", "deno", "python", "go", "rust", "npm", "pnpm", "yarn", "uv", "python-poetry",
          "python-pipenv", "python-pip"}},
        {"brew", "brew install",
         {"node", "", "deno", "python", "go", "rust", "node", "pnpm", "yarn", "uv", "poetry", "pipenv", "python"}},
    }};
    for (const Manager& manager : managers) {
        if (!has(installers, manager.program)) continue;
        const std::string_view package = manager.packages[static_cast<std::size_t>(tool)];
        // The first manager present decides, even when it has no package. With both apt-get and
        // brew there, Deno gives nothing, although the brew row has an entry for it.
        if (package.empty()) return std::nullopt;
        return std::string(manager.command) + " " + std::string(package);
    }
    return std::nullopt;
}

bool install_value_refused(const ToolRequirement& requirement, const std::vector<std::string>& installers) {
    return choose(requirement, installers).refused;
}

}  // namespace scan
