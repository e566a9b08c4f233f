// The TLS channel on mbed TLS, for the Windows programs: small enough to
// link statically, and fed with the certificates of the system's own trust
// store (the platform layer reads them). The bytes go through the socket
// layer's calls.
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/tls_channel.h"
#include "platform/trust_store.h"

// Owns one mbedtls_ssl_session from init to free: Session fills it after a handshake, and a later
// channel's constructor hands it to mbedtls_ssl_set_session to resume.
class TlsSession {
public:
    TlsSession() { mbedtls_ssl_session_init(&session_); }
    ~TlsSession() { mbedtls_ssl_session_free(&session_); }
    mbedtls_ssl_session* get() { return &session_; }

private:
    mbedtls_ssl_session session_;
};

namespace {

// The context is the address of Impl::socket. A would-block becomes MBEDTLS_ERR_SSL_WANT_WRITE, so
// Handshake returns wantWrite and Write returns -1 instead of raising.
int sendCallback(void* context, const unsigned char* data, std::size_t length)
{
    const auto socket = *static_cast<sock::Handle*>(context);
    const long n = sock::Send(socket, reinterpret_cast<const char*>(data), length);
    if (n < 0)
        return sock::LastError() == sock::WSAEWOULDBLOCK ? MBEDTLS_ERR_SSL_WANT_WRITE
                                                         : MBEDTLS_ERR_NET_SEND_FAILED;
    return static_cast<int>(n);
}

// Same mapping for reads: a would-block becomes MBEDTLS_ERR_SSL_WANT_READ, which Handshake and
// Read pass to the caller's wait. Any other failure ends the call with ETlsError.
int receiveCallback(void* context, unsigned char* data, std::size_t length)
{
    const auto socket = *static_cast<sock::Handle*>(context);
    const long n = sock::Receive(socket, reinterpret_cast<char*>(data), length, false);
    if (n < 0)
        return sock::LastError() == sock::WSAEWOULDBLOCK ? MBEDTLS_ERR_SSL_WANT_READ
                                                         : MBEDTLS_ERR_NET_RECV_FAILED;
    return static_cast<int>(n);
}

// mbedtls_strerror writes a readable description into the buffer, cut to fit its 200 bytes.
std::string errorText(int code)
{
    char text[200];
    mbedtls_strerror(code, text, sizeof text);
    return text;
}

// The first reason the verification gives, as one line.
std::string verifyText(std::uint32_t flags)
{
    char text[512];
    mbedtls_x509_crt_verify_info(text, sizeof text, "", flags);
    std::string line = text;
    // find gives npos when there is no newline, and min turns that into size(), so erase removes
    // nothing; for "A\nB" it erases from 1 and leaves "A".
    line.erase(std::min(line.find('\n'), line.size()));
    return line;
}

} // namespace

// Impl lives on the heap behind impl_, so &socket, given to the bio callbacks, and &roots and
// &random, given to the config, stay fixed while ssl uses them. The destructor frees in the
// reverse order of init.
struct TlsChannel::Impl {
    sock::Handle socket;
    TlsPolicy policy;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    mbedtls_x509_crt roots;
    mbedtls_ssl_config config;
    mbedtls_ssl_context ssl;
    std::string peeked;      // read by a peek, not yet taken
    bool peerClosed = false; // its close_notify came: reads end there

    Impl()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        mbedtls_x509_crt_init(&roots);
        mbedtls_ssl_config_init(&config);
        mbedtls_ssl_init(&ssl);
    }
    ~Impl()
    {
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_x509_crt_free(&roots);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
    }

    [[noreturn]] static void failed(const std::string& why)
    {
        throw ETlsError("Falha na conex\xE3o segura: " + why);
    }

    void loadTrustStore()
    {
        // For PEM text the length counts the terminating NUL, because mbedtls only parses PEM
        // input whose buffer includes it. DER input is passed with its exact size.
        for (const std::string& certificate : SystemRootCertificates())
            mbedtls_x509_crt_parse(&roots, reinterpret_cast<const unsigned char*>(certificate.c_str()),
                                   certificate.size() + (certificate.rfind("-----BEGIN", 0) == 0 ? 1 : 0));
    }

    // The policy's check once the handshake is done.
    void checkPeer()
    {
        const mbedtls_x509_crt* certificate = mbedtls_ssl_get_peer_cert(&ssl);
        if (!certificate) throw ETlsError(std::string(kInvalidCertificate) + "none was sent");
        if (!policy.pinnedKey.empty()) {
            // mbedtls_pk_write_pubkey_der writes at the end of the buffer and returns the length,
            // so the key starts at size - length. A key longer than 4096 bytes gives a negative
            // length and is refused.
            std::vector<unsigned char> der(4096);
            const int length = mbedtls_pk_write_pubkey_der(const_cast<mbedtls_pk_context*>(&certificate->pk),
                                                           der.data(), der.size());
            unsigned char digest[32];
            if (length > 0 &&
                mbedtls_sha256_ret(der.data() + der.size() - length, std::size_t(length), digest, 0) == 0 &&
                PinnedKeyMatches(policy.pinnedKey, digest, sizeof digest))
                return;
            throw ETlsError(std::string(kInvalidCertificate) + "its key is not the one ChaveServidor names");
        }
        // Only reached without a pinned key. With VERIFY_OPTIONAL the handshake went on, and these
        // flags record any chain or name failure found during it.
        const std::uint32_t flags = mbedtls_ssl_get_verify_result(&ssl);
        if (flags != 0) throw ETlsError(kInvalidCertificate + verifyText(flags));
    }
};

