// The TLS channel on the system's OpenSSL: the trust store is the system's
// CA bundle (OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR
// may point elsewhere), and the bytes go through the socket layer's own
// calls, so no signal and no other error codes than the platform's appear.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "net/tls_channel.h"

class TlsSession {
public:
    explicit TlsSession(SSL_SESSION* session) : session_(session) {}
    ~TlsSession() { SSL_SESSION_free(session_); }
    SSL_SESSION* get() const { return session_; }

private:
    SSL_SESSION* session_;
};

namespace {

struct SocketRef {
    sock::Handle socket;
};

int bioWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    const auto* ref = static_cast<SocketRef*>(BIO_get_data(bio));
    const long n = sock::Send(ref->socket, data, static_cast<std::size_t>(length));
    if (n < 0 && sock::LastError() == sock::WSAEWOULDBLOCK) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int bioRead(BIO* bio, char* data, int length)
{
    BIO_clear_retry_flags(bio);
    const auto* ref = static_cast<SocketRef*>(BIO_get_data(bio));
    const long n = sock::Receive(ref->socket, data, static_cast<std::size_t>(length), false);
    if (n < 0 && sock::LastError() == sock::WSAEWOULDBLOCK) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long bioControl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* socketMethod()
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "atv socket");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        return m;
    }();
    return method;
}

// The text of OpenSSL's last error, for a handshake that failed.
std::string lastError(const char* otherwise)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return otherwise;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Whether the certificate's key (its SubjectPublicKeyInfo) is the pinned one.
bool keyIsPinned(X509* certificate, const std::string& pinnedKey)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    if (length <= 0) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool digested =
        EVP_Digest(der, static_cast<std::size_t>(length), digest, &size, EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    return digested && PinnedKeyMatches(pinnedKey, digest, size);
}

} // namespace

struct TlsChannel::Impl {
    SocketRef ref;
    TlsPolicy policy;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;

    ~Impl()
    {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }

    [[noreturn]] void failed(const std::string& why) const
    {
        throw ETlsError("Falha na conex\xE3o segura: " + why);
    }

    // The policy's check, once the handshake is done: the pinned key, or
    // the chain to the trust store and the server's name.
    void checkPeer() const
    {
        X509* certificate = SSL_get1_peer_certificate(ssl);
        if (!certificate) throw ETlsError(std::string(kInvalidCertificate) + "none was sent");
        const bool pinned = !policy.pinnedKey.empty() && keyIsPinned(certificate, policy.pinnedKey);
        X509_free(certificate);
        if (pinned) return;
        if (!policy.pinnedKey.empty())
            throw ETlsError(std::string(kInvalidCertificate) + "its key is not the one ChaveServidor names");
        const long result = SSL_get_verify_result(ssl);
        if (result != X509_V_OK)
            throw ETlsError(kInvalidCertificate + std::string(X509_verify_cert_error_string(result)));
    }
};

TlsChannel::TlsChannel(sock::Handle socket, const TlsPolicy& policy, std::shared_ptr<TlsSession> resume)
    : impl_(std::make_unique<Impl>())
{
    impl_->ref.socket = socket;
    impl_->policy = policy;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    impl_->context = context;
    if (!context) impl_->failed(lastError("no TLS context"));
    // TLS 1.2 only: FTP servers check that a data connection resumed the
    // control connection's session, which TLS 1.3's single-use tickets
    // break from the second transfer on (vsftpd: "522 session reuse
    // required").
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // The check is made once the handshake is done (checkPeer), where a
    // pinned key can override the store: the handshake itself goes on.
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_default_verify_paths(context);
    // The completion reply on the protected control connection tells a
    // whole transfer from a cut one; the data connection's end needs no
    // close_notify (not every server sends one).
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    impl_->ssl = SSL_new(context);
    if (!impl_->ssl) impl_->failed(lastError("no TLS connection"));
    SSL* ssl = impl_->ssl;
    SSL_set_tlsext_host_name(ssl, policy.serverName.c_str());
    SSL_set1_host(ssl, policy.serverName.c_str());
    if (resume) SSL_set_session(ssl, resume->get());
    BIO* bio = BIO_new(socketMethod());
    BIO_set_data(bio, &impl_->ref);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);
    SSL_set_connect_state(ssl);
}

TlsChannel::~TlsChannel() = default;

TlsChannel::Step TlsChannel::Handshake()
{
    const int result = SSL_do_handshake(impl_->ssl);
    if (result == 1) {
        impl_->checkPeer();
        return Step::done;
    }
    switch (SSL_get_error(impl_->ssl, result)) {
    case SSL_ERROR_WANT_READ:
        return Step::wantRead;
    case SSL_ERROR_WANT_WRITE:
        return Step::wantWrite;
    default:
        break;
    }
    const long verify = SSL_get_verify_result(impl_->ssl);
    impl_->failed(lastError(verify == X509_V_OK ? "the server ended the handshake" : ""));
}

long TlsChannel::Read(char* data, std::size_t length, bool peek)
{
    const int size = static_cast<int>(std::min<std::size_t>(length, 1 << 30));
    const int n = peek ? SSL_peek(impl_->ssl, data, size) : SSL_read(impl_->ssl, data, size);
    if (n > 0) return n;
    switch (SSL_get_error(impl_->ssl, n)) {
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return -1;
    case SSL_ERROR_SYSCALL:
        if (ERR_peek_error() == 0) return 0; // the peer closed
        break;
    default:
        break;
    }
    impl_->failed(lastError("read failed"));
}

long TlsChannel::Write(const char* data, std::size_t length)
{
    const int n = SSL_write(impl_->ssl, data, static_cast<int>(std::min<std::size_t>(length, 1 << 30)));
    if (n > 0) return n;
    const int error = SSL_get_error(impl_->ssl, n);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return -1;
    impl_->failed(lastError("write failed"));
}

std::shared_ptr<TlsSession> TlsChannel::Session() const
{
    SSL_SESSION* session = SSL_get1_session(impl_->ssl);
    return session ? std::make_shared<TlsSession>(session) : nullptr;
}

void TlsChannel::Shutdown()
{
    SSL_shutdown(impl_->ssl);
    ERR_clear_error();
}
