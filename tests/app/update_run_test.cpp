// The whole update run: the real AtualizarVersao program started in a shop
// folder against real FTP servers holding the demo packages, on the
// embedded database and on the Firebird test server. Messages are read from
// the console Ui's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "db/engine/database.h"
#include "db/engine/query.h"
#include "firebird_db.h"
#include "ftp_server.h"
#include "independent_paradox_reader.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "test_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kUser = "etlsvkvj3";
const std::string kPassword = "e2e-Pw-71";
const std::string kConnectionFailed =
    "Falha na conex\xC3\xA3o, verifique a conex\xC3\xA3o com a Internet e tente novamente.";

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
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

// The FTP server of faults no real server shows on demand (faulty_ftpd.py):
// one file cut short by a 426 reply, or never answered.
class FaultyServer {
public:
    enum class Fault { Cut, Stall };

    FaultyServer(const std::string& root, Fault fault, const std::string& fileName)
        : server_({.args = {"/usr/bin/python3", std::string(ATV_SOURCE_DIR) + "/tests/app/faulty_ftpd.py",
                            root, kUser, kPassword, fault == Fault::Cut ? "cut" : "stall", fileName},
                   .capture = Capture::Output})
    {
        const std::string line = server_.readLine(std::chrono::seconds(60));
        if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("the faulty FTP server did not start");
        port_ = std::stoi(line.substr(5));
    }
    ~FaultyServer() { server_.stop(); }
    int port() const { return port_; }

private:
    Process server_;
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
        WriteFile(shop / "Vestra.exe",
                  "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho " + version + " >> Vestra.started\n");
        fs::permissions(shop / "Vestra.exe", fs::perms::owner_all);
    }

    void writeIni(int port, const std::string& bdados = "", const std::string& senha = kPassword,
                  const std::string& senhaAlternativa = "quartz57", const std::string& atualizador = "")
    {
        WriteFile(shop / "Corvanta.ini",
                  "[BDados]\n" +
                      (bdados.empty() ? "Tipo=Standard\nCaminho=" + data.string() + "\n" : bdados) +
                      "[Atualizador]\nServidor=127.0.0.1\nPorta=" + std::to_string(port) +
                      "\nSenha=" + senha + "\nSenhaAlternativa=" + senhaAlternativa + "\n" + atualizador);
    }

    ProgramRun update(const std::string& input = "", const ProgramFaults& faults = {})
    {
        return RunProgram((shop / "AtualizarVersao").string(), shop.string(), input, 120, {}, faults);
    }

    fs::path package(const std::string& name) const { return server / "Web/Download" / name; }

    std::string runLog() const { return ReadFile(shop / "AtualizarVersao.log"); }

    // A whole update, after which the shop's program is an old one again:
    // reference tables filled, so a later run that misses a package harms
    // no data, and a program started afterwards tells which one it was.
    void updateOnceThenInstallAnOldProgram(int port)
    {
        writeIni(port);
        ASSERT_EQ(update().status, 0);
        expectStartedOnce("Vestra 2.7 (demo) started");
        fs::remove(shop / "Vestra.started");
        installProgram("old");
    }

    // The catalogue of the last update at hand, for runs whose package
    // failures leave them without a new one.
    void keepTheCatalogue()
    {
        const std::string command =
            "cd '" + shop.string() + "' && unzip -q -o '" + package("TabelasVestra.zip").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void expectProgram(const std::string& note)
    {
        EXPECT_NE(ReadFile(shop / "Vestra.exe").find(note), std::string::npos)
            << ReadFile(shop / "Vestra.exe");
        EXPECT_TRUE((fs::status(shop / "Vestra.exe").permissions() & fs::perms::owner_exec) !=
                    fs::perms::none);
        EXPECT_FALSE(fs::exists(shop / "VESTRA.EXE"));
    }

    // The relaunched program runs detached: wait for its note.
    std::string started()
    {
        for (int i = 0; i < 100 && !fs::exists(shop / "Vestra.started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ReadFile(shop / "Vestra.started");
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
        EXPECT_NE(ReadFile(shop / "Vestra.exe").find("Vestra 2.7 (demo)"), std::string::npos);
        EXPECT_NE(ReadFile(shop / "Vestra.bkp").find("echo old"), std::string::npos);
        for (const char* present : {"ChatCorvanta.exe", "ssleay32.dll", "libeay32.dll"})
            EXPECT_TRUE(fs::exists(shop / present)) << present;
        for (const char* gone :
             {"VESTRA.EXE", "Vestra.zip", "TabelasVestra.zip", "MunicipiosIBGE.zip", "MunicipiosIBGE.db",
              "MunicipiosIBGE.PX", "Transparencia.zip", "Transparencia.db", "CodigosSefaz.zip",
              "CodigosSefaz.db", "DLLIndy.zip", "ChatCorvanta.zip", "Vestra.db", "AtualizarVersao.exe"})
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
        // Every table the run wrote, read by a reader of its own.
        int tables = 0;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().extension() == ".db") {
                ++tables;
                EXPECT_EQ(CheckTableIndependently(entry.path().string()).faults, std::vector<std::string>{})
                    << entry.path();
            }
        EXPECT_GT(tables, 20);
    }
}

TEST_F(UpdateRunTest, FullRunOnTheFirebirdServerAndASecondRunImportsNothingNew)
{
    const FirebirdTestDatabase fb = CreateFirebirdTestDatabase();
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    WriteFile(shop / "Corvanta.ini",
              "[BDados]\nTipo=Interbase\nCaminho=" + fb.serverName +
                  "\n[Atualizador]\nServidor=127.0.0.1\nPorta=" + std::to_string(ftp.port()) +
                  "\nSenha=" + kPassword + "\nSenhaInterbase=" + fb.password + "\n");
    expectUpdatedShop(update());
    {
        TDatabase db;
        SetUpFirebirdConnection(db, fb);
        db.setConnected(true);
        expectReferenceData(db);
    }

    const ProgramRun again = update();
    EXPECT_EQ(again.status, 0) << again.output;
    const std::string log = runLog();
    EXPECT_NE(log.find("database Interbase\n"), std::string::npos) << log;
    const std::string lastCheck = log.substr(log.rfind("schema check done"));
    EXPECT_EQ(lastCheck.substr(0, lastCheck.find('\n')),
              "schema check done: 0 tables created, 0 columns added, 0 rows imported, 0 rows converted");
    TDatabase db;
    SetUpFirebirdConnection(db, fb);
    db.setConnected(true);
    expectReferenceData(db); // still 42 municipalities and 27 state rows
}

TEST_F(UpdateRunTest, AnotherUserGetsItsOwnPackagesFromItsFolderAndTheLibrariesAndChatFromTheWebFolder)
{
    fs::create_directories(server / "Pagina/Download");
    for (const char* own :
         {"Vestra.zip", "TabelasVestra.zip", "MunicipiosIBGE.zip", "Transparencia.zip", "CodigosSefaz.zip"})
        fs::rename(package(own), server / "Pagina/Download" / own);
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), "loja7", kPassword);
    writeIni(ftp.port(), "", kPassword, "quartz57", "Usuario=loja7\n");
    expectUpdatedShop(update());
}

