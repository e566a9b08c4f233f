// Runs a command of the host's shell and waits for it: the archivers, Python
// and the FTP server scripts that make fixtures are host programs. A Linux
// test runs it directly. A Windows test under Wine cannot wait for a host
// program it starts, so it hands the command to the host bridge that the
// test driver runs beside it (scripts/windows/host-bridge, its spool folder
// in ATV_HOST_BRIDGE) and waits for the bridge's answer.
#pragma once

#include <chrono>
#include <map>
#include <string>

struct HostCommandResult {
    int status = -1;    // the command's exit status
    std::string output; // what it wrote to standard output
};

// environment holds variables for the command only (secrets never go on
// its command line). Throws std::runtime_error when the command cannot be
// run at all or has not ended within limit.
HostCommandResult RunHostCommand(const std::string& command,
                                 const std::map<std::string, std::string>& environment = {},
                                 std::chrono::milliseconds limit = std::chrono::minutes(10));

// A path as the host's programs name it: on Windows, "Z:/x" (Wine's drive
// for the host's root) is "/x" to them; elsewhere the path itself.
std::string HostPath(const std::string& path);

// A host path as this program names it: on Windows "Z:" + path.
std::string FromHostPath(const std::string& hostPath);

// The folder for scratch files that host programs can reach too.
std::string HostScratchBase();

// Makes the ODBC driver manager read its odbcinst.ini and odbc.ini from a
// folder and returns the folder the test is to write them in: wanted on
// Linux; on Windows the folder the test driver named in ODBCSYSINI before
// starting Wine (the host's unixODBC, which Wine's odbc32 forwards to, sees
// no variable set inside the Windows process).
std::string UseOdbcConfigFolder(const std::string& wanted);
