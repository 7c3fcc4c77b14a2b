#pragma once
// A new project's set-up plan: from the set-up answers and the project's
// name, the runtimes it pins, the scaffolder's command line, the commands
// after it, the files this program writes itself, the package scripts and
// the project's own commands. Pure computation: nothing is read or started.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/stack.h"

namespace git {

// Runtime kinds as the computer check names them.
enum class RuntimeKind : std::uint8_t { Node = 0, Bun = 1, Deno = 2, Python = 3, Rust = 5, Pnpm = 7 };

struct RuntimePin {
    RuntimeKind kind = RuntimeKind::Node;
    std::string version;
    std::string range;                      // may be empty: any version
    std::optional<std::string> file;        // the version file's name
    std::string content;                    // the version file's text
    friend bool operator==(const RuntimePin&, const RuntimePin&) = default;
};

struct PlanFile {
    std::string path;  // relative to the project folder, with "/"
    std::string content;
    friend bool operator==(const PlanFile&, const PlanFile&) = default;
};

struct NamedCommand {
    std::string name;
    std::string command;
    friend bool operator==(const NamedCommand&, const NamedCommand&) = default;
};

enum class PlatformKind : std::uint8_t { Web = 0, Api = 1, Mobile = 2, Desktop = 3 };

struct SetupPlan {
    std::string summary;  // the stack's labels joined by " · "
    std::vector<RuntimePin> pins;
    std::string scaffold_command;
    std::vector<std::string> follow_up;  // run after the scaffolder, as one step
    std::vector<PlanFile> files;
    std::vector<NamedCommand> package_scripts;  // added to package.json "scripts"
    std::vector<NamedCommand> scripts;          // named in CLAUDE.md and AGENTS.md
    std::string package_manager;
    std::string scaffolder;
    std::optional<PlatformKind> platform;
};

SetupPlan build_setup_plan(const SetupAnswers& answers, std::string_view project_name);

// The command that runs a package.json script with the package manager.
std::string package_script_command(std::string_view package_manager, std::string_view script);

// A package's name made from a project's name: lower case, characters other
// than a-z, 0-9, ".", "-" and "_" as "-", no "-", "." or "_" at either end;
// "my-app" when nothing is left.
std::string package_name(std::string_view name);

}  // namespace git
