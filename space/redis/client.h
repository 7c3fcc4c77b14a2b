#pragma once
// One connection to the key store: connect, log in, pick the database, then
// commands (one, or many sent together), each reply within a time limit.

#include <chrono>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "plat/loopback.h"
#include "space/redis/endpoint.h"
#include "space/redis/keys.h"
#include "space/redis/resp.h"

namespace redis {

// Every connect, write and reply waits no longer than this.
inline constexpr std::chrono::milliseconds kCommandLimit{5000};

using Command = std::vector<std::string>;

// A failed link: the state it puts the browser in, with its message.
struct LinkFailure {
    ConnState::Kind kind = ConnState::Kind::Disconnected;
    std::string message;
};

// How a server error reply reads as a link failure: a missing or refused
// login, an unknown command; nothing for an error of the command itself.
std::optional<LinkFailure> link_failure_of(const Reply& error);

class Connection {
public:
    static std::expected<Connection, LinkFailure> open(const Endpoint& endpoint,
                                                       std::chrono::milliseconds limit = kCommandLimit);

    // The replies of `commands`, sent together, in order; a server error is
    // a reply, a broken link or a bad reply a failure.
    std::expected<std::vector<Reply>, LinkFailure> run(const std::vector<Command>& commands);
    std::expected<Reply, LinkFailure> run(const Command& command);
    // The same for commands already encoded into one buffer, `count` of them.
    std::expected<std::vector<Reply>, LinkFailure> run_encoded(std::string_view commands, std::size_t count);
    // The two halves of that, for a caller that sends in parts, so the server
    // works on the first part while the next is built: all sent, then the
    // replies of all of them. The sends and the replies of one exchange
    // share one time limit, counted from its first send.
    std::expected<void, LinkFailure> send_encoded(std::string_view commands);
    std::expected<std::vector<Reply>, LinkFailure> receive_replies(std::size_t count);

    // Commands sent ahead of their asking, so that the server works on them
    // while the caller is busy: their replies wait in order, under a tag,
    // with what the caller keeps beside them (`context`). They are read
    // only by take_ahead, front first; sending anything else first reads
    // and drops them all, so no reply is ever taken for another's.
    std::expected<void, LinkFailure> send_ahead(std::string tag, std::string_view encoded, std::size_t count,
                                                Reply context = {});
    // The tag of the replies that come next, if any were sent ahead.
    const std::string* ahead_front() const { return ahead_.empty() ? nullptr : &ahead_.front().tag; }
    // What was kept beside the replies under `tag` if they wait, sent no
    // earlier than `since`.
    const Reply* ahead_context(std::string_view tag, std::chrono::steady_clock::time_point since) const;
    // The front replies, which must carry `tag`, and their context.
    std::expected<std::pair<Reply, std::vector<Reply>>, LinkFailure> take_ahead(std::string_view tag);
    // Reads and drops every reply sent ahead.
    std::expected<void, LinkFailure> drop_ahead();
    // Reads and drops the replies sent ahead in front of those under `tag`.
    std::expected<void, LinkFailure> drop_ahead_before(std::string_view tag);
    // How many sends wait for their replies, and what the last of them keeps.
    std::size_t ahead_count() const { return ahead_.size(); }
    const Reply* ahead_last_context() const { return ahead_.empty() ? nullptr : &ahead_.back().context; }

    // A second link to the same server and database, opened on first use
    // and kept while this one is (or until closed): commands that must not wait in line
    // behind a long run of others go on one of the two. A SELECT through
    // run() closes it, and it opens again on the newly picked database.
    std::expected<Connection*, LinkFailure> companion();
    void close_companion() { companion_.reset(); }

    void close() {
        stream_.close();
        companion_.reset();
    }

private:
    explicit Connection(plat::TcpStream stream, Endpoint endpoint, std::chrono::milliseconds limit)
        : stream_(std::move(stream)), endpoint_(std::move(endpoint)), limit_(limit) {}
    plat::TcpStream stream_;
    Endpoint endpoint_;
    std::chrono::milliseconds limit_;
    std::unique_ptr<Connection> companion_;
    std::chrono::steady_clock::time_point exchange_deadline();
    ReplyReader reader_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;  // of the exchange under way
    struct Ahead {
        std::string tag;
        std::size_t count = 0;
        Reply context;
        std::chrono::steady_clock::time_point sent;
    };
    std::expected<void, LinkFailure> send_now(std::string_view bytes);
    std::deque<Ahead> ahead_;
};

}  // namespace redis
