// The updater window TFAtualizarVersao: the owner of every long-lived
// component (the database connection, the timer, the gauge) and of the
// update's steps, which are its methods. Created once by main().
#pragma once

#include <string>

#include "app/settings.h"
#include "db/engine/database.h"
#include "ui/timer.h"
#include "ui/ui.h"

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
    TDatabase Database1;
    TTimer Timer1;
    TGauge& GVestra;

    // Event handlers and methods.
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Download();
    std::string DescriptografarSenha(const std::string& encoded) const;

private:
    Ui& ui_;
    const UpdaterSettings settings_;
};
