// Where the updater's settings live. The application's own section "BDados"
// is shared with the business program; the section "Atualizador" holds what
// the updater used to carry built in (the update server, its account and the
// fixed passwords), with those values as defaults. Every password read here
// is registered as a secret, so no text the program shows or writes carries it.
#pragma once

#include <string>

inline constexpr const char* kSettingsFile = ".\\Corvanta.ini";
inline constexpr const char* kSectionBDados = "BDados";
inline constexpr const char* kSectionAtualizador = "Atualizador";
// The data folder of a standard installation: "BDados" "Caminho" when unset.
inline constexpr const char* kDefaultCaminho = "C:\\Sistemas\\Dados";
// The account the updater carried built in ("Atualizador" "Usuario" when
// unset); on the server its own packages are the ones shared by every user.
inline constexpr const char* kDefaultUsuario = "etlsvkvj3";

// A value of the section "BDados".
std::string ReadBDados(const std::string& key, const std::string& defaultValue);

struct UpdaterSettings {
    std::string Servidor;         // update server host
    int Porta = 21;               // its FTP port
    std::string Usuario;          // FTP user id
    std::string Senha;            // FTP password, first attempt
    std::string SenhaAlternativa; // FTP password, second attempt
    std::string SenhaInterbase;   // SYSDBA password of the Firebird server
    std::string SenhaTabelas;     // password of protected local tables
    // The vendor's public key (64 hexadecimal digits). When set, a package
    // is installed only with a valid signature beside it on the server.
    std::string ChavePublica;
    // Seconds the update server may stay silent in any wait (log-in, a
    // command, a transfer) before that step fails; 0: no limit.
    int TempoLimite = 60;
    // FTP over TLS. Only "Nenhuma" (or nothing) means plain FTP: a value
    // mistyped must not send the password in the clear.
    bool Tls = false;
    // SHA-256 of the update server's public key in hexadecimal; pins it.
    std::string ChaveServidor;
};

// The section "Atualizador". A port that is not a number from 1 to 65535
// keeps the default 21; a TempoLimite that is not a number from 0 to 86400
// (a day) keeps the default 60.
UpdaterSettings ReadUpdaterSettings();
