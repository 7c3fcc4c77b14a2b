#pragma once
// How the coding-agent area hands work back to the UI thread: the queue of
// actions the views record during a frame, the running flags of the
// project's background jobs, the context a job thread takes with it, and the
// sink that agent reader threads deliver their lines to.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agents {

// Actions recorded by the views while they draw, applied after the frame's
// UI build in recording order. An action recorded while the queue is being
// applied waits for the next frame.
template <class Action>
class ActionQueue {
public:
    void record(Action action) { pending_.push_back(std::move(action)); }
    bool empty() const { return pending_.empty(); }

    template <class Apply>
    void apply_all(Apply&& apply) {
        std::vector<Action> batch = std::exchange(pending_, {});
        for (Action& action : batch) apply(std::move(action));
    }

private:
    std::vector<Action> pending_;
};

// The background jobs that must not run twice at once.
enum class JobKind : std::uint8_t { CodeMap, GitRefresh, Issues, DependencyCheck, FileDialog };
inline constexpr std::size_t kJobKinds = 5;

// Running flags, set and cleared only on the UI thread: set when a job's
// thread starts, cleared when its result for the open project arrives.
class JobFlags {
public:
    // False (and nothing changes) when the job runs already.
    bool try_start(JobKind kind);
    void finish(JobKind kind) { running_[index(kind)] = false; }
    bool running(JobKind kind) const { return running_[index(kind)]; }
    // Opening another project: no job of the old one counts as running.
    void clear_all() { running_.fill(false); }

private:
    static std::size_t index(JobKind kind) { return static_cast<std::size_t>(kind); }
    std::array<bool, kJobKinds> running_{};
};

// A result carries the project folder its job started for; only a result
// for the project that is open now is applied.
bool result_is_current(const std::optional<std::string>& open_project, std::string_view result_project);

// What every job thread copies at its start. `send` hands one event to the
// UI thread and wakes it; it answers false when the UI has gone, and the
// thread then drops its result and ends.
template <class Event>
struct HandBack {
    std::function<bool(Event)> send;
    std::string project;
    std::uint8_t project_setting = 0;
};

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

// The one map-node action that has no agent to ask yet: what it writes to
// the space log and the warning notice it shows. Nothing is sent.
struct MapNodeAskAnswer {
    std::string log_line;
    std::string notice_title;
    std::string notice_text;
};
MapNodeAskAnswer ask_agent_about_map_node(std::string_view agent, std::string_view node,
                                          std::string_view prompt, std::size_t attachments);

}  // namespace agents
