#include "host_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "host_script.h"

std::string HostPath(const std::string& path)
{
    return path;
}

std::string FromHostPath(const std::string& hostPath)
{
    return hostPath;
}

std::string HostScratchBase()
{
    return std::filesystem::temp_directory_path().string();
}

std::string UseOdbcConfigFolder(const std::string& wanted)
{
    ::setenv("ODBCSYSINI", wanted.c_str(), 1);
    ::setenv("ODBCINI", (wanted + "/odbc.ini").c_str(), 1);
    return wanted;
}

HostCommandResult RunHostCommand(const std::string& command,
                                 const std::map<std::string, std::string>& environment)
{
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("RunHostCommand: pipe failed");
    const std::string script = withEnvironment(command, environment);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("RunHostCommand: fork failed");
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    HostCommandResult result;
    char chunk[512];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        result.output.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
