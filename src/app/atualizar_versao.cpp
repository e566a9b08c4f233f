#include "app/atualizar_versao.h"

#include "platform/exception.h"

TFAtualizarVersao::TFAtualizarVersao(Ui& ui, const UpdaterSettings& settings)
    : GVestra(ui.gauge()), ui_(ui), settings_(settings)
{
    ui_.createWindow(kCaption, kTitle);
    Database1.Params = {std::string("PATH=") + kDesignTimePath, "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};
    Timer1.OnTimer = [this] { Timer1Timer(); };
    try {
        FormCreate();
    } catch (const Exception& e) {
        ui_.showException(e.Message());
    } catch (const std::exception& e) {
        ui_.showException(e.what());
    }
}

TFAtualizarVersao::~TFAtualizarVersao() = default;

void TFAtualizarVersao::Show()
{
    ui_.showWindow();
    FormShow();
}

void TFAtualizarVersao::FormShow()
{
    ui_.repaint();
    ui_.processMessages();
    Timer1.setEnabled(true);
}

void TFAtualizarVersao::Timer1Timer()
{
    Timer1.setEnabled(false);
    try {
        Download();
    } catch (const Exception& e) {
        ui_.setExitStatus(exitError);
        ui_.showException(e.Message());
    } catch (const std::exception& e) {
        ui_.setExitStatus(exitError);
        ui_.showException(e.what());
    }
}
