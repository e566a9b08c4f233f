// Another program run by a test: a server it talks to, a tool whose answer
// it reads, the program under test itself. Every wait has a time limit; a
// process still running at the limit is killed and the run says so, and a
// process object going away kills and reaps what is left of its process.
// The header names no system type: each system has its own implementation
// file (test_process_posix.cpp).
//
//   const ProcessResult r = RunProcess({.args = {"xprop", "-root"}, .capture = Capture::Output}, 30s);
//   if (r.timedOut || r.status != 0) ...
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class Capture {
    Nothing,         // both streams go where the test's own go
    Output,          // standard output captured, standard error the test's
    OutputAndErrors, // both into ProcessResult::output, in the order written
    Apart,           // standard output into output, standard error into errors
};

struct ProcessOptions {
    // The program and its arguments; a program without a folder in its name
    // is looked up on the PATH.
    std::vector<std::string> args{};
    std::string folder{}; // the working folder; empty: the test's own
    std::vector<std::pair<std::string, std::string>> environment{}; // set for the program only
    std::vector<std::string> removeFromEnvironment{};
    std::string input{}; // the whole of its standard input, then end of file
    Capture capture = Capture::Nothing;
    // Files the program writes grow no larger than this (0: no limit); a
    // write past it fails as one on a full disk does.
    std::int64_t fileSizeLimit = 0;
};

struct ProcessResult {
    int status = -1;       // exit status, or -1 when it did not exit normally
    bool timedOut = false; // still running at the time limit, and killed
    bool killed = false;   // killed because killWhen said so
    std::string output{};
    std::string errors{};
};

class Process {
public:
    // Throws std::runtime_error when the program cannot be started at all; a
    // program missing from the PATH starts and ends with status 127.
    explicit Process(const ProcessOptions& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Reads captured output until it holds a whole line, which is taken out
    // of the output and returned without its '\n'; throws std::runtime_error
    // when the output ends or the time limit passes first.
    std::string readLine(std::chrono::milliseconds limit);

    // Waits for the end, collecting captured output. killWhen, when given, is
    // asked every few milliseconds; once it says yes the process is killed
    // where it stands.
    ProcessResult wait(std::chrono::milliseconds limit, const std::function<bool()>& killWhen = {});

    // Asks the process to end as a user closing it would, and waits for it
    // (killing it when it outlives the limit).
    void stop(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Starts, waits and collects in one call.
ProcessResult RunProcess(const ProcessOptions& options, std::chrono::milliseconds limit,
                         const std::function<bool()>& killWhen = {});
