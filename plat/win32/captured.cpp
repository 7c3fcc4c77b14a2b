#include "plat/captured.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "plat/capturepace.h"
#include "plat/piped.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadPiece = 64 * 1024;
// Once the job has ended every writer of the pipes is gone and the readers
// end at once; without a job something the program started may hold them,
// and its readers are left to it after this long.
constexpr std::chrono::milliseconds kReadersAfterEnd{2000};

DWORD timeout_until(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// What the two reader threads hand the calling thread. Shared, so that a
// reader left running (see kReadersAfterEnd) keeps its pipe and the queue.
struct Readers {
    std::mutex lock;
    std::deque<std::pair<CapturedStream, std::string>> pieces;
    int open = 2;
    HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set while there is news
    Stream pipes[2];

    ~Readers() {
        if (arrived) CloseHandle(arrived);
    }
};

void read_pipe(const std::shared_ptr<Readers>& readers, int index) {
    const CapturedStream which = index == 0 ? CapturedStream::Output : CapturedStream::Error;
    std::vector<char> piece(kReadPiece);
    for (;;) {
        auto got = read_stream(readers->pipes[index], piece.data(), piece.size());
        std::lock_guard hold(readers->lock);
        if (!got || *got == 0) {
            --readers->open;
            SetEvent(readers->arrived);
            return;
        }
        readers->pieces.emplace_back(which, std::string(piece.data(), *got));
        SetEvent(readers->arrived);
    }
}

}  // namespace

std::expected<CapturedRun, SysError> run_captured(const CapturePlan& plan, std::chrono::milliseconds limit,
                                                  const CaptureWatch& watch) {
    const Clock::time_point deadline = Clock::now() + limit;
    auto child = start_piped(piped_launch_of(plan));
    if (!child) return std::unexpected(child.error());
    if (plan.needs_job && !child->job.native()) {
        child->process.terminate();
        (void)child->process.wait();
        return std::unexpected(SysError{child->job_problem.value_or("no job object"), false});
    }
    auto readers = std::make_shared<Readers>();
    if (!readers->arrived) {
        SysError error = last_system_error();
        child->job.end_job();
        child->process.terminate();
        (void)child->process.wait();
        return std::unexpected(error);
    }
    readers->pipes[0] = std::move(child->output);
    readers->pipes[1] = std::move(child->error);
    std::thread output_reader(read_pipe, readers, 0);
    std::thread error_reader(read_pipe, readers, 1);
    // Without bytes to give, the input ends at once: the program never waits
    // for it. Else a thread writes them, which ends when the program has
    // taken them or its end breaks the pipe.
    std::thread input_writer;
    if (plan.input.empty()) {
        child->input.close();
    } else {
        auto input = std::make_shared<Stream>(std::move(child->input));
        input_writer = std::thread([input, bytes = plan.input] {
            (void)write_stream(*input, bytes);
            input->close();
        });
    }

    CapturedRun run;
    // Hands on what the readers brought; true while one of them still reads.
    const auto take_pieces = [&] {
        std::deque<std::pair<CapturedStream, std::string>> pieces;
        bool open = false;
        {
            std::lock_guard hold(readers->lock);
            pieces.swap(readers->pieces);
            open = readers->open > 0;
            ResetEvent(readers->arrived);
        }
        for (auto& [which, text] : pieces) {
            if (watch.on_output)
                watch.on_output(which, text);
            else
                (which == CapturedStream::Output ? run.output : run.error) += text;
        }
        return open;
    };

    const HANDLE waits[2] = {readers->arrived, reinterpret_cast<HANDLE>(child->process.native())};
    CapturePace pace(deadline, plan, watch);
    std::optional<SysError> failure;
    for (;;) {
        const std::optional<Clock::time_point> wake = pace.next_wake(take_pieces(), run);
        if (!wake) break;
        // An ended process stays signalled, so it is waited on only until then.
        const DWORD waited = WaitForMultipleObjects(pace.has_exited() ? 1 : 2, waits, FALSE, timeout_until(*wake));
        if (waited == WAIT_FAILED) {
            failure = last_system_error();
            break;
        }
        if (waited == WAIT_OBJECT_0 + 1) pace.exited();
    }
    // Every way out ends the whole job; what the pipes hold still counts.
    const bool had_job = child->job.native() != 0;
    child->job.end_job();
    child->process.terminate();  // only the program itself when there was no job
    const Clock::time_point readers_end = Clock::now() + kReadersAfterEnd;
    while (take_pieces() && Clock::now() < readers_end)
        WaitForSingleObject(readers->arrived, timeout_until(readers_end));
    const bool readers_done = !take_pieces();  // the last pieces of a reader that ended just now
    for (std::thread* reader : {&output_reader, &error_reader}) {
        if (readers_done)
            reader->join();
        else
            reader->detach();
    }
    // Its pipe broke with the job's end; without a job something the program
    // started may still hold it, and the writer is left to it.
    if (input_writer.joinable()) {
        if (had_job)
            input_writer.join();
        else
            input_writer.detach();
    }
    auto code = child->process.wait();
    if (failure) return std::unexpected(*failure);
    if (!code) return std::unexpected(code.error());
    run.exit_code = *code;
    return run;
}

}  // namespace plat
