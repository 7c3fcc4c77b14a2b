#include "plat/tls.h"

#define SECURITY_WIN32
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat {

// Schannel's client side: a handshake by InitializeSecurityContext over the
// socket, then records sealed and opened by EncryptMessage and
// DecryptMessage. The certificate is checked by hand after the handshake, so
// that each check level asks exactly what it names.
struct TlsSession::State {
    SOCKET socket = INVALID_SOCKET;
    std::wstring host;
    CredHandle credentials{};
    CtxtHandle context{};
    bool have_credentials = false;
    bool have_context = false;
    SecPkgContext_StreamSizes sizes{};
    std::string incoming;  // sealed bytes not yet opened
    std::string plain;     // opened bytes not yet handed out
    bool ended = false;

    ~State() {
        if (have_context) DeleteSecurityContext(&context);
        if (have_credentials) FreeCredentialsHandle(&credentials);
    }
};

namespace {

constexpr DWORD kRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                           ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string code_text(std::string_view what, long code) {
    char hex[16];
    wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(code));
    return std::string(what) + " (error " + hex + ")";
}

bool send_all(SOCKET s, const char* data, std::size_t size) {
    while (size > 0) {
        const int put = ::send(s, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Appends what arrives next; false at the end of the stream or on an error.
bool receive_more(SOCKET s, std::string& into) {
    char buffer[16384];
    const int got = ::recv(s, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// Runs InitializeSecurityContext until the handshake is done, starting
// with whatever `state.incoming` already holds.
std::expected<void, std::string> handshake(TlsSession::State& state, bool first) {
    const std::wstring& host = state.host;
    SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED;
    bool need_bytes = !first && state.incoming.empty();
    for (;;) {
        if (need_bytes && !receive_more(state.socket, state.incoming))
            return std::unexpected(std::string("The server closed the connection during the TLS handshake."));
        need_bytes = false;
        SecBuffer in[2] = {};
        in[0].BufferType = SECBUFFER_TOKEN;
        in[0].pvBuffer = state.incoming.data();
        in[0].cbBuffer = static_cast<unsigned long>(state.incoming.size());
        in[1].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {};
        out[0].BufferType = SECBUFFER_TOKEN;
        SecBufferDesc out_desc{SECBUFFER_VERSION, 1, out};
        DWORD flags = 0;
        const bool start = first && !state.have_context;
        status = InitializeSecurityContextW(&state.credentials, start ? nullptr : &state.context,
                                            const_cast<wchar_t*>(host.c_str()), kRequest, 0, 0,
                                            start ? nullptr : &in_desc, 0, start ? &state.context : nullptr,
                                            &out_desc, &flags, nullptr);
        if (start) state.have_context = true;
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            need_bytes = true;
            continue;
        }
        if (out[0].pvBuffer != nullptr && out[0].cbBuffer > 0) {
            const bool sent = send_all(state.socket, static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer);
            FreeContextBuffer(out[0].pvBuffer);
            if (!sent) return std::unexpected(std::string("The connection broke during the TLS handshake."));
        }
        if (!start) {
            if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
                state.incoming.erase(0, state.incoming.size() - in[1].cbBuffer);
            else
                state.incoming.clear();
        }
        if (status == SEC_E_OK) return {};
        if (status == SEC_I_INCOMPLETE_CREDENTIALS)
            return std::unexpected(std::string("The server asks for a client certificate, which this program does not send."));
        if (status != SEC_I_CONTINUE_NEEDED) return std::unexpected(code_text("The TLS handshake failed", status));
        need_bytes = state.incoming.empty();
    }
}

// The certificates of a PEM file, in a store of their own.
std::expected<HCERTSTORE, std::string> read_roots(std::string_view file) {
    std::ifstream in(std::filesystem::u8path(std::string(file)), std::ios::binary);
    if (!in) return std::unexpected("The trusted certificates could not be read: " + std::string(file));
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (store == nullptr) return std::unexpected(std::string("The trusted certificates could not be read."));
    std::size_t at = 0;
    int added = 0;
    constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view end = "-----END CERTIFICATE-----";
    while ((at = pem.find(begin, at)) != std::string::npos) {
        const std::size_t stop = pem.find(end, at);
        if (stop == std::string::npos) break;
        const std::string block = pem.substr(at, stop + end.size() - at);
        at = stop + end.size();
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                  &size, nullptr, nullptr))
            continue;
        std::string der(size, '\0');
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                  reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
            continue;
        if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size,
                                             CERT_STORE_ADD_ALWAYS, nullptr))
            ++added;
    }
    if (added == 0) {
        CertCloseStore(store, 0);
        return std::unexpected("No certificate could be read from " + std::string(file) + ".");
    }
    return store;
}

std::expected<void, std::string> check_certificate(TlsSession::State& state, const std::wstring& host, TlsCheck check,
                                                   std::string_view root_file) {
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesW(&state.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
        certificate == nullptr)
        return std::unexpected(std::string("The server's certificate was refused: the server sent none."));
    // With a file of trusted roots, the chain may end at one of them and at
    // no other root: the system's store is not asked to trust it, the
    // chain's top is compared with the file's certificates.
    HCERTSTORE roots = nullptr;
    HCERTSTORE search = certificate->hCertStore;
    if (!root_file.empty()) {
        auto read = read_roots(root_file);
        if (!read) {
            CertFreeCertificateContext(certificate);
            return std::unexpected(read.error());
        }
        roots = *read;
        search = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
        if (search != nullptr) {
            CertAddStoreToCollection(search, certificate->hCertStore, 0, 0);
            CertAddStoreToCollection(search, roots, 0, 0);
        }
    }
    std::string refusal;
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (search == nullptr || !CertGetCertificateChain(nullptr, certificate, nullptr, search, &para, 0, nullptr, &chain)) {
        refusal = "its chain could not be built";
    } else {
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        // Chain alone: the name is not asked about.
        ssl.fdwChecks = check == TlsCheck::ChainHost ? 0 : 0x00001000 /* SECURITY_FLAG_IGNORE_CERT_CN_INVALID */;
        if (roots != nullptr) ssl.fdwChecks |= 0x00000100 /* SECURITY_FLAG_IGNORE_UNKNOWN_CA */;
        std::wstring name = host;
        ssl.pwszServerName = check == TlsCheck::ChainHost ? name.data() : nullptr;
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        if (roots != nullptr) policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS result{};
        result.cbSize = sizeof result;
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result))
            refusal = "its chain could not be checked";
        else if (result.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH))
            refusal = "it does not name the host";
        else if (result.dwError != 0)
            refusal = code_text("it does not lead to a trusted root", static_cast<long>(result.dwError));
        else if (roots != nullptr) {
            const CERT_SIMPLE_CHAIN* simple = chain->cChain > 0 ? chain->rgpChain[chain->cChain - 1] : nullptr;
            PCCERT_CONTEXT top = simple != nullptr && simple->cElement > 0
                                     ? simple->rgpElement[simple->cElement - 1]->pCertContext
                                     : nullptr;
            PCCERT_CONTEXT known =
                top != nullptr ? CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, top, nullptr)
                               : nullptr;
            if (known == nullptr) refusal = "it does not lead to a root of " + std::string(root_file);
            else CertFreeCertificateContext(known);
        }
        CertFreeCertificateChain(chain);
    }
    if (search != nullptr && search != certificate->hCertStore) CertCloseStore(search, 0);
    if (roots != nullptr) CertCloseStore(roots, 0);
    CertFreeCertificateContext(certificate);
    if (!refusal.empty()) return std::unexpected("The server's certificate was refused: " + refusal + ".");
    return {};
}

}  // namespace

