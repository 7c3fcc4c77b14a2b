/*
 * Classifies the configured shell by its text and builds input quoted by that shell's rules.
 * cd_command and shell_quote both begin with shell_kind, so a new kind needs a case in each of
 * them.
 */
#include "app/panes/shellkind.h"

#include "core/text.h"

namespace app {

namespace {

// The last path component without its extension; either slash separates.
std::string_view file_stem(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    // A dot in first place is part of the name, so .profile keeps it.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
    // One pass over the input: inserted text is not looked at again, so a quote can be doubled.
    std::string out;
    for (char c : text) {
        if (c == from)
            out.append(to);
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

ShellKind shell_kind(const std::optional<std::string>& setting) {
    // Must outlive stem, which is a view into it.
    std::string text = core::ascii_lower(setting.value_or("tessaloo-shell.exe"));
    std::string_view stem = file_stem(text);
    if (stem == "cmd") return ShellKind::Cmd;
    // The program's own shell is built as tessaloo_shell; both spellings name it.
    if (stem == "tessaloo-shell" || stem == "tessaloo_shell") return ShellKind::OwnShell;
    if (text.find("powershell") != std::string::npos || text.find("pwsh") != std::string::npos)
        return ShellKind::PowerShell;
    // Whatever is left, bash included, is taken as a POSIX shell.
    return ShellKind::PosixShell;
}

std::string cd_command(const std::optional<std::string>& setting, std::string_view folder) {
    switch (shell_kind(setting)) {
    case ShellKind::Cmd: return "cd /d \"" + std::string(folder) + "\"\r";
    case ShellKind::PowerShell: return "cd -LiteralPath '" + replace_all(folder, '\'', "''") + "'\r";
    case ShellKind::PosixShell:
        // Backslashes go first, because escaping a quote adds one that must stay: C:\it's becomes
        // 'C:/it'\''s'.
        return "cd '" + replace_all(replace_all(folder, '\\', "/"), '\'', "'\\''") + "'\r";
    case ShellKind::OwnShell: break;
    }
    return "cd '" + replace_all(folder, '\'', "''") + "'\r";
}

std::string shell_quote(const std::optional<std::string>& setting, std::string_view text) {
    std::string line(text);
    // A line break would act as Enter in the middle of the argument.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    switch (shell_kind(setting)) {
    case ShellKind::Cmd: return "\"" + replace_all(line, '"', "\"\"") + "\"";
    case ShellKind::PosixShell: return "'" + replace_all(line, '\'', "'\\''") + "'";
    case ShellKind::OwnShell:
    case ShellKind::PowerShell: break;
    }
    return "'" + replace_all(line, '\'', "''") + "'";
}

}  // namespace app
