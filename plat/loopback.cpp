#include "plat/loopback.h"

namespace plat {

// Moving a socket closes the one it replaces; closing is each system's own.
TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        raw_ = std::exchange(other.raw_, kNone);
    }
    return *this;
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
    if (this != &other) {
        close();
        raw_ = other.raw_.exchange(TcpStream::kNone);
        port_ = other.port_;
    }
    return *this;
}

}  // namespace plat
