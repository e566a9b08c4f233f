#include "net/low_speed_watch.h"

#include "platform/clock.h"

LowSpeedWatch::LowSpeedWatch(int limitMs) : limitMs_(limitMs), sampleStart_(GetTickCount()) {}

// The slow run starts when the first slow sample ends: a peer that falls
// silent after a burst is the inactivity limit's to report, and it does so
// first.
bool LowSpeedWatch::tooSlow()
{
    if (limitMs_ <= 0) return false;
    const std::uint32_t now = GetTickCount();
    const std::uint32_t elapsed = now - sampleStart_;
    if (elapsed >= 1000) {
        const bool slow = sampleBytes_ * 1000 < kMinBytesPerSecond * elapsed;
        if (!slow)
            slowSince_.reset();
        else if (!slowSince_)
            slowSince_ = now;
        sampleStart_ = now;
        sampleBytes_ = 0;
    }
    return slowSince_ && now - *slowSince_ >= static_cast<std::uint32_t>(limitMs_);
}
