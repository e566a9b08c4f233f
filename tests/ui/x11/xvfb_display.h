// An X server of the test binary's own: Xvfb on the first free display
// number, reached only through its local socket (no TCP). The constructor
// returns once the server accepts clients and throws when it cannot start,
// so the tests fail rather than skip; the destructor stops it.
#pragma once

#include <string>
#include <vector>

#include "test_process.h"

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

private:
    Process server_;
    std::string name_;
};

// Runs an X client tool (xprop, xwininfo) on the display in DISPLAY with a
// UTF-8 locale and returns what it printed; throws when it cannot be run,
// fails, or outlives the time limit.
std::string RunXTool(const std::vector<std::string>& args);
