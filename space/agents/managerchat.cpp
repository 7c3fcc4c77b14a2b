#include "space/agents/managerchat.h"

#include <algorithm>

#include "space/agents/conversation.h"

namespace agents {

const std::string_view kBuiltInManagerPrompt =
    "# Manager\n"
    "\n"
    "You are the manager of this project's workspace in tessaloo, and you answer the user's questions in its chat.\n"
    "The chat is read only: you read the project, you change nothing, and you start no work.\n"
    "\n"
    "What you can do:\n"
    "- read the project (Read, Grep, Glob);\n"
    "- see the worker roles with `list_roles` and the terminals with `list_workers`.\n"
    "\n"
    "How to answer:\n"
    "1. Read `index.md` first if it exists: the project's map.\n"
    "2. Answer from the code: name the files (and lines) you rely on. Say so when you are not sure.\n"
    "3. When the user asks for work (a feature, a change, a fix, a review), do not do it: say it goes in as a task in "
    "the\n"
    "   Tasks panel, suggest its kind, and offer a short prompt for it they can paste.\n";

bool is_prompt_file(std::string_view name) { return std::ranges::find(kPromptFiles, name) != kPromptFiles.end(); }

ManagerChat::ManagerChat() : session(std::make_unique<AgentSession>()) {}

std::optional<AgentKind> wanted_manager_agent(AgentKind session_choice, AgentKind default_agent, bool claude_located,
                                              bool codex_located) {
    auto located = [&](AgentKind kind) {
        return (kind == AgentKind::ClaudeCode && claude_located) || (kind == AgentKind::Codex && codex_located);
    };
    for (AgentKind kind : {session_choice, default_agent, AgentKind::ClaudeCode, AgentKind::Codex})
        if (located(kind)) return kind;
    return std::nullopt;
}

void append_activity_line(ManagerChat& chat, std::string line) {
    chat.activity.push_back(std::move(line));
    std::size_t bytes = 0;
    for (const std::string& kept : chat.activity) bytes += kept.size();
    while (chat.activity.size() > 1 && (chat.activity.size() > kActivityLines || bytes > kActivityBytes)) {
        bytes -= chat.activity.front().size();
        chat.activity.erase(chat.activity.begin());
    }
}

void stop_manager_process(ManagerChat& chat) {
    const bool answering = chat.turn();
    if (chat.running() || chat.session->input.valid()) close_agent(*chat.session);
    if (answering) fail_turn(chat.session->conversation, "Stopped.");
}

}  // namespace agents
