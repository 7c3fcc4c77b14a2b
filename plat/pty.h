#pragma once
// Pane programs in pseudo-consoles. A pane owns four handles: the console
// (for resizing and closing), the read end of the program's output, the write
// end of its input, and the process. Every pane process also joins the one
// process-wide pane job, which the quit sequence waits for and then ends.
//
// Windows: ConPTY (loaded at run time) and a job object. Linux: forkpty; a
// small keeper process leads the pane's session and keeps every process the
// program starts in its tree (it is a child subreaper), and ends that whole
// tree when the program ends, when the pane closes and when the GUI dies,
// children that left the session or were orphaned included.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// Pseudo-console sizes are sent as at most this many columns or rows.
constexpr std::uint32_t kMaxConsoleCells = 0x7FFF;

struct PaneLaunch {
    std::string program;            // a bare name (looked up on PATH) or a path
    std::vector<std::string> args;  // without the program itself
    std::vector<std::pair<std::string, std::string>> env;  // overrides and additions
    std::optional<std::string> folder;                      // working folder; ours when unset
    std::uint32_t cols = 80;
    std::uint32_t rows = 24;
};

// What runs in a pane besides its shell, asked before the pane is closed. A
// fork of the shell counts as the program it runs, and not at all while it
// runs none (it ends once its builtins have run).
struct PaneActivity {
    // The program that has the terminal, when it is not the shell (Linux:
    // the foreground process group; Windows: the shell's newest child).
    std::optional<std::string> foreground;
    // The newest program the shell started that still runs.
    std::optional<std::string> newest_child;
};

// The pseudo-console of one pane. Dropping it closes the console, which ends
// the pane's program.
class PaneConsole {
public:
    PaneConsole() = default;
    explicit PaneConsole(std::intptr_t raw, std::intptr_t session = 0) : raw_(raw), session_(session) {}
    PaneConsole(PaneConsole&& other) noexcept
        : raw_(std::exchange(other.raw_, kNone)), session_(std::exchange(other.session_, 0)) {}
    PaneConsole& operator=(PaneConsole&& other) noexcept;
    PaneConsole(const PaneConsole&) = delete;
    PaneConsole& operator=(const PaneConsole&) = delete;
    ~PaneConsole() { close(); }

    bool valid() const { return raw_ != kNone; }
    // Sizes in character cells, each sent as at most kMaxConsoleCells.
    void resize(std::uint32_t cols, std::uint32_t rows);
    // Closes the console; the program and (on Linux) its whole session end.
    // May block briefly: run it off the UI thread.
    void close();
    // Nothing for a closed console or one whose shell runs nothing.
    PaneActivity activity() const;

    static constexpr std::intptr_t kNone = -1;

private:
    std::intptr_t raw_ = kNone;
    std::intptr_t session_ = 0;  // the shell's process id (on Linux also its session id)
};

// What the program prints, as a terminal byte stream.
class PaneOutput {
public:
    PaneOutput() = default;
    explicit PaneOutput(std::intptr_t raw) : raw_(raw) {}
    PaneOutput(PaneOutput&& other) noexcept : raw_(std::exchange(other.raw_, PaneConsole::kNone)) {}
    PaneOutput& operator=(PaneOutput&& other) noexcept;
    PaneOutput(const PaneOutput&) = delete;
    PaneOutput& operator=(const PaneOutput&) = delete;
    ~PaneOutput() { close(); }

    // Blocks for output; 0 bytes at the end of output or on a read error.
    std::size_t read(char* buffer, std::size_t capacity);
    void close();

private:
    std::intptr_t raw_ = PaneConsole::kNone;
};

// Keys and replies for the program.
class PaneInput {
public:
    PaneInput() = default;
    explicit PaneInput(std::intptr_t raw) : raw_(raw) {}
    PaneInput(PaneInput&& other) noexcept : raw_(std::exchange(other.raw_, PaneConsole::kNone)) {}
    PaneInput& operator=(PaneInput&& other) noexcept;
    PaneInput(const PaneInput&) = delete;
    PaneInput& operator=(const PaneInput&) = delete;
    ~PaneInput() { close(); }

    // Writes all bytes; false when the program's side is gone.
    bool write(std::string_view bytes);
    void close();

private:
    std::intptr_t raw_ = PaneConsole::kNone;
};

// The pane's program. Dropping it forgets the process; it never ends it.
class PaneProgram {
public:
    PaneProgram() = default;
    explicit PaneProgram(std::intptr_t raw) : raw_(raw) {}
    PaneProgram(PaneProgram&& other) noexcept : raw_(std::exchange(other.raw_, PaneConsole::kNone)) {}
    PaneProgram& operator=(PaneProgram&& other) noexcept;
    PaneProgram(const PaneProgram&) = delete;
    PaneProgram& operator=(const PaneProgram&) = delete;
    ~PaneProgram();

    bool valid() const { return raw_ != PaneConsole::kNone; }
    // Blocks until the program ends; its exit code (128 + signal on Linux).
    int wait();

private:
    std::intptr_t raw_ = PaneConsole::kNone;
};

struct PaneProcess {
    PaneConsole console;
    PaneOutput output;
    PaneInput input;
    PaneProgram process;
};

// Starts `launch.program` in a new pseudo-console. The error is a
// plain-words message for the pane.
std::expected<PaneProcess, std::string> open_pseudo_console(const PaneLaunch& launch);

// Ends the program through the fatal-error path when this system cannot
// make pseudo-consoles at all, so that the user learns it at start rather
// than at the first terminal; returns where it can.
void require_pseudo_console();

// Waits until no pane process runs any more, at most `timeout`, then ends
// whatever still runs in the pane job.
void wait_pane_job(std::chrono::nanoseconds timeout);

// Whether an inherited variable may pass to a pane: agent-session variables
// and NO_COLOR are kept out (names compared without regard to ASCII case).
bool keep_pane_variable(std::string_view name);

// The environment of a pane: ours (`inherited`, name=value pairs) without
// refused variables and without those an override names (ASCII case
// ignored), then the overrides in order, sorted stably by upper-cased name.
std::vector<std::pair<std::string, std::string>> pane_environment(
    const std::vector<std::pair<std::string, std::string>>& inherited,
    const std::vector<std::pair<std::string, std::string>>& overrides);

// This process's environment as name=value pairs.
std::vector<std::pair<std::string, std::string>> own_environment();

}  // namespace plat
