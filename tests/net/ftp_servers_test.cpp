// The FTP client against real servers: pyftpdlib and vsftpd, started by
// scripts/services/ftp (shared, read from the environment) or by a test
// itself through FtpServer. Files are compared byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ftp_server.h"
#include "host_command.h"
#include "net/ftp_client.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

std::string requiredEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) +
                                 " is not set: start scripts/services/ftp (scripts/test does)");
    return value;
}

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    // Line ends and lone CRs: what an ASCII-type transfer would rewrite.
    for (std::size_t i = 0; i + 2 < size; i += 97)
        bytes.replace(i, 2, "\r\n"), bytes[i + 2] = '\n';
    return bytes;
}

struct Server {
    const char* name;
    const char* portVariable;
    bool announcesSize; // the reply to RETR names the byte count
};

const Server kServers[] = {{"pyftpdlib", "ATV_PYFTPD_PORT", false}, {"vsftpd", "ATV_VSFTPD_PORT", true}};

class RealServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        root = FromHostPath(requiredEnv("ATV_FTP_ROOT"));
        ftp.Host = "127.0.0.1";
        ftp.Port = std::stoi(requiredEnv(GetParam().portVariable));
        ftp.UserID = requiredEnv("ATV_FTP_USER");
        ftp.Password = requiredEnv("ATV_FTP_PASSWORD");
        ftp.Passive = true;
        // As the updater runs: a silence limit that a working server never reaches.
        ftp.IdleLimit = 60000;
    }
    // A name of this test's own in the shared /Web/Download/, which test
    // programs of both platforms may use at once.
    std::string remoteName(const std::string& base) const
    {
        static const unsigned run = std::random_device{}();
        return std::string(GetParam().name) + "-" + std::to_string(run) + "-" + base;
    }

    ScratchDir dir;
    TFtpClient ftp;
    std::string root;
};

TEST_P(RealServer, DownloadsFilesByteForByte)
{
    const struct {
        std::size_t size;
        bool passive;
    } cases[] = {{0, true}, {65536, true}, {65536, false}, {5 * 1024 * 1024 + 7, true}};
    ftp.Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.passive ? " passive" : " active"));
        const std::string name = remoteName(std::to_string(c.size) + ".zip");
        const std::string bytes = randomBytes(c.size, static_cast<unsigned>(c.size));
        WriteFile(root + "/Web/Download/" + name, bytes);
        int packets = 0;
        int last = 0;
        bool totalsRight = true;
        ftp.OnPacketRecvd = [&](TSocketTransport&) {
            ++packets;
            totalsRight = totalsRight && ftp.BytesRecvd() > last &&
                          ftp.BytesTotal() == (GetParam().announcesSize ? int(c.size) : 0);
            last = ftp.BytesRecvd();
        };
        ftp.Passive = c.passive;
        const std::string local = dir.path(name);
        ftp.Download("/Web/Download/" + name, local);
        EXPECT_TRUE(ReadFile(local) == bytes) << "the downloaded file differs";
        EXPECT_EQ(ftp.BytesTotal(), int(c.size));
        EXPECT_EQ(last, int(c.size));
        EXPECT_TRUE(totalsRight);
        EXPECT_GE(packets, int((c.size + 65535) / 65536));
        DeleteFile(root + "/Web/Download/" + name);
    }
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
}

TEST_P(RealServer, MissingFileFailsWithTheServersReply)
{
    ftp.Connect();
    const std::string local = dir.path("missing.zip");
    EXPECT_THAT([&] { ftp.Download("/Web/Download/" + remoteName("missing.zip"), local); },
                ThrowsMessage<FTPException>(AllOf(StartsWith("550 "), EndsWith("\r\n"))));
    EXPECT_FALSE(FileExists(local));
    EXPECT_TRUE(ftp.Connected());
    ftp.Disconnect();
}

// A file larger than the download limit is refused before any byte is
// written when the server announces its size, and stopped one block past
// the limit otherwise; the server's completion reply is taken, so the next
// download and the log-out find the session in order.
TEST_P(RealServer, AFileLargerThanTheLimitStopsThereAndTheSessionGoesOn)
{
    const std::string large = remoteName("large.zip");
    const std::string small = remoteName("small.zip");
    const std::string smallBytes = randomBytes(1000, 2);
    WriteFile(root + "/Web/Download/" + large, randomBytes(4 * 1024 * 1024, 1));
    WriteFile(root + "/Web/Download/" + small, smallBytes);
    ftp.Connect();
    ftp.DownloadLimit = 100000;
    EXPECT_THAT([&] { ftp.Download("/Web/Download/" + large, dir.path(large)); },
                ThrowsMessage<EStreamError>(HasSubstr("larger than the 100000 bytes expected")));
    if (GetParam().announcesSize) {
        EXPECT_FALSE(FileExists(dir.path(large)));
    }
    EXPECT_LE(FileSize(dir.path(large)).value_or(0), 100000 + std::int64_t(TSocketTransport::kBlockSize));

    ftp.Download("/Web/Download/" + small, dir.path(small));
    EXPECT_TRUE(ReadFile(dir.path(small)) == smallBytes);
    EXPECT_NO_THROW(ftp.Disconnect());
    DeleteFile(root + "/Web/Download/" + large);
    DeleteFile(root + "/Web/Download/" + small);
}

TEST_P(RealServer, WrongPasswordFailsTheLogIn)
{
    ftp.Password = "not-" + ftp.Password;
    EXPECT_THAT([&] { ftp.Connect(); },
                ThrowsMessage<FTPException>(AllOf(StartsWith("530 "), Not(HasSubstr(ftp.Password)))));
    EXPECT_FALSE(ftp.Connected());
}

INSTANTIATE_TEST_SUITE_P(Ftp, RealServer, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.name); });

// FtpServer gives a test a server on a folder of its own, and takes it away.
TEST(FtpServerHelper, ServesItsOwnRootUntilDestroyed)
{
    ScratchDir dir;
    ForceDirectories(dir.path("srv/Web/Download"));
    WriteFile(dir.path("srv/Web/Download/own.zip"), "own content\n");
    for (const auto kind : {FtpServer::Kind::Pyftpdlib, FtpServer::Kind::Vsftpd}) {
        int port = 0;
        {
            FtpServer server(kind, dir.path("srv"), "tester", "pass-word-1");
            port = server.port();
            TFtpClient ftp;
            ftp.Host = server.host();
            ftp.Port = port;
            ftp.UserID = "tester";
            ftp.Password = "pass-word-1";
            ftp.Passive = true;
            ftp.Connect();
            ftp.Download("/Web/Download/own.zip", dir.path("own.zip"));
            ftp.Disconnect();
            EXPECT_EQ(ReadFile(dir.path("own.zip")), "own content\n");
        }
        TSocketTransport probe;
        probe.Host = "127.0.0.1";
        probe.Port = port;
        EXPECT_THROW(probe.Connect(), ESockError);
    }
}

} // namespace
