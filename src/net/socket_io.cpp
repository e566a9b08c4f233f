// Sending, reading lines and counts, the command/reply exchange and the
// capture of a stream into a file.
#include <cstring>

#include "net/low_speed_watch.h"
#include "net/socket_transport.h"
#include "platform/convert.h"
#include "platform/file_stream.h"

long TSocketTransport::receive(char* data, std::size_t length, bool peek)
{
    // Every receive lets the next read notification through, as on the
    // platform the notifications come from.
    readArmed_ = true;
    if (!tls_) return sock::Receive(socket_, data, length, peek);
    // A TLS record is at most 16 KiB: a read takes what has arrived, record
    // by record, so a file is written in blocks as large as without TLS.
    long total = 0;
    do {
        const long n = tls_->Read(data + total, length - std::size_t(total), peek);
        if (n <= 0) return total > 0 ? total : n;
        total += n;
    } while (!peek && std::size_t(total) < length);
    return total;
}

long TSocketTransport::send(const char* data, std::size_t length)
{
    return tls_ ? tls_->Write(data, length) : sock::Send(socket_, data, length);
}

void TSocketTransport::SendBuffer(const char* data, std::uint16_t length)
{
    Status(4, "Sending Buffer");
    const TimerScope timer(*this);
    {
        std::size_t size = length ? length : std::strlen(data);
        std::size_t sent = 0;
        IdleWatch idle(IdleLimit);
        while (!canceled_ && sent < size) {
            const long n = send(data + sent, size - sent);
            if (n == 0) break;
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                idle.moved();
                continue;
            }
            CheckError(sock::WSAEWOULDBLOCK);
            if (idle.expired()) giveUp("Nothing could be sent");
            // Would block: wait for room without running any messages.
            std::vector<sock::PollItem> room{sock::PollItem{socket_, sock::kWritable, 0}};
            sock::Poll(room, kPollMs);
        }
        raiseIfCanceled("Socket send aborted");
    }
}

void TSocketTransport::Write(const std::string& text)
{
    Status(8, "Write");
    const std::size_t length = std::min(text.size(), kBlockSize);
    std::memcpy(Buffer.data(), text.data(), length);
    Buffer[length] = '\0';
    // The text ends at its first NUL, as the staging copy does.
    const std::size_t size = std::strlen(Buffer.data());
    if (size == 0) return;
    std::size_t sent = 0;
    while (sent < size) {
        const auto chunk = static_cast<std::uint16_t>(std::min<std::size_t>(size - sent, 65535));
        SendBuffer(Buffer.data() + sent, chunk);
        sent += chunk;
    }
}

// A line is sent whole or not at all: cut at the staging copy's end or at a
// NUL it would lose its CR LF, and a CR or LF inside it would let the rest
// pass for a command of its own. The text is never quoted back: it may be
// a password.
void TSocketTransport::Writeln(const std::string& text)
{
    Status(8, "Writeln");
    if (text.size() + 2 > kMaxLine)
        throw ESockError("Line too long to send: " + std::to_string(text.size() + 2) + " bytes, at most " +
                         std::to_string(kMaxLine));
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw ESockError("Line to send holds a line break or a NUL");
    Write(text + "\r\n");
}

