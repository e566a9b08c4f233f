#include "net/ftp_client.h"

#include "net/ftp_reply.h"

namespace {

bool inRange(int number, int low, int high)
{
    return number >= low && number <= high;
}

std::string hideAfter(std::string text, const std::string& secret)
{
    if (secret.empty()) return text;
    const std::string shown = "PASS " + secret;
    for (std::size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at))
        text.replace(at, shown.size(), "PASS ****");
    return text;
}

} // namespace

TFtpClient::TFtpClient()
{
    Port = 21;
    Vendor = 2411;
    DataAvailableHandler = [](TSocketTransport&) {};
}

TFtpClient::~TFtpClient()
{
    Cancel();
    DataSocket.reset();
}

std::string TFtpClient::Masked(const std::string& text) const
{
    return hideAfter(hideAfter(text, Password), FWPassword);
}

void TFtpClient::reportLine(const std::string& line)
{
    if (!line.empty()) Status(1, line);
}

std::string TFtpClient::ReadContinuation(const std::string& line)
{
    std::string last = line;
    while (ContinuesReply(last)) {
        last = ReadLn();
        reportLine(last);
    }
    return last;
}

std::string TFtpClient::Transaction(const std::string& command)
{
    const std::string reply = TSocketTransport::Transaction(command);
    ReadContinuation(reply);
    return reply;
}

void TFtpClient::discardControlInput()
{
    if (DataAvailable()) Read(0);
}

void TFtpClient::Abort()
{
    if (DataSocket) DataSocket->Cancel();
}

// --- log-in ---

void TFtpClient::Connect()
{
    setCanceled(false);
    if (Connected()) return;
    ClearInput();
    TSocketTransport::Connect();
    try {
        logIn();
    } catch (...) {
        // The log-out is tidying up: its own failure must not hide the reason.
        try {
            Disconnect();
        } catch (...) {
        }
        Status(1, "Disconnected");
        throw;
    }
}

void TFtpClient::logInFailed(const std::string& reply)
{
    if (OnConnectionFailed) OnConnectionFailed(*this);
    throw FTPException(Masked(reply));
}

void TFtpClient::failIfRefused(const std::string& reply, int low, int high)
{
    if (inRange(ReplyNumber(), low, high)) logInFailed(reply);
}

void TFtpClient::logIn()
{
    const std::string greeting = ReadLn();
    setReplyNumber(ReplyNumberOf(greeting));
    reportLine(greeting);
    ReadContinuation(greeting);
    if (ReplyNumber() > 400) logInFailed(greeting);

    if (FWAuthenticate) {
        failIfRefused(Transaction("USER " + FWUserID), 401, 599);
        if (ReplyNumber() == 331) {
            Status(1, "PASS ");
            failIfRefused(Transaction("PASS " + FWPassword), 401, 599);
        }
    }
    if ((UserID.empty() || Password.empty()) && OnAuthenticationNeeded) {
        bool handled = false;
        OnAuthenticationNeeded(*this, handled);
    }
    if (!Proxy.empty()) {
        switch (FirewallType) {
        case TFirewallType::FTUser:
            Transaction("USER " + UserID + "@" + Host);
            break;
        case TFirewallType::FtOpen:
            Transaction("OPEN " + Host);
            break;
        case TFirewallType::FtSite:
            Transaction("SITE " + Host);
            break;
        }
    }
    if (Proxy.empty() || FirewallType != TFirewallType::FTUser) {
        Status(1, "USER " + UserID);
        failIfRefused(Transaction("USER " + UserID), 401, 599);
    }
    if (ReplyNumber() == 331) {
        Status(1, "PASS ");
        failIfRefused(Transaction("PASS " + Password), 401, 599);
    }
    if (OnConnect) OnConnect(*this);
}

// --- log-out ---

void TFtpClient::Disconnect()
{
    setCanceled(false);
    if (!Connected()) return;
    Status(1, "QUIT");
    std::string refused;
    try {
        Vendor = 2411;
        discardControlInput();
        const std::string reply = Transaction("QUIT");
        if (inRange(ReplyNumber(), 301, 599)) refused = reply;
    } catch (...) {
        TSocketTransport::Disconnect();
        throw;
    }
    TSocketTransport::Disconnect();
    if (!refused.empty()) throw FTPException(Masked(refused));
}

