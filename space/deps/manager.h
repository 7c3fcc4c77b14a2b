#pragma once
// Which package manager a manifest belongs to, and the commands that move
// one package to one version and that install the saved files again. A
// command is an argument vector; only names and versions that are safe
// words reach one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deps {

enum class PackageManager : std::uint8_t {
    Npm, Pnpm, Yarn, Bun, Cargo, Uv, Poetry, Pip, Go, Composer, Bundler, Dart, Flutter
};

struct ToolCommand {
    std::string tool;               // the program's name, looked up on PATH
    std::vector<std::string> args;  // each one argument, unchanged
    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

// The command as the log shows it: words joined by blanks, a word with a
// blank in it quoted.
std::string command_text(const ToolCommand& command);

inline constexpr std::size_t kMaxVersionWord = 255;
// 1 to 255 bytes of ASCII letters, digits, ".", "-" and "+", not starting with "-".
bool is_safe_version(std::string_view version);
// Whether `name` is a package name of `manager`'s registry (npm's or
// PyPI's grammar for their tools), and so may reach its command.
bool is_name_for(PackageManager manager, std::string_view name);
// "{name}: not a name tessaloo will pass to a command".
std::string unsafe_name_message(std::string_view name);

PackageManager detect_package_manager(std::string_view project, std::string_view manifest, std::string_view eco);

// How a manifest writes a requirement, so that an update writes the new
// version the same way: an exact pin stays exact, a range keeps its operator.
enum class RequirementForm : std::uint8_t { ManagersOwn, Caret, Tilde, Exact };
// A bare version is exact for npm, Packagist and Pub but a caret range for
// Cargo; anything this cannot tell is left to the manager.
RequirementForm requirement_form(std::string_view requirement, std::string_view eco);

std::optional<ToolCommand> upgrade_command(PackageManager manager, std::string_view name, std::string_view version,
                                           bool dev, RequirementForm form = RequirementForm::ManagersOwn);
std::optional<ToolCommand> reinstall_command(PackageManager manager, std::string_view manifest, std::string_view name,
                                             std::string_view version);

enum class PinRefusal : std::uint8_t { NotListed, Hashed };
struct PinResult {
    std::optional<std::string> text;  // the new file, when it was pinned
    std::optional<PinRefusal> refusal;
};
// The requirements file with the package pinned; a file that pins it with
// "--hash=" lines is left alone (its hashes would no longer match).
PinResult pin_requirements_file(std::string_view text, std::string_view name, std::string_view version);

// The manifest's folder: the project root joined with the manifest's path
// before its last "/".
std::string manifest_folder(std::string_view project, std::string_view manifest);
bool is_requirements_file(std::string_view manifest);

}  // namespace deps
