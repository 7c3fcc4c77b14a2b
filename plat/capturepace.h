#pragma once
// What the systems' captured runs share: the piped start a plan asks for,
// and when a run stops waiting for its program and until when each wait
// may sleep (the time limit, the outputs' grace after the program's exit
// and the caller's keep_going check). The systems' files do the waiting itself.

#include <algorithm>
#include <chrono>
#include <optional>

#include "plat/captured.h"
#include "plat/piped.h"

namespace plat {

inline PipedLaunch piped_launch_of(const CapturePlan& plan) {
    PipedLaunch launch;
    launch.program = plan.program;
    launch.args = plan.args;
    launch.env = plan.env;
    launch.folder = plan.folder;
    launch.command_line = plan.command_line;
    return launch;
}

class CapturePace {
public:
    using Clock = std::chrono::steady_clock;

    CapturePace(Clock::time_point deadline, const CapturePlan& plan, const CaptureWatch& watch)
        : deadline_(deadline), after_exit_(plan.output_after_exit), watch_(watch), next_check_(Clock::now()) {}

    // The program has ended (its outputs may still be open).
    void exited() {
        if (exited_) return;
        exited_ = true;
        exited_at_ = Clock::now();
    }
    bool has_exited() const { return exited_; }

    // Asked before each wait, with whether an output is still open: none
    // when the waiting is over (the run marked timed out or stopped when
    // that is why), else the time the next wait must end by.
    std::optional<Clock::time_point> next_wake(bool outputs_open, CapturedRun& run) {
        if (!outputs_open && exited_) return std::nullopt;
        const Clock::time_point now = Clock::now();
        if (now >= deadline_) {
            run.timed_out = true;
            return std::nullopt;
        }
        std::optional<Clock::time_point> outputs_end;
        if (exited_ && after_exit_) outputs_end = exited_at_ + *after_exit_;
        if (outputs_end && now >= *outputs_end) return std::nullopt;
        if (watch_.keep_going && now >= next_check_) {
            if (!watch_.keep_going()) {
                run.stopped = true;
                return std::nullopt;
            }
            next_check_ = Clock::now() + watch_.check_every;
        }
        Clock::time_point wake = deadline_;
        if (outputs_end) wake = std::min(wake, *outputs_end);
        if (watch_.keep_going) wake = std::min(wake, next_check_);
        return wake;
    }

private:
    Clock::time_point deadline_;
    std::optional<std::chrono::milliseconds> after_exit_;
    const CaptureWatch& watch_;
    Clock::time_point next_check_;
    // A flag beside a plain time rather than an optional time, which GCC's
    // optimiser takes for one read before it is set.
    bool exited_ = false;
    Clock::time_point exited_at_{};
};

}  // namespace plat
