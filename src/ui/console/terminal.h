// What the console Ui needs from the terminal: whether a stream is one, and
// typing without echo for passwords. The console speaks UTF-8 everywhere
// (a Windows console is switched to it when the Ui starts).
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);

// Makes the console show and read UTF-8 where it does not already. A
// Windows window program started from a console without standard streams
// takes that console for them first.
void UseUtf8Console();

// Hides what is typed on a terminal for as long as it lives.
class HiddenTyping {
public:
    explicit HiddenTyping(std::FILE* in);
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    bool active() const { return active_; }

private:
    std::FILE* in_;
    bool active_ = false;
    unsigned long saved_ = 0; // the terminal's mode flags before
};
