// The whole program against an update server that accepts connections and
// never says a word: with a short TempoLimite the run ends as after a
// refused log-in, and the shop keeps its program.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// A loopback listener nobody accepts on: the system completes the
// connections, and nothing ever answers on them.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the silent server cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(StalledServer, SilentGreetingEndsLikeARefusedLogIn)
{
    ScratchDir dir;
    const fs::path shop = dir.path("loja");
    fs::create_directories(shop);
    fs::create_directories(dir.path("dados"));
    fs::copy_file(std::string(ATV_BINARY_DIR) + "/src/app/AtualizarVersao", shop / "AtualizarVersao");
    WriteFile(shop / "Vestra.exe", "#!/bin/sh\n");
    const SilentServer server;
    WriteFile(shop / "Corvanta.ini", "[BDados]\nTipo=Standard\nCaminho=" + dir.path("dados") +
                                         "\n[Atualizador]\nServidor=127.0.0.1\nPorta=" +
                                         std::to_string(server.port()) + "\nTempoLimite=1\n");

    const ProgramRun run = RunProgram((shop / "AtualizarVersao").string(), shop.string());
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 2) << run.output; // neither password logged in
    EXPECT_NE(run.output.find("Information: Falha na conex\xC3\xA3o"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shop / "Vestra.exe"));
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
}

} // namespace
