// One run at a time: a lock file held by the process for as long as it
// lives. The system lets it go when the process ends, however it ends, so a
// run that was killed leaves no lock behind (the file itself may stay; it
// holds nothing). The lock is not handed on to programs the process starts.
#pragma once

#include <string>

class TRunLock {
public:
    enum class TState {
        Taken,         // this process holds it
        HeldElsewhere, // another process holds it
        Unavailable,   // the file could not be made or opened (a read-only folder, a link in its place)
    };

    // Opens or creates path (never through a symbolic link or junction) and
    // takes the lock without waiting.
    explicit TRunLock(const std::string& path);
    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    TState State() const { return state_; }

private:
    TState state_ = TState::Unavailable;
    void* handle_ = nullptr; // the platform's handle while Taken
};
