// A scripted FTP peer on loopback for the faults real servers do not make
// on demand: it runs a test's script on its own thread, one call per
// accepted control connection, and records every byte the client sent.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One end of a loopback TCP connection, blocking, with a 5-second limit on
// every wait so that a broken test fails instead of hanging.
class PeerSocket {
public:
    // fd is a descriptor, or on Windows a SOCKET (hence the width).
    explicit PeerSocket(std::intptr_t fd = -1) : fd_(fd) {}
    PeerSocket(PeerSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PeerSocket& operator=(PeerSocket&& other) noexcept;
    ~PeerSocket();

    // A listener on 127.0.0.1 at a free port (backlog as given).
    static PeerSocket listenLoopback(int backlog = 4);
    // A plain blocking connection, for tests that need one.
    static PeerSocket connectLoopback(int port);
    int port() const;
    PeerSocket accept() const;
    void send(const std::string& bytes) const;
    // Up to and including the next LF; "" when the client closed.
    std::string readLine() const;
    // Everything until the client closes.
    std::string readAll() const;
    void close();
    bool valid() const { return fd_ >= 0; }

private:
    std::intptr_t fd_;
};

class ScriptedPeer {
public:
    // A session gets the control connection and may open data listeners.
    class Session {
    public:
        Session(ScriptedPeer& peer, PeerSocket control) : peer_(peer), control_(std::move(control)) {}
        void send(const std::string& bytes) { control_.send(bytes); }
        // Reads the next command (recorded) and answers it with reply.
        std::string reply(const std::string& reply);
        std::string command();
        void closeControl() { control_.close(); }

        // The usual steps of a dialogue.
        // Greeting, USER answered by 331, PASS by 230.
        void logIn();
        // Answers TYPE I and then PASV with a data listener of its own,
        // naming address in the reply.
        PeerSocket passive(const std::string& address = "127,0,0,1");
        // RETR answered by preliminary; the blocks go out apart, the data
        // connection closes, then the completion reply.
        void transfer(PeerSocket& listener, const std::string& preliminary,
                      const std::vector<std::string>& blocks, const std::string& completion);

    private:
        ScriptedPeer& peer_;
        PeerSocket control_;
    };

    // The script runs once per control connection, for up to sessions connections.
    explicit ScriptedPeer(std::function<void(Session&)> script, int sessions = 1);
    ~ScriptedPeer();
    int port() const { return listener_.port(); }
    // Every command line received so far, in order, as sent.
    std::string commands();
    // Waits until the script has finished; returns a failure text or "".
    std::string finish();

private:
    PeerSocket listener_;
    std::function<void(Session&)> script_;
    std::mutex mutex_;
    std::string commands_;
    std::string failure_;
    std::thread thread_;
};

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)." text for a port.
std::string PortFields(int port);
