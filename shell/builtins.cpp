/*
 * Runs the shell's built-in commands in two groups. The first reads or changes `ShellState`,
 * writes straight to the process's standard output and reports trouble as a `Failure`. The second
 * works through `Io`, which picks the pipeline stage's stream or the shell's own for each call and
 * turns a failed write into the exit status to end with, so these commands return as soon as a
 * write gives a `Stop`. Variables are kept as changes laid over the process environment: `set` and
 * `unset` record them, and `list_variables` merges the two.
 */
#include "shell/builtins.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/path.h"
#include "plat/console.h"
#include "plat/host.h"
#include "plat/launch.h"
#include "plat/piped.h"
#include "shell/exec.h"
#include "shell/glob.h"
#include "shell/names.h"
#include "shell/text.h"

namespace shell {

// Nothing derives this text from the dispatch code below, so a new built-in needs its line added
// here by hand.
const std::string_view help_text =
    "Tessaloo Shell\n"
    "  cd [dir | -]       Change directory (home if omitted, - for the previous one)\n"
    "  D:, cd D:          Go to the root of drive D\n"
    "  D:\\, .., dir\\      A folder typed alone changes to it\n"
    "  pwd                Print the current directory\n"
    "  ls / dir [path..]  List directories or show file names\n"
    "  echo [-n] [text]   Print text (-n: no newline)\n"
    "  cat / type [file]  Copy files or standard input to standard output\n"
    "  which name..       Show which program or builtin a command runs\n"
    "  set / export       List variables, or set them: set NAME=value\n"
    "  unset name..       Remove variables\n"
    "  true / false       Succeed or fail\n"
    "  clear / cls        Clear the terminal\n"
    "  history            Show this session's commands\n"
    "  exit [status]      Exit the shell\n"
    "  help               Show these commands\n"
    "\n"
    "Join commands with ; (always), && (if the last one succeeded) or || (if it\n"
    "failed), and pipe them with |. Redirect with <, >, >>, 2>, 2>>, &> (both\n"
    "outputs), 2>&1 and >&2.\n"
    "~ is your home folder; $NAME, ${NAME} and $env:NAME are variables, $? the\n"
    "last exit status. * matches file names. None of these apply inside\n"
    "single quotes; inside double quotes only variables do. Double the matching\n"
    "quote inside a quoted argument to include it literally.\n"
    "A command is a builtin, else a program on PATH, else one of cmd's own\n"
    "commands (del, copy, move, mkdir, rd, ren, start, ...), which run through\n"
    "cmd, else a program in the current folder, as cmd runs install.cmd.\n"
    "Scripts run with what their #! line names, else by extension: .sh with\n"
    "Git's bash, .py with python, .ps1 with PowerShell (deploy.sh, ./build.py).\n"
    "PowerShell commands (irm, iex, Get-Item) need PowerShell: wrap the line in\n"
    "powershell -c \"...\".\n"
    "\n"
    "Editing: Tab completes commands and paths, Up/Down search history by what\n"
    "you typed, Ctrl+Left/Right move by word, Ctrl+W / Ctrl+Backspace delete a\n"
    "word, Ctrl+U / Ctrl+K delete to the start / end, Esc clears the line.\n";

namespace {

Failure invalid_arguments(std::string_view name) { return {"invalid arguments for " + std::string(name)}; }

std::string system_reason(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

// Carries the platform's error over into the `Failure` that shell-state built-ins return, with its
// `missing` value kept.
std::expected<void, Failure> write_out(std::string_view text) {
    if (auto written = plat::write_std(plat::StdStream::Output, text); !written)
        return std::unexpected(Failure{written.error().message, written.error().missing});
    return {};
}

// Takes an optional sign and decimal digits and nothing else: "+7" gives 7 and "-1" gives -1,
// while "", "-", "7x" and " 7" give no value.
std::optional<std::int32_t> parse_status(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // The digits are checked before the plus is dropped, because "+-5" would otherwise reach
    // `from_chars` as "-5" and be accepted.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // `from_chars` understands a leading minus but not a leading plus.
    std::string_view parse = text[0] == '+' ? text.substr(1) : text;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(parse.data(), parse.data() + parse.size(), value);
    // A number outside 32 bits, such as 2147483648, ends here with an out-of-range error and
    // counts as no status.
    if (ec != std::errc() || end != parse.data() + parse.size()) return std::nullopt;
    return value;
}

// Parentheses are allowed because Windows has variables such as ProgramFiles(x86). An empty name
// is refused, which is what rejects `set =x`.
bool valid_variable_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '(' || c == ')';
        if (!ok) return false;
    }
    return true;
}

// Standalone built-ins report a stopping error and end with 1; a reader
// that went away ends them quietly with 0, and Ctrl+C with 130, the status of
// a program it ended.
struct Stop {
    // The status the built-in returns at once; where there was something to report, `Io::write`
    // has already done so.
    int status;
};
constexpr int kInterruptedStatus = 130;

// The streams of one run of a stand-alone built-in.
class Io {
public:
    explicit Io(const BuiltinStreams& streams) : streams_(streams) {}

