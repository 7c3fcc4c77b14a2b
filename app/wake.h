#pragma once
// How background threads hand results to the UI thread: an event on one
// unbounded channel plus at most one pending wake-up of the main window.
// Senders never wait for the UI thread. The channel carries any event type;
// the App's is `AppEvent` (app/events.h).

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace app {

template <class Event>
struct ChannelCore {
    std::mutex mutex;
    std::deque<Event> queue;
    bool receiver_alive = true;
};

// Held by each background thread; copy it freely. Copies share the channel
// and the wake flag.
template <class Event>
struct BasicWakeHandle {
    std::shared_ptr<ChannelCore<Event>> channel;
    // True while a wake-up is pending; the window clears it before the drain.
    std::shared_ptr<std::atomic<bool>> wake_flag;
    // Posts the wake-up to the main window; callable from any thread.
    std::function<void()> post;
};

// The UI thread's end of the channel. Dropping it ends the App: every later
// wake_app returns true and destroys its event.
template <class Event>
class BasicEventReceiver {
public:
    explicit BasicEventReceiver(std::shared_ptr<ChannelCore<Event>> channel) : channel_(std::move(channel)) {}
    BasicEventReceiver(BasicEventReceiver&&) noexcept = default;
    BasicEventReceiver& operator=(BasicEventReceiver&&) noexcept = default;
    ~BasicEventReceiver() {
        if (!channel_) return;
        std::deque<Event> left;
        {
            std::lock_guard lock(channel_->mutex);
            channel_->receiver_alive = false;
            left.swap(channel_->queue);
        }
        // `left` frees the undelivered events outside the lock.
    }

    // The oldest event, or nothing when the channel is empty.
    std::optional<Event> try_receive() {
        std::lock_guard lock(channel_->mutex);
        if (channel_->queue.empty()) return std::nullopt;
        Event event = std::move(channel_->queue.front());
        channel_->queue.pop_front();
        return event;
    }

private:
    std::shared_ptr<ChannelCore<Event>> channel_;
};

template <class Event>
struct BasicAppChannel {
    BasicWakeHandle<Event> wake;
    BasicEventReceiver<Event> events;
};

template <class Event>
BasicAppChannel<Event> make_channel(std::shared_ptr<std::atomic<bool>> wake_flag, std::function<void()> post) {
    auto core = std::make_shared<ChannelCore<Event>>();
    return BasicAppChannel<Event>{BasicWakeHandle<Event>{core, std::move(wake_flag), std::move(post)},
                                  BasicEventReceiver<Event>(core)};
}

// Hands the event to the UI thread and posts a wake-up unless one is pending.
// True when the App is gone (the event is then destroyed and nothing posted):
// the sender should stop.
template <class Event>
bool wake_app(const BasicWakeHandle<Event>& wake, std::type_identity_t<Event> event) {
    if (!wake.channel) return true;  // a handle of no channel reaches no App
    {
        std::lock_guard lock(wake.channel->mutex);
        if (!wake.channel->receiver_alive) return true;  // `event` is destroyed on return
        wake.channel->queue.push_back(std::move(event));
    }
    // The exchange pairs with the UI thread clearing the flag before it
    // drains: an event pushed before the clear is taken by that drain, one
    // pushed after it finds the flag false and posts again.
    if (!wake.wake_flag->exchange(true) && wake.post) wake.post();
    return false;
}

}  // namespace app