std::string TSocketTransport::Read(std::uint16_t count)
{
    Status(8, "Read( " + std::to_string(count) + " )");
    if (count == 0) {
        const long n = receive(Buffer.data(), kBlockSize, true);
        if (n < 0) CheckError(sock::WSAEWOULDBLOCK);
        if (n <= 0) return "";
        count = static_cast<std::uint16_t>(std::min<long>(n, 65535));
    } else {
        IdleWatch idle(IdleLimit);
        long waiting = 0;
        while (!canceled_) {
            const long n = receive(Buffer.data(), kBlockSize, true);
            if (n >= count) break;
            if (n == 0) return "";
            if (n < 0) CheckError(sock::WSAEWOULDBLOCK);
            if (n > waiting) {
                waiting = n;
                idle.moved();
            }
            if (idle.expired()) giveUp("Nothing received");
            wait();
        }
        raiseIfCanceled("Socket send aborted");
    }
    const long n = receive(Buffer.data(), count, false);
    return n > 0 ? std::string(Buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string TSocketTransport::ReadLn()
{
    Status(8, "ReadLn");
    const TimerScope timer(*this);
    IdleWatch idle(IdleLimit);
    LowSpeedWatch speed(IdleLimit);
    std::string result;
    std::size_t taken = 0;
    while (!canceled_) {
        const long n = receive(Buffer.data() + taken, Buffer.size() - taken, true);
        if (n == 0) {
            // The peer has closed: let its close notification through now,
            // so that the next command meets an unconnected socket.
            closeArmed_ = Connected();
            ProcessMessages(0);
            return "";
        }
        if (n > 0) {
            const char* begin = Buffer.data();
            const void* lf = std::memchr(begin + taken, '\n', static_cast<std::size_t>(n));
            // With the line complete only its bytes are taken; the rest stays waiting.
            const std::size_t wanted =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1 - taken
                   : static_cast<std::size_t>(n);
            const long got = receive(Buffer.data() + taken, wanted, false);
            if (got > 0) {
                result.append(Buffer.data() + taken, static_cast<std::size_t>(got));
                taken += static_cast<std::size_t>(got);
                speed.received(static_cast<std::size_t>(got));
            }
            if (lf) return result;
            // A line longer than the staging area comes back in pieces.
            if (taken == Buffer.size()) return result;
            idle.moved();
        } else if (notConnectedAfterReceive()) {
            // Not connected in the middle of a line: no reply, like a closed peer.
            return "";
        }
        if (idle.expired()) giveUp("Nothing received");
        if (speed.tooSlow()) giveUp(kLowSpeedFailure);
        wait();
    }
    raiseIfCanceled("Socket readln aborted");
    return "";
}

std::int16_t TSocketTransport::ReplyNumberOf(const std::string& line)
{
    std::size_t digits = 0;
    while (digits < line.size() && digits < 10 && DigitValue(line[digits], 10) >= 0)
        ++digits;
    if (digits == 0) return 0;
    int value = 0;
    try {
        value = StrToInt(line.substr(0, digits));
    } catch (const EConvertError&) {
        return 0;
    }
    if (value > 32767) throw ERangeError();
    return static_cast<std::int16_t>(value);
}

std::string TSocketTransport::Transaction(const std::string& command)
{
    Status(8, "Transaction");
    replyNumber_ = 0;
    Writeln(command);
    lastReply_ = ReadLn();
    if (!lastReply_.empty()) {
        Status(1, lastReply_);
        replyNumber_ = ReplyNumberOf(lastReply_);
    }
    return lastReply_;
}

// A block the file system refused fails the capture with the file's name,
// and with the reason when it is the lack of space: the shop has to know
// which disk to clear.
void TSocketTransport::writeBlock(TFileStream& file, const std::string& fileName, std::size_t size)
{
    if (file.Write(Buffer.data(), size) == size) return;
    throw EWriteError("Cannot write file \"" + fileName + "\"" + (file.OutOfSpace() ? ": disk full" : ""));
}

void TSocketTransport::CaptureFile(const std::string& fileName)
{
    Status(8, "CaptureFile");
    bytesRecvd_ = 0;
    const TimerScope timer(*this);
    TFileStream file(fileName, fmCreate);
    IdleWatch idle(IdleLimit);
    LowSpeedWatch speed(IdleLimit);
    while (!canceled_) {
        const long n = receive(Buffer.data(), kBlockSize, false);
        if (n == 0) break;
        if (n > 0) {
            writeBlock(file, fileName, static_cast<std::size_t>(n));
            bytesRecvd_ += static_cast<int>(n);
            idle.moved();
            speed.received(static_cast<std::size_t>(n));
            if (OnPacketRecvd) OnPacketRecvd(*this);
        } else if (notConnectedAfterReceive()) {
            break;
        }
        if (idle.expired()) giveUp("Nothing received");
        if (speed.tooSlow()) giveUp(kLowSpeedFailure);
        wait();
    }
    raiseIfCanceled("Socket send aborted");
}

bool TSocketTransport::notConnectedAfterReceive()
{
    lastErrorNo_ = sock::LastError();
    if (lastErrorNo_ == sock::WSAENOTCONN) return true;
    CheckError(sock::WSAEWOULDBLOCK);
    return false;
}

void TSocketTransport::raiseIfCanceled(const char* message)
{
    if (!canceled_) return;
    canceled_ = false;
    throw EAbortError(message);
}

bool TSocketTransport::DataAvailable()
{
    Status(8, "Data Available");
    char probe = 0;
    return receive(&probe, 1, true) > 0;
}

void TSocketTransport::ClearInput()
{
    Status(8, "Clearing Input");
    receive(Buffer.data(), kBlockSize, false);
}
