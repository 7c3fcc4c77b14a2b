/*
 * Runs one agent session through a single turn and returns its text. Reader threads push events
 * into a shared `Arrivals` queue through the sink, while the calling thread takes them out in
 * batches and applies them to the session. The loop ends when the conversation is no longer busy,
 * an `Ended` event comes or the caller asks to stop, and each way out closes the agent.
 */
#include "space/agents/question.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "space/agents/session.h"
#include "space/agents/stream.h"

namespace agents {

namespace {

// Bounds the wait for events, so `stopped` is asked again soon even while the agent is silent.
constexpr auto kLookEvery = std::chrono::milliseconds(50);

// What the session's reader threads hand the asking thread.
struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    // Guarded by `lock`; each event travels with the generation it was sent under.
    std::deque<std::pair<std::uint64_t, AgentEvent>> events;
};

// The assistant's words after the prompt, or the turn's error.
std::expected<std::string, std::string> answer_of(const Conversation& conversation) {
    std::string text;
    for (const ChatMessage& message : conversation.messages) {
        // Each user message resets the text, so only what follows the last prompt is returned.
        if (std::holds_alternative<UserMessage>(message)) text.clear();
        if (auto* said = std::get_if<AssistantMessage>(&message)) {
            if (!text.empty() && !text.ends_with('\n')) text += '\n';
            text += said->text;
        }
    }
    // An error counts only as the last message; if others follow it, the text is the answer.
    if (!conversation.messages.empty())
        if (auto* failed = std::get_if<ErrorMessage>(&conversation.messages.back()))
            return std::unexpected(failed->text);
    return text;
}

}  // namespace

std::optional<std::expected<std::string, std::string>> ask_once(const OneQuestion& question,
                                                                const std::function<bool()>& stopped) {
    // The sink holds its own reference, so a late event still finds a live queue after this
    // function has returned.
    auto arrivals = std::make_shared<Arrivals>();
    auto sink = std::make_shared<AgentEventSink>([arrivals](std::uint64_t, std::uint64_t generation, AgentEvent event) {
        std::lock_guard hold(arrivals->lock);
        arrivals->events.emplace_back(generation, std::move(event));
        arrivals->arrived.notify_one();
    });
    AgentSession session;
    session.kind = question.kind;
    session.program = question.program;
    session.arguments = manager_arguments(question.kind);
    if (question.key) session.environment.emplace_back(key_variable(session.kind), *question.key);
    session.folder = question.folder;
    push_user_message(session.conversation, question.prompt);
    if (auto sent = send_message(session, question.prompt, std::nullopt, sink); !sent) {
        close_agent(session);
        return std::unexpected(sent.error());
    }

    bool ended = false;
    while (!ended && session.conversation.busy) {
        if (stopped()) {
            close_agent(session);
            return std::nullopt;
        }
        std::deque<std::pair<std::uint64_t, AgentEvent>> events;
        {
            std::unique_lock hold(arrivals->lock);
            arrivals->arrived.wait_for(hold, kLookEvery, [&] { return !arrivals->events.empty(); });
            // Swapping under the lock lets the events be applied without holding up the reader
            // threads.
            events.swap(arrivals->events);
        }
        for (auto& [generation, event] : events) {
            ended = ended || event.kind == AgentEvent::Kind::Ended;
            apply_agent_event(session, generation, event);
        }
    }
    close_agent(session);
    return answer_of(session.conversation);
}

}  // namespace agents
