#pragma once
// Running a program for its output: started headless in a job of its own
// (start_piped), its standard input given, both outputs drained at the same
// time (a program that fills one pipe while we wait on the other would hang),
// a time limit kept, and the job ended on every way out, so nothing the
// program started outlives the call. The call blocks: callers are
// background threads.
//
// Linux: one thread waits on the pipes and the process (poll with a pidfd).
// Windows: a thread per pipe reads (or writes the input) and hands what it
// reads to the calling thread, which waits on the process and the readers'
// event.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/launch.h"

namespace plat {

struct CapturePlan {
    std::string program;            // full path of the file to start
    std::vector<std::string> args;  // each handed over unchanged
    EnvChanges env;                 // applied to this process's environment in order
    std::string folder;             // working folder; ours when empty
    // A user's command line for the command processor, as PipedLaunch has
    // it; `program` and `args` are then unused.
    std::optional<std::string> command_line;
    // Bytes for the standard input, written while the outputs are drained;
    // the input is closed after them (at once when there are none).
    std::string input;
    // How long the outputs may stay open once the program has exited (held
    // by something it started) before the job is ended; what they hold then
    // is still read. Nothing: until they close or the limit passes.
    std::optional<std::chrono::milliseconds> output_after_exit;
    // Refuse to run (with the reason) when no job could be made, for a
    // program whose children nothing else could end.
    bool needs_job = false;
};

enum class CapturedStream { Output, Error };

// For callers that follow the run as it goes. Both are called on the
// calling thread.
struct CaptureWatch {
    // Each piece of output as it arrives; the outputs are then not kept in
    // the result.
    std::function<void(CapturedStream, std::string_view)> on_output;
    // Asked at least every `check_every`; false ends the run (its job too).
    std::function<bool()> keep_going;
    std::chrono::milliseconds check_every{50};
};

struct CapturedRun {
    std::int32_t exit_code = -1;  // 128 + signal on Linux when it was ended
    std::string output;           // as the program wrote it, bytes unchanged
    std::string error;
    bool timed_out = false;  // the limit passed and the job was ended
    bool stopped = false;    // keep_going said no and the job was ended
};

// Fails, with the system's words, only when the program cannot be started
// or waited for (`missing` when it was not found).
std::expected<CapturedRun, SysError> run_captured(const CapturePlan& plan, std::chrono::milliseconds limit,
                                                  const CaptureWatch& watch = {});

}  // namespace plat
