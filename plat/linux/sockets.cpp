#include "plat/sockets.h"

#include <signal.h>

#include <mutex>

namespace plat {

int start_sockets() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
    return 0;
}

}  // namespace plat
