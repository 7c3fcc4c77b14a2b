#pragma once
// Starting programs with chosen standard streams: owned stream handles
// (files, pipe ends, the null device), the process environment, and child
// processes that can be waited for or terminated. Used by the command shell.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// A failed system call: the system's own words followed by " (os error N)".
struct SysError {
    std::string message;
    bool missing = false;  // the system reported a missing file or path
};

enum class StdStream { Input, Output, Error };

// One owned file or pipe handle of this process, closed when dropped. It is
// never inherited by children unless passed to start_process.
class Stream {
public:
    Stream() = default;
    explicit Stream(std::intptr_t raw) : raw_(raw) {}
    Stream(Stream&& other) noexcept : raw_(std::exchange(other.raw_, -1)) {}
    Stream& operator=(Stream&& other) noexcept;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { close(); }

    bool valid() const { return raw_ != -1; }
    std::intptr_t raw() const { return raw_; }
    void close();

private:
    std::intptr_t raw_ = -1;
};

struct Pipe {
    Stream read;
    Stream write;
};

std::expected<Pipe, SysError> make_pipe();
// Opened with read, write and delete sharing where the system has such rules.
std::expected<Stream, SysError> open_for_reading(std::string_view path);
// Created when missing; emptied first unless `append`, which writes at the end.
std::expected<Stream, SysError> open_for_writing(std::string_view path, bool append);
std::expected<Stream, SysError> open_null_device();
std::expected<Stream, SysError> duplicate(const Stream& stream);
std::expected<Stream, SysError> duplicate_std(StdStream which);

// Reads up to `size` bytes from an owned stream; 0 at its end.
std::expected<std::size_t, SysError> read_stream(const Stream& stream, char* buffer, std::size_t size);

// Everything left in the stream, up to its end or its first read error.
inline std::string read_to_end(const Stream& stream) {
    std::string text;
    char buffer[8192];
    while (true) {
        auto got = read_stream(stream, buffer, sizeof buffer);
        if (!got || *got == 0) break;
        text.append(buffer, *got);
    }
    return text;
}

// Writes all bytes to one of this process's standard streams. A console gets
// the text as UTF-8 text.
std::expected<void, SysError> write_std(StdStream which, std::string_view bytes);
// Reads up to `size` bytes of this process's standard input as they are;
// 0 at the end of the input.
std::expected<std::size_t, SysError> read_std_input(char* buffer, std::size_t size);
// Whether the standard stream is a console (a terminal on Linux).
bool is_console(StdStream which);
// Makes a write to a pipe whose reader has gone fail with an error (as it
// does on Windows) instead of ending the process with a signal.
void report_broken_pipes_as_errors();
// True when the writer of a pipe has seen its reader go away.
bool is_broken_pipe(const SysError& error);

// Environment changes applied to a child in order: a value sets the name,
// nothing removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct LaunchPlan {
    std::string program;            // path of the file to start
    std::vector<std::string> args;  // arguments after the program, each handed over unchanged
    // Windows: text appended as it stands after the quoted program instead of
    // `args` (a command line for the command processor). Unused on Linux.
    std::optional<std::string> raw_command_tail;
    bool search_path = false;  // look a bare `program` up the system's usual way
    EnvChanges env;
};

// Standard streams for a child: nothing means "the same stream as ours".
struct ChildStreams {
    const Stream* input = nullptr;
    const Stream* output = nullptr;
    const Stream* error = nullptr;
};

class Child {
public:
    Child() = default;
    explicit Child(std::intptr_t raw) : raw_(raw) {}
    Child(Child&& other) noexcept : raw_(std::exchange(other.raw_, -1)) {}
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();  // forgets the process; never ends it

    // Waits for the process to end; its exit code (128 + signal on Linux).
    std::expected<std::int32_t, SysError> wait();
    // The exit code when the process has ended (it is then waited for), nothing while it runs.
    std::expected<std::optional<std::int32_t>, SysError> try_wait();
    // Waits for the process to end but leaves its exit code to wait(), so
    // that terminate() on another thread can never reach another process
    // that took over the id meanwhile.
    std::expected<void, SysError> wait_ended() const;
    // Whether the process has ended, without taking its exit code (wait()
    // still gives it); never blocks.
    bool has_ended() const;
    void terminate();
    // The process handle on Windows, the process id on Linux; -1 when none.
    std::intptr_t native() const { return raw_; }

private:
    std::intptr_t raw_ = -1;
};

std::expected<Child, SysError> start_process(const LaunchPlan& plan, const ChildStreams& streams);

// The whole environment of this process, in its own order.
std::vector<std::pair<std::string, std::string>> environment();

// The system's text for a failed call's error code, with " (os error N)".
SysError last_system_error();

}  // namespace plat
