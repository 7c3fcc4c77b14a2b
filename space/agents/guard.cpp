#include "space/agents/guard.h"

#include <filesystem>
#include <system_error>

#include "core/json.h"
#include "core/path.h"
#include "plat/host.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

bool is_edit_tool(std::string_view tool) {
    return tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit";
}

// Absolute, with "." and ".." folded and links resolved as far as the path exists.
std::optional<fs::path> resolved(const fs::path& path, const fs::path& base) {
    std::error_code error;
    fs::path full = path.is_absolute() ? path : base / path;
    fs::path out = fs::weakly_canonical(full.lexically_normal(), error);
    if (error) return std::nullopt;
    return out.lexically_normal();
}

std::string comparable(const fs::path::string_type& part, bool fold_case) {
    std::string text = core::path_to_utf8(fs::path(part));
    if (fold_case)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether `path` is `folder` or lies under it, compared part by part, so that
// "app2" never counts as inside "app".
bool inside(const fs::path& path, const fs::path& folder) {
    const bool fold_case = plat::command_rules().windows_lookup;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || comparable(p->native(), fold_case) != comparable(f->native(), fold_case)) return false;
        ++p;
    }
    return true;
}

GuardVerdict refuse(std::string reason) { return {false, std::move(reason)}; }

}  // namespace

GuardVerdict guard_decision(const std::vector<std::string>& args, std::string_view input) {
    if (args.empty()) return refuse("The guard was started without its limits, so it refuses every tool call.");
    if (args[0] == "manager") return refuse("The Manager plans and answers; it does not change files or run commands.");
    if (args[0] != "role" || args.size() < 3 || (args[2] != "shell" && args[2] != "noshell"))
        return refuse("The guard's limits cannot be read, so it refuses every tool call.");

    std::optional<core::Json> hook = core::json_parse(input);
    const core::Json* tool = hook ? hook->get("tool_name") : nullptr;
    if (!tool || !tool->is_string()) return refuse("The guard could not read the tool call, so it refuses it.");
    const std::string& name = *tool->as_string();
    if ((name == "Bash" || name == "PowerShell") && args[2] == "noshell")
        return refuse("Shell commands are turned off for this worker.");
    if (!is_edit_tool(name)) return {true, {}};

    const core::Json* tool_input = hook->get("tool_input");
    const core::Json* target = tool_input ? tool_input->get(name == "NotebookEdit" ? "notebook_path" : "file_path")
                                          : nullptr;
    if (!target || !target->is_string() || target->as_string()->empty())
        return refuse("The guard could not tell which file " + name + " would change, so it refuses it.");

    std::error_code error;
    const fs::path here = fs::current_path(error);
    const auto project = resolved(core::path_from_utf8(args[1]), here);
    if (!project) return refuse("The guard cannot find the project folder " + args[1] + ".");
    const auto file = resolved(core::path_from_utf8(*target->as_string()), here);
    if (!file) return refuse("The guard cannot resolve " + *target->as_string() + ".");

    std::vector<fs::path> folders;
    for (std::size_t i = 3; i < args.size(); ++i)
        if (auto folder = resolved(core::path_from_utf8(args[i]), *project)) folders.push_back(*folder);
    if (args.size() == 3) folders.push_back(*project);
    for (const fs::path& folder : folders)
        if (inside(*file, folder)) return {true, {}};
    std::string allowed;
    for (std::size_t i = 3; i < args.size(); ++i) allowed += (allowed.empty() ? "" : ", ") + args[i];
    return refuse(*target->as_string() + " is outside the folders this agent may change (" +
                  (allowed.empty() ? args[1] : allowed) + ").");
}

int guard_command(const std::vector<std::string>& args, const term::ModeIo& io) {
    std::optional<std::string> input = io.read_input(kMaxHookInput);
    const GuardVerdict verdict =
        input ? guard_decision(args, *input) : refuse("The guard could not read the tool call, so it refuses it.");
    if (verdict.allow) return 0;
    io.write_error("tessaloo guard: " + verdict.reason + "\n");
    return 2;
}

}  // namespace agents
