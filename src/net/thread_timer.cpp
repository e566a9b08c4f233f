/*
 * Setters restart the count only when their value changes, though setOnTimer always restarts; Poll
 * fires the handler once a whole Interval has passed and starts the next count.
 */
#include "net/thread_timer.h"

#include "platform/clock.h"

void TThreadTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void TThreadTimer::setInterval(std::uint32_t interval)
{
    if (interval == interval_) return;
    interval_ = interval;
    restart();
}

void TThreadTimer::setOnTimer(std::function<void(TThreadTimer&)> onTimer)
{
    onTimer_ = std::move(onTimer);
    restart();
}

void TThreadTimer::restart()
{
    running_ = interval_ != 0 && enabled_ && onTimer_;
    started_ = GetTickCount();
}

void TThreadTimer::Poll()
{
    if (!running_) return;
    const std::uint32_t now = GetTickCount();
    // Unsigned difference: right across the tick counter's wrap.
    if (now - started_ < interval_) return;
    // The next count starts at this poll, not at the due time, so a late Poll pushes back every
    // later firing.
    started_ = now;
    onTimer_(*this);
}
