#include "space/agents/hooks.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/toml.h"
#include "plat/paths.h"

namespace agents {

namespace {

std::string in_folder(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

core::Json strings_json(const std::vector<std::string>& texts) {
    core::Json array = core::Json::array();
    for (const std::string& text : texts) array.push(core::Json::string(text));
    return array;
}

}  // namespace

std::uint32_t folder_hash(std::string_view path) {
    std::uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : path) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string hook_settings_json(std::string_view executable, std::string_view project,
                               const std::vector<std::string>& scope, std::string_view matcher, bool shell) {
    std::vector<std::string> args{"guard", "role", std::string(project), shell ? "shell" : "noshell"};
    args.insert(args.end(), scope.begin(), scope.end());
    core::Json command = core::Json::object();
    command.set("type", core::Json::string("command"));
    command.set("command", core::Json::string(std::string(executable)));
    command.set("args", strings_json(args));
    core::Json entry = core::Json::object();
    entry.set("matcher", core::Json::string(std::string(matcher)));
    entry.set("hooks", core::Json::array({command}));
    core::Json hooks = core::Json::object();
    hooks.set("PreToolUse", core::Json::array({entry}));
    core::Json document = core::Json::object();
    document.set("hooks", hooks);
    return core::json_to_text(document);
}

std::string job_settings_name(const JobSettingsFor& job, std::string_view project) {
    std::string name;
    if (job.branch) {
        name = *job.branch;
        for (char& c : name)
            if (c == '/' || c == '\\') c = '-';
    } else {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%x", folder_hash(project));
        name = "in-place-" + std::string(hash) + "-" + job.display_id;
        for (char& c : name)
            if (c == '/' || c == '\\') c = '-';
    }
    return name + "-" + std::to_string(job.job ? *job.job + 1 : 0) + ".json";
}

std::expected<std::string, std::string> prepare_job_settings(const JobSettingsFor& job, std::string_view project,
                                                             const std::vector<std::string>& scope) {
    const std::string executable = plat::program_path();
    if (executable.empty()) return std::unexpected("tessaloo's own path: the system did not give it");
    const std::string path = in_folder(in_folder(plat::settings_dir(), "jobs"), job_settings_name(job, project));
    if (auto written = core::write_file_atomic(path, hook_settings_json(executable, project, scope)); !written)
        return std::unexpected(path + ": " + written.error());
    return path;
}

WorkerTail worker_command_tail(AgentKind kind, const WorkerRole& role, std::string_view executable,
                               std::string_view project, std::string_view roles_folder, PaneShell shell) {
    WorkerTail out;
    if (kind == AgentKind::Codex) {
        out.tail = " --sandbox workspace-write -c " +
                   quote_for_shell(shell, "developer_instructions=" + core::toml_quote(role.prompt));
        return out;
    }
    const std::string prompt_file = in_folder(roles_folder, "role-" + role.name + ".md");
    const std::string settings_file = in_folder(roles_folder, "role-" + role.name + "-settings.json");
    out.files.emplace_back(prompt_file, role.prompt);
    out.files.emplace_back(settings_file,
                           hook_settings_json(executable, project, role.allow, kWorkerMatcher, role.shell));
    std::vector<std::string> words{"--append-system-prompt-file", quote_for_shell(shell, prompt_file), "--settings",
                                   quote_for_shell(shell, settings_file)};
    if (!role.shell) {
        words.push_back("--disallowedTools");
        words.push_back(quote_for_shell(shell, "Bash"));
        words.push_back(quote_for_shell(shell, "PowerShell"));
    }
    if (role.skills.empty()) words.push_back("--disable-slash-commands");
    for (const std::string& word : words) out.tail += " " + word;
    return out;
}

}  // namespace agents
