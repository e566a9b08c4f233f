/*
 * Turns Enabled into a Ui timer id, nonzero while running and 0 when stopped, so setTimer must
 * never return 0.
 */
#include "ui/timer.h"

#include "ui/ui.h"

TTimer::~TTimer()
{
    if (id_ && Ui::installed()) Ui::current().killTimer(id_);
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == Enabled()) return;
    if (!enabled) {
        Ui::current().killTimer(id_);
        id_ = 0;
        return;
    }
    id_ = Ui::current().setTimer(Interval, [this] {
        if (OnTimer) OnTimer();
    });
}
