#include "scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

void limitWaits(int fd)
{
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

sockaddr_in loopback(int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

} // namespace

PeerSocket& PeerSocket::operator=(PeerSocket&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

PeerSocket::~PeerSocket()
{
    close();
}

void PeerSocket::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

PeerSocket PeerSocket::listenLoopback(int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in sa = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, backlog) != 0)
        throw std::runtime_error("peer: cannot listen");
    limitWaits(fd);
    return PeerSocket(fd);
}

PeerSocket PeerSocket::connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in sa = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        throw std::runtime_error("peer: cannot connect");
    }
    limitWaits(fd);
    return PeerSocket(fd);
}

int PeerSocket::port() const
{
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length);
    return ntohs(sa.sin_port);
}

PeerSocket PeerSocket::accept() const
{
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) throw std::runtime_error("peer: nothing to accept");
    limitWaits(fd);
    return PeerSocket(fd);
}

void PeerSocket::send(const std::string& bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("peer: send failed");
        sent += static_cast<std::size_t>(n);
    }
}

std::string PeerSocket::readLine() const
{
    std::string line;
    char c = 0;
    while (::recv(fd_, &c, 1, 0) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

std::string PeerSocket::readAll() const
{
    std::string all;
    char chunk[4096];
    for (ssize_t n; (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;)
        all.append(chunk, static_cast<std::size_t>(n));
    return all;
}

std::string ScriptedPeer::Session::command()
{
    const std::string line = control_.readLine();
    std::lock_guard lock(peer_.mutex_);
    peer_.commands_ += line;
    return line;
}

std::string ScriptedPeer::Session::reply(const std::string& reply)
{
    const std::string line = command();
    send(reply);
    return line;
}

void ScriptedPeer::Session::logIn()
{
    send("220 Ready\r\n");
    reply("331 Password required\r\n");
    reply("230 Logged in\r\n");
}

PeerSocket ScriptedPeer::Session::passive(const std::string& address)
{
    PeerSocket data = PeerSocket::listenLoopback();
    reply("200 Type set to I\r\n");
    reply("227 Entering Passive Mode (" + address + "," + PortFields(data.port()) + ").\r\n");
    return data;
}

void ScriptedPeer::Session::transfer(PeerSocket& listener, const std::string& preliminary,
                                     const std::vector<std::string>& blocks, const std::string& completion)
{
    PeerSocket data = listener.accept();
    reply(preliminary);
    for (const auto& block : blocks) {
        data.send(block);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    data.close();
    send(completion);
}

ScriptedPeer::ScriptedPeer(std::function<void(Session&)> script, int sessions)
    : listener_(PeerSocket::listenLoopback()), script_(std::move(script))
{
    thread_ = std::thread([this, sessions] {
        try {
            for (int i = 0; i < sessions; ++i) {
                Session session(*this, listener_.accept());
                script_(session);
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            failure_ = e.what();
        }
    });
}

ScriptedPeer::~ScriptedPeer()
{
    finish();
}

std::string ScriptedPeer::commands()
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::string ScriptedPeer::finish()
{
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return failure_;
}

std::string PortFields(int port)
{
    return std::to_string(port / 256) + "," + std::to_string(port % 256);
}
