#include "space/agents/tools.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "plat/seal.h"
#include "space/agents/session.h"
#include "space/agents/stream.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNodeSite = "https://nodejs.org";

int minimum_node(AgentKind kind) { return kind == AgentKind::Codex ? 20 : 18; }
std::string_view package_of(AgentKind kind) {
    return kind == AgentKind::Codex ? "@openai/codex" : "@anthropic-ai/claude-code";
}

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::optional<std::string> locate_agent_tool(AgentKind kind, std::string_view path_text) {
    const plat::CommandRules rules = plat::command_rules();
    const std::string name(program_name(kind));
    std::vector<fs::path> folders;
    if (rules.windows_lookup) {
        if (auto profile = plat::env("USERPROFILE")) folders.push_back(core::path_from_utf8(*profile) / ".local" / "bin");
        if (auto appdata = plat::env("APPDATA")) folders.push_back(core::path_from_utf8(*appdata) / "npm");
    } else {
        const std::string home = plat::home_dir();
        if (!home.empty()) folders.push_back(core::path_from_utf8(home) / ".local" / "bin");
        auto prefix = plat::env("NPM_CONFIG_PREFIX");
        if (!prefix) prefix = plat::env("npm_config_prefix");
        if (prefix && !prefix->empty()) folders.push_back(core::path_from_utf8(*prefix) / "bin");
    }
    for (std::size_t start = 0; start <= path_text.size();) {
        std::size_t end = path_text.find(rules.path_list_separator, start);
        if (end == std::string_view::npos) end = path_text.size();
        if (end > start) folders.push_back(core::path_from_utf8(path_text.substr(start, end - start)));
        start = end + 1;
    }
    for (const fs::path& folder : folders) {
        if (rules.windows_lookup) {
            for (const char* extension : {".exe", ".cmd"})
                if (const fs::path candidate = folder / (name + extension); file_exists(candidate))
                    return core::path_to_utf8(candidate);
        } else if (const fs::path candidate = folder / name;
                   file_exists(candidate) && plat::is_runnable_file(core::path_to_utf8(candidate))) {
            return core::path_to_utf8(candidate);
        }
    }
    return std::nullopt;
}

std::string install_script(AgentKind kind, bool windows) {
    const std::string tool(tool_name(kind));
    const std::string package(package_of(kind));
    const std::string name(program_name(kind));
    const std::string minimum = std::to_string(minimum_node(kind));
    if (!windows) {
        return "#!/bin/sh\n"
               "# Installs " + tool + " with npm for this user's tessaloo.\n"
               "major=$(node -v 2>/dev/null | sed 's/^v//; s/\\..*//')\n"
               "if [ -z \"$major\" ] || [ \"$major\" -lt " + minimum + " ] || ! command -v npm >/dev/null 2>&1; then\n"
               "  echo '" + tool + " needs Node.js " + minimum + " or newer. Install it from " + std::string(kNodeSite) +
               " (or your package manager) and try again.'\n"
               "  exit 1\n"
               "fi\n"
               "echo 'Installing " + tool + "...'\n"
               "if ! npm install -g " + package + "; then\n"
               "  echo ''\n"
               "  echo 'npm could not install " + package + ". Check your internet connection and try again.'\n"
               "  exit 1\n"
               "fi\n"
               "echo ''\n"
               "echo '" + tool + " is installed.'\n";
    }
    std::string script =
        "$ErrorActionPreference = 'Stop'\n"
        "$ProgressPreference = 'SilentlyContinue'\n"
        "function Update-SessionPath {\n"
        "    $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + "
        "[Environment]::GetEnvironmentVariable('Path', 'User')\n"
        "}\n"
        "function Add-UserPath($dir) {\n"
        "    $old = [Environment]::GetEnvironmentVariable('Path', 'User')\n"
        "    if ($null -eq $old) { $old = '' }\n"
        "    $entries = $old -split ';' | ForEach-Object { $_.TrimEnd('\\') }\n"
        "    if ($entries -notcontains $dir.TrimEnd('\\')) {\n"
        "        $new = ($old.TrimEnd(';') + ';' + $dir).TrimStart(';')\n"
        "        [Environment]::SetEnvironmentVariable('Path', $new, 'User')\n"
        "        Write-Host \"Added $dir to your PATH.\"\n"
        "    }\n"
        "    if (($env:Path -split ';') -notcontains $dir) { $env:Path = $env:Path + ';' + $dir }\n"
        "}\n"
        "function Get-NodeMajor {\n"
        "    if (-not (Get-Command node.exe -ErrorAction SilentlyContinue)) { return 0 }\n"
        "    $v = (node.exe -v).TrimStart('v')\n"
        "    return [int]($v.Split('.')[0])\n"
        "}\n"
        "function Use-Node($for, $min) {\n"
        "    if ((Get-NodeMajor) -ge $min -and (Get-Command npm.cmd -ErrorAction SilentlyContinue)) { return }\n"
        "    Write-Host \"$for needs Node.js $min or newer. Installing it first (Windows may ask for permission)...\"\n"
        "    if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {\n"
        "        throw \"winget is missing, so Node.js cannot be installed here. Install Node.js from " +
        std::string(kNodeSite) + " and try again.\"\n"
        "    }\n"
        "    if ((Get-NodeMajor) -gt 0) {\n"
        "        winget upgrade -e --id OpenJS.NodeJS.LTS --accept-source-agreements --accept-package-agreements\n"
        "    }\n"
        "    if ((Get-NodeMajor) -lt $min) {\n"
        "        winget install -e --id OpenJS.NodeJS.LTS --accept-source-agreements --accept-package-agreements\n"
        "    }\n"
        "    Update-SessionPath\n"
        "    if ((Get-NodeMajor) -lt $min -or -not (Get-Command npm.cmd -ErrorAction SilentlyContinue)) {\n"
        "        throw \"Node.js $min or newer is still missing. Install it from " + std::string(kNodeSite) +
        " and try again.\"\n"
        "    }\n"
        "}\n"
        "Update-SessionPath\n";
    script += "\ntry {\n";
    script += "    Use-Node '" + tool + "' " + minimum + "\n";
    script += "    Write-Host 'Installing " + tool + "...'\n";
    script += "    npm.cmd install -g " + package + "\n";
    script += "    if ($LASTEXITCODE -ne 0) { throw 'npm could not install " + package + ".' }\n";
    script += "    $dir = (npm.cmd prefix -g).Trim()\n";
    script += "    $exe = Join-Path $dir '" + name + ".cmd'\n";
    script += "    if (-not (Test-Path $exe)) { throw '" + name + " was not found after the install.' }\n";
    script += "    Add-UserPath $dir\n";
    script += "\n    Write-Host ''\n    Write-Host '" + tool +
              " is installed.' -ForegroundColor Green\n} catch {\n    Write-Host ''\n    Write-Host $_ -ForegroundColor "
              "Red\n    Write-Host 'The install did not finish. Check your internet connection and try again.' "
              "-ForegroundColor Red\n}\n";
    return script;
}

