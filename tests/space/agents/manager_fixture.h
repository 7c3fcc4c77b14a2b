#pragma once
// A stand-in for the App around the Manager chats: the open project's
// record, the settings' coding agent, the located tools, the roles and the
// shown session's terminals the tools answer from, and what the Manager
// asked of it (toasts, saved choices, repaints). Agent lines and tool calls
// posted from other threads wait until the test's pump takes them on its
// own thread, as the UI thread would.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/workspace.h"
#include "space/agents/managertools.h"
#include "space/agents/managerstate.h"

struct ManagerToast {
    std::string title;
    std::string detail;
    int level = 1;
};

struct TestManagerHost {
    std::optional<core::Workspace> project;
    std::string settings_dir;
    agents::AgentKind default_agent = agents::AgentKind::ClaudeCode;
    agents::AgentToolPaths tools;
    agents::ProjectRoles roles;
    std::vector<agents::WorkerEntry> workers;  // the terminals of the shown session

    std::vector<ManagerToast> toasts;
    std::size_t saves = 0;     // the workspace was to be saved
    std::size_t repaints = 0;
    std::vector<bool> toggles;  // each chat_toggled, in order
    std::uint64_t next_id = 0;
    std::size_t calls_answered = 0;
    agents::Clock::time_point now = agents::Clock::now();

    // What other threads hand the test's thread.
    struct Posted {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::tuple<std::uint64_t, std::uint64_t, agents::AgentEvent>> lines;
        std::deque<std::pair<agents::ToolRequest, std::shared_ptr<std::promise<agents::ToolAnswer>>>> calls;
        bool closed = false;  // as a closed window: nothing more is taken
    };
    std::shared_ptr<Posted> posted = std::make_shared<Posted>();

    // A project of `sessions` sessions at `folder`, the first one shown.
    void open(std::string folder, std::size_t sessions = 1) {
        project.emplace();
        project->folder = std::move(folder);
        project->name = "shop";
        project->sessions.resize(sessions);
    }

    agents::ManagerContext context() const {
        agents::ManagerContext context;
        context.project = project ? &*project : nullptr;
        context.default_agent = default_agent;
        context.tools = &tools;
        return context;
    }

    agents::ManagerHost host() {
        agents::ManagerHost host;
        host.context = [this] { return context(); };
        host.settings_dir = [this] { return settings_dir; };
        host.save_session_agent = [this](std::size_t session, std::string agent) {
            project->sessions.at(session).manager.agent = std::move(agent);
            ++saves;
        };
        host.tools_found = [this](agents::AgentToolPaths located, agents::AgentKind) { tools = std::move(located); };
        host.toast = [this](std::string title, std::string detail, int level) {
            toasts.push_back({std::move(title), std::move(detail), level});
        };
        host.new_sink = [queue = posted] {
            return std::make_shared<agents::AgentEventSink>(
                [queue](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                    std::lock_guard lock(queue->mutex);
                    queue->lines.emplace_back(key, generation, std::move(event));
                    queue->arrived.notify_all();
                });
        };
        host.next_id = [this] { return next_id++; };
        host.now = [this] { return now; };
        host.repaint = [this] { ++repaints; };
        host.chat_toggled = [this](bool shown) { toggles.push_back(shown); };
        host.roles = [this]() -> const agents::ProjectRoles& { return roles; };
        host.shown_workers = [this] { return workers; };
        host.post_tool_call = [queue = posted](agents::ToolRequest request,
                                               std::shared_ptr<std::promise<agents::ToolAnswer>> answer) {
            std::lock_guard lock(queue->mutex);
            if (queue->closed) return false;
            queue->calls.emplace_back(std::move(request), std::move(answer));
            queue->arrived.notify_all();
            return true;
        };
        return host;
    }

    // Takes what was posted, applying the lines to `state` and answering the
    // calls, until `done()` holds; false when `limit` passes first. `done`
    // may look at files the stand-in tools write, so it is asked again at
    // least every few milliseconds.
    bool pump_until(agents::ManagerChats& state, const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const agents::ManagerHost manager = host();
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return done();
            std::unique_lock lock(posted->mutex);
            if (!posted->arrived.wait_for(lock, std::chrono::milliseconds(5),
                                          [&] { return !posted->lines.empty() || !posted->calls.empty(); }))
                continue;
            if (!posted->calls.empty()) {
                auto [request, answer] = std::move(posted->calls.front());
                posted->calls.pop_front();
                lock.unlock();
                answer->set_value(agents::answer_manager_tool(manager, request));
                ++calls_answered;
                continue;
            }
            auto [key, generation, event] = std::move(posted->lines.front());
            posted->lines.pop_front();
            lock.unlock();
            agents::apply_manager_event(state, manager, key, generation, event);
        }
        return true;
    }
};