// --- download ---

void TFtpClient::Download(const std::string& remoteFile, const std::string& localFile)
{
    try {
        downloadSteps(remoteFile, localFile);
    } catch (...) {
        bool handled = false;
        if (OnFailure) OnFailure(*this, handled, TCmdType::cmdDownload);
        if (!handled) throw;
    }
}

// A reply that fails the download; false when OnFailure has handled it.
bool TFtpClient::failureReply(const std::string& reply)
{
    bool handled = false;
    if (OnFailure) OnFailure(*this, handled, TCmdType::cmdDownload);
    if (!handled) throw FTPException(Masked(reply));
    return false;
}

bool TFtpClient::downloadSteps(const std::string& remoteFile, const std::string& localFile)
{
    setCanceled(false);
    CheckConnection();
    discardControlInput();
    DataSocket = std::make_unique<TSocketTransport>();
    DataSocket->TimeOut = TimeOut;
    if (OnPacketRecvd) DataSocket->OnPacketRecvd = OnPacketRecvd;
    bool success = false;
    try {
        success = openDataConnection();
        if (success) {
            success = false;
            Status(1, "RETR " + remoteFile);
            setBytesTotal(0);
            std::string last = TSocketTransport::Transaction("RETR " + remoteFile);
            if (inRange(ReplyNumber(), 301, 599)) {
                failureReply(last);
            } else {
                while (ContinuesReply(last)) {
                    last = ReadLn();
                    reportLine(last);
                }
                if (!Passive) DataSocket->UseAcceptedSocket(DataSocket->Accept());
                setBytesTotal(SizeFromReply(last));
                if (OnTransactionStart) OnTransactionStart(*this);
                if (!Canceled() && !TimedOut())
                    DataSocket->CaptureFile(localFile.empty() ? remoteFile : localFile);
                if (OnTransactionStop) OnTransactionStop(*this);
                DataSocket->CloseSocket();
                setBytesTotal(DataSocket->BytesRecvd());
                Status(1, "Received " + std::to_string(BytesTotal()) + " Bytes");
                bool complete = true;
                if (!Canceled() && !TimedOut()) {
                    const std::string completion = ReadLn();
                    reportLine(completion);
                    ReadContinuation(completion);
                    // The server saying the transfer failed means the file is
                    // not whole; it must not pass for a finished download.
                    if (inRange(ReplyNumberOf(completion), 400, 599)) complete = failureReply(completion);
                }
                if (complete) {
                    if (OnTransactionStop) OnTransactionStop(*this);
                    success = true;
                }
            }
        }
    } catch (...) {
        cleanUpDownload(false);
        throw;
    }
    cleanUpDownload(success);
    return success;
}

// Binary type first: in the default ASCII type most servers rewrite line
// ends and every package would arrive corrupted. Then PASV or PORT.
bool TFtpClient::openDataConnection()
{
    const std::string type = Transaction("TYPE I");
    if (ReplyNumber() >= 500) return failureReply(type);
    if (Passive) {
        const std::string reply = Transaction("PASV");
        if (ReplyNumber() >= 500) return failureReply(reply);
        DataSocket->Port = PassivePortFromReply(reply);
        // The address in the reply is not used: the data connection goes to
        // the host this client was told to use.
        DataSocket->Host = Host;
        DataSocket->Connect();
        return true;
    }
    DataSocket->Port = 0;
    DataSocket->Listen(true);
    const std::string reply = Transaction("PORT " + LocalAddressText() + DataSocket->LocalPortText());
    if (inRange(ReplyNumber(), 301, 599)) return failureReply(reply);
    return true;
}

void TFtpClient::cleanUpDownload(bool success)
{
    DataSocket.reset();
    if (Canceled()) {
        setCanceled(false);
        Transaction("ABOR");
    }
    if (success && OnSuccess) OnSuccess(*this, TCmdType::cmdDownload);
}
