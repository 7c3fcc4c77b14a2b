/*
 * Loads the prompt files into editor tabs and writes single files back. A tab's text comes from
 * disk through the project reader, or from a fallback when the file is missing or cannot be read;
 * the second case also raises a toast. Which instructions file gets a tab depends on the Manager's
 * agent. The project context comes from `host`, which also shows the messages.
 */
#include "space/agents/promptfiles.h"

#include <optional>
#include <utility>

#include "core/file.h"
#include "core/projectfile.h"

namespace agents {

void open_prompt_editor(ManagerChats& state, const ManagerHost& host) {
    const ManagerContext context = host.context();
    if (!context.project) return;
    auto tab = [&](std::string title, std::string file, std::string_view fallback) {
        // `from_file` starts false and turns true only after a successful read, so a tab records
        // whether its text is the file's or the fallback.
        PromptTab made{std::move(title), std::move(file), std::string(fallback), false};
        const std::string path = project_file(context, made.file);
        auto text = core::read_project_file(context.project->folder, path);
        if (text) {
            made.content = std::move(*text);
            made.from_file = true;
        } else if (!text.error().missing) {
            host.toast(made.file + " was not read", path + ": " + text.error().message + ".", 3);
        }
        return made;
    };
    const bool codex = manager_agent(context) == AgentKind::Codex;
    const std::string instructions = codex ? "AGENTS.md" : "CLAUDE.md";
    PromptEditor editor;
    editor.tabs.push_back(tab("Manager prompt", ".tessaloo/manager.md", kBuiltInManagerPrompt));
    editor.tabs.push_back(tab(instructions, instructions, ""));
    editor.tabs.push_back(tab("index.md", "index.md", ""));
    state.prompt_editor = std::move(editor);
    host.repaint();
}

void open_manager_files(ManagerChats& state, const ManagerHost& host) {
    open_prompt_editor(state, host);
    // The editor is moved out of `state`, which is left without one, and handed on to the dialog.
    std::optional<PromptEditor> editor = std::exchange(state.prompt_editor, std::nullopt);
    if (editor) host.show_prompt_files(std::move(*editor));
}

void save_prompt_file(const ManagerHost& host, std::string_view name, std::string_view content) {
    const ManagerContext context = host.context();
    // The name check comes before the name is made into a path, so other names reach no file.
    if (!context.project || !is_prompt_file(name)) return;
    const std::string title(name);
    const std::string path = project_file(context, name);
    // The editor showed its default in place of a file it could not read:
    // that file is not written over unseen.
    if (auto old = core::read_project_file(context.project->folder, path); !old && !old.error().missing) {
        host.toast(title + " was not saved", "It cannot be read (" + old.error().message + "), so it is left as it is.",
                   4);
        return;
    }
    // A missing file gets here as well, so a first save is not refused.
    if (auto written = core::write_file_atomic(path, content); !written) {
        host.toast(title + " was not saved", written.error(), 4);
        return;
    }
    host.toast(title + " saved", name == ".tessaloo/manager.md" ? "The manager reads it from its next start." : "", 2);
}

}  // namespace agents
