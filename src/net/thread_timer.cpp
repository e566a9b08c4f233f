#include "net/thread_timer.h"

#include <limits>

#include "platform/exception.h"
#include "ui/ui.h"

TThreadTimer::~TThreadTimer()
{
    stop();
}

void TThreadTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    updateTimer();
}

void TThreadTimer::setInterval(std::uint32_t interval)
{
    if (interval == interval_) return;
    interval_ = interval;
    updateTimer();
}

void TThreadTimer::setOnTimer(std::function<void(TThreadTimer&)> onTimer)
{
    onTimer_ = std::move(onTimer);
    updateTimer();
}

void TThreadTimer::stop()
{
    if (windowTimer_ == 0) return;
    if (Ui::installed()) Ui::current().killTimer(windowTimer_);
    windowTimer_ = 0;
}

void TThreadTimer::updateTimer()
{
    stop();
    if (interval_ == 0 || !enabled_ || !onTimer_) return;
    const int interval = interval_ > unsigned(std::numeric_limits<int>::max())
                             ? std::numeric_limits<int>::max()
                             : static_cast<int>(interval_);
    windowTimer_ = Ui::current().setTimer(interval, [this] {
        if (onTimer_) onTimer_(*this);
    });
    if (windowTimer_ == 0) throw Exception("No Timer");
}