TlsChannel::TlsChannel(sock::Handle socket, const TlsPolicy& policy, std::shared_ptr<TlsSession> resume)
    : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.socket = socket;
    d.policy = policy;
    // The personalization string only mixes into the seed; sizeof - 1 leaves out its NUL.
    static const char personal[] = "atv tls";
    if (mbedtls_ctr_drbg_seed(&d.random, mbedtls_entropy_func, &d.entropy,
                              reinterpret_cast<const unsigned char*>(personal), sizeof personal - 1) != 0)
        Impl::failed("no random numbers");
    d.loadTrustStore();
    mbedtls_ssl_config_defaults(&d.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                MBEDTLS_SSL_PRESET_DEFAULT);
    // Version 3.3 on the wire is TLS 1.2; older protocols are refused during the handshake.
    mbedtls_ssl_conf_min_version(&d.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    // The check is made once the handshake is done (checkPeer), where a
    // pinned key can override the store: the handshake itself goes on.
    mbedtls_ssl_conf_authmode(&d.config, MBEDTLS_SSL_VERIFY_OPTIONAL);
    mbedtls_ssl_conf_ca_chain(&d.config, &d.roots, nullptr);
    mbedtls_ssl_conf_rng(&d.config, mbedtls_ctr_drbg_random, &d.random);
    if (mbedtls_ssl_setup(&d.ssl, &d.config) != 0) Impl::failed("no TLS connection");
    // The name goes out as SNI and is the name verification checks the certificate against.
    mbedtls_ssl_set_hostname(&d.ssl, policy.serverName.c_str());
    if (resume) mbedtls_ssl_set_session(&d.ssl, resume->get());
    // There is no receive-with-timeout callback: the socket is non-blocking, and the socket
    // component's waits handle time-outs.
    mbedtls_ssl_set_bio(&d.ssl, &d.socket, sendCallback, receiveCallback, nullptr);
}

TlsChannel::~TlsChannel() = default;

TlsChannel::Step TlsChannel::Handshake()
{
    // The caller repeats this after waiting for the returned direction, until it returns done or
    // raises.
    const int result = mbedtls_ssl_handshake(&impl_->ssl);
    if (result == 0) {
        impl_->checkPeer();
        return Step::done;
    }
    if (result == MBEDTLS_ERR_SSL_WANT_READ) return Step::wantRead;
    if (result == MBEDTLS_ERR_SSL_WANT_WRITE) return Step::wantWrite;
    Impl::failed(errorText(result));
}

// Bytes taken by a peek are kept in peeked. Later calls serve them before reading more: after a
// peek of 10 bytes, Read(4, false) returns 4 and leaves 6.
long TlsChannel::Read(char* data, std::size_t length, bool peek)
{
    std::string& peeked = impl_->peeked;
    if (peeked.empty()) {
        // After the close_notify the library would wait for more, and a
        // server that waits for ours in turn would hold the transfer.
        if (impl_->peerClosed) return 0;
        const int n = mbedtls_ssl_read(&impl_->ssl, reinterpret_cast<unsigned char*>(data), length);
        impl_->peerClosed = n == 0 || n == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY;
        if (impl_->peerClosed) return 0;
        if (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE) return -1;
        if (n < 0) Impl::failed(errorText(n));
        // The peek stores only the n bytes the library actually returned.
        if (peek) peeked.assign(data, std::size_t(n));
        return n;
    }
    // While peeked holds bytes, the socket is not read, even when length asks for more than it
    // holds.
    const std::size_t n = std::min(length, peeked.size());
    std::memcpy(data, peeked.data(), n);
    if (!peek) peeked.erase(0, n);
    return long(n);
}

long TlsChannel::Write(const char* data, std::size_t length)
{
    // The library can accept fewer bytes than length, so the caller sends the rest starting at n.
    const int n = mbedtls_ssl_write(&impl_->ssl, reinterpret_cast<const unsigned char*>(data), length);
    if (n == MBEDTLS_ERR_SSL_WANT_READ || n == MBEDTLS_ERR_SSL_WANT_WRITE) return -1;
    if (n < 0) Impl::failed(errorText(n));
    return n;
}

std::shared_ptr<TlsSession> TlsChannel::Session() const
{
    auto session = std::make_shared<TlsSession>();
    // Before a completed handshake, or on any other failure, the caller gets null, and a data
    // connection then starts without resuming.
    if (mbedtls_ssl_get_session(&impl_->ssl, session->get()) != 0) return nullptr;
    return session;
}

void TlsChannel::Shutdown()
{
    // The return value is ignored, so Shutdown never raises, whether or not the alert went out.
    mbedtls_ssl_close_notify(&impl_->ssl);
}
