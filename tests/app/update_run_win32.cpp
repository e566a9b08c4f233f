// The Windows program's whole update run under Wine: AtualizarVersao.exe
// started in a shop folder with the console Ui, against pyftpdlib on
// 127.0.0.1 holding the demo packages that the test driver made on the host
// (ATV_DEMO_PACKAGES). The business program is the demo's shell script,
// which Wine starts as a host program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "db/engine/database.h"
#include "db/engine/query.h"
#include "ftp_server.h"
#include "host_command.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "zip_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kUser = "etlsvkvj3";
const std::string kPassword = "e2e-Pw-71";

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

void host(const std::string& command)
{
    ASSERT_EQ(RunHostCommand(command).status, 0) << command;
}

class WindowsUpdateRun : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string shop = dir.path("loja");
    std::string data = dir.path("dados");
    std::string server = dir.path("servidor");

    void SetUp() override
    {
        const char* packages = std::getenv("ATV_DEMO_PACKAGES");
        ASSERT_TRUE(packages && *packages) << "the test driver makes the demo packages (scripts/test)";
        fs::create_directories(shop);
        fs::create_directories(data);
        fs::copy(FromHostPath(packages), server, fs::copy_options::recursive);
        fs::copy_file(std::string(ATV_BINARY_DIR) + "/src/app/AtualizarVersao.exe",
                      shop + "/AtualizarVersao.exe");
        std::ofstream(shop + "/Vestra.exe", std::ios::binary)
            << "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho old >> Vestra.started\n";
        host("chmod +x '" + shop + "/Vestra.exe'");
    }

    void writeIni(int port, const std::string& bdados = "", const std::string& atualizador = "")
    {
        std::ofstream(shop + "/Corvanta.ini")
            << "[BDados]\n"
            << (bdados.empty() ? "Tipo=Standard\nCaminho=" + data + "\n" : bdados)
            << "[Atualizador]\nServidor=127.0.0.1\nPorta=" << port << "\nSenha=" << kPassword
            << "\nSenhaAlternativa=quartz57\n"
            << atualizador;
    }

    ProgramRun update() { return RunProgram(shop + "/AtualizarVersao.exe", shop); }

    // The relaunched program runs detached: wait for its note.
    std::string started()
    {
        for (int i = 0; i < 100 && !fs::exists(shop + "/Vestra.started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ReadFile(shop + "/Vestra.started");
    }

    double count(const std::string& table)
    {
        TDatabase db;
        db.Params = {"PATH=" + data};
        db.setConnected(true);
        TQuery q;
        q.DatabaseName = db.DatabaseName;
        q.SQL.Add("SELECT COUNT(*) N FROM " + table);
        q.Open();
        return q.FieldByName("N").AsFloat();
    }
};

// The same reference data as the Linux program's run leaves.
TEST_F(WindowsUpdateRun, FullRunOnTheEmbeddedDatabase)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server, kUser, kPassword);
    writeIni(ftp.port());
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Problemas"), std::string::npos) << run.output;
    EXPECT_EQ(started().rfind("Vestra 2.7 (demo) started", 0), 0u);
    EXPECT_NE(ReadFile(shop + "/Vestra.bkp").find("echo old"), std::string::npos);
    for (const char* gone : {"Vestra.zip", "TabelasVestra.zip", "MunicipiosIBGE.zip", "Vestra.db"})
        EXPECT_FALSE(fs::exists(shop + "/" + gone)) << gone;
    // The program delivered as VESTRA.EXE takes the configured name's letter case.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(shop))
        names.insert(entry.path().filename().string());
    EXPECT_TRUE(names.count("Vestra.exe"));
    EXPECT_FALSE(names.count("VESTRA.EXE"));
    EXPECT_EQ(count("MunicipiosIBGE"), 42);
    EXPECT_GT(count("Transparencia"), 0);
    EXPECT_GT(count("CodigosSefaz"), 0);
    EXPECT_EQ(count("Cad_ICMS"), 27);
    EXPECT_GT(count("CadastroIcms"), 0);
}

