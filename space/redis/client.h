#pragma once
// One connection to the key store: connect, log in, pick the database, then
// commands (one, or many sent together), each reply within a time limit.

#include <chrono>
#include <expected>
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

    // Keeps the reply of a command sent ahead of its time, for the next
    // `run` of exactly that command; any other command drops it.
    void hold(std::string encoded, Reply reply);

    void close() { stream_.close(); }

private:
    explicit Connection(plat::TcpStream stream, std::chrono::milliseconds limit)
        : stream_(std::move(stream)), limit_(limit) {}
    plat::TcpStream stream_;
    std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point exchange_deadline();
    ReplyReader reader_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;  // of the exchange under way
    std::optional<std::pair<std::string, Reply>> held_;
};

}  // namespace redis
