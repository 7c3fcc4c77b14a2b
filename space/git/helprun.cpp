#include "space/git/helprun.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/threadname.h"
#include "space/agents/commandline.h"
#include "space/agents/session.h"
#include "space/agents/stream.h"
#include "space/git/helpdecide.h"

namespace git {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(50);

// What the session's reader threads hand the run's own thread.
struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::pair<std::uint64_t, agents::AgentEvent>> events;
};

// The assistant's words after the prompt, or the turn's error.
std::expected<std::string, std::string> answer_of(const agents::Conversation& conversation) {
    std::string text;
    for (const agents::ChatMessage& message : conversation.messages) {
        if (std::holds_alternative<agents::UserMessage>(message)) text.clear();
        if (auto* said = std::get_if<agents::AssistantMessage>(&message)) {
            if (!text.empty() && !text.ends_with('\n')) text += '\n';
            text += said->text;
        }
    }
    if (!conversation.messages.empty())
        if (auto* failed = std::get_if<agents::ErrorMessage>(&conversation.messages.back()))
            return std::unexpected(failed->text);
    return text;
}

bool is_set(const SetupCancel& flag) { return flag && flag->load(); }

}  // namespace

std::expected<std::string, std::string> run_help_decide(const HelpDecideAsk& ask, const SetupCancel& stop) {
    auto folder = plat::make_private_temp_folder("tessaloo-help-");
    if (!folder) return std::unexpected("Couldn't make a folder for Claude Code: " + folder.error());
    struct RemoveAfter {
        std::string folder;
        ~RemoveAfter() {
            std::error_code ignored;
            std::filesystem::remove_all(core::path_from_utf8(folder), ignored);
        }
    } remove_after{*folder};

    auto arrivals = std::make_shared<Arrivals>();
    auto sink = std::make_shared<agents::AgentEventSink>(
        [arrivals](std::uint64_t, std::uint64_t generation, agents::AgentEvent event) {
            std::lock_guard hold(arrivals->lock);
            arrivals->events.emplace_back(generation, std::move(event));
            arrivals->arrived.notify_one();
        });
    agents::AgentSession session;
    session.kind = agents::AgentKind::ClaudeCode;
    session.program = ask.claude;
    session.arguments = agents::manager_arguments(agents::AgentKind::ClaudeCode);
    if (ask.key) session.environment.emplace_back(agents::key_variable(session.kind), *ask.key);
    session.folder = *folder;
    const std::string prompt = help_decide_prompt(ask.description);
    agents::push_user_message(session.conversation, prompt);
    if (auto sent = agents::send_message(session, prompt, std::nullopt, sink); !sent) {
        agents::close_agent(session);
        return std::unexpected(sent.error());
    }

    bool ended = false;
    while (!ended && session.conversation.busy) {
        if (is_set(stop)) {
            agents::close_agent(session);
            return std::unexpected(std::string(kCancelled));
        }
        std::deque<std::pair<std::uint64_t, agents::AgentEvent>> events;
        {
            std::unique_lock hold(arrivals->lock);
            arrivals->arrived.wait_for(hold, kLookEvery, [&] { return !arrivals->events.empty(); });
            events.swap(arrivals->events);
        }
        for (auto& [generation, event] : events) {
            ended = ended || event.kind == agents::AgentEvent::Kind::Ended;
            agents::apply_agent_event(session, generation, event);
        }
    }
    agents::close_agent(session);
    return answer_of(session.conversation);
}

std::expected<void, std::string> start_help_decide(HelpDecideJobs& jobs, HelpDecideAsk ask, HelpDecidePost post) {
    stop_help_decide(jobs);
    const std::uint64_t run = ++jobs.run;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([ask = std::move(ask), post = std::move(post), stop, run] {
            plat::name_this_thread("tessaloo-setup-help");
            auto answer = run_help_decide(ask, stop);
            (void)post(HelpDecideReport{run, std::move(answer)});
        }).detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    jobs.stop = std::move(stop);
    return {};
}

void stop_help_decide(HelpDecideJobs& jobs) {
    if (jobs.stop) jobs.stop->store(true);
    jobs.stop.reset();
    ++jobs.run;  // whatever the stopped run still reports is dropped
}

std::optional<std::expected<std::string, std::string>> take_help_decide_report(HelpDecideJobs& jobs,
                                                                               HelpDecideReport& report) {
    if (report.run != jobs.run || !jobs.stop) return std::nullopt;
    jobs.stop.reset();
    return std::move(report.answer);
}

}  // namespace git
