// FTP over TLS against real servers (pyftpdlib's TLS handler, and vsftpd,
// which also refuses a data connection that does not resume the control
// connection's session), with certificates made for the test: a CA put in
// the system's trust store (TrustTestCa), a certificate for localhost, one
// for another name, an expired one and a self-signed one. The reasons are
// the TLS library's words (OpenSSL on Linux, mbed TLS on Windows).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ftp_server.h"
#include "net/ftp_client.h"
#include "platform/files.h"
#include "scratch_dir.h"
#include "scripted_peer.h"
#include "test_files.h"
#include "tls_certificates.h"

namespace {

using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kUser = "tlsuser";
constexpr const char* kPassword = "tls-pass-word-7";

class FtpTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForceDirectories(dir.path("srv/Web/Download"));
        ftp.Host = "localhost";
        ftp.UserID = kUser;
        ftp.Password = kPassword;
        ftp.Passive = true;
        ftp.Security = TFtpSecurity::Tls;
        ftp.IdleLimit = 60000;
        ftp.ReportLevel = 1;
        ftp.OnStatus = [this](TSocketTransport&, const std::string& text) { statuses += text + "\n"; };
        ftp.OnConnectionFailed = [this](TSocketTransport&) { ++failures; };
    }
    std::unique_ptr<FtpServer> serve(FtpServer::Kind kind, const std::string& certificate)
    {
        auto server = std::make_unique<FtpServer>(kind, dir.path("srv"), kUser, kPassword,
                                                  certificates().file(certificate));
        ftp.Port = server->port();
        return server;
    }
    // The message of what Connect raised, "" when it logged in.
    std::string logInFailure()
    {
        try {
            ftp.Connect();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }

    ScratchDir dir;
    TFtpClient ftp;
    std::string statuses;
    int failures = 0;
};

TEST_F(FtpTls, DownloadsOverTlsFromBothServersInBothModes)
{
    std::string bytes(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7919 >> 5);
    WriteFile(dir.path("srv/Web/Download/a.zip"), bytes);
    for (const auto kind : {FtpServer::Kind::Pyftpdlib, FtpServer::Kind::Vsftpd}) {
        SCOPED_TRACE(kind == FtpServer::Kind::Vsftpd ? "vsftpd" : "pyftpdlib");
        const auto server = serve(kind, "localhost");
        ftp.Connect();
        EXPECT_TRUE(ftp.Secure());
        for (const bool passive : {true, false}) {
            SCOPED_TRACE(passive ? "passive" : "active");
            ftp.Passive = passive;
            DeleteFile(dir.path("a.zip"));
            ftp.Download("/Web/Download/a.zip", dir.path("a.zip"));
            EXPECT_TRUE(ReadFile(dir.path("a.zip")) == bytes) << "the downloaded file differs";
            EXPECT_EQ(ftp.BytesTotal(), int(bytes.size()));
        }
        ftp.Disconnect();
        EXPECT_THAT(statuses, HasSubstr("234 "));
        EXPECT_THAT(statuses, HasSubstr("Private"));
        EXPECT_EQ(statuses.find(kPassword), std::string::npos);
        statuses.clear();
    }
}

// Each refusal ends the log-in before the user name is sent, with the
// reason, as a refused log-in does (OnConnectionFailed, not connected).
TEST_F(FtpTls, ServerThatFailsTheCheckNeverSeesTheLogIn)
{
    const struct {
        const char* certificate;
        const char* pin;    // a certificate's pin, or nullptr
        const char* reason; // OpenSSL's
        const char* mbedReason;
    } cases[] = {
        {"wrong-name", nullptr, "hostname mismatch",
         "The certificate Common Name (CN) does not match with the expected CN"},
        {"expired", nullptr, "certificate has expired", "The certificate validity has expired"},
        {"self-signed", nullptr, "self-signed certificate",
         "The certificate is not correctly signed by the trusted CA"},
        {"localhost", "self-signed", "its key is not the one ChaveServidor names",
         "its key is not the one ChaveServidor names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        const auto server = serve(FtpServer::Kind::Pyftpdlib, c.certificate);
        ftp.ServerKey = c.pin ? certificates().pins.at(c.pin) : "";
        failures = 0;
        statuses.clear();
        EXPECT_THAT(logInFailure(), AnyOf(Eq(kInvalidCertificate + std::string(c.reason)),
                                          Eq(kInvalidCertificate + std::string(c.mbedReason))));
        EXPECT_FALSE(ftp.Connected());
        EXPECT_EQ(failures, 1);
        EXPECT_THAT(statuses, HasSubstr("AUTH TLS"));
        EXPECT_EQ(statuses.find("USER"), std::string::npos) << statuses;
    }
}

// A vendor with its own certificate pins its key: accepted whatever the
// trust store says, in any letter case.
TEST_F(FtpTls, PinnedKeyIsAcceptedWithoutTheStore)
{
    WriteFile(dir.path("srv/Web/Download/b.zip"), "pinned");
    const auto server = serve(FtpServer::Kind::Vsftpd, "self-signed");
    ftp.ServerKey = certificates().pins.at("self-signed");
    for (char& c : ftp.ServerKey)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ftp.Connect();
    ftp.Download("/Web/Download/b.zip", dir.path("b.zip"));
    ftp.Disconnect();
    EXPECT_EQ(ReadFile(dir.path("b.zip")), "pinned");
}

// A server without TLS is refused, never used in the clear.
TEST_F(FtpTls, ServerWithoutTlsIsRefused)
{
    FtpServer plain(FtpServer::Kind::Pyftpdlib, dir.path("srv"), kUser, kPassword);
    ftp.Port = plain.port();
    EXPECT_EQ(logInFailure(), kNoSecureConnection);
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(statuses.find("USER"), std::string::npos) << statuses;
}

// A server that accepts AUTH TLS and then says nothing fails the log-in
// within the silence limit.
TEST_F(FtpTls, SilentHandshakeFailsWithinTheLimit)
{
    ScriptedPeer peer([](ScriptedPeer::Session& s) {
        s.send("220 Ready\r\n");
        s.reply("234 Go ahead\r\n");
        try {
            while (!s.command().empty()) {
                // the client hello, unanswered, until the client leaves
            }
        } catch (const std::exception&) {
        }
    });
    ftp.Host = "127.0.0.1";
    ftp.Port = peer.port();
    ftp.IdleLimit = 1000;
    EXPECT_EQ(logInFailure(), "Nothing received for 1000 ms");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(peer.finish(), "");
    EXPECT_EQ(peer.commands().find("USER"), std::string::npos);
}

} // namespace
