#include "shell/start.h"

#include "plat/launch.h"
#include "plat/console.h"
#include "shell/builtins.h"
#include "shell/exec.h"
#include "shell/loop.h"
#include "shell/notify.h"
#include "shell/text.h"

namespace shell {
namespace {

constexpr std::string_view usage = "usage: tessaloo-shell [-c COMMAND]";
constexpr std::size_t read_chunk = 64 * 1024;

int usage_error() {
    print_error(usage);
    return 2;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        if (d.ch == 0xFFFD && d.length == 1) return false;  // a broken sequence, not U+FFFD itself
        i += d.length;
    }
    return true;
}

// Runs standard input line by line. Children get an empty input, so they
// cannot swallow the lines still to come.
int run_input_lines(ShellState& state) {
    std::string pending;  // bytes read but not yet run, from `start` on
    std::size_t start = 0;
    std::vector<char> buffer(read_chunk);
    bool at_end = false;
    while (!state.exit_requested) {
        std::size_t newline = pending.find('\n', start);
        if (newline == std::string::npos && !at_end) {
            pending.erase(0, start);
            start = 0;
            auto n = plat::read_std_input(buffer.data(), buffer.size());
            if (!n) {
                print_error(n.error().message);
                return 1;
            }
            if (*n == 0)
                at_end = true;
            else
                pending.append(buffer.data(), *n);
            continue;
        }
        if (newline == std::string::npos && start >= pending.size()) break;
        std::size_t end = newline == std::string::npos ? pending.size() : newline;
        std::string line = pending.substr(start, end - start);
        start = newline == std::string::npos ? pending.size() : newline + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!is_valid_utf8(line)) {
            print_error("standard input is not UTF-8 text");
            return 1;
        }
        execute_line(state, line, false);
    }
    return state.last_status;
}

int run_loop(ShellState& state, bool pane_mode) {
    auto result = shell_loop(state, pane_mode);
    if (!result) {
        print_error(result.error());
        return 1;
    }
    return *result;
}

}  // namespace

int shell_main(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "notify") {
        notify(std::vector<std::string>(args.begin() + 1, args.end()));
        return 0;
    }
    plat::attach_missing_std_streams();
    plat::default_interrupt_handling();
    plat::report_broken_pipes_as_errors();
    ShellState state;
    if (args.size() >= 2) {
        if (args[0] == "--builtin")
            return run_standalone_builtin(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        if (args.size() == 2 && args[0] == "-c") {
            execute_line(state, args[1], true);
            return state.last_status;
        }
        return usage_error();
    }
    if (args.size() == 1) {
        if (args[0] == "--tessaloo") return run_loop(state, true);
        if (args[0] == "--help" || args[0] == "-h") {
            (void)plat::write_std(plat::StdStream::Output,
                                  "Usage: tessaloo-shell [-c COMMAND]\n\n" + std::string(help_text));
            return 0;
        }
        return usage_error();
    }
    if (plat::is_console(plat::StdStream::Input) && plat::is_console(plat::StdStream::Output))
        return run_loop(state, false);
    return run_input_lines(state);
}

}  // namespace shell
