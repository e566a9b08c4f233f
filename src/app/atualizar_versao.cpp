#include "app/atualizar_versao.h"

#include "db/schema/imports.h"
#include "db/schema/schema_check.h"
#include "platform/exception.h"
#include "zip/stored_properties.h"

TFAtualizarVersao::TFAtualizarVersao(Ui& ui, const UpdaterSettings& settings)
    : GVestra(ui.gauge()), ui_(ui), settings_(settings)
{
    ui_.createWindow(kCaption, kTitle);
    FTPVestra.Host = settings_.Servidor;
    FTPVestra.Port = settings_.Porta;
    FTPVestra.UserID = settings_.Usuario;
    FTPVestra.Password = settings_.Senha;
    FTPVestra.Passive = true;
    FTPVestra.FirewallType = TFirewallType::FTUser;
    FTPVestra.FWAuthenticate = false;
    FTPVestra.ProxyPort = 0;
    FTPVestra.ReportLevel = 0;
    FTPVestra.Vendor = 2411;
    FTPVestra.ParseList = false;
    FTPVestra.OnPacketRecvd = [this](TSocketTransport& sender) { FTPVestraPacketRecvd(sender); };
    SetWindowStoredProperties(ZipArchiver);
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

void TFAtualizarVersao::FTPVestraPacketRecvd(TSocketTransport&)
{
    if (FTPVestra.BytesTotal() != GVestra.MaxValue()) GVestra.setMaxValue(FTPVestra.BytesTotal());
    GVestra.setProgress(FTPVestra.BytesRecvd());
}

TSchemaContext TFAtualizarVersao::SchemaContext()
{
    return TSchemaContext{Database1, GVestra, ui_, Tables, tipoBanco_};
}

void TFAtualizarVersao::ConferirTabelas()
{
    TSchemaContext context = SchemaContext();
    ::ConferirTabelas(context);
}

void TFAtualizarVersao::MunicipiosIBGE()
{
    TSchemaContext context = SchemaContext();
    ImportarMunicipiosIBGE(context);
}

void TFAtualizarVersao::Transparencia()
{
    TSchemaContext context = SchemaContext();
    ImportarTransparencia(context);
}

void TFAtualizarVersao::CodigosSefaz()
{
    TSchemaContext context = SchemaContext();
    ImportarCodigosSefaz(context);
}
