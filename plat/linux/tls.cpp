#include "plat/tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace plat {

struct TlsSession::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    ~State() {
        if (ssl != nullptr) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (context != nullptr) SSL_CTX_free(context);
    }
};

namespace {

std::string last_error(std::string_view what) {
    std::string text(what);
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

}  // namespace

TlsSession::TlsSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
TlsSession::TlsSession(TlsSession&&) noexcept = default;
TlsSession& TlsSession::operator=(TlsSession&&) noexcept = default;
TlsSession::~TlsSession() = default;

std::expected<TlsSession, std::string> TlsSession::start(TcpStream& stream, std::string_view host, TlsCheck check,
                                                         std::string_view root_file) {
    auto state = std::make_unique<State>();
    state->context = SSL_CTX_new(TLS_client_method());
    if (state->context == nullptr) return std::unexpected(last_error("TLS could not start"));
    SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION);
    if (check != TlsCheck::None) {
        const int loaded = root_file.empty()
                               ? SSL_CTX_set_default_verify_paths(state->context)
                               : SSL_CTX_load_verify_locations(state->context, std::string(root_file).c_str(), nullptr);
        if (loaded != 1) return std::unexpected(last_error("The trusted certificates could not be read"));
        SSL_CTX_set_verify(state->context, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(state->context, SSL_VERIFY_NONE, nullptr);
    }
    state->ssl = SSL_new(state->context);
    if (state->ssl == nullptr) return std::unexpected(last_error("TLS could not start"));
    const std::string name(host);
    if (check == TlsCheck::ChainHost) {
        SSL_set_hostflags(state->ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(state->ssl, name.c_str()) != 1) return std::unexpected(last_error("TLS could not start"));
    }
    SSL_set_tlsext_host_name(state->ssl, name.c_str());
    if (SSL_set_fd(state->ssl, static_cast<int>(stream.raw())) != 1)
        return std::unexpected(last_error("TLS could not start"));
    if (SSL_connect(state->ssl) != 1) {
        const long verified = SSL_get_verify_result(state->ssl);
        if (check != TlsCheck::None && verified != X509_V_OK)
            return std::unexpected(std::string("The server's certificate was refused: ") +
                                   X509_verify_cert_error_string(verified));
        return std::unexpected(last_error("The TLS handshake failed"));
    }
    return TlsSession(std::move(state));
}

bool TlsSession::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const int put = SSL_write(state_->ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30)));
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

TcpStream::Received TlsSession::receive_some(std::string& out, std::size_t most) {
    if (most == 0) return TcpStream::Received::Failed;
    const std::size_t had = out.size();
    out.resize(had + most);
    const int got = SSL_read(state_->ssl, out.data() + had, static_cast<int>(std::min<std::size_t>(most, 1 << 30)));
    out.resize(had + static_cast<std::size_t>(std::max(got, 0)));
    if (got > 0) return TcpStream::Received::Data;
    const int error = SSL_get_error(state_->ssl, got);
    ERR_clear_error();
    return error == SSL_ERROR_ZERO_RETURN ? TcpStream::Received::End : TcpStream::Received::Failed;
}

}  // namespace plat
