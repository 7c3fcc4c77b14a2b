#include "space/db/helper/service.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "plat/detached.h"
#include "space/db/helper/session.h"
#include "space/db/request.h"
#include "space/db/wire.h"

namespace dbhelper {

namespace {

constexpr std::string_view kNotOpen = "This connection is not open.";
constexpr std::string_view kConnectCancelled = "Connecting was cancelled.";
// Once the input ends, how long the threads are waited for; one still
// waiting on the system after that (a name lookup, a connect) is left behind.
constexpr std::chrono::milliseconds kEndWait{500};

using Clock = std::chrono::steady_clock;

db::ErrorBody helper_error(std::string_view message) {
    db::ErrorBody error;
    error.message = std::string(message);
    return error;
}

// Answers go out whole, one at a time, from any thread, until the loop
// has ended: a thread left behind then says nothing more.
class Answers {
public:
    explicit Answers(const WriteOutput& write) : write_(write) {}
    void send(std::uint32_t id, db::AnswerBody body) {
        auto framed = db::frame(db::encode_answer({id, std::move(body)}));
        if (!framed) framed = db::frame(db::encode_answer({id, helper_error(framed.error())}));
        // A failed write means the workspace has gone; its input ends next,
        // and with it this program.
        std::lock_guard lock(mutex_);
        if (!closed_) (void)write_(*framed);
    }
    // Not behind the mutex: a write that blocks (a full pipe) must not hold
    // up the end.
    void close() { closed_ = true; }

private:
    const WriteOutput& write_;
    std::mutex mutex_;
    std::atomic<bool> closed_ = false;
};

// Threads that carry cancel requests, counted so that the end can wait for them.
struct CancelsOut {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

struct Job {
    std::uint32_t id = 0;
    db::Request request;
};

// One connection's thread and what it shares with the main loop.
class Worker {
public:
    Worker(std::shared_ptr<Answers> answers, std::uint32_t handle) : answers_(std::move(answers)), handle_(handle) {}
    // Reached once stop() has joined or left the thread, or on the thread
    // itself when it outlived the loop.
    ~Worker() {
        if (thread_.joinable()) thread_.detach();
    }

    // The thread keeps its worker alive: it may outlive the loop.
    static void start(const std::shared_ptr<Worker>& worker) {
        worker->thread_ = std::thread([worker] { worker->run(); });
    }

    // False when the thread has ended: nobody would take the job.
    bool push(Job job) {
        std::lock_guard lock(mutex_);
        if (ended_) return false;
        queue_.push_back(std::move(job));
        wake_.notify_one();
        return true;
    }

    // Ends after the jobs queued so far.
    void close() {
        std::lock_guard lock(mutex_);
        closing_ = true;
        wake_.notify_one();
    }

    // Ends now: the server connection is cut so that a running read
    // returns. A thread that has not ended by the deadline is left to end
    // on its own.
    void stop(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        closing_ = true;
        stopped_ = true;
        queue_.clear();
        if (live_ != nullptr) live_->abort();
        if (opening_ != nullptr) opening_->abort();
        wake_.notify_one();
        job_ended_.notify_all();
        const bool ended = finished_.wait_until(lock, deadline, [&] { return ended_; });
        lock.unlock();
        if (!thread_.joinable()) return;
        if (ended) thread_.join();
        else thread_.detach();
    }

    bool ended() {
        std::lock_guard lock(mutex_);
        return ended_;
    }

    // Marks the request cancelled; the key of its connection when it runs
    // now. An Open that runs is stopped here: its connection is cut.
    std::optional<Connection::CancelKey> cancel(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        bool queued = false;
        for (const Job& job : queue_) queued |= job.id == id;
        if (!queued && running_ != id) return std::nullopt;
        cancelled_.insert(id);
        if (running_ == id && opening_ != nullptr) {
            opening_->abort();
            return std::nullopt;
        }
        if (running_ != id || live_ == nullptr) return std::nullopt;
        ++cancels_out_;
        return live_->cancel_key();
    }

    // A cancel request has reached the server (or failed to).
    void cancel_done() {
        std::lock_guard lock(mutex_);
        --cancels_out_;
        wake_.notify_all();
    }

