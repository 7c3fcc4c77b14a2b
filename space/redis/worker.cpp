/*
 * Runs one browser link on a detached thread: requests queued through the link's send function are
 * handled one at a time, and their results go out as events. Senders, the worker and the link's
 * owner meet in one shared block, whose mutex guards the queue and the stopped flag; the
 * connection is touched by the worker's thread alone. Connect must come before the requests that
 * need the server, and a lost connection sends the worker back to waiting. Dropping the link's
 * last owner sets the flag, which ends the loop and silences further events.
 */
#include "space/redis/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "plat/detached.h"
#include "plat/threadname.h"
#include "space/redis/client.h"
#include "space/redis/reads.h"
#include "space/redis/server.h"

namespace redis {

namespace {

struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<RedisRequest> queue;
    bool stopped = false;
    Report report;
    std::uint64_t serial = 0;

    // Reports unless the link has gone; under the lock, so that none starts after.
    void tell(decltype(Event::what) what) {
        // The report runs with this mutex held, and a std::mutex can't be taken twice by one
        // thread, so a report must not call the link's send or drop its last owner.
        std::lock_guard lock(mutex);
        if (!stopped) report(Event{serial, std::move(what)});
    }
};

class Run {
public:
    Run(std::shared_ptr<Shared> shared, Endpoint endpoint) : shared_(std::move(shared)), endpoint_(std::move(endpoint)) {}

    void loop() {
        while (true) {
            std::optional<RedisRequest> request;
            {
                std::unique_lock lock(shared_->mutex);
                auto ready = [&] { return shared_->stopped || !shared_->queue.empty(); };
                // While connected, the wait ends at the next refresh time even if nothing was
                // queued. Without a connection there is nothing to refresh, so only a request or
                // the end of the link ends it.
                if (connection_)
                    shared_->wake.wait_until(lock, next_refresh_, ready);
                else
                    shared_->wake.wait(lock, ready);
                // Checked before the queue, so requests still waiting when the link is dropped are
                // discarded. A queued Stop, in contrast, takes effect after the requests ahead of
                // it.
                if (shared_->stopped) return;
                if (!shared_->queue.empty()) {
                    request = std::move(shared_->queue.front());
                    shared_->queue.pop_front();
                }
            }
            if (request) {
                if (std::holds_alternative<Stop>(*request)) return;
                std::visit([this](const auto& r) { handle(r); }, *request);
            }
            // Tested after a request as well as after a timeout, so a steady stream of requests
            // can't hold back the figures.
            if (connection_ && std::chrono::steady_clock::now() >= next_refresh_) refresh();
        }
    }

private:
    void fail(const LinkFailure& failure) {
        // With the connection cleared, the loop waits without a deadline, and scans and reads are
        // answered as failed until a Connect succeeds.
        connection_.reset();
        shared_->tell(LinkChanged{ConnState{failure.kind, failure.message}, endpoint_.address()});
    }

    void handle(const Connect&) {
        connection_.reset();
        auto opened = Connection::open(endpoint_);
        if (!opened) return fail(opened.error());
        connection_ = std::move(*opened);
        shared_->tell(LinkChanged{ConnState{ConnState::Kind::Connected, {}}, endpoint_.address()});
        shared_->tell(DbSelected{endpoint_.database});
        // The zero time counts as already due, so the loop refreshes right after this request.
        next_refresh_ = {};
    }
    void handle(const Watch& watch) {
        clients_ = watch.clients;
        next_refresh_ = {};
    }
    void handle(const Scan& scan) {
        if (!connection_) return shared_->tell(ScanFailed{scan.generation, "Not connected to Redis."});
        auto batch = scan_batch(*connection_, scan);
        if (batch) return shared_->tell(std::move(*batch));
        // The scan's own failure goes out before any link change. An error that leaves the link
        // usable ends here; one that carries a link failure also drops the connection.
        shared_->tell(ScanFailed{scan.generation, batch.error().message});
        if (batch.error().link) fail(*batch.error().link);
    }
    void handle(const ReadKey& read) {
        if (!connection_) return shared_->tell(ReadFailed{read.generation, "Not connected to Redis."});
        auto value = read_value(*connection_, read);
        if (value) return shared_->tell(std::move(*value));
        shared_->tell(ReadFailed{read.generation, value.error().message});
        if (value.error().link) fail(*value.error().link);
    }
    void handle(const SelectDb& select) {
        if (!connection_ || select.database < 0) return;
        auto reply = connection_->run(Command{"SELECT", std::to_string(select.database)});
        if (!reply) return fail(reply.error());
        if (reply->is_error()) {
            if (auto link = link_failure_of(*reply)) fail(*link);
            return;  // a database past the server's count: the browser stays where it was
        }
        // Stored only once the server has accepted it, so a later Connect opens with the last
        // database that worked.
        endpoint_.database = select.database;
        shared_->tell(DbSelected{select.database});
        next_refresh_ = {};
    }
    void handle(const Stop&) {}

    void refresh() {
        // Set before the commands run, so an early return on an error reply still waits the full
        // interval before the next try.
        next_refresh_ = std::chrono::steady_clock::now() + kRefreshEvery;
        std::vector<Command> commands{{"INFO"}};
        if (clients_) commands.push_back({"CLIENT", "LIST"});
        auto replies = connection_->run(commands);
        if (!replies) return fail(replies.error());
        const Reply& info = (*replies)[0];
        if (info.is_error()) {
            if (auto link = link_failure_of(info)) fail(*link);
            return;
        }
        shared_->tell(InfoArrived{parse_info(info.text)});
        if (clients_) {
            // Replies are matched to commands by position: INFO at 0, CLIENT LIST at 1. clients_
            // can't change in between, since Watch is handled on this same thread.
            const Reply& list = (*replies)[1];
            if (list.is_error()) {
                if (auto link = link_failure_of(list)) fail(*link);
                return;
            }
            shared_->tell(ClientsArrived{parse_client_list(list.text)});
        }
    }

    std::shared_ptr<Shared> shared_;
    Endpoint endpoint_;
    std::optional<Connection> connection_;
    bool clients_ = false;
    std::chrono::steady_clock::time_point next_refresh_{};
};

// Ends the worker when the last holder of the link drops it.
struct Owner {
    std::shared_ptr<Shared> shared;
    ~Owner() {
        {
            // Taking the mutex waits for a report in progress, so none is still running once the
            // link is gone.
            std::lock_guard lock(shared->mutex);
            shared->stopped = true;
        }
        shared->wake.notify_all();
    }
};

}  // namespace

Link start_worker(Endpoint endpoint, std::uint64_t serial, Report report) {
    auto shared = std::make_shared<Shared>();
    shared->report = std::move(report);
    shared->serial = serial;
    // The thread keeps its own share: a command in flight finishes (within its
    // time limit) without holding up whoever dropped the link.
    plat::start_detached([shared, endpoint = std::move(endpoint)]() mutable {
        plat::name_this_thread("redis-link");
        Run(shared, std::move(endpoint)).loop();
    });
    Link link;
    link.serial = serial;
    auto owner = std::shared_ptr<Owner>(new Owner{shared});
    // Captures the shared block and not the owner: a copy of this function doesn't keep the worker
    // running, and it returns false once the owner is gone.
    link.send = [shared](const RedisRequest& request) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopped) return false;
            shared->queue.push_back(request);
        }
        shared->wake.notify_all();
        return true;
    };
    link.owner = owner;
    return link;
}

}  // namespace redis
