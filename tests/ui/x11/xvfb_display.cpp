#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int kTimeLimitMs = 30000;

// Reads fd until it closes; throws at the time limit.
std::string readAll(int fd, const std::string& what, bool untilNewline)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeLimitMs);
    char chunk[512];
    for (;;) {
        if (untilNewline && text.find('\n') != std::string::npos) return text;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error(what + ": no answer in time");
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return text;
        text.append(chunk, std::size_t(n));
    }
}

int waitFor(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: pipe failed");
    // -displayfd makes the server pick a free display and write its number
    // once it accepts clients; the descriptor must survive exec, so it is
    // duplicated without O_CLOEXEC in the child.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("Xvfb: fork failed");
    if (pid == 0) {
        const int fd = ::dup(fds[1]);
        const std::vector<std::string> args{"Xvfb",    "-displayfd", std::to_string(fd), "-nolisten", "tcp",
                                            "-screen", "0",          "1024x768x24",      "-noreset"};
        auto argv = argvOf(args);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;
    try {
        const std::string number = readAll(fds[0], "Xvfb", true);
        ::close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789\n") != std::string::npos)
            throw std::runtime_error("Xvfb did not start");
        name_ = ":" + number.substr(0, number.find('\n'));
    } catch (...) {
        ::close(fds[0]);
        ::kill(pid_, SIGKILL);
        waitFor(pid_);
        throw;
    }
}

XvfbDisplay::~XvfbDisplay()
{
    ::kill(pid_, SIGTERM);
    waitFor(pid_);
}

std::string RunXTool(const std::vector<std::string>& args)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(args[0] + ": pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(args[0] + ": fork failed");
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        auto argv = argvOf(args);
        ::execvp(args[0].c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    try {
        output = readAll(out[0], args[0], false);
    } catch (...) {
        ::close(out[0]);
        ::kill(pid, SIGKILL);
        waitFor(pid);
        throw;
    }
    ::close(out[0]);
    const int status = waitFor(pid);
    if (status == 127) throw std::runtime_error(args[0] + " is not installed");
    if (status != 0) throw std::runtime_error(args[0] + " failed with status " + std::to_string(status));
    return output;
}
