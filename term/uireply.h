#pragma once
// A relay's call handed to the UI thread and the wait for its answer. The
// wait ends when the answer comes, when the UI drops the call unanswered
// (the window is going), when the time runs out, or when the relay stops:
// a relay being stopped never waits on a window that is no longer
// answering.

#include <chrono>
#include <exception>
#include <expected>
#include <future>
#include <memory>

#include "term/relaystop.h"

namespace term {

enum class NoAnswer { Closed, TimedOut };

// `post` hands the answer's promise to the UI thread, true when it took it.
template <class T, class Post>
std::expected<T, NoAnswer> ask_ui_thread(Post&& post, RelayStop& stop, std::chrono::milliseconds limit) {
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> reply = answer->get_future();
    if (!post(answer)) return std::unexpected(NoAnswer::Closed);
    // Only the UI thread keeps the promise alive: dropping the call breaks it.
    const std::weak_ptr<std::promise<T>> pending = answer;
    answer.reset();
    const RelayStop::Listening on_stop = stop.listen([pending] {
        if (auto promise = pending.lock()) {
            try {
                promise->set_exception(std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)));
            } catch (const std::future_error&) {
                // answered already
            }
        }
    });
    if (reply.wait_for(limit) != std::future_status::ready) return std::unexpected(NoAnswer::TimedOut);
    try {
        return reply.get();
    } catch (const std::future_error&) {
        return std::unexpected(NoAnswer::Closed);
    }
}

// The UI thread's side: gives the answer unless the caller has stopped waiting.
template <class T>
void give_ui_answer(std::promise<T>& promise, T value) {
    try {
        promise.set_value(std::move(value));
    } catch (const std::future_error&) {
        // the relay stopped first; nobody reads this answer
    }
}

}  // namespace term
