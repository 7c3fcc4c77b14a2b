#include "plat/tls.h"

// Schannel is not built yet: every TLS start says so, and no connection
// ever goes on in plain text in its place.

namespace plat {

struct TlsSession::State {};

bool tls_built() { return false; }

TlsSession::TlsSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
TlsSession::TlsSession(TlsSession&&) noexcept = default;
TlsSession& TlsSession::operator=(TlsSession&&) noexcept = default;
TlsSession::~TlsSession() = default;

std::expected<TlsSession, std::string> TlsSession::start(TcpStream&, std::string_view, TlsCheck, std::string_view) {
    return std::unexpected(std::string(
        "This address asks for an encrypted connection, and this build of the database helper cannot encrypt "
        "connections on Windows yet. Nothing was sent."));
}

bool TlsSession::write_all(std::string_view) { return false; }

TcpStream::Received TlsSession::receive_some(std::string&, std::size_t) { return TcpStream::Received::Failed; }

}  // namespace plat
