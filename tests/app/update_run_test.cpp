// The whole update run: the real AtualizarVersao program started in a shop
// folder against real FTP servers holding the demo packages, on the
// embedded database and on the Firebird test server. Messages are read from
// the console Ui's output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/engine/database.h"
#include "db/engine/query.h"
#include "firebird_db.h"
#include "ftp_server.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kUser = "etlsvkvj3";
const std::string kPassword = "e2e-Pw-71";
const std::string kConnectionFailed = "Falha na conex\xC3\xA3o, verifique a conex\xC3\xA3o com a Internet e tente novamente.";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// The seven packages, made once per test process from data/demo by the
// demo's own script, and removed when the process ends.
const fs::path& demoPackages()
{
    struct Made {
        fs::path dir = fs::temp_directory_path() / ("atv-e2e-packages-" + std::to_string(::getpid()));
        Made()
        {
            fs::remove_all(dir);
            const std::string command = std::string(ATV_SOURCE_DIR) + "/scripts/make-demo-packages '" +
                                        dir.string() + "' '" + ATV_BINARY_DIR + "/tools/atv/atv'";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make the demo packages");
        }
        ~Made()
        {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    };
    static const Made made;
    return made.dir;
}

// The FTP server of the truncation test: a cut transfer of one file.
class TruncatingServer {
public:
    TruncatingServer(const std::string& root, const std::string& cutName)
    {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const std::string script = std::string(ATV_SOURCE_DIR) + "/tests/app/truncating_ftpd.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), kUser.c_str(), kPassword.c_str(),
                    cutName.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("the truncating FTP server did not start");
        port_ = std::stoi(line.substr(5));
    }
    ~TruncatingServer()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class UpdateRunTest : public ::testing::Test {
protected:
    ScratchDir dir;
    fs::path shop = dir.path("loja");
    fs::path data = dir.path("dados");
    fs::path server = dir.path("servidor");

    void SetUp() override
    {
        fs::create_directories(shop);
        fs::create_directories(data);
        fs::copy(demoPackages(), server, fs::copy_options::recursive);
        fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
        fs::copy_file(std::string(ATV_BINARY_DIR) + "/src/app/AtualizarVersao", shop / "AtualizarVersao");
        installProgram("old");
    }

    // A business program that notes in Vestra.started which version ran.
    void installProgram(const std::string& version)
    {
        std::ofstream(shop / "Vestra.exe") << "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho " << version
                                           << " >> Vestra.started\n";
        fs::permissions(shop / "Vestra.exe", fs::perms::owner_all);
    }

    void writeIni(int port, const std::string& bdados = "", const std::string& senha = kPassword,
                  const std::string& senhaAlternativa = "quartz57", const std::string& atualizador = "")
    {
        std::ofstream(shop / "Corvanta.ini")
            << "[BDados]\n"
            << (bdados.empty() ? "Tipo=Standard\nCaminho=" + data.string() + "\n" : bdados)
            << "[Atualizador]\nServidor=127.0.0.1\nPorta=" << port << "\nSenha=" << senha
            << "\nSenhaAlternativa=" << senhaAlternativa << "\n" << atualizador;
    }

    ProgramRun update(const std::string& input = "")
    {
        return RunProgram((shop / "AtualizarVersao").string(), shop.string(), input);
    }

    // The relaunched program runs detached: wait for its note.
    std::string started()
    {
        for (int i = 0; i < 100 && !fs::exists(shop / "Vestra.started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return readFile(shop / "Vestra.started");
    }

    void expectStartedOnce(const std::string& note)
    {
        const std::string notes = started();
        EXPECT_EQ(notes.rfind(note, 0), 0u) << notes;
        EXPECT_EQ(countOf(notes, "\n"), 1) << notes;
    }

    double count(TDatabase& db, const std::string& table)
    {
        TQuery q;
        q.DatabaseName = db.DatabaseName;
        q.SQL.Add("SELECT COUNT(*) N FROM " + table);
        q.Open();
        return q.FieldByName("N").AsFloat();
    }

    void expectUpdatedShop(const ProgramRun& run)
    {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Problemas"), std::string::npos) << run.output;
        expectStartedOnce("Vestra 2.7 (demo) started");
        EXPECT_NE(readFile(shop / "Vestra.exe").find("Vestra 2.7 (demo)"), std::string::npos);
        EXPECT_NE(readFile(shop / "Vestra.bkp").find("echo old"), std::string::npos);
        for (const char* present : {"ChatCorvanta.exe", "ssleay32.dll", "libeay32.dll"})
            EXPECT_TRUE(fs::exists(shop / present)) << present;
        for (const char* gone : {"VESTRA.EXE", "Vestra.zip", "TabelasVestra.zip", "MunicipiosIBGE.zip",
                                 "MunicipiosIBGE.db", "MunicipiosIBGE.PX", "Transparencia.zip", "Transparencia.db",
                                 "CodigosSefaz.zip", "CodigosSefaz.db", "DLLIndy.zip", "ChatCorvanta.zip",
                                 "Vestra.db", "AtualizarVersao.exe"})
            EXPECT_FALSE(fs::exists(shop / gone)) << gone;
    }

    void expectReferenceData(TDatabase& db)
    {
        EXPECT_EQ(count(db, "MunicipiosIBGE"), 42);
        EXPECT_GT(count(db, "Transparencia"), 0);
        EXPECT_GT(count(db, "CodigosSefaz"), 0);
        EXPECT_EQ(count(db, "Cad_ICMS"), 27);
        EXPECT_GT(count(db, "CadastroIcms"), 0);
    }
};

TEST_F(UpdateRunTest, FullRunOnTheEmbeddedDatabaseWithEitherServer)
{
    for (const auto kind : {FtpServer::Kind::Pyftpdlib, FtpServer::Kind::Vsftpd}) {
        SCOPED_TRACE(kind == FtpServer::Kind::Pyftpdlib ? "pyftpdlib" : "vsftpd");
        fs::remove_all(data);
        fs::create_directories(data);
        fs::remove(shop / "Vestra.started");
        fs::remove(shop / "Vestra.bkp");
        installProgram("old");
        FtpServer ftp(kind, server.string(), kUser, kPassword);
        writeIni(ftp.port());
        expectUpdatedShop(update());

        TDatabase db;
        db.Params = {"PATH=" + data.string()};
        db.setConnected(true);
        expectReferenceData(db);
    }
}

TEST_F(UpdateRunTest, FullRunOnTheFirebirdServerAndASecondRunImportsNothingNew)
{
    const FirebirdTestDatabase fb = CreateFirebirdTestDatabase();
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    std::ofstream(shop / "Corvanta.ini")
        << "[BDados]\nTipo=Interbase\nCaminho=" << fb.serverName << "\n[Atualizador]\nServidor=127.0.0.1\nPorta="
        << ftp.port() << "\nSenha=" << kPassword << "\nSenhaInterbase=" << fb.password << "\n";
    expectUpdatedShop(update());
    {
        TDatabase db;
        SetUpFirebirdConnection(db, fb);
        db.setConnected(true);
        expectReferenceData(db);
    }

    const ProgramRun again = update();
    EXPECT_EQ(again.status, 0) << again.output;
    TDatabase db;
    SetUpFirebirdConnection(db, fb);
    db.setConnected(true);
    expectReferenceData(db);  // still 42 municipalities and 27 state rows
}

TEST_F(UpdateRunTest, ServerUnreachableShowsOneMessageAndTouchesNothing)
{
    writeIni(1);  // nothing listens on port 1
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(countOf(run.output, "] Information: "), 1) << run.output;
    EXPECT_NE(run.output.find(kConnectionFailed), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shop / "Vestra.exe"));
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(shop / "Vestra.started"));
}

TEST_F(UpdateRunTest, TheSecondPasswordLogsInWhenTheFirstIsRefused)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port(), "", "wrong-password", kPassword);
    const ProgramRun run = update();
    expectUpdatedShop(run);
    EXPECT_EQ(run.output.find(kPassword), std::string::npos);
}

