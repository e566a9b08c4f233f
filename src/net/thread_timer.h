// The time-out timer of a socket component. It fires OnTimer every Interval
// milliseconds while it is Enabled, has an Interval and a handler; changing
// a setting restarts the count, setting the value it already has does not.
// It keeps no window timer of its own: the socket component's waits, which
// are the only places a time-out can end, call Poll between their polls, so
// the timer needs nothing from the window system.
#pragma once

#include <cstdint>
#include <functional>

class TThreadTimer {
public:
    TThreadTimer() = default;
    TThreadTimer(const TThreadTimer&) = delete;
    TThreadTimer& operator=(const TThreadTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::uint32_t Interval() const { return interval_; }
    void setInterval(std::uint32_t interval);
    void setOnTimer(std::function<void(TThreadTimer&)> onTimer);

    // Fires OnTimer when a whole Interval has passed since the count started.
    void Poll();

private:
    void restart();

    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
    std::function<void(TThreadTimer&)> onTimer_;
    bool running_ = false;
    std::uint32_t started_ = 0; // tick count at the start of the current count
};
