#include "space/agents/guard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/json.h"
#include "core/path.h"
#include "core/realpath.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

bool is_edit_tool(std::string_view tool) {
    return tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit";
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
    const auto project = core::real_path(core::path_from_utf8(args[1]), here, core::DotDot::AfterLinks);
    if (!project) return refuse("The guard cannot find the project folder " + args[1] + " (" + project.error() + ").");
    // The system takes ".." after the links it followed, a tool that tidies
    // the path first takes it off the text: the write is allowed only when it
    // lands inside either way.
    const fs::path file = core::path_from_utf8(*target->as_string());
    const auto walked = core::real_path(file, here, core::DotDot::AfterLinks);
    const auto folded = walked ? core::real_path(file, here, core::DotDot::FoldedFirst) : walked;
    if (!walked || !folded)
        return refuse("The guard cannot resolve " + *target->as_string() + " (" +
                      (walked ? folded.error() : walked.error()) + ").");

    std::vector<fs::path> folders;
    for (std::size_t i = 3; i < args.size(); ++i)
        if (auto folder = core::real_path(core::path_from_utf8(args[i]), *project, core::DotDot::AfterLinks))
            folders.push_back(*folder);
    if (args.size() == 3) folders.push_back(*project);
    auto lands_allowed = [&](const fs::path& landed) {
        return std::ranges::any_of(folders, [&](const fs::path& folder) { return core::path_is_inside(landed, folder); });
    };
    if (lands_allowed(*walked) && lands_allowed(*folded)) return {true, {}};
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
