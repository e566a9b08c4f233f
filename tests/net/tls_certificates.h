// The certificates of the TLS tests (tls_certificates.py), made once per
// test program, their CA put in the system's trust store.
#pragma once

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host_command.h"
#include "host_script.h"
#include "scratch_dir.h"
#include "trusted_ca.h"

// The certificates of the whole suite, made once; SHA-256 pins by name.
struct Certificates {
    ScratchDir dir;
    std::map<std::string, std::string> pins;

    Certificates()
    {
        const HostCommandResult made = RunHostCommand(
            "/usr/bin/python3 " + quoted(std::string(ATV_SOURCE_DIR) + "/tests/net/tls_certificates.py") +
            " " + quoted(HostPath(dir.path(""))));
        if (made.status != 0) throw std::runtime_error("tls_certificates.py failed");
        std::istringstream lines(made.output);
        for (std::string line; std::getline(lines, line);)
            pins[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        TrustTestCa(dir.path("ca.pem"));
    }
    std::string file(const std::string& name) { return dir.path(name + ".pem"); }
};

inline Certificates& certificates()
{
    static Certificates made;
    return made;
}
