#include "net/low_speed_watch.h"

#include "platform/clock.h"

LowSpeedWatch::LowSpeedWatch(int limitMs)
    : limitMs_(limitMs), slowSince_(GetTickCount()), sampleStart_(slowSince_)
{
}

bool LowSpeedWatch::tooSlow()
{
    if (limitMs_ <= 0) return false;
    const std::uint32_t now = GetTickCount();
    const std::uint32_t elapsed = now - sampleStart_;
    if (elapsed >= 1000) {
        if (sampleBytes_ * 1000 >= kMinBytesPerSecond * elapsed) slowSince_ = now;
        sampleStart_ = now;
        sampleBytes_ = 0;
    }
    return now - slowSince_ >= static_cast<std::uint32_t>(limitMs_);
}
