#include "term/relaystop.h"

#include <utility>

namespace term {

void RelayStop::request() {
    // The listeners are told under the lock, so that one being taken back
    // waits until its call has ended.
    std::lock_guard lock(mutex_);
    if (requested_) return;
    requested_ = true;
    for (auto& [id, on_stop] : listeners_) on_stop();
    listeners_.clear();
}

bool RelayStop::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

RelayStop::Listening RelayStop::listen(std::function<void()> on_stop) {
    {
        std::lock_guard lock(mutex_);
        if (!requested_) {
            const std::uint64_t id = next_id_++;
            listeners_.emplace(id, std::move(on_stop));
            return Listening(this, id);
        }
    }
    on_stop();
    return Listening(this, 0);
}

RelayStop::Listening::~Listening() {
    if (id_ == 0) return;
    std::lock_guard lock(stop_->mutex_);
    stop_->listeners_.erase(id_);
}

}  // namespace term