TEST_F(UpdateRunTest, ServerUnreachableShowsOneMessageAndTouchesNothing)
{
    writeIni(1); // nothing listens on port 1
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(countOf(run.output, "] Information: "), 1) << run.output;
    EXPECT_NE(run.output.find(kConnectionFailed), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shop / "Vestra.exe"));
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(shop / "Vestra.started"));
}

// Packages are extracted into the program's folder and the clean-up deletes
// delivered tables there by name: shop tables in it are refused before the
// server is even asked, the folder's name given or left as ".".
TEST_F(UpdateRunTest, TablesInTheProgramsFolderAreRefusedBeforeAnythingIsFetched)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    for (const std::string caminho : {shop.string(), std::string(".")}) {
        writeIni(ftp.port(), "Tipo=Standard\nCaminho=" + caminho + "\n");
        const ProgramRun run = update();
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("Caminho, em Corvanta.ini"), std::string::npos) << run.output;
        for (const char* fetched : {"Vestra.bkp", "TabelasVestra.zip", "Vestra.db", "MunicipiosIBGE.db"})
            EXPECT_FALSE(fs::exists(shop / fetched)) << fetched;
    }
}

// The record of the run: one dated line per event, no password in it.
TEST_F(UpdateRunTest, TheSecondPasswordLogsInWhenTheFirstIsRefusedAndTheLogTellsTheRun)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port(), "", "wrong-password", kPassword);
    const ProgramRun run = update();
    expectUpdatedShop(run);
    EXPECT_EQ(run.output.find(kPassword), std::string::npos);

    const std::string log = runLog();
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong-password"), std::string::npos) << log;
    const char* const events[] = {
        "start: Atualizar vers\xC3\xA3o v 2.7, database Standard\n",
        "log-in with the first password failed: ",
        "logged in with the second password\n",
        "moved Vestra.exe aside as Vestra.bkp\n",
        "package Vestra.zip: downloaded, ",
        "extracted DLLIndy.zip, 2 entries\n",
        "package CodigosSefaz.zip: downloaded, ",
        "extracted Vestra.zip, 1 entry\n",
        "put VESTRA.EXE in place as Vestra.exe\n",
        "schema check done: ",
        "started Vestra.exe\n",
        "exit status 0\n",
    };
    std::size_t at = 0;
    for (const char* event : events) {
        const auto found = log.find(event, at);
        EXPECT_NE(found, std::string::npos) << event << "\n" << log;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(log.find(" tables created, 0 columns added, 83 rows imported, 27 rows converted\n"),
              std::string::npos)
        << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.size() > 20 && line[4] == '-' && line[10] == ' ' && line[13] == ':', true) << line;
    }
}

