#pragma once
// Programs started headless: all three standard streams are pipes, no
// console window opens, and the process tree lives in a job of its own that
// ends with the guard or with the program, whichever comes first (never with
// the thread that started it).
//
// Windows: created suspended with CREATE_NO_WINDOW, assigned to a job object
// that kills on close, then resumed, so that nothing it starts escapes the
// job. A batch file runs through the command processor, its arguments quoted
// by the processor's rules (quote_batch_word); an argument that no quoting
// carries through is refused. A command line of several lines runs them one
// after another (cmd_command_text). Linux: fork and exec, the
// child leads a process group of its own (set before exec) and gets SIGKILL
// when the program ends (it is forked on the one spawner thread, which lives
// as long as the program); with hold_tree the child is a keeper of the
// program's whole tree instead (see hold_tree).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/job.h"
#include "plat/launch.h"

namespace plat {

struct PipedLaunch {
    std::string program;            // full path of the file to start
    std::vector<std::string> args;  // each handed over unchanged
    EnvChanges env;                 // applied to this process's environment in order
    std::string folder;             // working folder; ours when empty
    // A user's command line, run by the command processor (cmd.exe /d /s /c
    // on Windows, /bin/sh -c on Linux) as it stands; `program` and `args`
    // are then unused.
    std::optional<std::string> command_line;
    // The child's standard streams go to the null device (for a server that
    // nobody reads); the PipedChild's streams then stay empty.
    bool null_streams = false;
    // Only the child's standard input is the null device (for a program
    // that nobody types to); the PipedChild's input then stays empty.
    bool null_input = false;
    // Every process the program starts ends with it, with its job and with
    // this program, even one that leaves the job's group or session (for a
    // service, whose tree must never outlive its row or the program). On
    // Windows the job already holds the whole tree. On Linux the program
    // runs under a keeper (plat/linux/keeper.h), the PipedChild's process;
    // the job is the program's own group, whose end the keeper follows by
    // ending the rest of the tree. The process's exit code is the program's.
    bool hold_tree = false;
};

struct PipedChild {
    Child process;
    JobGuard job;                 // empty when no job could be made
    std::optional<std::string> job_problem;  // why there is no job
    Stream input;                 // write end of the child's standard input
    Stream output;                // read end of its standard output
    Stream error;                 // read end of its standard error
};

std::expected<PipedChild, SysError> start_piped(const PipedLaunch& launch);

// Windows: whether `program` is a batch file (.cmd or .bat, any case) whose
// path holds "&", "^", "%" or a quote, which the command processor would
// read again however the path is quoted. Never on Linux, which has no
// batch files.
bool batch_path_unsafe(std::string_view program);

// Writes all bytes to an owned stream (a pipe's write end).
std::expected<void, SysError> write_stream(const Stream& stream, std::string_view bytes);

}  // namespace plat