TEST_F(WindowsUpdateRun, ServerUnreachableShowsOneMessageAndTouchesNothing)
{
    writeIni(1); // nothing listens on port 1
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(countOf(run.output, "] Information: "), 1) << run.output;
    EXPECT_NE(run.output.find("Falha na conex\xC3\xA3o"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shop + "/Vestra.exe"));
    EXPECT_FALSE(fs::exists(shop + "/Vestra.bkp"));
}

// After a first update, the program's package disappears from the server: its message,
// the backup back in place, one message for every later package, and the
// program of the first update started again.
TEST_F(WindowsUpdateRun, MissingProgramPackageRestoresTheBackup)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server, kUser, kPassword);
    writeIni(ftp.port());
    ASSERT_EQ(update().status, 0);
    started();
    fs::remove(shop + "/Vestra.started");
    fs::remove(server + "/Web/Download/Vestra.zip");
    // The catalogue of the last update is still at hand.
    host("cd '" + shop + "' && unzip -q -o '" + server + "/Web/Download/TabelasVestra.zip'");

    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output; // the program started, but packages failed
    EXPECT_NE(run.output.find("Problemas ao descarregar arquivo \"Vestra.zip\""), std::string::npos)
        << run.output;
    EXPECT_EQ(countOf(run.output, "Problemas ao descarregar arquivo"), 6) << run.output;
    EXPECT_EQ(started().rfind("Vestra 2.7 (demo) started", 0), 0u);
    EXPECT_FALSE(fs::exists(shop + "/Vestra.bkp"));
}

// The signed package list with the Windows programs: the vendor's tool
// makes the key and publishes, a first run accepts version 3, and the same
// packages under an older list are all refused like failed downloads; the
// program of the first update is kept, and so is the record of version 3.
TEST_F(WindowsUpdateRun, AReplayedOlderPackageListIsRefused)
{
    const std::string atv = std::string(ATV_BINARY_DIR) + "/tools/atv/atv.exe";
    const std::string secret = dir.path("vendor.key");
    const ProgramRun keygen = RunProgram(atv, dir.path(), "", 120, {"keygen", secret});
    ASSERT_EQ(keygen.status, 0) << keygen.output;
    const std::string publicKey = keygen.output.substr(0, 64);
    const auto publish = [&](const char* version) {
        const ProgramRun run = RunProgram(atv, dir.path(), "", 120,
                                          {"publish", server + "/Web/Download", "--key", secret, "--version",
                                           version, "--valid-days", "1"});
        ASSERT_EQ(run.status, 0) << run.output;
    };
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server, kUser, kPassword);
    writeIni(ftp.port(), "", "ChavePublica=" + publicKey + "\n");
    publish("3");
    ASSERT_EQ(update().status, 0);
    EXPECT_EQ(ReadFile(shop + "/Pacotes.versao"), "3\n");
    started();
    fs::remove(shop + "/Vestra.started");
    // The catalogue of the last update is still at hand.
    host("cd '" + shop + "' && unzip -q -o '" + server + "/Web/Download/TabelasVestra.zip'");

    publish("2");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_EQ(countOf(run.output, "Problemas ao descarregar arquivo"), 6) << run.output;
    EXPECT_EQ(started().rfind("Vestra 2.7 (demo) started", 0), 0u);
    EXPECT_FALSE(fs::exists(shop + "/Vestra.bkp"));
    EXPECT_EQ(ReadFile(shop + "/Pacotes.versao"), "3\n");
    EXPECT_NE(ReadFile(shop + "/AtualizarVersao.log").find("its version 2 is older than version 3"),
              std::string::npos);
}

// No Firebird client on the workstation: the engine's error naming the
// library in the error box, where the program goes on as with any database
// error (the packages arrive, nothing is started), instead of dying.
TEST_F(WindowsUpdateRun, InterbaseWithoutAFirebirdClientIsAClearError)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server, kUser, kPassword);
    writeIni(ftp.port(), "Tipo=Interbase\nCaminho=127.0.0.1/3050:C:\\Dados\\Vestra.fdb\n");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(
                  "] Error: The Firebird client library (fbclient.dll or gds32.dll) could not be loaded"),
              std::string::npos)
        << run.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(shop + "/Vestra.started"));
}

} // namespace
