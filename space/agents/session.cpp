#include "space/agents/session.h"

#include <memory>

#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/piped.h"
#include "plat/search_path.h"

namespace agents {

namespace {

constexpr std::string_view kInputClosed = "the agent's input is closed";

// Reads one pipe line by line. Lines that are not valid UTF-8 are kept, with
// each broken byte read as U+FFFD, so one bad byte cannot end the run.
void read_lines(plat::Stream stream, SharedSink sink, std::uint64_t key, std::uint64_t generation,
                AgentEvent::Kind kind, bool send_end) {
    std::string pending;
    char buffer[kReaderBuffer];
    const auto deliver = [&](std::string_view line) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        (*sink)(key, generation, AgentEvent{kind, core::valid_utf8(line)});
    };
    for (;;) {
        auto got = plat::read_stream(stream, buffer, sizeof buffer);
        if (!got || *got == 0) break;
        pending.append(buffer, *got);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            deliver(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
    }
    if (!pending.empty()) deliver(pending);
    stream.close();
    if (send_end) (*sink)(key, generation, AgentEvent{AgentEvent::Kind::Ended, {}});
}

void start_reader(plat::Stream stream, const SharedSink& sink, std::uint64_t key, std::uint64_t generation,
                  AgentEvent::Kind kind, bool send_end) {
    auto owned = std::make_shared<plat::Stream>(std::move(stream));
    start_job_thread([owned, sink, key, generation, kind, send_end] {
        read_lines(std::move(*owned), sink, key, generation, kind, send_end);
    });
}

// Collects the process's exit off the UI thread; it was told to end already.
void reap(std::optional<plat::Child>& process) {
    if (!process) return;
    auto owned = std::make_shared<plat::Child>(std::move(*process));
    process.reset();
    start_job_thread([owned] { (void)owned->wait(); });
}

void remove_settings_file(const AgentSession& session) {
    if (!session.settings_file) return;
    std::error_code ignored;
    std::filesystem::remove(core::path_from_utf8(session.settings_file->first), ignored);
}

}  // namespace

AgentSession::~AgentSession() { close_agent(*this); }

std::string_view tool_name(AgentKind kind) { return kind == AgentKind::Codex ? "Codex" : "Claude Code"; }

bool usable_resume_id(std::string_view id) {
    if (id.empty() || id.front() == '-') return false;
    for (char c : id) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == ':';
        if (!fine) return false;
    }
    return true;
}

std::string claude_user_line(std::string_view text) {
    std::string line = R"({"type":"user","message":{"role":"user","content":)";
    core::json_write_string(text, line);
    line += "}}";
    return line;
}

std::expected<void, std::string> start_agent_process(AgentSession& session, std::vector<std::string> arguments,
                                                     const SharedSink& sink) {
    plat::report_broken_pipes_as_errors();
    if (session.settings_file)
        if (auto written = core::write_file_atomic(session.settings_file->first, session.settings_file->second); !written)
            return std::unexpected(std::string(tool_name(session.kind)) + " could not start: " +
                                   session.settings_file->first + ": " + written.error());
    plat::PipedLaunch launch;
    launch.program = session.program;
    launch.args = std::move(arguments);
    launch.folder = session.folder;
    launch.env.emplace_back("PATH", plat::refreshed_path());
    for (const auto& [name, value] : session.environment) launch.env.emplace_back(name, value);
    auto started = plat::start_piped(launch);
    if (!started)
        return std::unexpected(std::string(tool_name(session.kind)) + " could not start: " + started.error().message);

    if (started->job_problem)
        push_error_line(session.conversation, "The agent runs outside a job (" + *started->job_problem +
                                                  "): processes it starts may outlive it.");
    ++session.generation;
    start_reader(std::move(started->output), sink, session.key, session.generation, AgentEvent::Kind::Line, true);
    start_reader(std::move(started->error), sink, session.key, session.generation, AgentEvent::Kind::ErrorLine, false);
    session.input = std::move(started->input);
    session.job = std::move(started->job);  // an older job ends here
    reap(session.process);
    session.process = std::move(started->process);
    return {};
}

std::expected<void, std::string> write_agent_line(AgentSession& session, std::string_view text) {
    if (!session.input.valid()) return std::unexpected(std::string(kInputClosed));
    std::string line(text);
    line += '\n';
    auto written = plat::write_stream(session.input, line);
    if (!written) return std::unexpected(written.error().message);
    return {};
}

std::expected<void, std::string> send_message(AgentSession& session, std::string_view text,
                                              const std::optional<std::string>& resume_id, const SharedSink& sink) {
    std::string message = !resume_id && session.preamble ? *session.preamble + "\n\n" + std::string(text)
                                                          : std::string(text);
    if (session.kind == AgentKind::ClaudeCode) {
        if (!session.process) {
            std::vector<std::string> arguments = session.arguments;
            if (resume_id) {
                if (!usable_resume_id(*resume_id))
                    return std::unexpected("Claude Code could not resume: the session id is not one it gave.");
                arguments.push_back("--resume");
                arguments.push_back(*resume_id);
            }
            if (auto started = start_agent_process(session, std::move(arguments), sink); !started) return started;
        }
        return write_agent_line(session, claude_user_line(message));
    }

    std::vector<std::string> arguments{"exec"};
    if (resume_id) {
        if (!usable_resume_id(*resume_id))
            return std::unexpected("Codex could not resume: the thread id is not one it gave.");
        arguments.push_back("resume");
    }
    arguments.insert(arguments.end(), session.arguments.begin(), session.arguments.end());
    if (resume_id) arguments.push_back(*resume_id);
    arguments.push_back("-");
    close_agent(session);
    if (auto started = start_agent_process(session, std::move(arguments), sink); !started) return started;
    plat::Stream input = std::move(session.input);
    if (!input.valid()) return std::unexpected(std::string(kInputClosed));
    auto written = plat::write_stream(input, message);
    input.close();  // the tool reads its prompt to the end of its input
    if (!written) return std::unexpected(written.error().message);
    return {};
}

void close_agent(AgentSession& session) {
    session.input.close();
    if (session.process) session.process->terminate();
    session.job.end_job();
    reap(session.process);
    remove_settings_file(session);
    ++session.generation;
}

void agent_exited(AgentSession& session, std::uint64_t generation) {
    if (generation != session.generation) return;
    session.input.close();
    session.job.end_job();  // whatever the tool left running
    reap(session.process);
    remove_settings_file(session);
}

}  // namespace agents
