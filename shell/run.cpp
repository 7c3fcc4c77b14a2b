/*
 * Runs one pipeline: turns expanded commands into launch plans, connects their streams, starts
 * them and waits. prepare_stage decides whether a name is a stand-alone built-in, a program, a
 * script or a command of the command processor. run_program prepares every stage and opens every
 * stream before it starts any, so a missing program or a bad redirection ends the pipeline with
 * nothing running. Built-ins run inside the shell where they can, the rest as processes, and the
 * last stage alone gives the status.
 */
#include "shell/run.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "core/path.h"
#include "plat/console.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "shell/builtins.h"
#include "shell/names.h"
#include "shell/text.h"

namespace shell {
namespace {

// Only this much of a file is read to find its #! line, so a longer line is cut here.
constexpr std::size_t max_hashbang_bytes = 256;
constexpr std::string_view git_download_site = "gitforwindows.org";

Failure from_sys(const plat::SysError& error) { return {error.message, error.missing}; }

std::string last_component(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extension_lower(std::string_view path) {
    // The folder part goes first so that a dot in a folder name is not taken for an extension. A
    // name such as `.profile`, with its only dot in front, has none.
    std::string last = last_component(path);
    std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return ascii_lower(last.substr(dot + 1));
}

std::string read_first_bytes(const std::string& path) {
    std::ifstream file(core::path_from_bytes(path), std::ios::binary);
    if (!file) return {};
    std::string bytes(max_hashbang_bytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Shrinks the buffer to what was read, as short files fill only part of it. A file that cannot
    // be opened looks like an empty one to the caller.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a failed query count as "no such file" instead of throwing.
    return std::filesystem::is_regular_file(core::path_from_bytes(path), ec);
}

// Looks in three places in turn: beside the git on the search path, under the Program Files
// folders, and last for any bash on the search path. For `C:\Git\cmd\git.exe` the climb tests
// `C:\Git\cmd\bin\bash.exe` and then `C:\Git\bin\bash.exe`.
std::optional<std::string> find_git_bash(const std::optional<std::string>& search_path) {
    if (auto git = find_program("git", search_path)) {
        std::filesystem::path folder = core::path_from_utf8(*git).parent_path();
        for (;;) {
            std::filesystem::path candidate = folder / "bin" / "bash.exe";
            if (file_exists(core::path_to_utf8(candidate))) return core::path_to_utf8(candidate);
            // A root is its own parent, so without this test the climb would never end.
            if (!folder.has_relative_path()) break;
            folder = folder.parent_path();
        }
    }
    for (const char* variable : {"ProgramW6432", "ProgramFiles"}) {
        if (auto base = plat::env(variable); base && !base->empty()) {
            std::string candidate = *base + "\\Git\\bin\\bash.exe";
            if (file_exists(candidate)) return candidate;
        }
    }
    if (auto bash = find_program("bash", search_path)) {
        auto root = plat::env("SystemRoot");
        // A bash inside the Windows folder is the launcher for the Linux subsystem, which sees
        // Windows files under other paths, so it is passed over. Both sides are lowered because
        // Windows paths ignore case.
        if (!root || !lower_text(*bash).starts_with(lower_text(*root))) return *bash;
    }
    return std::nullopt;
}

// A script at `path`: the interpreter its #! line or extension names.
std::expected<plat::LaunchPlan, Failure> script_command(const std::string& path, const std::vector<std::string>& args,
                                                        const std::optional<std::string>& search_path) {
    const bool windows = plat::command_rules().windows_lookup;
    std::string first = read_first_bytes(path);
    if (!windows && (first.starts_with("#!") || first.starts_with("\x7f" "ELF"))) {
        // Linux's own loader runs the #! line with its full interpreter path.
        return plat::LaunchPlan{path, args, std::nullopt, false, {}};
    }
    std::optional<std::string> interpreter = interpreter_from_hashbang(first);
    if (!interpreter) {
        // The extension is consulted only when the file has no usable #! line, so a `.sh` file
        // that names python runs with python.
        std::string ext = extension_lower(path);
        if (ext == "sh" || ext == "bash")
            interpreter = "bash";
        else if (ext == "py")
            interpreter = windows ? "python" : "python3";
        else if (ext == "ps1")
            interpreter = windows ? "powershell" : "pwsh";
        else
            return std::unexpected(
                Failure{path + ": not a program, and no #! line or known script extension says what runs it"});
    }
    const std::string& name = *interpreter;
    plat::LaunchPlan plan;
    if (name == "sh" || name == "bash") {
        std::optional<std::string> bash = windows ? find_git_bash(search_path) : std::nullopt;
        if (!windows)
            if (auto found = find_program("bash", search_path)) bash = *found;
        if (!bash)
            return std::unexpected(
                Failure{path + ": needs bash; install Git for Windows (" + std::string(git_download_site) + ")"});
        plan.program = *bash;
        // Bash gets the script path with forward slashes, `C:/a/b.sh` for `C:\a\b.sh`, which
        // Windows accepts as well.
        std::string script = path;
        if (windows)
            for (char& c : script)
                if (c == '\\') c = '/';
        plan.args.push_back(script);
    } else if (name == "pwsh" || name == "powershell") {
        auto found = find_program(name, search_path);
        if (!found) return std::unexpected(found.error());
        plan.program = *found;
        // -File must be the last option, because PowerShell hands everything after the path to the
        // script. The arguments appended below rely on that.
        plan.args = {"-NoProfile", "-File", path};
    } else {
        auto found = find_program(name, search_path);
        if (!found && name.starts_with("python")) {
            // A name such as python3 that is not found falls back to python and then to py.
            found = find_program("python", search_path);
            if (!found) found = find_program("py", search_path);
            if (!found) return std::unexpected(found.error());
        } else if (!found) {
            return std::unexpected(Failure{path + ": " + found.error().message});
        }
        plan.program = *found;
        plan.args.push_back(path);
    }
    // The script's own arguments come after the interpreter's options and the script path,
    // whichever branch built them.
    plan.args.insert(plan.args.end(), args.begin(), args.end());
    return plan;
}

// Wraps a word in plain quotes and escapes nothing. It relies on batch_command_tail having refused
// words that contain a quote.
std::string quote_for_cmd_unescaped(std::string_view word) {
    constexpr std::string_view needs_quotes = " \t&<|>^(),=;";
    bool quote = word.empty() || word.find_first_of(needs_quotes) != std::string_view::npos;
    if (!quote) return std::string(word);
    std::string out(1, '"');
    out += word;
    out += '"';
    return out;
}

}  // namespace

// Escapes a word for a line the command processor parses: `a&b` becomes `^"a^&b^"`. The quotes
// themselves carry a ^, so the processor does not enter its quoted state, in which a ^ would be
// literal and the later escapes would fail. An empty word becomes an escaped pair of quotes so
// that it is not lost.
std::string quote_for_cmd(std::string_view word) {
    constexpr std::string_view needs_quotes = " \t&<|>^(),=;";
    constexpr std::string_view special = "\"&|<>^()!";
    bool quote = word.empty() || word.find_first_of(needs_quotes) != std::string_view::npos;
    std::string out;
    if (quote) out += "^\"";
    for (char c : word) {
        if (c == '%') {
            // The command processor expands %NAME% before it looks at any
            // ^, and some versions even after removing them; a % that comes
            // out of a variable's value is never expanded again.
            out += "%";
            out += cmd_percent_variable;
            out += "%";
            continue;
        }
        if (special.find(c) != std::string_view::npos) out += '^';
        out += c;
    }
    if (quote) out += "^\"";
    return out;
}

// Builds the tail for a built-in command of the command processor; `del` and `a b` give `/d /v:off
// /s /c "del ^"a b^""`. With /s the processor strips just the outer pair of quotes and keeps the
// rest as it is.
std::string cmd_command_tail(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined += ' ';
        joined += quote_for_cmd(word);
    }
    // /v:off: with delayed expansion a ! would act after the ^ is gone.
    return "/d /v:off /s /c \"" + joined + "\"";
}

std::optional<std::string> batch_command_tail(std::string_view script, const std::vector<std::string>& args) {
    std::string line(1, '"');
    line += script;
    line += '"';
    for (const std::string& arg : args) {
        // Such an argument makes the whole call fail instead of being altered. The length 5 is
        // spelled out because the set ends in a NUL, at which a view built from the bare literal
        // would stop.
        if (arg.find_first_of(std::string_view("\"%\r\n\0", 5)) != std::string::npos) return std::nullopt;
        line += ' ';
        line += quote_for_cmd_unescaped(arg);
    }
    // The script has quotes of its own inside the outer pair. With more than two quotes on the
    // line, the processor removes only the first and the last.
    return "/e:ON /v:OFF /d /c \"" + line + "\"";
}

// Reduces the #! line to a bare program name to look up on the search path: `#!/bin/bash` gives
// bash, and `#!/usr/bin/env -S python3 -u` gives python3. Options of the interpreter itself are
// not passed on.
std::optional<std::string> interpreter_from_hashbang(std::string_view first_bytes) {
    if (first_bytes.size() < 2 || first_bytes[0] != '#' || first_bytes[1] != '!') return std::nullopt;
    std::string_view rest = first_bytes.substr(2);
    // If the bytes read hold no line end, find gives npos and substr keeps all of them.
    rest = rest.substr(0, rest.find('\n'));
    std::string line = valid_utf8(rest);
    std::vector<std::string> tokens;
    std::string current;
    for (std::size_t i = 0; i < line.size();) {
        Decoded d = decode_at(line, i);
        if (is_white_space(d.ch)) {
            if (!current.empty()) tokens.push_back(std::move(current));
            current.clear();
        } else {
            current.append(line, i, d.length);
        }
        i += d.length;
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    if (tokens.empty()) return std::nullopt;
    std::string name = last_component(tokens[0]);
    if (name == "env") {
        name.clear();
        // env is only a launcher, so the first word after it that is not an option is the
        // interpreter.
        for (std::size_t i = 1; i < tokens.size(); ++i)
            if (!tokens[i].starts_with("-")) {
                name = tokens[i];
                break;
            }
    }
    while (ascii_lower(name).ends_with(".exe")) name.resize(name.size() - 4);
    // Reached empty by a line such as `#!/usr/bin/env` with nothing after it; the caller then
    // tries the extension.
    if (name.empty()) return std::nullopt;
    return name;
}

// Turns one command into a launch plan. args must hold at least the name, as args[0] is read
// untested. The order of the branches is the precedence: a stand-alone built-in hides a program of
// the same name, and a program on the search path hides a command of the command processor.
std::expected<StageCommand, Failure> prepare_stage(const std::vector<std::string>& args, const Variables& variables,
                                                   const std::optional<std::string>& search_path) {
    const bool windows = plat::command_rules().windows_lookup;
    const std::string lowered = ascii_lower(args[0]);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    StageCommand stage;
    plat::LaunchPlan& plan = stage.plan;

    if (is_standalone_builtin(lowered)) {
        // As a process, a built-in is this shell's own program started again with --builtin and
        // the lowered name.
        plan.program = shell_program();
        if (plan.program.empty()) return std::unexpected(from_sys(plat::last_system_error()));
        plan.args = {"--builtin", lowered};
        plan.args.insert(plan.args.end(), rest.begin(), rest.end());
    } else if (auto found = find_program(args[0], search_path)) {
        std::string ext = extension_lower(*found);
        if (windows && (ext == "exe" || ext == "com")) {
            plan.program = *found;
            plan.args = rest;
        } else if (windows && (ext == "cmd" || ext == "bat")) {
            plan.program = plat::command_processor();
            // The command processor parses its own command line, so the tail is handed over
            // ready-made instead of as separate arguments.
            plan.raw_command_tail = batch_command_tail(*found, rest);
            if (!plan.raw_command_tail) return std::unexpected(Failure{args[0] + ": batch file arguments are invalid"});
        } else {
            auto script = script_command(*found, rest, search_path);
            if (!script) return std::unexpected(script.error());
            plan = std::move(*script);
        }
    } else if (is_cmd_command(lowered)) {
        if (windows) {
            auto comspec = plat::env("COMSPEC");
            plan.program = comspec && !comspec->empty() ? *comspec : "cmd.exe";
            // Only the bare fallback name `cmd.exe` needs a search; a COMSPEC value is used as it
            // stands.
            plan.search_path = !comspec || comspec->empty();
            plan.raw_command_tail = cmd_command_tail(args);
            // Gives a value to the variable that quote_for_cmd writes in place of each %. Without
            // it `100%` would not reach the command as typed.
            plan.env.emplace_back(std::string(cmd_percent_variable), "%");
        } else {
            // /bin/sh stands in for the command processor; each word reaches
            // it as one positional argument, so nothing in a word is parsed.
            plan.program = plat::command_processor();
            // The name appears twice: this one becomes $0 of sh, and the full list added next
            // fills $1 onwards, so `"$@"` runs the command with its arguments.
            plan.args = {"-c", "\"$@\"", args[0]};
            plan.args.insert(plan.args.end(), args.begin(), args.end());
        }
    } else {
        return std::unexpected(found.error());
    }

    // Comes after the branches because the script branch replaces the whole plan, which would drop
    // anything added before.
    for (const auto& [name, value] : variables) plan.env.emplace_back(name, value);
    return stage;
}

namespace {

// One standard stream of a stage: the shell's own stream, or a handle the
// preparation owns.
enum class Target { ShellInput, ShellOutput, ShellError, Owned };
// owned counts only while target is Owned; for the other targets it is the shell's stream that is
// meant and no handle is held.
struct StreamSlot {
    Target target = Target::ShellOutput;
    plat::Stream owned;  // a pipe end or a file, when the target is Owned
};

// Makes one slot point where another points now. It is a snapshot: redirecting `from` afterwards
// leaves `to` as it was. A shell stream is copied as a mere label, while an owned handle is
// duplicated so that each slot can close its own.
std::expected<void, Failure> copy_slot(StreamSlot& to, const StreamSlot& from) {
    if (from.target != Target::Owned) {
        to.owned.close();
        to.target = from.target;
        return {};
    }
    auto copy = plat::duplicate(from.owned);
    if (!copy) return std::unexpected(from_sys(copy.error()));
    to.owned = std::move(*copy);
    to.target = Target::Owned;
    return {};
}

struct PreparedStage {
    plat::LaunchPlan plan;
    std::string name;
    // A stand-alone built-in that runs inside the shell: its lowered name and
    // arguments. Empty for a stage that starts a process.
    std::string builtin;
    std::vector<std::string> builtin_args;
    StreamSlot input, output, error;
};

std::expected<void, Failure> fix_for_child(StreamSlot& slot, Target own) {
    // A stream that points at the shell's other output becomes a duplicate
    // of that handle; one that points at its own stream is inherited.
    if (slot.target == Target::Owned || slot.target == own) return {};
    // Output slots never hold ShellInput, so whatever is not ShellOutput here is ShellError.
    plat::StdStream which = slot.target == Target::ShellOutput ? plat::StdStream::Output : plat::StdStream::Error;
    auto copy = plat::duplicate_std(which);
    if (!copy) return std::unexpected(from_sys(copy.error()));
    slot.owned = std::move(*copy);
    slot.target = Target::Owned;
    return {};
}

BuiltinStream builtin_stream(const StreamSlot& slot) {
    BuiltinStream stream;
    switch (slot.target) {
        case Target::ShellInput: stream.shell = plat::StdStream::Input; break;
        case Target::ShellOutput: stream.shell = plat::StdStream::Output; break;
        case Target::ShellError: stream.shell = plat::StdStream::Error; break;
        // Lends the handle without giving it away, so the slot must stay in place while the
        // built-in runs.
        case Target::Owned: stream.stage = &slot.owned; break;
    }
    return stream;
}

// `cat` or `type` without a file reads the shell's own input until its end:
// it runs as a process of its own, which Ctrl+C and the end of its pipeline
// end as they end any program. Without a file it has no argument that could
// be too long for a command line.
bool reads_shell_input(std::string_view builtin, std::size_t words, const StreamSlot& input) {
    // words counts the command name too, so 1 means that no file was given.
    return (builtin == "cat" || builtin == "type") && words == 1 && input.target == Target::ShellInput;
}

// Runs a stand-alone built-in on its stage's streams, then lets go of them,
// so that the stages beside it see the end of their streams.
int run_inside(PreparedStage& stage, const std::optional<std::string>& search_path) {
    BuiltinStreams streams{builtin_stream(stage.input), builtin_stream(stage.output), builtin_stream(stage.error)};
    int status = run_standalone_builtin(stage.builtin, stage.builtin_args, streams, search_path);
    stage.input.owned.close();
    stage.output.owned.close();
    stage.error.owned.close();
    return status;
}

}  // namespace

StepResult run_program(const std::vector<ExpandedCommand>& pipeline, const Variables& variables,
                       const std::optional<std::string>& search_path, bool inherit_stdin) {
    // Sized once and never grown, because threads and stream pointers refer to its elements later.
    std::vector<PreparedStage> stages(pipeline.size());
    // Carries the read end of each pipe from the stage that writes to it over to the next turn of
    // the loop.
    plat::Stream next_input;
    for (std::size_t i = 0; i < pipeline.size(); ++i) {
        const ExpandedCommand& command = pipeline[i];
        PreparedStage& stage = stages[i];
        stage.name = command.args[0];
        const std::string lowered = ascii_lower(command.args[0]);
        const bool builtin = is_standalone_builtin(lowered);
        // A built-in gets its plan only further down, once its redirections show whether it can
        // run inside the shell.
        if (!builtin) {
            auto prepared = prepare_stage(command.args, variables, search_path);
            if (!prepared) return std::unexpected(prepared.error());
            stage.plan = std::move(prepared->plan);
        }

        if (i == 0) {
            if (inherit_stdin) {
                stage.input.target = Target::ShellInput;
            } else {
                // With the null device as input, the first program sees the end at once instead of
                // waiting for the keyboard.
                auto null = plat::open_null_device();
                if (!null) return std::unexpected(from_sys(null.error()));
                stage.input.target = Target::Owned;
                stage.input.owned = std::move(*null);
            }
        } else {
            stage.input.target = Target::Owned;
            stage.input.owned = std::move(next_input);
        }
        if (i + 1 < pipeline.size()) {
            auto pipe = plat::make_pipe();
            if (!pipe) return std::unexpected(from_sys(pipe.error()));
            stage.output.target = Target::Owned;
            stage.output.owned = std::move(pipe->write);
            next_input = std::move(pipe->read);
        } else {
            stage.output.target = Target::ShellOutput;
        }
        stage.error.target = Target::ShellError;

        // Redirections apply from left to right, on top of the pipes set above. `>f 2>&1` sends
        // both outputs to f, while `2>&1 >f` leaves errors on the earlier output.
        for (const ExpandedRedirect& redirect : command.redirects) {
            switch (redirect.kind) {
                case RedirectKind::Input: {
                    auto file = plat::open_for_reading(redirect.target);
                    if (!file) return std::unexpected(Failure{redirect.target + ": " + file.error().message});
                    stage.input.owned = std::move(*file);
                    stage.input.target = Target::Owned;
                    break;
                }
                case RedirectKind::Output:
                case RedirectKind::ErrorOutput:
                case RedirectKind::BothOutputs: {
                    auto file = plat::open_for_writing(redirect.target, redirect.append);
                    if (!file) return std::unexpected(Failure{redirect.target + ": " + file.error().message});
                    StreamSlot& slot = redirect.kind == RedirectKind::ErrorOutput ? stage.error : stage.output;
                    slot.owned = std::move(*file);
                    slot.target = Target::Owned;
                    // The file is opened once and standard error gets a copy of that handle, not a
                    // second opening of the same file.
                    if (redirect.kind == RedirectKind::BothOutputs)
                        if (auto copied = copy_slot(stage.error, stage.output); !copied)
                            return std::unexpected(copied.error());
                    break;
                }
                case RedirectKind::ErrorToOutput:
                    if (auto copied = copy_slot(stage.error, stage.output); !copied)
                        return std::unexpected(copied.error());
                    break;
                case RedirectKind::OutputToError:
                    if (auto copied = copy_slot(stage.output, stage.error); !copied)
                        return std::unexpected(copied.error());
                    break;
            }
        }
        if (builtin && !reads_shell_input(lowered, command.args.size(), stage.input)) {
            stage.builtin = lowered;
            stage.builtin_args.assign(command.args.begin() + 1, command.args.end());
            continue;  // the built-in uses the shell's own streams as they are
        }
        // This is the built-in that reads the shell's own input; it needs a plan after all because
        // it becomes a process.
        if (builtin) {
            auto prepared = prepare_stage(command.args, variables, search_path);
            if (!prepared) return std::unexpected(prepared.error());
            stage.plan = std::move(prepared->plan);
        }
        // A child inherits the shell's stream wherever no handle is passed. After `2>&1` on a lone
        // program, that would send errors to the shell's error stream, so a duplicate of the
        // output is made first.
        if (auto fixed = fix_for_child(stage.output, Target::ShellOutput); !fixed) return std::unexpected(fixed.error());
        if (auto fixed = fix_for_child(stage.error, Target::ShellError); !fixed) return std::unexpected(fixed.error());
    }

    plat::clear_interrupt();
    // A lone built-in runs right here on the calling thread, and its result is the status.
    if (stages.size() == 1 && !stages[0].builtin.empty()) return run_inside(stages[0], search_path);

    // Built-ins beside other stages run on threads of their own, as the
    // programs beside them run in processes of their own.
    std::vector<plat::Child> children;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the values are read after the threads are
    // joined, so no lock is needed.
    std::vector<int> inside_status(stages.size(), 0);
    // Clears up after a failed start. Processes are ended before the threads are joined, because a
    // built-in may be blocked on a pipe to one of them. The join cannot be left out: destroying a
    // running std::thread ends the whole program.
    const auto stop_started = [&] {
        for (plat::Child& started : children) {
            started.terminate();
            (void)started.wait();
        }
        for (std::thread& thread : threads) thread.join();  // their streams end with the processes
    };
    for (std::size_t i = 0; i < stages.size(); ++i) {
        PreparedStage& stage = stages[i];
        if (!stage.builtin.empty()) {
            try {
                // i is captured by value because the loop moves on while the thread runs. The
                // references hold because every way out joins the threads first.
                threads.emplace_back([&, i] { inside_status[i] = run_inside(stages[i], search_path); });
            } catch (const std::system_error& error) {
                // std::thread throws when the system cannot create one. Closing this stage's ends
                // first lets its neighbours finish, so stop_started does not hang.
                stage.input.owned.close();
                stage.output.owned.close();
                stage.error.owned.close();
                stop_started();
                return std::unexpected(Failure{stage.name + ": " + error.what(), false});
            }
            continue;
        }
        plat::ChildStreams streams;
        // A stream left unset means that the child uses the shell's own.
        if (stage.input.target == Target::Owned) streams.input = &stage.input.owned;
        if (stage.output.target == Target::Owned) streams.output = &stage.output.owned;
        if (stage.error.target == Target::Owned) streams.error = &stage.error.owned;
        auto child = plat::start_process(stage.plan, streams);
        // The shell's copies go at once, so each reader sees the end of its
        // input when its writer ends.
        stage.input.owned.close();
        stage.output.owned.close();
        stage.error.owned.close();
        // Tested only after the closes above, so a failed start lets go of its streams too.
        if (!child) {
            stop_started();
            return std::unexpected(Failure{stage.name + ": " + child.error().message, false});
        }
        children.push_back(std::move(*child));
    }

    StepResult status = 0;
    // Every child is waited for, but only the last stage decides. In `prog | echo x` the last
    // child is prog, not the last stage, so its code is dropped and the status comes from
    // inside_status below.
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto code = children[i].wait();
        if (i + 1 == children.size() && stages.back().builtin.empty()) {
            if (code)
                status = *code;
            else
                status = std::unexpected(from_sys(code.error()));
        }
    }
    for (std::thread& thread : threads) thread.join();
    // Read only after the joins, since until then the last built-in may not have stored its
    // result.
    if (!stages.back().builtin.empty()) status = inside_status.back();
    return status;
}

}  // namespace shell
