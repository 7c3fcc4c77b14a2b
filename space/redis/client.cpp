#include "space/redis/client.h"

#include <charconv>
#include <utility>

#include "plat/tcp.h"

namespace redis {

std::optional<LinkFailure> link_failure_of(const Reply& error) {
    const std::string& text = error.text;
    if (text.starts_with("NOAUTH"))
        return LinkFailure{ConnState::Kind::LoginFailed, "This Redis asks for a password."};
    if (text.starts_with("WRONGPASS") || text.starts_with("ERR invalid password") ||
        text.starts_with("ERR invalid username-password"))
        return LinkFailure{ConnState::Kind::LoginFailed, "Redis did not accept the user name and password."};
    if (text.starts_with("ERR AUTH") && text.find("without any password configured") != std::string::npos)
        return LinkFailure{ConnState::Kind::LoginFailed, "This Redis has no password, but REDIS_URL gives one."};
    if (text.starts_with("NOPERM"))
        return LinkFailure{ConnState::Kind::LoginFailed, "This Redis user may not read the server: " + text};
    if (text.starts_with("ERR unknown command") || text.starts_with("ERR unknown subcommand"))
        return LinkFailure{ConnState::Kind::NotSupported, "This server doesn't know a command the browser needs: " + text};
    return std::nullopt;
}

std::expected<Connection, LinkFailure> Connection::open(const Endpoint& endpoint, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto addresses = plat::resolve_tcp(endpoint.host, endpoint.port);
    if (!addresses) return std::unexpected(LinkFailure{ConnState::Kind::NotRunning, addresses.error()});
    std::string last = "no address to connect to";
    std::optional<plat::TcpStream> stream;
    for (const plat::TcpAddress& address : *addresses) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            last = "no answer in time";
            break;
        }
        auto connected = plat::connect_tcp(address, left);
        if (connected) {
            stream = std::move(*connected);
            break;
        }
        last = connected.error().text;
    }
    if (!stream) return std::unexpected(LinkFailure{ConnState::Kind::NotRunning, last});
    stream->set_no_delay();
    stream->set_send_timeout(limit);
    stream->set_receive_timeout(limit);
    Connection connection(std::move(*stream), endpoint, limit);

    std::vector<Command> hello;
    if (endpoint.password) {
        if (endpoint.user.empty())
            hello.push_back({"AUTH", *endpoint.password});
        else
            hello.push_back({"AUTH", endpoint.user, *endpoint.password});
    }
    hello.push_back({"PING"});
    if (endpoint.database != 0) hello.push_back({"SELECT", std::to_string(endpoint.database)});
    auto replies = connection.run(hello);
    if (!replies) return std::unexpected(replies.error());
    for (const Reply& reply : *replies) {
        if (!reply.is_error()) continue;
        if (auto failure = link_failure_of(reply)) return std::unexpected(*failure);
        return std::unexpected(LinkFailure{ConnState::Kind::NotSupported, reply.text});
    }
    return connection;
}

namespace {

bool is_select(const Command& command) {
    if (command.empty() || command.front().size() != 6) return false;
    std::string word = command.front();
    for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return word == "SELECT";
}

}  // namespace

std::expected<std::vector<Reply>, LinkFailure> Connection::run(const std::vector<Command>& commands) {
    std::string bytes;
    bool selects = false;
    for (const Command& command : commands) {
        bytes += encode_command(command);
        selects = selects || is_select(command);
    }
    // The companion follows this link's database: it is closed, and opens
    // again on the one in force.
    if (selects) companion_.reset();
    auto replies = run_encoded(bytes, commands.size());
    if (!replies) return replies;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!is_select(commands[i]) || commands[i].size() != 2 || (*replies)[i].is_error()) continue;
        const std::string& index = commands[i][1];
        int database = 0;
        if (std::from_chars(index.data(), index.data() + index.size(), database).ec == std::errc{}) endpoint_.database = database;
    }
    return replies;
}

std::expected<Connection*, LinkFailure> Connection::companion() {
    if (companion_ && companion_->stream_.valid()) return companion_.get();
    companion_.reset();
    if (!stream_.valid()) return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "Not connected to Redis."});
    auto opened = open(endpoint_, limit_);
    if (!opened) {
        // The server this link reached no longer takes connections: to the
        // user the link broke, it was not that nothing was there to reach.
        LinkFailure failure = opened.error();
        if (failure.kind == ConnState::Kind::NotRunning) failure.kind = ConnState::Kind::Disconnected;
        return std::unexpected(failure);
    }
    companion_ = std::make_unique<Connection>(std::move(*opened));
    return companion_.get();
}

std::expected<std::vector<Reply>, LinkFailure> Connection::run_encoded(std::string_view bytes, std::size_t count) {
    if (auto sent = send_encoded(bytes); !sent) return std::unexpected(sent.error());
    return receive_replies(count);
}

