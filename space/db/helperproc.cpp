/*
 * Starts the database helper as a child process and carries framed messages to and from it. One
 * thread writes queued requests, one reads answers and one collects error output, so send() does
 * not wait for the pipe. Reports go out through the post callback, each with the start number it
 * was launched under. Once both output streams have ended, a last report gives the reason, unless
 * the object is being destroyed.
 */
#include "space/db/helperproc.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/path.h"
#include "core/text.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/threadname.h"
#include "space/db/editor.h"

namespace db {
namespace {

// The tail of the error output kept to say why the helper ended.
constexpr std::size_t kept_error_bytes = 4096;

// lock_ guards queue_, closing_, broken_ and error_text_. The post callback runs on the reader or
// error thread and must not destroy this object there, as the destructor joins those threads.
class PipedHelper final : public HelperLink {
public:
    PipedHelper(plat::PipedChild child, std::uint32_t start, std::function<void(HelperReport)> post)
        : child_(std::move(child)), start_(start), post_(std::move(post)) {}

    // Started after construction so that the threads see a whole object.
    void run() {
        writer_ = std::thread([this] { write_loop(); });
        reader_ = std::thread([this] { read_loop(); });
        errors_ = std::thread([this] { error_loop(); });
    }

    ~PipedHelper() override {
        {
            std::lock_guard lock(lock_);
            // Set under the lock so that the writer cannot miss it between testing its condition
            // and going to sleep.
            closing_ = true;
        }
        wake_.notify_all();
        // The child is ended before the joins: the threads may be blocked on its pipes and would
        // otherwise not return.
        child_.job.end_job();
        child_.process.terminate();
        if (writer_.joinable()) writer_.join();
        if (reader_.joinable()) reader_.join();
        if (errors_.joinable()) errors_.join();
        (void)child_.process.wait();
    }

    // True means queued, not delivered; a later write can still fail.
    bool send(std::string payload) override {
        auto framed = frame(payload);
        if (!framed) return false;
        {
            std::lock_guard lock(lock_);
            if (closing_ || broken_) return false;
            queue_.push_back(std::move(*framed));
        }
        wake_.notify_all();
        return true;
    }

private:
    void write_loop() {
        plat::name_this_thread("db-write");
        while (true) {
            std::string bytes;
            {
                std::unique_lock lock(lock_);
                wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                // Closing wins over a filled queue, so requests not yet written are dropped.
                if (closing_) break;
                bytes = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!plat::write_stream(child_.input, bytes)) {
                std::lock_guard lock(lock_);
                // From here on send() refuses, since nothing would empty the queue.
                broken_ = true;
                queue_.clear();
                break;
            }
        }
        child_.input.close();
    }

    void read_loop() {
        plat::name_this_thread("db-read");
        FrameReader frames;
        char buffer[64 * 1024];
        bool lost = false;
        while (true) {
            auto got = plat::read_stream(child_.output, buffer, sizeof buffer);
            if (!got || *got == 0) break;
            // Once a frame is bad, the start of the next is unknown. Reading on keeps the child
            // from blocking on a full pipe and still finds the end of the stream.
            if (lost) continue;  // drained to its end, never read again
            frames.feed(std::string_view(buffer, *got));
            while (true) {
                auto next = frames.next();
                if (!next) {
                    post_(HelperSaid{start_, std::unexpected(std::string(answer_not_understood))});
                    lost = true;
                    break;
                }
                // No whole frame yet: wait for more bytes. One read may hold several frames or
                // part of one.
                if (!*next) break;
                post_(HelperSaid{start_, decode_answer(**next)});
            }
        }
        stream_ended();
    }

    void error_loop() {
        plat::name_this_thread("db-errors");
        char buffer[4096];
        while (true) {
            auto got = plat::read_stream(child_.error, buffer, sizeof buffer);
            if (!got || *got == 0) break;
            std::lock_guard lock(lock_);
            error_text_.append(buffer, *got);
            // Cuts from the front, so the newest output stays.
            if (error_text_.size() > kept_error_bytes) error_text_.erase(0, error_text_.size() - kept_error_bytes);
        }
        stream_ended();
    }

    // The last of the two output streams to end says that the helper ended.
    void stream_ended() {
        // fetch_sub gives the count before the subtraction: the first thread to end sees 2 and
        // leaves, the second sees 1 and reports. By then all answers are posted and the error text
        // is complete.
        if (open_streams_.fetch_sub(1) != 1) return;
        std::string why;
        {
            std::lock_guard lock(lock_);
            if (closing_) return;  // we ended it
            std::string_view text = core::trim(error_text_);
            // Keeps the last line only; trimming first stops a final line break from leaving it
            // empty.
            if (const std::size_t line = text.rfind('\n'); line != std::string_view::npos) text.remove_prefix(line + 1);
            why = text.empty() ? std::string("it ended without saying why") : std::string(core::trim(text));
        }
        // Posted after the lock is released, so the callback may call send().
        post_(HelperEnded{start_, std::move(why)});
    }

    plat::PipedChild child_;
    std::uint32_t start_;
    std::function<void(HelperReport)> post_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool closing_ = false;
    bool broken_ = false;
    std::string error_text_;
    std::atomic<int> open_streams_{2};
    std::thread writer_, reader_, errors_;
};

}  // namespace

// An installed editor comes first; otherwise the program is looked for in the folder of the
// running one.
std::string helper_program(std::string_view local) {
    if (std::optional<std::string> installed = installed_db_editor(local)) return *installed;
    const std::filesystem::path beside = core::path_from_utf8(plat::program_path()).parent_path();
    return core::path_to_utf8(beside / plat::program_file_name("tessaloo-db"));
}

HelperStart helper_start(std::string program, std::function<void(HelperReport)> post) {
    // The returned function can be called repeatedly, so it copies post into each helper instead
    // of moving it.
    return [program = std::move(program), post = std::move(post)](
               std::uint32_t start) -> std::expected<HelperProcess, std::string> {
        // write_loop relies on a failed write coming back as an error.
        plat::report_broken_pipes_as_errors();
        plat::PipedLaunch launch;
        launch.program = program;
        auto child = plat::start_piped(launch);
        if (!child) return std::unexpected(program + ": " + child.error().message);
        auto helper = std::make_unique<PipedHelper>(std::move(*child), start, post);
        try {
            helper->run();
        } catch (const std::system_error& error) {
            // Returning destroys the helper, which ends the child and joins just the threads that
            // did start.
            return std::unexpected(std::string("its threads could not start: ") + error.what());
        }
        return helper;
    };
}

}  // namespace db
