#pragma once
// The key store browser as the user sees it: its header, the screens that
// stand in while the server can't be used, and the Overview, Keys and
// Clients tabs. Draws from the record and changes it only through its
// operations; ends each frame by handing the queued requests to the worker.

#include <string>

#include "space/redis/browser.h"
#include "ui/quorl.h"

namespace redis {

struct BrowserFrame {
    bool close = false;  // the close button, or Esc outside the pattern field
};

BrowserFrame redis_browser_view(quorl::Ctx& ctx, RedisBrowser& browser);

// The refused-connection message as the not-running screen quotes it: cut
// before " (os error" and without trailing full stops.
std::string not_running_reason(std::string_view message);

// "Swapping", "Fragmented" or "Healthy" by the fragmentation ratio; empty at 0.
std::string fragmentation_word(double ratio);

// The key list's status: "Scanning…", "{n} of {total} keys" or "{n} key(s)".
std::string status_text(const RedisBrowser& browser);

}  // namespace redis
