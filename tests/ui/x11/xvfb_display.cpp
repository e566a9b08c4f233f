#include "xvfb_display.h"

#include <chrono>
#include <stdexcept>

namespace {

constexpr std::chrono::seconds kTimeLimit{30};

} // namespace

// -displayfd makes the server pick a free display and write its number on
// that descriptor (here its standard output) once it accepts clients.
XvfbDisplay::XvfbDisplay()
    : server_(
          {.args = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-noreset"},
           .capture = Capture::Output})
{
    const std::string number = server_.readLine(kTimeLimit);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay()
{
    server_.stop();
}

std::string RunXTool(const std::vector<std::string>& args)
{
    const ProcessResult run = RunProcess(
        {.args = args, .environment = {{"LC_ALL", "C.UTF-8"}}, .capture = Capture::Output}, kTimeLimit);
    if (run.timedOut) throw std::runtime_error(args[0] + ": no answer in time");
    if (run.status == 127) throw std::runtime_error(args[0] + " is not installed");
    if (run.status != 0)
        throw std::runtime_error(args[0] + " failed with status " + std::to_string(run.status));
    return run.output;
}
