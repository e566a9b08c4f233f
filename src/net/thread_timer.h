// The time-out timer of a socket component: a window timer that fires
// OnTimer every Interval milliseconds from the message loop while it is
// Enabled, has an Interval and a handler. Changing a setting restarts the
// count; setting the value it already has does not.
#pragma once

#include <cstdint>
#include <functional>

class TThreadTimer {
public:
    TThreadTimer() = default;
    TThreadTimer(const TThreadTimer&) = delete;
    TThreadTimer& operator=(const TThreadTimer&) = delete;
    ~TThreadTimer();

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::uint32_t Interval() const { return interval_; }
    void setInterval(std::uint32_t interval);
    void setOnTimer(std::function<void(TThreadTimer&)> onTimer);

private:
    void updateTimer();
    void stop();

    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
    std::function<void(TThreadTimer&)> onTimer_;
    int windowTimer_ = 0; // the Ui's timer id, 0 when stopped
};
