#include "plat/sockets.h"

#include <winsock2.h>

namespace plat {

int start_sockets() {
    // WSAStartup once per process; every caller gets its result.
    static const int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}

}  // namespace plat
