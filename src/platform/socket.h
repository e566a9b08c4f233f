// The sockets library as the socket component needs it: IPv4 TCP stream
// sockets, always non-blocking, and a poll over several of them. Failures
// come back as Windows Sockets error codes (10035 would-block, 10061
// refused, 11001 host not found, ...), so the layers above report the same
// codes and texts on every platform. Nothing here raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sock {

#ifdef _WIN32
using Handle = std::uintptr_t; // the size of a Winsock SOCKET
inline constexpr Handle kNoSocket = ~Handle(0);
#else
using Handle = int;
inline constexpr Handle kNoSocket = -1;
#endif

// Windows Sockets codes the callers test for.
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

// The error of the last failing call of this layer on this thread.
int LastError();
#ifndef _WIN32
// The Windows Sockets code for a POSIX errno value; 0 stays 0.
int ErrorFromErrno(int error);
#endif

// A non-blocking IPv4 TCP socket, or kNoSocket. lingerReset makes closing
// reset the connection instead of closing it gracefully.
Handle Open(bool lingerReset);
bool Close(Handle socket);

// Starts connecting; true when the connection is made or under way.
bool Connect(Handle socket, std::uint32_t address, std::uint16_t port);
// The outcome of a connect that was under way: 0 or an error code.
int ConnectError(Handle socket);

// Bytes sent or received; -1 on failure (see LastError), 0 from Receive
// when the peer has closed. peek leaves the bytes waiting in the socket.
long Send(Handle socket, const char* data, std::size_t length);
long Receive(Handle socket, char* data, std::size_t length, bool peek);

// Binds to every local address at port (0: the system chooses).
bool Bind(Handle socket, std::uint16_t port);
bool Listen(Handle socket, int backlog);
// The accepted connection (non-blocking), or kNoSocket; fills the peer.
Handle Accept(Handle socket, std::uint32_t& peerAddress, std::uint16_t& peerPort);

// Local address and port (host byte order) of a bound or connected socket.
bool LocalAddress(Handle socket, std::uint32_t& address, std::uint16_t& port);

// Addresses are in host byte order. A dotted IPv4 text, or nullopt.
std::optional<std::uint32_t> ParseDottedAddress(const std::string& text);
// First IPv4 address of a host name; nullopt with LastError set
// (11001 to 11004) when there is none.
std::optional<std::uint32_t> LookupHost(const std::string& name);
std::string DottedAddress(std::uint32_t address);

// What poll reports for one socket.
enum PollEvent : unsigned {
    kReadable = 1u << 0,   // data waiting, or the peer closed, or a connection to accept
    kWritable = 1u << 1,   // a connect under way has finished (either way)
    kPeerClosed = 1u << 2, // the peer will send nothing more
    kError = 1u << 3,      // an error is pending on the socket
};

struct PollItem {
    Handle socket = kNoSocket;
    unsigned wanted = 0; // PollEvent bits
    unsigned ready = 0;  // filled by Poll
};

// Waits up to timeoutMs (0: just looks) until one of the sockets is ready.
// Returns the number of ready sockets, 0 on time-out, -1 on failure.
int Poll(std::vector<PollItem>& items, int timeoutMs);

} // namespace sock