TEST_F(UpdateRunTest, TheLogKeepsUnderItsBoundAndOneThatCannotBeWrittenStopsNothing)
{
    writeIni(1);
    std::string old = "the oldest line\n";
    for (int i = 0; i < 20000; ++i)
        old += "2026-01-01 00:00:00 an event of an earlier run, number " + std::to_string(i) + "\n";
    WriteFile(shop / "AtualizarVersao.log", old);
    ASSERT_GT(fs::file_size(shop / "AtualizarVersao.log"), 1024u * 1024u - 100);
    EXPECT_EQ(update().status, 2);
    const std::string log = runLog();
    EXPECT_LT(log.size(), 1024u * 1024u);
    EXPECT_EQ(log.find("the oldest line"), std::string::npos);
    EXPECT_NE(log.find("number 19999\n"), std::string::npos);
    EXPECT_NE(log.rfind("exit status 2\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 14), "exit status 2\n");

    fs::remove(shop / "AtualizarVersao.log");
    fs::create_directory(shop / "AtualizarVersao.log");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(kConnectionFailed), std::string::npos) << run.output;
}

TEST_F(UpdateRunTest, TheLibraryPackageIsSkippedWhenTheLibrariesArePresentAndAPresentChatProgramIsReplaced)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    // Named as a Windows shop may have them: the same files there.
    WriteFile(shop / "SSLEAY32.DLL", "the shop's own library");
    WriteFile(shop / "chatcorvanta.exe", "old chat");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(shop / "SSLEAY32.DLL"), "the shop's own library");
    EXPECT_FALSE(fs::exists(shop / "libeay32.dll")); // DLLIndy.zip neither fetched nor extracted
    EXPECT_FALSE(fs::exists(shop / "chatcorvanta.exe"));
    EXPECT_NE(ReadFile(shop / "ChatCorvanta.exe").find("ChatCorvanta (demo)"), std::string::npos);
    EXPECT_EQ(run.output.find("Problemas"), std::string::npos) << run.output;
    EXPECT_NE(runLog().find("package DLLIndy.zip: skipped, ssleay32.dll is present\n"), std::string::npos);
}

// After a first update, the program package disappears from the server: its
// message, the backup restored, then one message for every later package
// attempted (the client is logged out), and still the schema check and the
// relaunch, with the status of a run whose packages failed.
TEST_F(UpdateRunTest, AMissingProgramPackageRestoresTheBackupAndEveryLaterPackageIsReported)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    ASSERT_EQ(update().status, 0);
    expectStartedOnce("Vestra 2.7 (demo) started");
    fs::remove(shop / "Vestra.started");
    fs::remove(package("Vestra.zip"));
    keepTheCatalogue();

    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output;
    const std::string expected = "Problemas ao descarregar arquivo \"Vestra.zip\"\n"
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
    expectStartedOnce("Vestra 2.7 (demo) started"); // the program of the first update, back from its backup
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
    EXPECT_NE(runLog().find("exit status 3\n"), std::string::npos);
}

