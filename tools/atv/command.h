// The commands of the atv tool. Each command lives in a file of its own and
// registers itself with a static AtvCommandRegistration.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AtvCommand {
    std::string name;
    std::string usage; // the arguments, as shown by "atv help"
    // Gets the arguments after the command name; returns the exit status.
    std::function<int(const std::vector<std::string>& args)> run;
};

struct AtvCommandRegistration {
    explicit AtvCommandRegistration(AtvCommand command);
};
