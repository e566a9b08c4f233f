// The whole program against an update server that accepts connections and
// never says a word: with a short TempoLimite the run ends as after a
// refused log-in, and the shop keeps its program.
#include <gtest/gtest.h>

#include <filesystem>

#include "loopback_listener.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const char* const kUpdater = "AtualizarVersao.exe";
#else
const char* const kUpdater = "AtualizarVersao";
#endif

TEST(StalledServer, SilentGreetingEndsLikeARefusedLogIn)
{
    ScratchDir dir;
    const fs::path shop = dir.path("loja");
    fs::create_directories(shop);
    fs::create_directories(dir.path("dados"));
    fs::copy_file(std::string(ATV_BINARY_DIR) + "/src/app/" + kUpdater, shop / kUpdater);
    WriteFile(shop / "Vestra.exe", "#!/bin/sh\n");
    const LoopbackListener server;
    WriteFile(shop / "Corvanta.ini", "[BDados]\nTipo=Standard\nCaminho=" + dir.path("dados") +
                                         "\n[Atualizador]\nServidor=127.0.0.1\nPorta=" +
                                         std::to_string(server.port()) + "\nTempoLimite=1\n");

    const ProgramRun run = RunProgram((shop / kUpdater).string(), shop.string());
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 2) << run.output; // neither password logged in
    EXPECT_NE(run.output.find("Information: Falha na conex\xC3\xA3o"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shop / "Vestra.exe"));
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
}

} // namespace
