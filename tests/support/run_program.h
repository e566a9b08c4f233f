// Runs a program as a user would start it: in a given folder, with the
// console Ui (no display on Linux, ATV_UI=console on Windows), standard
// input from a string, and collects what it prints. A program still running after the time limit is killed
// and the run reported as timed out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1; // exit status, or -1 when it did not exit normally
    bool timedOut = false;
    bool killed = false; // by killWhen
    std::string output;  // standard output and standard error, in order
};

// What a power cut or a full disk would do to the program.
struct ProgramFaults {
    // Files grow no larger than this (0: no limit); a write past it fails
    // with EFBIG, as one on a full disk fails with ENOSPC.
    std::int64_t fileSizeLimit = 0;
    // Asked every few milliseconds while the program runs; once it says
    // yes the program is killed (SIGKILL) where it stands.
    std::function<bool()> killWhen;
};

ProgramRun RunProgram(const std::string& program, const std::string& folder, const std::string& input = "",
                      int timeLimitSeconds = 120, const std::vector<std::string>& args = {},
                      const ProgramFaults& faults = {});
