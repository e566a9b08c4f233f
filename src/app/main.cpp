// Program start: one run at a time, the settings, the session password, the
// window (whose creation reads the settings and connects the database), then
// the message loop. The update itself starts from the window's timer about
// a second after it is shown.
#include "app/atualizar_versao.h"
#include "app/exit_status.h"
#include "app/run_log.h"
#include "app/settings.h"
#include "db/engine/database.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/run_lock.h"
#include "ui/make_ui.h"

namespace {

// Held for the whole run, in the program folder, where two runs would
// otherwise delete each other's packages and restore each other's backups.
constexpr const char* kRunLockFile = "AtualizarVersao.lock";
constexpr const char* kAlreadyRunning = "A atualiza\xE7\xE3o j\xE1 est\xE1 em execu\xE7\xE3o.";

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    const auto ui = MakeUi(argc, argv);
    const std::string programDir = ExtractFilePath(ExecutablePath());
    // A folder that allows no lock file allows no update either: that run
    // goes on and fails on its own terms.
    const TRunLock lock(programDir + kRunLockFile);
    if (lock.State() == TRunLock::TState::HeldElsewhere) {
        ui->showMessage(kAlreadyRunning);
        return exitError;
    }
    UpdaterSettings settings;
    try {
        settings = ReadUpdaterSettings();
    } catch (const ESettingsFileError& e) {
        // Never the built-in defaults in silence: they name another database.
        TRunLog log(programDir);
        log.Write("error: " + e.Message());
        log.Write("exit status " + std::to_string(int(exitError)));
        ui->showException(e.Message());
        return exitError;
    }
    Session().AddPassword(settings.SenhaTabelas);
    TFAtualizarVersao form(*ui, settings, programDir);
    form.Show();
    return ui->run();
}
