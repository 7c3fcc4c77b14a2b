#pragma once
// The App's events: what reaches the UI thread on the wake channel. The
// host's own (a pane's output and end, a dialog's answer, the relay's
// calls, the project's open and its folder watch, the start page's clone),
// then one alternative per feature, each the variant of that feature's
// reports, declared in its folder.
//
// Every kind owns its data: a sent event shares nothing with its sender
// (a note's answer is the one thing both ends hold, to hand the reply back).

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "app/project/opening.h"
#include "app/wake.h"
#include "space/agents/events.h"
#include "space/checks/events.h"
#include "space/db/events.h"
#include "space/deps/events.h"
#include "space/eco/events.h"
#include "space/git/events.h"
#include "space/license/events.h"
#include "space/linux/events.h"
#include "space/pg/events.h"
#include "space/redis/events.h"
#include "space/scan/events.h"
#include "space/services/events.h"
#include "space/tasks/events.h"
#include "space/git/startjobs.h"
#include "space/zen/events.h"
#include "term/relay.h"

namespace app {

// A terminal pane's raw output: bytes sent along, or none when they wait
// in the pane's output buffer (the reader sends one such event each time
// that buffer begins to hold bytes).
struct PaneOutput {
    std::uint64_t pane = 0;
    std::string bytes;
};
struct PaneExited {
    std::uint64_t pane = 0;
    int exit_code = 0;
};
// What a file or folder dialog was opened for.
enum class DialogPurpose { Folder, OpenLayout, SaveLayout, SshKey, Attachment, ProjectFolder, NewProjectFolder, CloneFolder };
// The path chosen in a dialog; nothing when it was cancelled or when the
// system has no chooser, which `problem` then says in plain words.
struct DialogChosen {
    DialogPurpose purpose = DialogPurpose::Folder;
    std::optional<std::string> path;
    std::optional<std::string> problem;
};
// A hook call relayed from a program in a pane.
struct HookArrived {
    term::HookMessage message;
};
// A notepad call from a pane; the relay's thread waits on `answer`.
struct NoteAsked {
    term::NoteRequest request;
    std::shared_ptr<std::promise<term::NoteReply>> answer;
};
// The project folder watcher's report: changes settled for two seconds, or
// the folder is gone (both flags set; the watcher has ended).
struct ProjectRefresh {
    std::string folder;
    bool start = false;  // the watch of a project just opened
    std::uint64_t generation = 0;
    bool rescan = false;  // the project scan should run again
    bool remap = false;   // the code map should be rebuilt
};
// A clone job's progress (not finished) or its result (finished).
using CloneReport = git::CloneReport;

using AppEvent = std::variant<PaneOutput, PaneExited, DialogChosen, HookArrived, NoteAsked, ProjectRead, ProjectRefresh,
                              CloneReport, agents::Event, checks::Event, db::Event, deps::Event, eco::Event, git::Event,
                              license::Event, pack::Event, pg::Event, redis::Event, scan::Event, services::Event, tasks::Event, zen::Event>;

using WakeHandle = BasicWakeHandle<AppEvent>;
using EventReceiver = BasicEventReceiver<AppEvent>;
using AppChannel = BasicAppChannel<AppEvent>;

inline AppChannel make_app_channel(std::shared_ptr<std::atomic<bool>> wake_flag, std::function<void()> post) {
    return make_channel<AppEvent>(std::move(wake_flag), std::move(post));
}

namespace detail {
template <class T, class V>
struct is_alternative : std::false_type {};
template <class T, class... Ts>
struct is_alternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};
template <class V>
struct is_variant : std::false_type {};
template <class... Ts>
struct is_variant<std::variant<Ts...>> : std::true_type {};
}  // namespace detail

// The report of kind T in the event, the host's own or inside its
// feature's alternative; none for an event of another kind.
template <class T>
T* event_if(AppEvent& event) {
    return std::visit(
        [](auto& e) -> T* {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, T>)
                return &e;
            else if constexpr (detail::is_alternative<T, E>::value)
                return std::get_if<T>(&e);
            else
                return nullptr;
        },
        event);
}

}  // namespace app