TEST_F(UpdateRunTest, PresentLibrariesSkipPackage4AndAPresentChatProgramIsReplaced)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    std::ofstream(shop / "ssleay32.dll") << "the shop's own library";
    std::ofstream(shop / "ChatCorvanta.exe") << "old chat";
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(shop / "ssleay32.dll"), "the shop's own library");
    EXPECT_FALSE(fs::exists(shop / "libeay32.dll"));  // DLLIndy.zip neither fetched nor extracted
    EXPECT_NE(readFile(shop / "ChatCorvanta.exe").find("ChatCorvanta (demo)"), std::string::npos);
    EXPECT_EQ(run.output.find("Problemas"), std::string::npos) << run.output;
}

// After a first update, package 1 disappears from the server: its message,
// the backup restored, then one message for every later package attempted
// (the client is logged out), and still the schema check and the relaunch.
TEST_F(UpdateRunTest, MissingProgramPackageRestoresTheBackupAndReportsEveryLaterPackage)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    ASSERT_EQ(update().status, 0);
    expectStartedOnce("Vestra 2.7 (demo) started");
    fs::remove(shop / "Vestra.started");
    fs::remove(server / "Web/Download/Vestra.zip");
    // The catalogue of the last update is still at hand.
    ASSERT_EQ(std::system(("cd '" + shop.string() + "' && unzip -q -o '" + (server / "Web/Download/TabelasVestra.zip").string() + "'").c_str()), 0);

    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string expected =
        "Problemas ao descarregar arquivo \"Vestra.zip\"\n"
        "Problemas ao descarregar arquivo \"TabelasVestra.zip\"\n"
        "Problemas ao descarregar arquivo \"MunicipiosIBGE.zip\"\n"
        "Problemas ao descarregar arquivo ChatCorvanta.zip\"\n"
        "Problemas ao descarregar arquivo \"Transparencia.zip\"\n"
        "Problemas ao descarregar arquivo \"CodigosSefaz.zip\"\n";
    std::string messages;
    for (std::size_t pos = 0; (pos = run.output.find("Information: ", pos)) != std::string::npos;) {
        pos += 13;
        messages += run.output.substr(pos, run.output.find('\n', pos) + 1 - pos);
    }
    EXPECT_EQ(messages, expected) << run.output;
    expectStartedOnce("Vestra 2.7 (demo) started");  // the program of the first update, back from its backup
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
}