    // A server that does not end a cancelled statement by `deadline` is
    // given up: its connection is closed, and the statement fails as one
    // the server never answered.
    void give_up_unless_done(std::uint32_t id, Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        const bool done = job_ended_.wait_until(lock, deadline, [&] { return stopped_ || running_ != id; });
        if (!done && live_ != nullptr) live_->give_up();
    }

private:
    void run() {
        std::unique_ptr<Session> session;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) break;
                job = std::move(queue_.front());
                queue_.pop_front();
                running_ = job.id;
            }
            const auto started = std::chrono::steady_clock::now();
            db::AnswerBody body = handle(session, job);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            const auto ms = static_cast<std::uint32_t>(std::min<std::int64_t>(elapsed.count(), UINT32_MAX));
            if (auto* rows = std::get_if<db::RowsBody>(&body)) rows->elapsed_ms = ms;
            if (auto* done = std::get_if<db::DoneBody>(&body)) done->elapsed_ms = ms;
            bool was_cancelled = false;
            {
                // A cancel still on its way would stop whatever runs next
                // on this connection: the next job waits until it is there.
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return cancels_out_ == 0; });
                running_ = 0;
                job_ended_.notify_all();
                was_cancelled = cancelled_.erase(job.id) > 0;
            }
            if (auto* error = std::get_if<db::ErrorBody>(&body); error && was_cancelled && error->sqlstate == "57014")
                error->cancelled = true;
            if (!std::holds_alternative<db::CloseRequest>(job.request)) answers_->send(job.id, std::move(body));
            if (!session) break;  // the open failed, or the connection was closed or lost
        }
        std::lock_guard lock(mutex_);
        for (const Job& job : queue_)
            if (!std::holds_alternative<db::CloseRequest>(job.request)) answers_->send(job.id, helper_error(kNotOpen));
        queue_.clear();
        live_ = nullptr;
        ended_ = true;
        finished_.notify_all();
    }

    db::AnswerBody handle(std::unique_ptr<Session>& session, const Job& job) {
        if (const auto* open = std::get_if<db::OpenRequest>(&job.request)) {
            auto address = parse_address(open->url);
            if (!address) return helper_error(address.error());
            auto connection = Connection::make();
            {
                std::lock_guard lock(mutex_);
                opening_ = connection.get();
                if (closing_ || cancelled_.contains(job.id)) connection->abort();
            }
            auto started = connection->start(*address);
            std::lock_guard lock(mutex_);
            opening_ = nullptr;
            if (cancelled_.contains(job.id)) {
                db::ErrorBody error = helper_error(kConnectCancelled);
                error.cancelled = true;
                return error;
            }
            if (!started) return started.error();
            const std::string version = connection->server_version();
            session = std::make_unique<Session>(std::move(connection));
            live_ = &session->connection();
            if (closing_ && queue_.empty()) live_->abort();
            return db::OpenedBody{handle_, version};
        }
        if (!session) return helper_error(kNotOpen);
        // Written out before the COMMIT is sent, so that the workspace
        // knows of it whenever this program ends after.
        session->set_commit_notice([&] { answers_->send(job.id, db::CommittingBody{}); });
        db::AnswerBody body = helper_error(kNotOpen);
        std::visit(
            [&](const auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, db::ReadSchemaRequest>) body = session->read_schema();
                else if constexpr (std::is_same_v<T, db::FetchRowsRequest>) body = session->fetch_rows(r);
                else if constexpr (std::is_same_v<T, db::FilteredTableRequest>) body = session->count_rows(r);
                else if constexpr (std::is_same_v<T, db::RunSqlRequest>)
                    body = session->run_sql(r, [&] {
                        std::lock_guard lock(mutex_);
                        return cancelled_.contains(job.id);
                    });
                else if constexpr (std::is_same_v<T, db::WriteRowRequest>) body = session->write_row(r);
                else if constexpr (std::is_same_v<T, db::RunScriptRequest>) body = session->run_script(r);
                else if constexpr (std::is_same_v<T, db::CloseRequest>) body = db::DoneBody{};
            },
            job.request);
        session->set_commit_notice({});
        if (std::holds_alternative<db::CloseRequest>(job.request) || session->connection().lost()) {
            std::lock_guard lock(mutex_);
            live_ = nullptr;
            session.reset();
        }
        return body;
    }

    std::shared_ptr<Answers> answers_;
    const std::uint32_t handle_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::condition_variable job_ended_;  // running_ changed, or stopped_ was set
    std::deque<Job> queue_;
    std::set<std::uint32_t> cancelled_;
    std::uint32_t running_ = 0;
    int cancels_out_ = 0;  // cancel requests on their way to the server
    Connection* live_ = nullptr;
    Connection* opening_ = nullptr;  // the connection an Open is logging in
    bool closing_ = false;
    bool stopped_ = false;  // stop() ended everything at once
    bool ended_ = false;
};

