// A listener on 127.0.0.1 at a free port that nobody accepts on: the system
// completes the connections, and nothing ever answers on them. Stands in
// for a server that has stopped talking.
#pragma once

#include <cstdint>

class LoopbackListener {
public:
    LoopbackListener(); // throws std::runtime_error when it cannot listen
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    int port() const { return port_; }

private:
    std::intptr_t socket_ = -1; // a descriptor, or on Windows a SOCKET
    int port_ = 0;
};
