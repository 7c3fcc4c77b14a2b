#pragma once
// TLS over a connected TCP stream, as a client: the handshake, the
// certificate check the caller asks for, then encrypted reads and writes.
// OpenSSL on Linux, Schannel on Windows. A failed start never falls back to
// plain text.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "plat/loopback.h"

namespace plat {

enum class TlsCheck : std::uint8_t {
    None,       // encrypt only: any certificate
    Chain,      // the certificate chains to a trusted root
    ChainHost,  // and names the host
};

class TlsSession {
public:
    TlsSession(TlsSession&&) noexcept;
    TlsSession& operator=(TlsSession&&) noexcept;
    ~TlsSession();

    // Runs the handshake on `stream`, which must outlive the session.
    // `root_file` names a PEM file of trusted roots; empty: the system's.
    static std::expected<TlsSession, std::string> start(TcpStream& stream, std::string_view host, TlsCheck check,
                                                        std::string_view root_file);

    bool write_all(std::string_view bytes);
    // Appends what arrives next, at most `most` bytes, as TcpStream does.
    TcpStream::Received receive_some(std::string& out, std::size_t most);

    struct State;

private:
    explicit TlsSession(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace plat