    std::expected<void, Stop> write(std::string_view text) {
        // The loops in this file do not look for Ctrl+C themselves, so a long listing or copy ends
        // at its next write, through this check.
        if (plat::interrupt_requested()) return std::unexpected(Stop{kInterruptedStatus});
        const BuiltinStream& out = streams_.output;
        auto written = out.stage ? plat::write_stream(*out.stage, text) : plat::write_std(out.shell, text);
        if (written) return {};
        // The reader at the other end of the pipe has gone, which is a normal end for a command
        // whose output is only partly wanted, so nothing is printed.
        if (plat::is_broken_pipe(written.error())) return std::unexpected(Stop{0});
        error(written.error().message);
        return std::unexpected(Stop{1});
    }

    // Errors come back to the caller instead of becoming a `Stop`, because the caller puts the
    // command's name before the message. A count of 0 means the end of the input.
    std::expected<std::size_t, plat::SysError> read(char* buffer, std::size_t size) {
        const BuiltinStream& in = streams_.input;
        return in.stage ? plat::read_stream(*in.stage, buffer, size) : plat::read_std_input(buffer, size);
    }

    // A failure line in the shell's error style, on the built-in's own
    // error stream.
    void error(std::string_view message) {
        // A stage's stream is treated as not being a console, while the shell's own is asked.
        // Write results are dropped, since there is nowhere left to report that the error stream
        // failed.
        const BuiltinStream& err = streams_.error;
        if (err.stage)
            (void)plat::write_stream(*err.stage, error_line(message, false));
        else
            (void)plat::write_std(err.shell, error_line(message, plat::is_console(err.shell)));
    }

private:
    // Held by reference, so the streams given to the constructor must outlive this object.
    const BuiltinStreams& streams_;
};

int builtin_echo(Io& io, const std::vector<std::string>& args) {
    std::string text;
    std::size_t first = 0;
    bool newline = true;
    // Only the first argument can be the option: `echo -n -n` prints "-n", and `echo a -n` prints
    // "a -n" with a newline.
    if (!args.empty() && args[0] == "-n") {
        newline = false;
        first = 1;
    }
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first) text += ' ';
        text += args[i];
    }
    if (newline) text += '\n';
    auto written = io.write(text);
    return written ? 0 : written.error().status;
}

