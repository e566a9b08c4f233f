// The update run: log in, move the program aside, fetch the packages, log
// out, extract them, bring the database up to date, clean up and start the
// business program again.
#include "app/atualizar_versao.h"
#include "app/package_signature.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/process.h"

namespace {

constexpr const char* kStoredUserID = "etlsvkvj3";
constexpr const char* kConnectionFailed =
    "Falha na conex\xE3o, verifique a conex\xE3o com a Internet e tente novamente.";

// Removed from the program directory at the end, in this order, each only if present.
constexpr const char* kTemporaryFiles[] = {
    "AtualizarVersao.exe", "MunicipiosIBGE.zip", "MunicipiosIBGE.db", "MunicipiosIBGE.PX",
    "MunicipiosIBGE.XG0",  "MunicipiosIBGE.YG0", "ChatCorvanta.zip",  "Transparencia.zip",
    "Transparencia.db",    "Transparencia.PX",   "CodigosSefaz.zip",  "CodigosSefaz.db",
    "CodigosSefaz.PX",     "CodigosSefaz.XG0",   "CodigosSefaz.YG0",  "TabelasVestra.zip",
    "DLLIndy.zip",         "Gatilhos PAF.zip",   "Vestra.db",
};

}  // namespace

struct TFAtualizarVersao::TPackage {
    std::string remoteFile;
    std::string localName;
    std::string failureMessage;
    bool restoresBackup;
    std::string sistema;
};

void TFAtualizarVersao::Download()
{
    ui_.setCursor(TCursor::crHourGlass);
    bool continua = true;

    try {
        FTPVestra.Connect();
    } catch (const std::exception&) {
        FTPVestra.Password = settings_.SenhaAlternativa;
        try {
            FTPVestra.Connect();
        } catch (const std::exception&) {
            ui_.setCursor(TCursor::crDefault);
            ui_.showMessage(kConnectionFailed);
            continua = false;
            ui_.setExitStatus(exitServerUnreachable);
            ui_.closeWindow();
        }
    }

    if (continua) {
        const std::string sistema = ReadBDados("Sistema", "Vestra");
        const std::string programa = sistema + ".exe";
        const std::string backup = sistema + ".bkp";
        const std::string programDir = ExtractFilePath(ExecutablePath());

        // An old backup is only dropped when there is a program to take its
        // place: after an interrupted run it may be the only copy left.
        if (FileExists(backup) && FileExists(programa)) DeleteFile(backup);
        if (FileExists(sistema + ".zip")) DeleteFile(sistema + ".zip");
        if (FileExists(programa)) RenameFile(programa, backup);

        const std::string dir = FTPVestra.UserID == kStoredUserID ? "/Web/Download/" : "/Pagina/Download/";
        const auto message = [](const std::string& name) {
            return "Problemas ao descarregar arquivo \"" + name + "\"";
        };
        DownloadPackage({dir + sistema + ".zip", sistema + ".zip", message(sistema + ".zip"), true, sistema},
                        programDir);
        DownloadPackage({dir + "TabelasVestra.zip", "TabelasVestra.zip", message("TabelasVestra.zip"), true, sistema},
                        programDir);
        DownloadPackage({dir + "MunicipiosIBGE.zip", "MunicipiosIBGE.zip", message("MunicipiosIBGE.zip"), true,
                         sistema},
                        programDir);
        if (!FileExists("ssleay32.dll")) {
            DownloadPackage({"/Web/Download/DLLIndy.zip", "DLLIndy.zip", message("DLLIndy.zip"), true, sistema},
                            programDir);
            Extract(".\\DLLIndy.zip");
        }
        if (!FileExists("ChatCorvanta.exe") || DeleteFile("ChatCorvanta.exe")) {
            DownloadPackage({"/Web/Download/ChatCorvanta.zip", "ChatCorvanta.zip",
                             "Problemas ao descarregar arquivo ChatCorvanta.zip\"", false, sistema},
                            programDir);
            Extract(".\\ChatCorvanta.zip");
        }
        DownloadPackage({dir + "Transparencia.zip", "Transparencia.zip", message("Transparencia.zip"), false,
                         sistema},
                        programDir);
        DownloadPackage({dir + "CodigosSefaz.zip", "CodigosSefaz.zip", message("CodigosSefaz.zip"), false, sistema},
                        programDir);
        FTPVestra.Disconnect();

        Extract(".\\" + sistema + ".zip");
        Extract(".\\TabelasVestra.zip");
        Extract(".\\MunicipiosIBGE.zip");
        Extract(".\\Transparencia.zip");
        Extract(".\\CodigosSefaz.zip");

        ConferirTabelas();

        for (const char* name : kTemporaryFiles)
            if (FileExists(programDir + name)) DeleteFile(programDir + name);
        if (FileExists(programDir + sistema + ".zip")) DeleteFile(programDir + sistema + ".zip");

        // The workstation is never left without its program: when the new
        // one did not arrive, the old one comes back. Packages made on
        // Windows may hold the program in capitals, which that platform's
        // file names don't tell apart from the configured name.
        const std::string programaMaiusculo = UpperName(sistema) + ".EXE";
        if (!FileExists(programa) && !FileExists(programaMaiusculo) && FileExists(backup)) RestoreBackup(sistema);
        RenameFile(programaMaiusculo, programa);
        MakeExecutable(programa); // archives made on Windows carry no Unix modes
        WinExec(programa, 5);
        ui_.setCursor(TCursor::crDefault);
        ui_.setExitStatus(exitRelaunched);
        ui_.terminate();
    }
    ui_.setCursor(TCursor::crDefault);
}

// A failed download is reported with the package's own message (never the
// server's words) and the run goes on. With the vendor's key configured, a
// package whose signature is missing or wrong counts as failed and is
// removed, so that it is never extracted.
void TFAtualizarVersao::DownloadPackage(const TPackage& package, const std::string& programDir)
{
    const std::string local = programDir + package.localName;
    try {
        FTPVestra.Download(package.remoteFile, local);
        if (!settings_.ChavePublica.empty()) CheckSignature(package.remoteFile, local);
    } catch (const std::exception&) {
        ui_.showMessage(package.failureMessage);
        if (package.restoresBackup) RestoreBackup(package.sistema);
        FTPVestra.Disconnect();
    }
}

void TFAtualizarVersao::CheckSignature(const std::string& remoteFile, const std::string& localFile)
{
    const std::string signature = localFile + kSignatureSuffix;
    const auto key = ParsePublicKey(settings_.ChavePublica);
    bool valid = false;
    try {
        FTPVestra.Download(remoteFile + kSignatureSuffix, signature);
        valid = key && PackageSignatureValid(localFile, signature, *key);
    } catch (const std::exception&) {
    }
    DeleteFile(signature);
    if (valid) return;
    DeleteFile(localFile);
    throw Exception("The package " + ExtractFileName(localFile) + " has no valid signature");
}

void TFAtualizarVersao::RestoreBackup(const std::string& sistema)
{
    RenameFile(sistema + ".bkp", sistema + ".exe");
}

void TFAtualizarVersao::Extract(const std::string& archive)
{
    ZipArchiver.FileName = archive;
    ZipArchiver.OpenArchive();
    ZipArchiver.ExtractFiles("*.*");
    ZipArchiver.CloseArchive();
}