std::optional<std::string> install_command(AgentKind kind) {
    const bool windows = plat::command_rules().windows_lookup;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return std::nullopt;
    // A new folder of our own: nobody else can have put a script there.
    std::random_device random;
    fs::path folder;
    bool made = false;
    for (int attempt = 0; attempt < 16 && !made; ++attempt) {
        folder = temp / ("tessaloo-install-" + std::to_string(random()) + std::to_string(random()));
        made = fs::create_directory(folder, error) && !error;
    }
    if (!made) return std::nullopt;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    const fs::path script = folder / ("tessaloo-install-" + std::string(program_name(kind)) + (windows ? ".ps1" : ".sh"));
    if (!core::write_file_atomic(core::path_to_utf8(script), install_script(kind, windows))) return std::nullopt;
    if (windows)
        return "powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"" + core::path_to_utf8(script) + "\"";
    return "sh " + quote_for_shell(PaneShell::Other, core::path_to_utf8(script));
}

std::string agent_key_path(AgentKind kind) {
    return core::path_to_utf8(core::path_from_utf8(plat::settings_dir()) / "keys" /
                              (kind == AgentKind::Codex ? "codex.key" : "claude.key"));
}

std::optional<std::string> load_agent_key(AgentKind kind) {
    auto sealed = core::read_file(agent_key_path(kind));
    if (!sealed) return std::nullopt;
    auto opened = plat::seal_data(*sealed, false);
    if (!opened || core::valid_utf8(*opened) != *opened) return std::nullopt;
    // A pasted key often ends in a line feed, which the tools would send on.
    const std::string_view key = core::trim_white_space(*opened);
    if (key.empty()) return std::nullopt;
    return std::string(key);
}

KeySaved save_agent_key(AgentKind kind, std::string_view key) {
    KeySaved result;
    auto sealed = plat::seal_data(key, true);
    if (!sealed) {
        result.title = "The key was not saved";
        result.text = plat::command_rules().windows_lookup ? "Windows would not encrypt it"
                                                           : "the system would not encrypt it";
        return result;
    }
    // Written beside and renamed over the old file: a save that fails keeps
    // the key saved before it.
    const std::string path = agent_key_path(kind);
    if (auto written = core::write_file_atomic(path, *sealed); !written) {
        result.title = "The key was not saved";
        result.text = path + ": " + written.error();
        return result;
    }
    result.saved = true;
    result.title = std::string(tool_name(kind)) + " key saved";
    result.text = "The manager uses it from its next start.";
    return result;
}

}  // namespace agents
