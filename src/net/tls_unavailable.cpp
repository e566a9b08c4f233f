// The TLS channel where this build has no TLS library: every secure
// connection is refused with the reason, never made in the clear.
#include "net/tls_channel.h"

class TlsSession {};

struct TlsChannel::Impl {};

TlsChannel::TlsChannel(sock::Handle, const TlsPolicy&, std::shared_ptr<TlsSession>)
{
    throw ETlsError("Falha na conex\xE3o segura: this build of the program has no TLS");
}

TlsChannel::~TlsChannel() = default;

TlsChannel::Step TlsChannel::Handshake()
{
    return Step::done;
}

long TlsChannel::Read(char*, std::size_t, bool)
{
    return 0;
}

long TlsChannel::Write(const char*, std::size_t)
{
    return 0;
}

std::shared_ptr<TlsSession> TlsChannel::Session() const
{
    return nullptr;
}

bool TlsChannel::Resumed() const
{
    return false;
}

void TlsChannel::Shutdown() {}
