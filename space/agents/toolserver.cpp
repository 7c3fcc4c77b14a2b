#include "space/agents/toolserver.h"

namespace agents {

namespace {

// A request is a token and three short lines.
constexpr std::size_t kMaxRequestBytes = 4096;

// The whole request, or nothing when it is too long or not ended in time.
std::optional<std::string> read_request(plat::TcpStream& stream) {
    const auto deadline = std::chrono::steady_clock::now() + kToolRequestDeadline;
    std::string bytes;
    for (;;) {
        const auto got = stream.receive_until(bytes, deadline);
        if (got == plat::TcpStream::Received::End) return bytes;
        if (got == plat::TcpStream::Received::Failed || bytes.size() > kMaxRequestBytes) return std::nullopt;
    }
}

}  // namespace

std::expected<std::unique_ptr<ToolServer>, std::string> ToolServer::start(std::shared_ptr<const ManagerRuns> runs,
                                                                         Answer answer) {
    auto listener = plat::TcpListener::open();
    if (!listener) return std::unexpected(listener.error());
    std::unique_ptr<ToolServer> server(new ToolServer());
    server->runs_ = std::move(runs);
    server->answer_ = std::move(answer);
    server->listener_ = std::move(*listener);
    server->thread_ = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

ToolServer::~ToolServer() {
    listener_.close();
    if (thread_.joinable()) thread_.join();
}

// Calls come from the Manager's bridge one at a time and are answered in
// turn; a caller that stalls is cut off at the request deadline.
void ToolServer::serve() {
    while (auto stream = listener_.accept()) {
        auto bytes = read_request(*stream);
        if (!bytes) continue;
        auto request = runs_->admit(*bytes);
        if (!request) continue;  // closed without a word
        stream->write_all(tool_reply_text(answer_(*request)));
    }
}

}  // namespace agents
