// An FTP server of a test's own: pyftpdlib or vsftpd serving the folder
// root for one account on a free loopback port, started by the same script
// that gives scripts/test its shared servers (scripts/services/ftp). The
// constructor returns once the server listens and throws when it cannot
// start, so the test fails; the destructor stops it. vsftpd needs root
// rights and a root folder under the temporary folder (the script makes
// that folder and its parents searchable for vsftpd's unprivileged user).
//
//   FtpServer server(FtpServer::Kind::Pyftpdlib, dir.path("srv"), "user", "secret");
//   ftp.Host = server.host(); ftp.Port = server.port();
#pragma once

#include <string>

class FtpServer {
public:
    enum class Kind { Pyftpdlib, Vsftpd };

    // tlsCertificate: a PEM file (certificate, then key); the server then
    // requires FTP over TLS.
    FtpServer(Kind kind, const std::string& root, const std::string& user, const std::string& password,
              const std::string& tlsCertificate = "");
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int port() const { return port_; }

private:
    std::string state_; // the script's private state folder
    int port_ = 0;
};
