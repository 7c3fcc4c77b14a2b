#include "space/agents/commandline.h"

#include <string>
#include <vector>

namespace agents {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_space(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !is_space(line[at])) ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

AgentKind agent_kind_of_command(std::string_view line) {
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) return AgentKind::None;
    std::size_t program = 0;
    const std::string first = lower_ascii(words[0]);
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
    std::string name = lower_ascii(word);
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
