#include "term/outbuf.h"

#include <algorithm>

namespace term {

PaneOutputBuffer::Appended PaneOutputBuffer::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (closed_) return Appended::Closed;
    const bool was_empty = start_ == bytes_.size();
    if (was_empty) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.append(bytes);
    return was_empty && !bytes.empty() ? Appended::Woke : Appended::Kept;
}

bool PaneOutputBuffer::wait_for_room() {
    std::unique_lock lock(mutex_);
    below_bound_.wait(lock, [this] { return closed_ || bytes_.size() - start_ < bound_; });
    return !closed_;
}

std::size_t PaneOutputBuffer::take(std::string& out, std::size_t most) {
    std::size_t taken = 0;
    bool release = false;
    {
        std::lock_guard lock(mutex_);
        const std::size_t held = bytes_.size() - start_;
        taken = std::min(most, held);
        out.append(bytes_, start_, taken);
        start_ += taken;
        release = held >= bound_ && held - taken < bound_;
        if (start_ == bytes_.size()) {
            // A burst's storage goes with it; a pane at rest keeps little.
            if (bytes_.capacity() > kRestingCapacity) std::string().swap(bytes_);
            else bytes_.clear();
            start_ = 0;
        } else if (start_ >= bytes_.size() / 2) {
            // The taken half goes, so the buffer stays within twice the bound.
            bytes_.erase(0, start_);
            start_ = 0;
        }
    }
    if (release) below_bound_.notify_all();
    return taken;
}

bool PaneOutputBuffer::empty() const {
    std::lock_guard lock(mutex_);
    return start_ == bytes_.size();
}

std::size_t PaneOutputBuffer::size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size() - start_;
}

void PaneOutputBuffer::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        std::string().swap(bytes_);
        start_ = 0;
    }
    below_bound_.notify_all();
}

}  // namespace term
