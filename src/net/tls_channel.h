// TLS on a connected socket of the socket component: the client side of
// FTP over TLS (explicit, AUTH TLS). The channel only moves bytes; the
// socket component keeps the waits, so the inactivity and low-speed limits,
// Cancel and the time-out hold inside TLS as outside it.
//
// What the server must prove before anything else is sent: either its
// certificate chains to a root of the system's trust store and names the
// server the client was told to use, or, when a key is pinned, its public
// key is that key (whatever the store says). A data connection resumes the
// control connection's session, as servers require to know that both are
// the same client.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "net/socket_errors.h"
#include "platform/socket.h"

// A handshake or a check that failed; the message says why, in the words
// the log-in failure reports.
class ETlsError : public ESockError {
public:
    using ESockError::ESockError;
};

inline constexpr const char* kInvalidCertificate = "Certificado do servidor inv\xE1lido: ";

struct TlsPolicy {
    std::string serverName; // the name the certificate must carry
    // SHA-256 of the server's SubjectPublicKeyInfo in hexadecimal (any
    // case); when set, this key alone is accepted.
    std::string pinnedKey;
};

// A session a later connection to the same server resumes.
class TlsSession;

class TlsChannel {
public:
    enum class Step { done, wantRead, wantWrite };

    // A client on socket (connected, non-blocking); resume may be null.
    TlsChannel(sock::Handle socket, const TlsPolicy& policy, std::shared_ptr<TlsSession> resume);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // One step of the handshake. Once done the peer is checked: raises
    // ETlsError for a failed handshake or a peer the policy refuses.
    Step Handshake();

    // Bytes read (peek leaves them for the next read) or written; 0 when
    // the peer closed; -1 when nothing can move now (sock::LastError() is
    // would-block) or on a failure (ETlsError raised instead).
    long Read(char* data, std::size_t length, bool peek);
    long Write(const char* data, std::size_t length);

    // The session for the data connections, after the handshake.
    std::shared_ptr<TlsSession> Session() const;
    // Tells the peer the connection ends (close_notify), without waiting.
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether digest (the SHA-256 of the server's SubjectPublicKeyInfo) is the
// key pinnedKey names in hexadecimal, in any letter case.
bool PinnedKeyMatches(const std::string& pinnedKey, const unsigned char* digest, std::size_t length);
