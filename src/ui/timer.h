// The window's timer component: fires OnTimer every Interval milliseconds
// while Enabled, on the window thread, from the message loop.
#pragma once

#include <functional>

class TTimer {
public:
    ~TTimer();
    bool Enabled() const { return id_ != 0; }
    void setEnabled(bool enabled);
    int Interval = 1000;
    std::function<void()> OnTimer;

private:
    int id_ = 0;
};
