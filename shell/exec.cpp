#include "shell/exec.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/host.h"
#include "plat/launch.h"
#include "plat/paths.h"
#include "shell/builtins.h"
#include "shell/names.h"
#include "shell/run.h"
#include "shell/text.h"

namespace shell {
namespace {

std::string g_shell_program;

bool holds_quoted_text(const Word& word) {
    for (const WordPiece& piece : word)
        if (auto* text = std::get_if<Text>(&piece); text && !text->unquoted) return true;
    return false;
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(core::path_from_bytes(path), ec);
}

bool is_drive_form(std::string_view arg) {
    return plat::command_rules().windows_lookup && arg.size() == 2 &&
           ((arg[0] >= 'a' && arg[0] <= 'z') || (arg[0] >= 'A' && arg[0] <= 'Z')) && arg[1] == ':';
}

// A lone argument that names a folder to change to.
bool is_folder_alone(std::string_view arg) {
    if (is_drive_form(arg)) return true;
    bool separator = arg.find('/') != std::string_view::npos ||
                     (plat::command_rules().windows_lookup && arg.find('\\') != std::string_view::npos);
    if (arg != ".." && !separator) return false;
    return is_folder(std::string(arg));
}

StepResult run_item(ShellState& state, const Pipeline& pipeline, bool inherit_stdin) {
    std::vector<ExpandedCommand> commands;
    for (const SimpleCommand& command : pipeline) {
        ExpandedCommand expanded;
        for (const Word& word : command.words) {
            GlobText chars = expand_word(state, word);
            if (has_wildcard(chars)) {
                std::vector<std::string> paths = glob_expand(chars);
                if (!paths.empty()) {
                    for (std::string& p : paths) expanded.args.push_back(std::move(p));
                    continue;
                }
            }
            if (chars.empty() && !holds_quoted_text(word)) continue;
            expanded.args.push_back(chars_to_text(chars));
        }
        if (expanded.args.empty() || expanded.args[0].empty())
            return std::unexpected(Failure{"expected a command (it expanded to nothing)"});
        for (const Redirect& redirect : command.redirects)
            expanded.redirects.push_back(
                {redirect.kind, redirect.append, chars_to_text(expand_word(state, redirect.target))});
        commands.push_back(std::move(expanded));
    }

    if (commands.size() == 1 && commands[0].args.size() == 1 && commands[0].redirects.empty() &&
        is_folder_alone(commands[0].args[0])) {
        if (auto changed = change_dir(state, commands[0].args[0]); !changed) return std::unexpected(changed.error());
        return 0;
    }

    for (const ExpandedCommand& command : commands) {
        std::string name = ascii_lower(command.args[0]);
        if (!is_state_builtin(name)) continue;
        if (commands.size() > 1 || !command.redirects.empty())
            return std::unexpected(Failure{name + " must be used without pipes or redirects"});
        std::vector<std::string> args(command.args.begin() + 1, command.args.end());
        return run_state_builtin(state, name, args);
    }

    // A lone true or false has no output and no input, so starting a process
    // for it would show nothing but its cost.
    if (commands.size() == 1 && commands[0].redirects.empty()) {
        std::string name = ascii_lower(commands[0].args[0]);
        if (name == "true") return 0;
        if (name == "false") return 1;
    }

    return run_program(commands, state.variables, lookup_variable(state, "PATH"), inherit_stdin);
}

}  // namespace

std::string shell_program() {
    if (g_shell_program.empty()) g_shell_program = plat::program_path();
    return g_shell_program;
}

void set_shell_program(std::string path) { g_shell_program = std::move(path); }

std::string home_folder() { return plat::home_dir(); }

std::optional<std::string> current_folder() {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return core::path_to_utf8(here);
}

void print_error(std::string_view message) {
    (void)plat::write_std(plat::StdStream::Error, error_line(message, plat::is_console(plat::StdStream::Error)));
}

std::string error_line(std::string_view message, bool console) {
    std::string out;
    constexpr std::string_view not_found_prefix = "command not found:";
    if (console) {
        if (message.starts_with(not_found_prefix)) {
            out = "\x1b[31m" + std::string(not_found_prefix) + "\x1b[39m" +
                  std::string(message.substr(not_found_prefix.size()));
        } else {
            out = "\x1b[31m" + std::string(message) + "\x1b[39m";
        }
    } else {
        out = std::string(message);
    }
    out += '\n';
    return out;
}

void record_history(ShellState& state, std::string_view line) {
    if (trim_white_space(line).empty()) return;
    if (!state.history.empty() && state.history.back() == line) return;
    if (state.history.size() >= ShellState::max_history) state.history.pop_front();
    state.history.emplace_back(line);
}

std::optional<std::string> lookup_variable(const ShellState& state, std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string key = ascii_upper(name);
    bool removed = false;
    if (auto it = state.variables.find(key); it != state.variables.end()) {
        if (it->second) return it->second;
        removed = true;
    }
    // An inherited PWD names the folder the shell started in, which stops
    // being true at the first cd: the current folder answers instead.
    if (!removed && key != "PWD") {
        if (auto value = plat::env(name)) return value;
    }
    if (key == "PWD") return current_folder();
    if (key == "HOME" || key == "USERPROFILE") {
        std::string home = home_folder();
        if (!home.empty()) return home;
    }
    return std::nullopt;
}

GlobText expand_word(const ShellState& state, const Word& word) {
    GlobText out;
    const auto add = [&](std::string_view text, bool stars) {
        GlobText chars = glob_chars(text, stars);
        out.insert(out.end(), chars.begin(), chars.end());
    };
    for (const WordPiece& piece : word) {
        if (auto* text = std::get_if<Text>(&piece)) {
            add(text->text, text->unquoted);
        } else if (auto* variable = std::get_if<Variable>(&piece)) {
            if (auto value = lookup_variable(state, variable->name)) add(*value, false);
        } else if (std::holds_alternative<LastStatus>(piece)) {
            add(std::to_string(state.last_status), false);
        } else {
            std::string home = home_folder();
            add(home.empty() ? "~" : home, false);
        }
    }
    return out;
}

void execute_line(ShellState& state, std::string_view line, bool inherit_stdin) {
    record_history(state, line);
    auto parsed = parse_line(line);
    if (!parsed) {
        print_error(parsed.error());
        state.last_status = 2;
        return;
    }
    for (const ListItem& item : *parsed) {
        bool runs = item.joiner == Joiner::Always || (item.joiner == Joiner::IfSucceeded && state.last_status == 0) ||
                    (item.joiner == Joiner::IfFailed && state.last_status != 0);
        if (!runs) continue;
        StepResult result = run_item(state, item.pipeline, inherit_stdin);
        if (result) {
            state.last_status = *result;
        } else {
            print_error(result.error().message);
            state.last_status = result.error().not_found ? 127 : 1;
        }
        if (state.exit_requested) break;
    }
}

}  // namespace shell