// Names that are not folders come first, in the order given, then each folder's contents. A name
// that does not exist is reported and the listing goes on, ending with 1; a folder that cannot be
// read ends it at once.
int builtin_list(Io& io, std::string_view name, const std::vector<std::string>& given) {
    std::vector<std::string> paths = given.empty() ? std::vector<std::string>{"."} : given;
    std::vector<std::string> folders, others;
    for (const std::string& p : paths) {
        // The error code keeps this from throwing. A path that cannot be examined counts as not a
        // folder, and the `exists` check below then decides what to say about it.
        std::error_code ec;
        (std::filesystem::is_directory(core::path_from_bytes(p), ec) ? folders : others).push_back(p);
    }
    int status = 0;
    bool wrote_something = false;
    for (const std::string& p : others) {
        std::error_code ec;
        if (std::filesystem::exists(core::path_from_bytes(p), ec)) {
            if (auto w = io.write(p + "\n"); !w) return w.error().status;
            wrote_something = true;
        } else {
            io.error(std::string(name) + ": " + p + ": not found");
            status = 1;
            // The error line counts as output too, so the first folder heading after it gets a
            // blank line.
            wrote_something = true;
        }
    }
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const std::string& folder = folders[f];
        // Headings depend on how many paths were given, not on how many are folders. `ls a b` with
        // two folders prints "a:", its entries, a blank line and "b:"; after a plain file even the
        // first heading gets the blank line.
        if (paths.size() > 1) {
            std::string heading = (f == 0 && !wrote_something) ? "" : "\n";
            heading += folder + ":\n";
            if (auto w = io.write(heading); !w) return w.error().status;
        }
        struct Entry {
            std::string name;
            bool folder;
        };
        std::vector<Entry> entries;
        std::error_code ec;
        std::filesystem::directory_iterator it(core::path_from_bytes(folder), ec);
        // Both opening and stepping report through `ec`, which is tested first, so a failure ends
        // the loop and is told apart from a normal end just below.
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            // A separate error code, so that one entry whose kind cannot be read is listed as a
            // file and does not end the loop.
            std::error_code kind_ec;
            bool is_dir = std::filesystem::is_directory(it->path(), kind_ec);
            entries.push_back({valid_utf8(core::path_to_utf8(it->path().filename())), is_dir});
        }
        // The names are printed only after the whole folder was read, so a failure partway shows
        // the error and none of that folder's entries.
        if (ec) {
            io.error(std::string(name) + ": " + folder + ": " + system_reason(ec));
            return 1;
        }
        // Sorts positions instead of the entries themselves. Being stable, it keeps names that
        // `path_less` ranks as equal in the order the folder gave them.
        std::vector<std::size_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return path_less(entries[a].name, entries[b].name);
        });
        std::string text;
        for (std::size_t i : order) text += entries[i].name + (entries[i].folder ? "/\n" : "\n");
        if (auto w = io.write(text); !w) return w.error().status;
    }
    return status;
}

// Copies bytes unchanged in blocks of up to 64 KiB, from the input stream when no file is named.
// The first file that cannot be opened or read ends the command with 1; what came from the files
// before it has already been written.
int builtin_cat(Io& io, std::string_view name, const std::vector<std::string>& files) {
    std::vector<char> buffer(64 * 1024);
    if (files.empty()) {
        for (;;) {
            auto n = io.read(buffer.data(), buffer.size());
            if (!n) {
                io.error(std::string(name) + ": " + n.error().message);
                return 1;
            }
            if (*n == 0) return 0;
            if (auto w = io.write(std::string_view(buffer.data(), *n)); !w) return w.error().status;
        }
    }
    for (const std::string& file : files) {
        auto stream = plat::open_for_reading(file);
        if (!stream) {
            io.error(std::string(name) + ": " + file + ": " + stream.error().message);
            return 1;
        }
        for (;;) {
            auto n = plat::read_stream(*stream, buffer.data(), buffer.size());
            if (!n) {
                io.error(std::string(name) + ": " + file + ": " + n.error().message);
                return 1;
            }
            if (*n == 0) break;
            if (auto w = io.write(std::string_view(buffer.data(), *n)); !w) return w.error().status;
        }
    }
    return 0;
}

