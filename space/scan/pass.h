#pragma once
// The project scan pass: a project folder's files and manifests turned into
// its apps (framework, libraries, runtime, package manager, install state,
// platform), the databases, caches, ports, migration tools, missing
// dependencies and mail settings it names. It only reads a handful of small
// files and folders: it runs nothing, writes nothing and cannot fail.
// Background threads call it.

#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"
#include "space/vaults/manifest.h"
#include "space/vaults/vault.h"

namespace scan {

// `files` come env files first, then by fewer "/" and by path; `manifests`
// in the order of the files they were read from. The result's routes are
// left none: another pass finds them.
ScanResult scan_project(std::string_view project_folder, const std::vector<vaults::VaultFile>& files,
                        const std::vector<vaults::Manifest>& manifests);

// The files in the order scan_project takes them.
void sort_project_files(std::vector<vaults::VaultFile>& files);

// The vault's listing of the folder, put in that order, then scan_project.
ScanResult scan_project_folder(const std::string& project_folder);

// The port a package.json script sets with --port, -p or PORT=, if any.
std::optional<std::uint16_t> script_port(std::string_view command);
// The first port a front-end configuration file's text sets ("port: 4000").
std::optional<std::uint16_t> config_file_port(std::string_view text);

}  // namespace scan
