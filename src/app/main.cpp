// Program start: the session password, the window (whose creation reads the
// settings and connects the database), then the message loop. The update
// itself starts from the window's timer about a second after it is shown.
#include "app/atualizar_versao.h"
#include "app/settings.h"
#include "db/engine/database.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/make_ui.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    const UpdaterSettings settings = ReadUpdaterSettings();
    Session().AddPassword(settings.SenhaTabelas);
    const auto ui = MakeUi(argc, argv);
    TFAtualizarVersao form(*ui, settings, ExtractFilePath(ExecutablePath()));
    form.Show();
    return ui->run();
}