// Looks in a fixed order: the shell's own built-ins, then programs, then cmd's commands, so a
// program hides a cmd command of the same name. A name found nowhere makes the final status 1, but
// the remaining names are still answered.
int builtin_which(Io& io, const std::vector<std::string>& names, const std::optional<std::string>& search_path) {
    int status = 0;
    for (const std::string& name : names) {
        std::string answer;
        if (is_state_builtin(name) || is_standalone_builtin(name)) {
            answer = name + ": shell builtin\n";
        } else if (auto found = find_program(name, search_path)) {
            answer = *found + "\n";
        } else if (is_cmd_command(name)) {
            answer = name + ": cmd builtin\n";
        } else {
            // `found` was declared in an earlier condition of this chain and is still in scope
            // here, holding the reason the search failed.
            io.error(found.error().message);
            status = 1;
            continue;
        }
        if (auto w = io.write(answer); !w) return w.error().status;
    }
    return status;
}

}  // namespace

std::expected<void, Failure> change_dir(ShellState& state, std::string target) {
    // On Windows a bare "d:" means the current folder of that drive, not its root, so it is
    // rewritten: "d:" becomes "D:\".
    if (plat::command_rules().windows_lookup && target.size() == 2 && target[1] == ':' &&
        ((target[0] >= 'a' && target[0] <= 'z') || (target[0] >= 'A' && target[0] <= 'Z')))
        target = ascii_upper(target.substr(0, 1)) + ":\\";
    // Has to be read before the move. If it cannot be read, `previous_dir` ends up empty and a
    // later `cd -` says there is no previous directory.
    std::optional<std::string> before = current_folder();
    std::error_code ec;
    std::filesystem::current_path(core::path_from_bytes(target), ec);
    if (ec) return std::unexpected(Failure{"cd: " + target + ": " + system_reason(ec)});
    // Set only after the move succeeded, so a failed `cd` leaves the target of `cd -` as it was.
    state.previous_dir = before;
    return {};
}

// The value returned is the command's exit status; a `Failure` stands for wrong arguments or an
// operation that did not work.
StepResult run_state_builtin(ShellState& state, std::string_view name, const std::vector<std::string>& args) {
    if (name == "cd") {
        if (args.size() > 1) return std::unexpected(invalid_arguments(name));
        if (args.empty()) {
            std::string home = home_folder();
            if (home.empty()) return std::unexpected(Failure{"home directory is unavailable"});
            if (auto changed = change_dir(state, home); !changed) return std::unexpected(changed.error());
            return 0;
        }
        if (args[0] == "-") {
            if (!state.previous_dir) return std::unexpected(Failure{"cd: no previous directory"});
            // Copied because `change_dir` replaces `previous_dir` with the folder being left,
            // while the folder entered is still to be printed. That replacement also lets repeated
            // `cd -` switch between two folders.
            std::string target = *state.previous_dir;
            if (auto changed = change_dir(state, target); !changed) return std::unexpected(changed.error());
            if (auto w = write_out(target + "\n"); !w) return std::unexpected(w.error());
            return 0;
        }
        if (auto changed = change_dir(state, args[0]); !changed) return std::unexpected(changed.error());
        return 0;
    }
    if (name == "exit") {
        if (args.size() > 1) return std::unexpected(invalid_arguments(name));
        if (args.empty()) {
            state.exit_requested = true;
            return state.last_status;
        }
        // The argument is checked before `exit_requested` is set, so `exit abc` fails and the
        // shell stays open.
        auto status = parse_status(args[0]);
        if (!status) return std::unexpected(Failure{"exit status must be an integer"});
        state.exit_requested = true;
        return *status;
    }
    if (name == "clear" || name == "cls") {
        if (!args.empty()) return std::unexpected(invalid_arguments(name));
        // Clears the screen and the scrollback and moves the cursor home. Output that goes
        // elsewhere gets no escape codes, and the command still succeeds.
        if (plat::is_console(plat::StdStream::Output))
            if (auto w = write_out("\x1b[2J\x1b[3J\x1b[H"); !w) return std::unexpected(w.error());
        return 0;
    }
    if (name == "history") {
        if (!args.empty()) return std::unexpected(invalid_arguments(name));
        std::string text;
        for (std::size_t i = 0; i < state.history.size(); ++i) {
            std::string number = std::to_string(i + 1);
            // Pads to four columns so that the commands line up: entry 7 is shown as "   7", and
            // 12345 keeps its five digits.
            if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
            text += number + "  " + state.history[i] + "\n";
        }
        if (auto w = write_out(text); !w) return std::unexpected(w.error());
        return 0;
    }
    if (name == "set" || name == "export") {
        if (args.empty()) {
            if (auto w = write_out(list_variables(state)); !w) return std::unexpected(w.error());
            return 0;
        }
        // Arguments take effect one by one: in `set A=1 bad B=2`, A is set, "bad" gives the
        // failure and B is not reached.
        for (const std::string& arg : args) {
            std::size_t eq = arg.find('=');
            if (eq == std::string::npos || !valid_variable_name(std::string_view(arg).substr(0, eq)))
                return std::unexpected(Failure{std::string(name) + ": expected NAME=value, got " + arg});
            // The first `=` divides name and value, so `set A=b=c` stores "b=c", and `set A=`
            // stores an empty value, which is not the same as unset. Keys are upper-cased to make
            // names match whatever their case.
            state.variables[ascii_upper(arg.substr(0, eq))] = arg.substr(eq + 1);
        }
        return 0;
    }
    if (name == "unset") {
        if (args.empty()) return std::unexpected(invalid_arguments(name));
        // Stores an empty optional instead of erasing the key. The entry hides a variable of that
        // name in the environment, which would show again in the listing if the key were simply
        // gone.
        for (const std::string& arg : args) state.variables[ascii_upper(arg)] = std::nullopt;
        return 0;
    }
    return std::unexpected(invalid_arguments(name));
}