TEST_F(UpdateRunTest, APackageCutByA426ReplyIsReportedAsFailed)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    ASSERT_EQ(update().status, 0);  // reference tables filled: a later cut package harms nothing
    fs::remove(shop / "Vestra.started");

    TruncatingServer cutting(server.string(), "Transparencia.zip");
    writeIni(cutting.port());
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"Transparencia.zip\"\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"CodigosSefaz.zip\"\n"),
              std::string::npos)
        << run.output;
    expectStartedOnce("Vestra 2.7 (demo) started");
}

// With the vendor's public key in the settings a package counts only with
// its valid signature: one changed after signing is reported like a failed
// download and never extracted.
TEST_F(UpdateRunTest, WithTheVendorsKeyOnlySignedPackagesAreInstalled)
{
    const std::string atv = std::string(ATV_BINARY_DIR) + "/tools/atv/atv";
    const std::string secret = dir.path("vendor.key");
    std::FILE* keygen = ::popen((atv + " keygen '" + secret + "'").c_str(), "r");
    ASSERT_NE(keygen, nullptr);
    char publicKey[80] = {};
    ASSERT_NE(std::fgets(publicKey, sizeof publicKey, keygen), nullptr);
    ASSERT_EQ(::pclose(keygen), 0);
    ASSERT_EQ(std::system((atv + " sign '" + secret + "' '" + (server / "Web/Download").string() + "'/*.zip").c_str()), 0);

    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port(), "", kPassword, "quartz57", std::string("ChavePublica=") + publicKey);
    expectUpdatedShop(update());
    EXPECT_FALSE(fs::exists(shop / "Vestra.zip.sig"));
    fs::remove(shop / "Vestra.started");

    std::ofstream(server / "Web/Download/CodigosSefaz.zip", std::ios::binary | std::ios::app) << "tampered";
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(countOf(run.output, "Information: "), 1) << run.output;
    EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"CodigosSefaz.zip\"\n"),
              std::string::npos)
        << run.output;
    expectStartedOnce("Vestra 2.7 (demo) started");
}

TEST_F(UpdateRunTest, AnErrorInTheSchemaCheckIsShownAndNothingIsStarted)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port(), "Tipo=Standard\nCaminho=" + (data / "missing").string() + "\n");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_GE(countOf(run.output, "] Error: "), 2) << run.output;  // at creation, and ending the run
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(shop / "Vestra.started"));
    EXPECT_TRUE(fs::exists(shop / "VESTRA.EXE"));  // extracted, but the run ended before the rename
}

}  // namespace
