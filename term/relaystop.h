#pragma once
// The stop of a relay that its answers listen for while they wait for the
// UI thread: asked once, when the relay stops, it tells every answer then
// listening, and any that starts listening later at once. Made of a plain
// mutex: std::stop_callback's hand-over between threads can hang in the
// Windows build's library.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace term {

class RelayStop {
public:
    RelayStop() = default;
    RelayStop(const RelayStop&) = delete;
    RelayStop& operator=(const RelayStop&) = delete;

    // Tells every listener, each once; later calls do nothing.
    void request();
    bool requested() const;

    // While it lives, `on_stop` is called at the stop (at once when the stop
    // came already), on the thread that asked for the stop. Once it is
    // destroyed the call has ended or never comes.
    class Listening {
    public:
        Listening(const Listening&) = delete;
        Listening& operator=(const Listening&) = delete;
        ~Listening();

    private:
        friend class RelayStop;
        Listening(RelayStop* stop, std::uint64_t id) : stop_(stop), id_(id) {}
        RelayStop* stop_;
        std::uint64_t id_;  // 0: told already, nothing to take back
    };
    [[nodiscard]] Listening listen(std::function<void()> on_stop);

private:
    mutable std::mutex mutex_;  // held while the listeners are told
    bool requested_ = false;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, std::function<void()>> listeners_;
};

}  // namespace term