// The program package arrives whole, a later package fails and restores the
// old program: the new one, delivered as VESTRA.EXE, still takes its place.
TEST_F(UpdateRunTest, AProgramDeliveredInCapitalsReplacesAnOldProgramRestoredByALaterFailure)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    updateOnceThenInstallAnOldProgram(ftp.port());
    fs::remove(package("MunicipiosIBGE.zip"));

    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"MunicipiosIBGE.zip\"\n"),
              std::string::npos)
        << run.output;
    expectProgram("Vestra 2.7 (demo)");
    expectStartedOnce("Vestra 2.7 (demo) started");
}

// Whatever the download's failure, its partial file is gone before the
// extraction: a program package holding the program whole in its first
// half never delivers it when cut there, or when the disk fills up.
TEST_F(UpdateRunTest, AFailedPackageIsNeverExtracted)
{
    const std::string padded = "import os, zipfile, sys\n"
                               "src, dst = sys.argv[1], sys.argv[2]\n"
                               "with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, 'w') as b:\n"
                               "    b.writestr(a.infolist()[0], a.read(a.infolist()[0]))\n"
                               "    b.writestr('padding.bin', os.urandom(3 * 1024 * 1024))\n";
    WriteFile(dir.path("pad.py"), padded);
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "cut by a 426 reply");
        {
            FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
            updateOnceThenInstallAnOldProgram(ftp.port());
        }
        keepTheCatalogue();
        const fs::path original = dir.path("Vestra.zip");
        fs::copy_file(package("Vestra.zip"), original, fs::copy_options::overwrite_existing);
        ASSERT_EQ(std::system(("python3 '" + dir.path("pad.py") + "' '" + original.string() + "' '" +
                               package("Vestra.zip").string() + "'")
                                  .c_str()),
                  0);

        ProgramRun run;
        if (diskFull) {
            FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
            writeIni(ftp.port());
            ProgramFaults faults;
            faults.fileSizeLimit = 1024 * 1024;
            run = update("", faults);
        } else {
            FaultyServer cutting(server.string(), FaultyServer::Fault::Cut, "Vestra.zip");
            writeIni(cutting.port());
            run = update();
        }
        fs::copy_file(original, package("Vestra.zip"), fs::copy_options::overwrite_existing);

        // A transfer the updater gave up on its side (the disk full) still
        // ends with the server's completion reply, which the log-out of the
        // failure handler must not take for its own: the run goes on to its
        // end, the disk is not left full and the old program is started.
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"Vestra.zip\"\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Abort"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("426"), std::string::npos) << "no reply text shown\n" << run.output;
        EXPECT_FALSE(fs::exists(shop / "Vestra.zip"));
        expectProgram("echo old");
        expectStartedOnce("old");
        EXPECT_NE(runLog().find("package Vestra.zip: failed, "), std::string::npos);
        fs::remove(shop / "Vestra.started");
    }
}

// A run killed after it moved the program aside (here while the server
// holds back the program package) leaves no program file; the next run
// puts the backup back before it connects, whether or not it then reaches
// the server.
TEST_F(UpdateRunTest, AProgramLeftAsideByAKilledRunIsPutBackByTheNextRun)
{
    {
        FaultyServer stalling(server.string(), FaultyServer::Fault::Stall, "Vestra.zip");
        writeIni(stalling.port());
        ProgramFaults faults;
        faults.killWhen = [&] { return fs::exists(shop / "Vestra.bkp") && !fs::exists(shop / "Vestra.exe"); };
        const ProgramRun killed = update("", faults);
        ASSERT_TRUE(killed.killed) << killed.output;
    }
    ASSERT_FALSE(fs::exists(shop / "Vestra.exe"));

    writeIni(1);
    const ProgramRun unreachable = update();
    EXPECT_EQ(unreachable.status, 2) << unreachable.output;
    expectProgram("echo old");
    EXPECT_FALSE(fs::exists(shop / "Vestra.bkp"));
    EXPECT_NE(runLog().find("restored Vestra.exe from Vestra.bkp\n"), std::string::npos) << runLog();

    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    expectUpdatedShop(update());
}

