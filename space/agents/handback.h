#pragma once
// How the coding-agent area hands work back to the UI thread: the job
// threads, and the sink that agent reader threads deliver their lines to.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace agents {

// Starts a detached thread; a thread that cannot be made stops the program
// through its crash path.
void start_job_thread(std::function<void()> body);
// Starts a detached thread; false when the system could not make one (the
// caller clears its running flag and says so).
bool try_start_job_thread(std::function<void()> body);

// One agent reader event (see session.h for who sends which).
struct AgentEvent {
    enum class Kind : std::uint8_t { Line = 0, ErrorLine = 1, Ended = 2 };
    Kind kind = Kind::Line;
    std::string text;  // Line and ErrorLine: one line without its line end
};

// The shared callback that reader threads call with (session key,
// generation, event). Calls are serialised; `deliver` turns the event into
// an App event for the UI thread.
class AgentEventSink {
public:
    using Deliver = std::function<void(std::uint64_t key, std::uint64_t generation, AgentEvent event)>;
    explicit AgentEventSink(Deliver deliver) : deliver_(std::move(deliver)) {}

    void operator()(std::uint64_t key, std::uint64_t generation, AgentEvent event);

private:
    std::mutex mutex_;
    Deliver deliver_;
};

using SharedSink = std::shared_ptr<AgentEventSink>;

}  // namespace agents
