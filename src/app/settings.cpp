#include "app/settings.h"

#include "platform/convert.h"
#include "platform/exception.h"
#include "platform/profile.h"

namespace {

std::string readAtualizador(const std::string& key, const std::string& defaultValue)
{
    return GetPrivateProfileString(kSectionAtualizador, key, defaultValue, kSettingsFile);
}

int portOrDefault(const std::string& text, int defaultPort)
{
    try {
        const int port = StrToInt(text);
        return (port >= 1 && port <= 65535) ? port : defaultPort;
    } catch (const EConvertError&) {
        return defaultPort;
    }
}

}  // namespace

std::string ReadBDados(const std::string& key, const std::string& defaultValue)
{
    return GetPrivateProfileString(kSectionBDados, key, defaultValue, kSettingsFile);
}

UpdaterSettings ReadUpdaterSettings()
{
    UpdaterSettings s;
    s.Servidor = readAtualizador("Servidor", "localhost");
    s.Porta = portOrDefault(readAtualizador("Porta", "21"), 21);
    s.Usuario = readAtualizador("Usuario", "etlsvkvj3");
    s.Senha = readAtualizador("Senha", "HarborLanternX#5316");
    s.SenhaAlternativa = readAtualizador("SenhaAlternativa", "quartz57");
    s.SenhaInterbase = readAtualizador("SenhaInterbase", "tidewheel");
    s.SenhaTabelas = readAtualizador("SenhaTabelas", "5829317");
    s.ChavePublica = readAtualizador("ChavePublica", "");
    return s;
}