TlsSession::TlsSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
TlsSession::TlsSession(TlsSession&&) noexcept = default;
TlsSession& TlsSession::operator=(TlsSession&&) noexcept = default;
TlsSession::~TlsSession() = default;

std::expected<TlsSession, std::string> TlsSession::start(TcpStream& stream, std::string_view host, TlsCheck check,
                                                         std::string_view root_file) {
    auto state = std::make_unique<State>();
    state->socket = static_cast<SOCKET>(stream.raw());
    SCHANNEL_CRED credentials{};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    credentials.dwFlags = SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_MANUAL_CRED_VALIDATION;
    SECURITY_STATUS status =
        AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                  &credentials, nullptr, nullptr, &state->credentials, nullptr);
    if (status != SEC_E_OK) return std::unexpected(code_text("TLS could not start", status));
    state->have_credentials = true;
    state->host = wide(host);
    if (auto done = handshake(*state, true); !done) return std::unexpected(done.error());
    if (check != TlsCheck::None)
        if (auto checked = check_certificate(*state, state->host, check, root_file); !checked)
            return std::unexpected(checked.error());
    status = QueryContextAttributesW(&state->context, SECPKG_ATTR_STREAM_SIZES, &state->sizes);
    if (status != SEC_E_OK) return std::unexpected(code_text("TLS could not start", status));
    return TlsSession(std::move(state));
}

bool TlsSession::write_all(std::string_view bytes) {
    State& s = *state_;
    const std::size_t most = s.sizes.cbMaximumMessage;
    std::string record;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), most);
        record.assign(s.sizes.cbHeader + n + s.sizes.cbTrailer, '\0');
        std::memcpy(record.data() + s.sizes.cbHeader, bytes.data(), n);
        SecBuffer buffers[4] = {};
        buffers[0] = {s.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
        buffers[1] = {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + s.sizes.cbHeader};
        buffers[2] = {s.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + s.sizes.cbHeader + n};
        buffers[3].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&s.context, 0, &desc, 0) != SEC_E_OK) return false;
        if (!send_all(s.socket, record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer))
            return false;
        bytes.remove_prefix(n);
    }
    return true;
}

TcpStream::Received TlsSession::receive_some(std::string& out, std::size_t most) {
    State& s = *state_;
    if (most == 0) return TcpStream::Received::Failed;
    while (s.plain.empty()) {
        if (s.ended) return TcpStream::Received::End;
        if (s.incoming.empty() && !receive_more(s.socket, s.incoming)) return TcpStream::Received::End;
        SecBuffer buffers[4] = {};
        buffers[0].BufferType = SECBUFFER_DATA;
        buffers[0].pvBuffer = s.incoming.data();
        buffers[0].cbBuffer = static_cast<unsigned long>(s.incoming.size());
        for (int i = 1; i < 4; ++i) buffers[i].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = DecryptMessage(&s.context, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!receive_more(s.socket, s.incoming)) return TcpStream::Received::Failed;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED)
            return TcpStream::Received::Failed;
        std::string extra;
        for (const SecBuffer& b : buffers) {
            if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0) s.plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
            if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer > 0) extra.assign(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
        }
        s.incoming = std::move(extra);
        if (status == SEC_I_CONTEXT_EXPIRED) s.ended = true;
        if (status == SEC_I_RENEGOTIATE) {
            // Post-handshake messages (a TLS 1.3 session ticket): Schannel
            // takes them through the handshake call.
            if (!handshake(s, false)) return TcpStream::Received::Failed;
        }
    }
    const std::size_t n = std::min(most, s.plain.size());
    out.append(s.plain, 0, n);
    s.plain.erase(0, n);
    return TcpStream::Received::Data;
}

}  // namespace plat