std::uint32_t request_id_of(std::string_view bytes) {
    if (bytes.size() < 5) return 0;
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= std::uint32_t(std::uint8_t(bytes[1 + i])) << (8 * i);
    return id;
}

}  // namespace

ServeEnd serve(const ReadInput& read, const WriteOutput& write) {
    const auto answers_shared = std::make_shared<Answers>(write);
    Answers& answers = *answers_shared;
    std::map<std::uint32_t, std::shared_ptr<Worker>> workers;
    std::vector<std::shared_ptr<Worker>> closed;
    const auto cancels = std::make_shared<CancelsOut>();
    std::uint32_t next_handle = 1;
    db::FrameReader frames;
    std::vector<char> buffer(65536);
    int code = 0;
    for (bool reading = true; reading;) {
        // Threads of closed connections that have ended are joined as we go.
        std::erase_if(closed, [](const std::shared_ptr<Worker>& worker) {
            if (!worker->ended()) return false;
            worker->stop(Clock::now());
            return true;
        });
        const std::size_t got = read(buffer.data(), buffer.size());
        if (got == 0) break;
        frames.feed(std::string_view(buffer.data(), got));
        for (;;) {
            auto payload = frames.next();
            if (!payload) {
                // The stream is lost: nothing after this can be framed again.
                answers.send(0, helper_error(payload.error()));
                code = 1;
                reading = false;
                break;
            }
            if (!*payload) break;
            auto decoded = db::decode_request(**payload);
            if (!decoded) {
                answers.send(request_id_of(**payload), helper_error(decoded.error()));
                continue;
            }
            const std::uint32_t id = decoded->id;
            db::Request& request = decoded->request;
            if (std::holds_alternative<db::OpenRequest>(request)) {
                const std::uint32_t handle = next_handle++;
                auto worker = std::make_shared<Worker>(answers_shared, handle);
                worker->push({id, std::move(request)});
                Worker::start(worker);
                workers[handle] = std::move(worker);
                continue;
            }
            if (const auto* cancel = std::get_if<db::CancelQueryRequest>(&request)) {
                const Clock::time_point give_up_at = Clock::now() + Connection::cancelled_answer_wait;
                for (auto& [handle, worker] : workers)
                    if (auto key = worker->cancel(cancel->request)) {
                        {
                            std::lock_guard lock(cancels->mutex);
                            ++cancels->running;
                        }
                        plat::start_detached([worker = worker, key = std::move(*key), cancels, give_up_at,
                                              id = cancel->request] {
                            (void)Connection::cancel(key);
                            worker->cancel_done();
                            worker->give_up_unless_done(id, give_up_at);
                            std::lock_guard lock(cancels->mutex);
                            --cancels->running;
                            cancels->done.notify_all();
                        });
                    }
                continue;
            }
            std::uint32_t handle = 0;
            std::visit(
                [&](const auto& r) {
                    if constexpr (requires { r.handle; }) handle = r.handle;
                },
                request);
            const auto found = workers.find(handle);
            const bool closing = std::holds_alternative<db::CloseRequest>(request);
            if (found == workers.end() || !found->second->push({id, std::move(request)})) {
                if (!closing) answers.send(id, helper_error(kNotOpen));
                if (found != workers.end()) {
                    closed.push_back(std::move(found->second));
                    workers.erase(found);
                }
                continue;
            }
            if (closing) {
                found->second->close();
                closed.push_back(std::move(found->second));
                workers.erase(found);
            }
        }
    }
    const Clock::time_point deadline = Clock::now() + kEndWait;
    for (auto& [handle, worker] : workers) worker->stop(deadline);
    for (auto& worker : closed) worker->stop(deadline);
    bool left_behind = false;
    for (auto& [handle, worker] : workers) left_behind |= !worker->ended();
    for (auto& worker : closed) left_behind |= !worker->ended();
    {
        std::unique_lock lock(cancels->mutex);
        left_behind |= !cancels->done.wait_until(lock, deadline, [&] { return cancels->running == 0; });
    }
    answers.close();
    return {code, left_behind};
}

}  // namespace dbhelper
