#include "ftp_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

const std::string kScript = std::string(ATV_SOURCE_DIR) + "/scripts/services/ftp";

// Runs the script with the account in its environment (not on a command
// line) and returns what it printed.
std::string runScript(const std::string& action, const std::string& state, const std::string& root,
                      const std::string& servers, const std::string& user, const std::string& password)
{
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("FtpServer: pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("FtpServer: fork failed");
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("ATV_FTP_SERVERS", servers.c_str(), 1);
        ::setenv("ATV_FTP_SERVE_USER", user.c_str(), 1);
        ::setenv("ATV_FTP_SERVE_PASSWORD", password.c_str(), 1);
        if (root.empty())
            ::execl(kScript.c_str(), kScript.c_str(), action.c_str(), state.c_str(),
                    static_cast<char*>(nullptr));
        else
            ::execl(kScript.c_str(), kScript.c_str(), action.c_str(), state.c_str(), root.c_str(),
                    static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char chunk[512];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("FtpServer: '" + kScript + " " + action + "' failed");
    return output;
}

int exportedPort(const std::string& output, const std::string& name)
{
    const std::string key = "export " + name + "=";
    const auto at = output.find(key);
    if (at == std::string::npos) throw std::runtime_error("FtpServer: the script did not report " + name);
    return std::atoi(output.c_str() + at + key.size());
}

} // namespace

FtpServer::FtpServer(Kind kind, const std::string& root, const std::string& user, const std::string& password)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "atv-ftp-server.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("FtpServer: no state folder");
    state_ = pattern;
    const bool py = kind == Kind::Pyftpdlib;
    try {
        const std::string output =
            runScript("start", state_, root, py ? "pyftpdlib" : "vsftpd", user, password);
        port_ = exportedPort(output, py ? "ATV_PYFTPD_PORT" : "ATV_VSFTPD_PORT");
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(state_, ec);
        throw;
    }
}

FtpServer::~FtpServer()
{
    try {
        runScript("stop", state_, "", "", "", "");
    } catch (...) {
    }
    std::error_code ec;
    std::filesystem::remove_all(state_, ec);
}
