#include "plat/sockets.h"

#include <winsock2.h>

#include <mutex>

namespace plat {

int start_sockets() {
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] {
        WSADATA data{};
        result = WSAStartup(MAKEWORD(2, 2), &data);
    });
    return result;
}

}  // namespace plat
