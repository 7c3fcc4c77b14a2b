#include "space/agents/commandline.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/path.h"
#include "core/text.h"
#include "plat/host.h"

namespace agents {

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && core::is_ascii_space(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !core::is_ascii_space(line[at])) ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
    std::string out;
    for (char c : text) {
        if (c == from)
            out.append(to);
        else
            out.push_back(c);
    }
    return out;
}

// A folder as PATH lookups compare it: without trailing separators, and on
// Windows without regard to case.
std::string comparable_folder(std::string_view folder, bool windows) {
    std::string out = windows ? core::ascii_lower(folder) : std::string(folder);
    while (out.size() > 1 && (out.back() == '/' || (windows && out.back() == '\\'))) out.pop_back();
    return out;
}

std::string_view parent_folder(std::string_view path, bool windows) {
    const std::size_t slash = windows ? path.find_last_of("\\/") : path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view extension_of(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

}  // namespace

AgentKind agent_kind_of_name(std::string_view name) {
    const std::string lowered = core::ascii_lower(name);
    if (lowered == "claude") return AgentKind::ClaudeCode;
    if (lowered == "codex") return AgentKind::Codex;
    return AgentKind::None;
}

std::string_view program_name(AgentKind kind) { return kind == AgentKind::Codex ? "codex" : "claude"; }

std::vector<std::string> agent_base_arguments(AgentKind kind, bool read_only, bool ask) {
    if (kind == AgentKind::Codex)
        return {"--json", "--skip-git-repo-check", "-c",
                read_only ? "sandbox_mode=\"read-only\"" : "sandbox_mode=\"workspace-write\"", "-c",
                "approval_policy=\"never\""};
    std::vector<std::string> args{"-p",       "--input-format", "stream-json", "--output-format",
                                  "stream-json", "--verbose",   "--include-partial-messages"};
    if (ask) {
        args.push_back("--permission-prompt-tool");
        args.push_back("stdio");
    } else {
        args.push_back("--permission-prompts");
        args.push_back("none");
    }
    if (read_only) {
        args.push_back("--disallowedTools");
        args.push_back("Edit,Write,MultiEdit,NotebookEdit");
    } else {
        args.push_back("--permission-mode");
        args.push_back("acceptEdits");
    }
    return args;
}

std::vector<std::string> manager_arguments(AgentKind kind) {
    std::vector<std::string> args = agent_base_arguments(kind, true, false);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--disallowedTools") args[i + 1] += ",Bash,PowerShell";
    return args;
}

std::string_view key_variable(AgentKind kind) {
    return kind == AgentKind::Codex ? "OPENAI_API_KEY" : "ANTHROPIC_API_KEY";
}

EnvPairs job_agent_environment(const ProjectDatabase* database, std::string_view refreshed_path,
                               const std::optional<std::string>& key, AgentKind kind) {
    EnvPairs pairs;
    if (database) {
        const char separator = plat::command_rules().path_list_separator;
        pairs.emplace_back("PATH", database->tools_folder + separator + std::string(refreshed_path));
        pairs.insert(pairs.end(), database->variables.begin(), database->variables.end());
    }
    if (key) pairs.emplace_back(std::string(key_variable(kind)), *key);
    return pairs;
}

std::string quote_for_shell(PaneShell shell, std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    switch (shell) {
        case PaneShell::Cmd: return "\"" + replace_all(line, '"', "\"\"") + "\"";
        case PaneShell::Other: return "'" + replace_all(line, '\'', "'\\''") + "'";
        case PaneShell::OwnShell:
        case PaneShell::PowerShell: break;
    }
    return "'" + replace_all(line, '\'', "''") + "'";
}

std::string agent_command(AgentKind kind, PaneShell shell, std::string_view tool_path, std::string_view path_text) {
    const plat::CommandRules rules = plat::command_rules();
    const bool windows = rules.windows_lookup;
    const std::string folder = comparable_folder(parent_folder(tool_path, windows), windows);
    bool on_path = false;
    for (std::size_t start = 0; start <= path_text.size();) {
        std::size_t end = path_text.find(rules.path_list_separator, start);
        if (end == std::string_view::npos) end = path_text.size();
        const std::string_view entry = core::trim(path_text.substr(start, end - start));
        if (!entry.empty() && !folder.empty() && comparable_folder(entry, windows) == folder) on_path = true;
        start = end + 1;
    }
    const bool batch = core::ascii_lower(extension_of(tool_path)) == "cmd";
    if (on_path) {
        std::string word(program_name(kind));
        if (shell == PaneShell::PowerShell && batch) word += ".cmd";
        return word;
    }
    switch (shell) {
        case PaneShell::OwnShell: return "'" + replace_all(tool_path, '\'', "''") + "'";
        case PaneShell::Cmd: return "\"" + std::string(tool_path) + "\"";
        case PaneShell::PowerShell: return "& '" + replace_all(tool_path, '\'', "''") + "'";
        case PaneShell::Other: break;
    }
    std::string path(tool_path);
    if (batch) {
        const std::string shim = path.substr(0, path.size() - 4);
        std::error_code error;
        if (std::filesystem::is_regular_file(core::path_from_utf8(shim), error)) path = shim;
    }
    return "'" + replace_all(replace_all(path, '\\', "/"), '\'', "'\\''") + "'";
}

AgentKind agent_kind_of_command(std::string_view line) {
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) return AgentKind::None;
    std::size_t program = 0;
    const std::string first = core::ascii_lower(words[0]);
    std::size_t runner = 0;  // words of the runner prefix
    if (first == "npx" || first == "npx.cmd" || first == "bunx") runner = 1;
    else if ((first == "pnpm" || first == "pnpm.cmd") && words.size() > 1 && words[1] == "dlx") runner = 2;
    if (runner > 0) {
        program = runner;
        while (program < words.size() && words[program].starts_with('-')) ++program;
        if (program >= words.size()) return AgentKind::None;
    }
    std::string_view word = words[program];
    // A package name (@scope/name) is kept whole; a path keeps its last part.
    if (!word.starts_with('@')) {
        const std::size_t slash = word.find_last_of("\\/");
        if (slash != std::string_view::npos) word = word.substr(slash + 1);
    }
    std::string name = core::ascii_lower(word);
    for (std::string_view extension : {".cmd", ".exe", ".ps1"})
        if (ends_with(name, extension)) {
            name.resize(name.size() - extension.size());
            break;
        }
    if (name == "claude" || name == "@anthropic-ai/claude-code") return AgentKind::ClaudeCode;
    if (name == "codex" || name == "@openai/codex") return AgentKind::Codex;
    return AgentKind::None;
}

}  // namespace agents
