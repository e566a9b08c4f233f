// Runs a program as a user would start it: in a given folder, with the
// console Ui (no display on Linux, ATV_UI=console on Windows), standard
// input from a string, and collects what it prints. A program still running after the time limit is killed and the
// run reported as timed out.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;       // exit status, or -1 when it did not exit normally
    bool timedOut = false;
    std::string output;    // standard output and standard error, in order
};

ProgramRun RunProgram(const std::string& program, const std::string& folder, const std::string& input = "",
                      int timeLimitSeconds = 120, const std::vector<std::string>& args = {});
