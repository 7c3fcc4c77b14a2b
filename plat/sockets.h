#pragma once
// Network sockets need a once-per-process start: Winsock 2.2 on Windows; on
// Linux writes to a closed peer must report an error instead of ending the
// program (SIGPIPE ignored). The same result code on every call, 0 for success.

namespace plat {

int start_sockets();

}  // namespace plat