std::chrono::steady_clock::time_point Connection::exchange_deadline() {
    if (!deadline_) deadline_ = std::chrono::steady_clock::now() + limit_;
    return *deadline_;
}

std::expected<void, LinkFailure> Connection::send_encoded(std::string_view bytes) {
    if (auto dropped = drop_ahead(); !dropped) return dropped;
    return send_now(bytes);
}

std::expected<void, LinkFailure> Connection::send_ahead(std::string tag, std::string_view encoded, std::size_t count,
                                                        Reply context) {
    // Its own exchange: the time limit of the replies taken before it
    // does not run on for it.
    const auto deadline = std::exchange(deadline_, std::nullopt);
    auto sent = send_now(encoded);
    deadline_ = deadline;
    if (!sent) return sent;
    ahead_.push_back({std::move(tag), count, std::move(context), std::chrono::steady_clock::now()});
    return {};
}

const Reply* Connection::ahead_context(std::string_view tag, std::chrono::steady_clock::time_point since) const {
    for (const Ahead& ahead : ahead_)
        if (ahead.tag == tag) return ahead.sent >= since ? &ahead.context : nullptr;
    return nullptr;
}

std::expected<std::pair<Reply, std::vector<Reply>>, LinkFailure> Connection::take_ahead(std::string_view tag) {
    if (ahead_.empty() || ahead_.front().tag != tag)
        return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "The replies came in another order than asked."});
    Ahead front = std::move(ahead_.front());
    ahead_.pop_front();
    auto replies = receive_replies(front.count);
    if (!replies) {
        ahead_.clear();
        return std::unexpected(replies.error());
    }
    return std::pair{std::move(front.context), std::move(*replies)};
}

std::expected<void, LinkFailure> Connection::drop_ahead() {
    std::size_t owed = 0;
    for (const Ahead& ahead : ahead_) owed += ahead.count;
    ahead_.clear();
    if (owed == 0) return {};
    auto replies = receive_replies(owed);
    if (!replies) return std::unexpected(replies.error());
    return {};
}

std::expected<void, LinkFailure> Connection::drop_ahead_before(std::string_view tag) {
    std::size_t owed = 0, dropped = 0;
    for (const Ahead& ahead : ahead_) {
        if (ahead.tag == tag) break;
        owed += ahead.count;
        ++dropped;
    }
    if (dropped == ahead_.size()) return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "The replies came in another order than asked."});
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(dropped));
    if (owed == 0) return {};
    auto replies = receive_replies(owed);
    if (!replies) {
        ahead_.clear();
        return std::unexpected(replies.error());
    }
    return {};
}

std::expected<void, LinkFailure> Connection::send_now(std::string_view bytes) {
    if (!stream_.valid()) return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "Not connected to Redis."});
    if (!stream_.write_until(bytes, exchange_deadline())) {
        const plat::SocketFailure failure = plat::last_socket_failure();
        stream_.close();
        deadline_.reset();
        if (failure.kind == plat::SocketFailure::Kind::timed_out)
            return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "The Redis server stopped reading what tessaloo sent."});
        return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "Sending to Redis failed: " + failure.text});
    }
    return {};
}

std::expected<std::vector<Reply>, LinkFailure> Connection::receive_replies(std::size_t count) {
    // The exchange ends here however it ends: the next send starts a new one.
    struct EndExchange {
        std::optional<std::chrono::steady_clock::time_point>& deadline;
        ~EndExchange() { deadline.reset(); }
    } end{deadline_};
    std::vector<Reply> replies;
    replies.reserve(count);
    const auto deadline = exchange_deadline();
    std::string received;
    while (replies.size() < count) {
        auto parsed = reader_.next();
        if (!parsed) {
            stream_.close();
            return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, parsed.error() + "."});
        }
        if (*parsed) {
            replies.push_back(std::move(**parsed));
            continue;
        }
        // A server that keeps sending never reaches the receive's own deadline.
        if (std::chrono::steady_clock::now() >= deadline) {
            stream_.close();
            return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "Redis gave no answer in time."});
        }
        received.clear();
        switch (stream_.receive_until(received, deadline)) {
            case plat::TcpStream::Received::Data: reader_.feed(received); break;
            case plat::TcpStream::Received::End:
                stream_.close();
                return std::unexpected(LinkFailure{ConnState::Kind::Disconnected, "Redis closed the connection."});
            case plat::TcpStream::Received::Failed: {
                const bool late = std::chrono::steady_clock::now() >= deadline;
                stream_.close();
                return std::unexpected(LinkFailure{
                    ConnState::Kind::Disconnected,
                    late ? "Redis gave no answer in time." : "Reading from Redis failed: " + plat::last_socket_failure().text});
            }
        }
    }
    return replies;
}

std::expected<Reply, LinkFailure> Connection::run(const Command& command) {
    auto replies = run(std::vector<Command>{command});
    if (!replies) return std::unexpected(replies.error());
    return std::move(replies->front());
}

}  // namespace redis
