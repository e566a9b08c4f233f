// The FTP client against a peer that misbehaves in the ways no real server
// does on demand: it falls silent at some step, echoes the password, cuts a
// transfer short, answers with garbage or never ends its reply. Every case
// must end, as a failure of the step it happened in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hostile_scripts.h"
#include "net/ftp_client.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "scratch_dir.h"
#include "scripted_peer.h"

namespace {

using Session = ScriptedPeer::Session;

constexpr int kIdleLimitMs = 1000;

// A client for the peer, in passive mode, with a short silence limit.
void pointAt(TFtpClient& client, const ScriptedPeer& peer)
{
    client.Host = "127.0.0.1";
    client.Port = peer.port();
    client.UserID = "bob";
    client.Password = "S3cret";
    client.Passive = true;
    client.IdleLimit = kIdleLimitMs;
}

class HostilePeer : public ::testing::Test {
protected:
    // The message of what the call raised, "" when it raised nothing.
    template <typename Call> static std::string failure(Call call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }
    void TearDown() override { ClearSecrets(); }

    ScratchDir dir;
    TFtpClient ftp;
};

TEST_F(HostilePeer, SilenceAtAnyStepFailsThatStep)
{
    struct Stall {
        const char* step;
        bool duringLogIn;
        bool staysLoggedIn; // only the data connection went silent
        std::function<void(Session&)> script;
    };
    const Stall stalls[] = {
        {"greeting", true, false, [](Session&) {}},
        {"USER", true, false,
         [](Session& s) {
             s.send("220 Ready\r\n");
             s.command();
         }},
        {"PASS", true, false,
         [](Session& s) {
             s.send("220 Ready\r\n");
             s.reply("331 Password required\r\n");
             s.command();
         }},
        {"PASV", false, false,
         [](Session& s) {
             s.logIn();
             s.reply("200 Type set to I\r\n");
             s.command();
         }},
        {"RETR", false, false,
         [](Session& s) {
             s.logIn();
             PeerSocket listener = s.passive();
             s.command();
         }},
        {"mid-transfer", false, true,
         [](Session& s) {
             s.logIn();
             PeerSocket listener = s.passive();
             PeerSocket data = listener.accept();
             s.reply("150 Opening BINARY mode data connection for a.zip (1000 bytes).\r\n");
             data.send("first part");
             data.readAll(); // until the client gives the data connection up
         }},
        {"completion", false, false,
         [](Session& s) {
             s.logIn();
             PeerSocket listener = s.passive();
             PeerSocket data = listener.accept();
             s.reply("150 Opening BINARY mode data connection for a.zip (3 bytes).\r\n");
             data.send("abc");
             data.close();
         }},
    };
    for (const auto& stall : stalls) {
        SCOPED_TRACE(stall.step);
        TFtpClient client;
        ScriptedPeer peer([&stall](Session& s) {
            stall.script(s);
            untilTheClientLeaves(s);
        });
        pointAt(client, peer);
        const std::string expected = "Nothing received for 1000 ms";
        if (stall.duringLogIn) {
            EXPECT_EQ(failure([&] { client.Connect(); }), expected);
        } else {
            client.Connect();
            EXPECT_EQ(failure([&] { client.Download("/Web/Download/a.zip", dir.path("a.zip")); }), expected);
        }
        EXPECT_EQ(client.Connected(), stall.staysLoggedIn);
        client.Disconnect();
        EXPECT_EQ(peer.finish(), "");
    }
}

// A peer that never falls silent but sends too little (500 bytes/s here)
// fails like a silent one: in a transfer without an announced size, and in
// a reply that goes on line by line.
TEST_F(HostilePeer, SlowDripFailsLikeAStall)
{
    const auto drip = [](const std::function<void(const std::string&)>& send) {
        try {
            for (;;) {
                send(std::string(48, 'x') + "\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } catch (const std::exception&) {
            // the client has given the connection up
        }
    };
    const struct {
        const char* step;
        bool duringLogIn;
        std::function<void(Session&)> script;
    } cases[] = {
        {"transfer", false,
         [&](Session& s) {
             s.logIn();
             PeerSocket listener = s.passive();
             PeerSocket data = listener.accept();
             s.reply("150 Opening BINARY mode data connection for a.zip.\r\n");
             drip([&](const std::string& bytes) { data.send(bytes); });
         }},
        {"multi-line greeting", true,
         [&](Session& s) {
             s.send("220-Welcome\r\n");
             drip([&](const std::string& bytes) { s.send(bytes); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TFtpClient client;
        ScriptedPeer peer([&c](Session& s) {
            c.script(s);
            try {
                untilTheClientLeaves(s);
            } catch (const std::exception&) {
            }
        });
        pointAt(client, peer);
        const std::string expected = "Less than 1 KiB/s received for 1000 ms";
        if (c.duringLogIn) {
            EXPECT_EQ(failure([&] { client.Connect(); }), expected);
        } else {
            client.Connect();
            EXPECT_EQ(failure([&] { client.Download("/Web/Download/a.zip", dir.path("a.zip")); }), expected);
        }
        client.Disconnect();
        EXPECT_EQ(peer.finish(), "");
    }
}

// A server that echoes the password gets its reply refused like any other,
// and the text every window and log shows (through MaskSecrets; the ui
// tests show the boxes do) hides the password.
TEST_F(HostilePeer, EchoedPasswordIsMaskedWhereverTheReplyIsShown)
{
    ScriptedPeer peer([](Session& s) {
        echoThePassword(s);
        untilTheClientLeaves(s);
    });
    pointAt(ftp, peer);
    RegisterSecret(ftp.Password);
    const std::string message = failure([&] { ftp.Connect(); });
    EXPECT_EQ(message, "530 Your password S3cret is wrong\r\n");
    EXPECT_EQ(MaskSecrets(message), "530 Your password **** is wrong\r\n");
    EXPECT_EQ(peer.finish(), "");
}

// Fewer bytes than the reply to RETR announced, or no completion at all,
// leave a file that is not the package: the download fails.
TEST_F(HostilePeer, ShortTransferFailsTheDownload)
{
    const struct {
        const char* what;
        const char* completion; // nullptr: the control connection closes instead
        const char* message;
        bool staysLoggedIn;
    } cases[] = {
        {"300 of 1000 bytes", "226 Transfer complete.\r\n", "Transfer incomplete: 300 of 1000 bytes received",
         true},
        {"no completion", nullptr, "Connection closed by the server before its reply ended", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFtpClient client;
        ScriptedPeer peer([&c](Session& s) {
            cutTheTransferShort(s);
            if (!c.completion) return;
            s.send(c.completion);
            untilTheClientLeaves(s);
        });
        pointAt(client, peer);
        client.Connect();
        EXPECT_EQ(failure([&] { client.Download("/Web/Download/a.zip", dir.path("a.zip")); }), c.message);
        EXPECT_EQ(client.Connected(), c.staysLoggedIn);
        client.Disconnect();
        EXPECT_EQ(peer.finish(), "");
    }
}

// A greeting without a code, or one that never ends, is no log-in.
TEST_F(HostilePeer, ReplyWithoutCodeOrWithoutEndFailsTheLogIn)
{
    const struct {
        const char* what;
        std::function<void(Session&)> greet;
        const char* message;
    } cases[] = {
        {"garbage",
         [](Session& s) {
             s.send("hello there\r\n");
             untilTheClientLeaves(s);
         },
         "Invalid reply from the server: no three-digit code"},
        {"endless continuation",
         [](Session& s) {
             s.send("220-Welcome\r\n");
             // Fast enough that silence never ends it: only the size bound does.
             try {
                 for (;;)
                     s.send(std::string(1000, '-') + "\r\n");
             } catch (const std::exception&) {
                 // the client has given the connection up, its QUIT unanswered
             }
         },
         "Invalid reply from the server: longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFtpClient client;
        ScriptedPeer peer(c.greet);
        pointAt(client, peer);
        EXPECT_EQ(failure([&] { client.Connect(); }), c.message);
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(peer.finish(), "");
        EXPECT_EQ(peer.commands().find("USER"), std::string::npos) << peer.commands();
    }
}

// A command that would be cut, or split into two by a line break in a
// name, is refused before a byte of it is sent.
TEST_F(HostilePeer, OverLongOrSplitCommandIsNeverSent)
{
    {
        ScriptedPeer peer([](Session& s) {
            s.send("220 Ready\r\n");
            untilTheClientLeaves(s);
        });
        pointAt(ftp, peer);
        ftp.UserID = std::string(70000, 'u');
        EXPECT_EQ(failure([&] { ftp.Connect(); }), "Line too long to send: 70007 bytes, at most 65536");
        EXPECT_EQ(peer.finish(), "");
        EXPECT_EQ(peer.commands(), "QUIT\r\n");
    }
    ScriptedPeer peer([](Session& s) {
        s.logIn();
        PeerSocket listener = s.passive();
        untilTheClientLeaves(s);
    });
    pointAt(ftp, peer);
    ftp.Connect();
    EXPECT_EQ(
        failure([&] { ftp.Download("/Web/Download/a.zip\r\nDELE /Web/Download/b.zip", dir.path("a.zip")); }),
        "Line to send holds a line break or a NUL");
    EXPECT_FALSE(FileExists(dir.path("a.zip")));
    ftp.Disconnect();
    EXPECT_EQ(peer.finish(), "");
    EXPECT_EQ(peer.commands(), "USER bob\r\nPASS S3cret\r\nTYPE I\r\nPASV\r\nQUIT\r\n");
}

} // namespace
