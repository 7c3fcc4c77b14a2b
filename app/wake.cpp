#include "app/wake.h"

#include <deque>
#include <mutex>

namespace app {

struct ChannelCore {
    std::mutex mutex;
    std::deque<AppEvent> queue;
    bool receiver_alive = true;
};

EventReceiver::EventReceiver(std::shared_ptr<ChannelCore> channel) : channel_(std::move(channel)) {}

EventReceiver::~EventReceiver() {
    if (!channel_) return;
    std::deque<AppEvent> left;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->receiver_alive = false;
        left.swap(channel_->queue);
    }
    // `left` frees the undelivered events outside the lock.
}

std::optional<AppEvent> EventReceiver::try_receive() {
    std::lock_guard lock(channel_->mutex);
    if (channel_->queue.empty()) return std::nullopt;
    AppEvent event = std::move(channel_->queue.front());
    channel_->queue.pop_front();
    return event;
}

AppChannel make_app_channel(std::shared_ptr<std::atomic<bool>> wake_flag, std::function<void()> post) {
    auto core = std::make_shared<ChannelCore>();
    return AppChannel{WakeHandle{core, std::move(wake_flag), std::move(post)}, EventReceiver(core)};
}

bool wake_app(const WakeHandle& wake, AppEvent event) {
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
