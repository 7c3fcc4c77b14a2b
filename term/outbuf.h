#pragma once
// A pane's output on its way from the reader thread to the UI thread: one
// bounded buffer a pane. The reader appends what it reads and wakes the UI
// thread only when the buffer goes from empty to holding bytes, so a burst
// of output costs one wake-up however many reads it takes. Once the buffer
// holds the bound, the reader waits until the UI thread has taken some:
// memory stays bounded and the pseudo-console's own flow control slows the
// program down.
//
// One reader thread and one taker (the UI thread); either may close.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace term {

class PaneOutputBuffer {
public:
    // The bytes held before the reader stops reading.
    static constexpr std::size_t kDefaultBound = std::size_t{1} << 20;
    // The storage an emptied buffer keeps for the next burst.
    static constexpr std::size_t kRestingCapacity = std::size_t{64} << 10;

    explicit PaneOutputBuffer(std::size_t bound = kDefaultBound) : bound_(bound) {}

    enum class Appended {
        Kept,    // the buffer held bytes already: the UI thread knows
        Woke,    // the buffer was empty: the UI thread is to be woken
        Closed,  // nobody takes output any more: the reader should stop
    };
    // Appends the bytes whole, even past the bound; never waits.
    Appended append(std::string_view bytes);

    // Waits while the buffer holds the bound or more; false once closed.
    // The reader calls it after any wake-up its append asked for, so the
    // UI thread is never left asleep over a full buffer.
    bool wait_for_room();

    // Moves up to `most` of the oldest bytes to the end of `out`; the count
    // moved. Wakes a reader waiting at the bound once the buffer is below it.
    std::size_t take(std::string& out, std::size_t most);

    bool empty() const;
    std::size_t size() const;

    // Drops what is held and releases a waiting reader; every later append
    // says Closed.
    void close();

private:
    mutable std::mutex mutex_;
    std::condition_variable below_bound_;
    std::string bytes_;
    std::size_t start_ = 0;  // bytes_ before this were taken already
    std::size_t bound_;
    bool closed_ = false;
};

// The UI thread's hold on a pane's buffer; dropping it closes the buffer,
// so a reader waiting at the bound goes when its pane does.
class PaneOutputHold {
public:
    PaneOutputHold() = default;
    explicit PaneOutputHold(std::shared_ptr<PaneOutputBuffer> buffer) : buffer_(std::move(buffer)) {}
    PaneOutputHold(PaneOutputHold&&) noexcept = default;
    PaneOutputHold& operator=(PaneOutputHold&& other) noexcept {
        if (this != &other) {
            release();
            buffer_ = std::move(other.buffer_);
        }
        return *this;
    }
    PaneOutputHold(const PaneOutputHold&) = delete;
    PaneOutputHold& operator=(const PaneOutputHold&) = delete;
    ~PaneOutputHold() { release(); }

    PaneOutputBuffer* get() const { return buffer_.get(); }
    PaneOutputBuffer* operator->() const { return buffer_.get(); }
    explicit operator bool() const { return buffer_ != nullptr; }

private:
    void release() {
        if (buffer_) buffer_->close();
        buffer_.reset();
    }
    std::shared_ptr<PaneOutputBuffer> buffer_;
};

}  // namespace term