std::string list_variables(const ShellState& state) {
    struct Entry {
        // The name as printed. An environment variable keeps its own spelling, while one set in
        // the shell shows its upper-case key: "Path" is listed as "PATH" after `set path=x`.
        std::string display;
        std::string value;
    };
    std::map<std::string, Entry> listing;
    // The shell's changes are applied after the environment so that they win. The map's upper-case
    // keys merge spellings that differ in case and also give the listing its order.
    for (auto& [name, value] : plat::environment()) listing[ascii_upper(name)] = {name, value};
    for (const auto& [key, value] : state.variables) {
        if (value)
            listing[key] = {key, *value};
        else
            listing.erase(key);
    }
    std::string text;
    for (const auto& [key, entry] : listing) text += entry.display + "=" + valid_utf8(entry.value) + "\n";
    return text;
}

// `pwd`, `help` and `which` test their argument count as part of the match, so a wrong count falls
// through to the error at the end, as an unknown name does. `true` and `false` ignore their
// arguments.
int run_standalone_builtin(std::string_view name, const std::vector<std::string>& args,
                           const BuiltinStreams& streams, const std::optional<std::string>& search_path) {
    Io io(streams);
    if (name == "echo") return builtin_echo(io, args);
    if (name == "pwd" && args.empty()) {
        auto here = current_folder();
        if (!here) {
            io.error("pwd: the current folder cannot be read");
            return 1;
        }
        auto w = io.write(*here + "\n");
        return w ? 0 : w.error().status;
    }
    if (name == "help" && args.empty()) {
        auto w = io.write(help_text);
        return w ? 0 : w.error().status;
    }
    if (name == "ls" || name == "dir") return builtin_list(io, name, args);
    if (name == "cat" || name == "type") return builtin_cat(io, name, args);
    if (name == "which" && !args.empty()) return builtin_which(io, args, search_path);
    if (name == "true") return 0;
    if (name == "false") return 1;
    io.error("invalid arguments for " + std::string(name));
    return 1;
}

// Default streams have no stage set, so `Io` uses this process's own. The temporaries live until
// the call returns, which covers the reference `Io` keeps.
int run_standalone_builtin(std::string_view name, const std::vector<std::string>& args) {
    return run_standalone_builtin(name, args, BuiltinStreams{}, lookup_variable(ShellState{}, "PATH"));
}

}  // namespace shell
