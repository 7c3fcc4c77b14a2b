#pragma once
// The GUI's side of the Manager's tool calls: a listener on 127.0.0.1 that
// answers a call only when it shows a live run's own token and names that
// run. Anything else is closed without a word. Calls are served as the
// panes' relays serve theirs (term/relayserver.h): each on its own, and a
// caller without a live token is cut off at the token deadline.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "space/agents/managerrun.h"
#include "space/agents/toolrelay.h"
#include "term/relaystop.h"
#include "term/relayserver.h"

namespace agents {

// A caller must have sent its whole request this soon after it was accepted.
inline constexpr std::chrono::milliseconds kToolRequestDeadline{2000};

class ToolServer {
public:
    // Called on one of the server's threads for an admitted call, perhaps
    // beside another; it may wait for the UI thread, which holds the roles
    // and the panes, until `stop` is asked at the server's stop.
    using Answer = std::function<std::expected<std::string, std::string>(const ToolRequest& request, term::RelayStop& stop)>;

    static std::expected<std::unique_ptr<ToolServer>, std::string> start(std::shared_ptr<const ManagerRuns> runs,
                                                                          Answer answer);
    ToolServer(const ToolServer&) = delete;
    ToolServer& operator=(const ToolServer&) = delete;
    // Stops listening and waits for the threads.
    ~ToolServer() = default;

    std::uint16_t port() const { return server_->port(); }

private:
    ToolServer() = default;

    std::unique_ptr<term::RelayServer> server_;
};

}  // namespace agents
