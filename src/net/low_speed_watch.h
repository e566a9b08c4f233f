// The low-speed limit of a transfer. A peer that never falls silent can
// still hold a run for ever by sending a byte now and then: the inactivity
// limit never fires. This watch fails a transfer whose rate stays below
// kMinBytesPerSecond for a whole limit after a first slow sample, measured
// over samples of at least a second, so one slow moment in a fast transfer
// costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// What a transfer that crawled fails with (followed by " for N ms").
inline constexpr const char* kLowSpeedFailure = "Less than 1 KiB/s received";

class LowSpeedWatch {
public:
    // 1 KiB/s: a package of a few megabytes would take hours below it.
    static constexpr std::uint64_t kMinBytesPerSecond = 1024;

    // limitMs 0 or less: no limit.
    explicit LowSpeedWatch(int limitMs);
    void received(std::size_t bytes) { sampleBytes_ += bytes; }
    // True once the rate has stayed below the minimum for the limit.
    bool tooSlow();

private:
    int limitMs_;
    std::optional<std::uint32_t> slowSince_; // end of the first slow sample of the current run
    std::uint32_t sampleStart_;              // the sample being counted
    std::uint64_t sampleBytes_ = 0;
};
