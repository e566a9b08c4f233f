// The updater window TFAtualizarVersao: the owner of every long-lived
// component (the database connection, the timer, the gauge) and of the
// update's steps, which are its methods. Created once by main().
#pragma once

#include <string>

#include "app/settings.h"
#include "db/engine/database.h"
#include "db/schema/import_tables.h"
#include "db/schema/tipo_banco.h"
#include "net/ftp_client.h"
#include "ui/timer.h"
#include "ui/ui.h"
#include "zip/zip_archiver.h"

struct TSchemaContext;

class TFAtualizarVersao {
public:
    static constexpr const char* kCaption = "Atualizar vers\xE3o v 2.7";
    static constexpr const char* kTitle = "Atualizando vers\xE3o";
    // The PATH of the connection's stored parameters, used only when the
    // settings could not be applied (an undecodable stored password).
    static constexpr const char* kDesignTimePath = "C:\\Sistemas\\Dados";

    // Creates the window and its components, then runs FormCreate; an error
    // there is shown in the default error box and creation goes on.
    TFAtualizarVersao(Ui& ui, const UpdaterSettings& settings);
    ~TFAtualizarVersao();
    TFAtualizarVersao(const TFAtualizarVersao&) = delete;
    TFAtualizarVersao& operator=(const TFAtualizarVersao&) = delete;

    // Shows the window, which runs FormShow.
    void Show();

    // Components.
    TFtpClient FTPVestra;
    TDatabase Database1;
    TTimer Timer1;
    TZipArchiver ZipArchiver;
    TGauge& GVestra;
    TImportTables Tables;  // the six table components of the imports

    // Event handlers and methods.
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void FTPVestraPacketRecvd(TSocketTransport& Sender);
    void Download();
    void ConferirTabelas();
    void MunicipiosIBGE();
    void Transparencia();
    void CodigosSefaz();
    std::string DescriptografarSenha(const std::string& encoded) const;

private:
    struct TPackage;
    TSchemaContext SchemaContext();
    void DownloadPackage(const TPackage& package, const std::string& programDir);
    void CheckSignature(const std::string& remoteFile, const std::string& localFile);
    void Extract(const std::string& archive);
    void RestoreBackup(const std::string& sistema);

    Ui& ui_;
    const UpdaterSettings settings_;
    TTipoBanco tipoBanco_ = TTipoBanco::Standard; // parsed from TipoBanco when the window is created
};
