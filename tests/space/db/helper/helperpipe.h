#pragma once
// The real tessaloo-db program on its pipes, for tests: requests go in as
// frames, answers are read on a thread of their own and waited for by id.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "plat/paths.h"
#include "plat/piped.h"
#include "space/db/request.h"
#include "space/db/wire.h"

namespace testdb {

// The helper program beside the test program.
inline std::string helper_path() {
    std::string own = plat::program_path();
    const std::size_t slash = own.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : own.substr(0, slash + 1)) +
           plat::program_file_name("tessaloo-db");
}

class HelperPipe {
public:
    HelperPipe() {
        plat::PipedLaunch launch;
        launch.program = helper_path();
        auto started = plat::start_piped(launch);
        if (!started) {
            problem_ = started.error().message;
            return;
        }
        child_ = std::move(*started);
        reader_ = std::thread([this] { read(); });
    }
    ~HelperPipe() {
        close_input();
        if (reader_.joinable()) reader_.join();
        if (child_) (void)child_->process.wait();
    }

    const std::optional<std::string>& problem() const { return problem_; }

    bool send_bytes(std::string_view payload) {
        auto framed = db::frame(payload);
        return framed && child_ && child_->input.valid() && plat::write_stream(child_->input, *framed).has_value();
    }
    // Bytes as they are, with no frame around them.
    bool send_raw(std::string_view bytes) {
        return child_ && child_->input.valid() && plat::write_stream(child_->input, bytes).has_value();
    }
    bool send(const db::Request& request, std::uint32_t id) { return send_bytes(db::encode_request(request, id)); }

    // The answer to `id`, waited for until it comes or the helper's output ends.
    std::optional<db::Answer> answer(std::uint32_t id, std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return answers_.contains(id) || ended_; });
        const auto found = answers_.find(id);
        if (found == answers_.end()) return std::nullopt;
        db::Answer answer = std::move(found->second);
        answers_.erase(found);
        return answer;
    }

    // Sends the request and waits for its answer.
    std::optional<db::Answer> ask(const db::Request& request, std::uint32_t id) {
        if (!send(request, id)) return std::nullopt;
        return answer(id);
    }

    void close_input() {
        if (child_) child_->input.close();
    }
    // The exit code once the output has ended.
    std::optional<int> exit_code() {
        {
            std::unique_lock lock(mutex_);
            arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return ended_; });
        }
        if (reader_.joinable()) reader_.join();
        if (!child_) return std::nullopt;
        auto code = child_->process.wait();
        if (!code) return std::nullopt;
        const int value = *code;
        child_.reset();
        return value;
    }
    // Whether the helper said that the request's COMMIT was on its way.
    bool said_committing(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        return committing_.contains(id);
    }
    // Answers that could not be decoded.
    int broken_answers() {
        std::lock_guard lock(mutex_);
        return broken_;
    }

private:
    void read() {
        db::FrameReader frames;
        char buffer[65536];
        for (;;) {
            auto got = plat::read_stream(child_->output, buffer, sizeof buffer);
            if (!got || *got == 0) break;
            frames.feed(std::string_view(buffer, *got));
            for (;;) {
                auto payload = frames.next();
                if (!payload || !*payload) break;
                auto answer = db::decode_answer(**payload);
                std::lock_guard lock(mutex_);
                if (!answer) ++broken_;
                else if (std::holds_alternative<db::CommittingBody>(answer->body)) committing_.insert(answer->request_id);
                else answers_[answer->request_id] = std::move(*answer);
                arrived_.notify_all();
            }
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    std::optional<plat::PipedChild> child_;
    std::optional<std::string> problem_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::uint32_t, db::Answer> answers_;
    std::set<std::uint32_t> committing_;
    bool ended_ = false;
    int broken_ = 0;
};

}  // namespace testdb