TEST_F(UpdateRunTest, ARunRemovesTheTemporaryFilesOfAnInterruptedExtraction)
{
    fs::create_directories(shop / "Gatilhos" / "PAF");
    const fs::path stale[] = {shop / ".atv-0123456789ab.tmp",
                              shop / "Gatilhos" / "PAF" / ".atv-ffffffffffff.tmp"};
    const fs::path kept[] = {shop / ".atv-0123.tmp", shop / "atv-0123456789ab.tmp", shop / "notas.tmp"};
    for (const auto& f : stale)
        WriteFile(f, "part of an entry");
    for (const auto& f : kept)
        WriteFile(f, "the shop's own");
    writeIni(1);
    EXPECT_EQ(update().status, 2);
    for (const auto& f : stale)
        EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept)
        EXPECT_TRUE(fs::exists(f)) << f;
}

TEST_F(UpdateRunTest, APackageCutByA426ReplyIsReportedAsFailed)
{
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port());
    ASSERT_EQ(update().status, 0); // reference tables filled: a later cut package harms nothing
    fs::remove(shop / "Vestra.started");

    FaultyServer cutting(server.string(), FaultyServer::Fault::Cut, "Transparencia.zip");
    writeIni(cutting.port());
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output;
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
    const ProcessResult keygen =
        RunProcess({.args = {atv, "keygen", secret}, .capture = Capture::Output}, std::chrono::minutes(2));
    ASSERT_EQ(keygen.status, 0);
    const std::string publicKey = keygen.output.substr(0, keygen.output.find('\n'));
    ASSERT_EQ(
        std::system(
            (atv + " sign '" + secret + "' '" + (server / "Web/Download").string() + "'/*.zip").c_str()),
        0);

    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    writeIni(ftp.port(), "", kPassword, "quartz57", "ChavePublica=" + publicKey + "\n");
    expectUpdatedShop(update());
    EXPECT_FALSE(fs::exists(shop / "Vestra.zip.sig"));
    fs::remove(shop / "Vestra.started");

    AppendFile(package("CodigosSefaz.zip"), "tampered");
    const ProgramRun run = update();
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_EQ(countOf(run.output, "Information: "), 1) << run.output;
    EXPECT_NE(run.output.find("Information: Problemas ao descarregar arquivo \"CodigosSefaz.zip\"\n"),
              std::string::npos)
        << run.output;
    expectStartedOnce("Vestra 2.7 (demo) started");
}

// An error that ends the run after the program was moved aside puts a
// program back before the error box: the new one when its package was
// extracted, the old one otherwise. Nothing is started.
TEST_F(UpdateRunTest, AnErrorAfterTheBackupPutsAProgramBackBeforeItIsShown)
{
    struct Case {
        const char* what;
        bool emptyProgramPackage; // not an archive: its extraction ends the run
        bool missingDatabase;     // the schema check ends the run
        const char* program;
    };
    const Case cases[] = {
        {"the program package is no archive", true, false, "echo old"},
        {"the database cannot be opened", false, true, "Vestra 2.7 (demo)"},
    };
    FtpServer ftp(FtpServer::Kind::Pyftpdlib, server.string(), kUser, kPassword);
    const fs::path original = dir.path("Vestra.zip");
    fs::copy_file(package("Vestra.zip"), original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(shop / "Vestra.bkp");
        fs::remove(shop / "AtualizarVersao.log");
        installProgram("old");
        if (c.emptyProgramPackage) WriteFile(package("Vestra.zip"), "");
        writeIni(ftp.port(),
                 c.missingDatabase ? "Tipo=Standard\nCaminho=" + (data / "missing").string() + "\n" : "");
        const ProgramRun run = update();
        fs::copy_file(original, package("Vestra.zip"), fs::copy_options::overwrite_existing);

        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_GE(countOf(run.output, "] Error: "), 1) << run.output;
        expectProgram(c.program);
        const std::string log = runLog();
        const auto error = log.find(" error: ");
        EXPECT_NE(error, std::string::npos) << log;
        const auto inPlace = c.emptyProgramPackage ? log.find("restored Vestra.exe from Vestra.bkp\n")
                                                   : log.find("put VESTRA.EXE in place as Vestra.exe\n");
        EXPECT_LT(inPlace, error) << log;
        EXPECT_NE(log.find("exit status 1\n"), std::string::npos) << log;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(fs::exists(shop / "Vestra.started"));
    }
}

} // namespace
