// The updater's own settings: the silence limit and the passwords that
// become secrets as soon as they are read.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "current_dir.h"
#include "platform/secrets.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(UpdaterSettings, TempoLimiteIsSecondsFromNoneToADay)
{
    ScratchDir dir;
    CurrentDir inside(dir.path());
    EXPECT_EQ(ReadUpdaterSettings().TempoLimite, 60);
    const struct {
        const char* value;
        int seconds;
    } cases[] = {{"5", 5}, {"0", 0}, {"86400", 86400}, {"86401", 60}, {"-1", 60}, {"cinco", 60}, {"", 60}};
    for (const auto& c : cases) {
        WriteFile("Corvanta.ini", std::string("[Atualizador]\nTempoLimite=") + c.value + "\n");
        EXPECT_EQ(ReadUpdaterSettings().TempoLimite, c.seconds) << c.value;
    }
}

// Only "Nenhuma" (or nothing) is plain FTP: a mistyped value must not
// send the password in the clear.
TEST(UpdaterSettings, SegurancaIsTlsUnlessItSaysNenhuma)
{
    ScratchDir dir;
    CurrentDir inside(dir.path());
    EXPECT_FALSE(ReadUpdaterSettings().Tls);
    const struct {
        const char* value;
        bool tls;
    } cases[] = {{"Nenhuma", false}, {"", false},   {"TLS", true},
                 {"tls", true},      {"TSL", true}, {"nenhuma", true}};
    for (const auto& c : cases) {
        WriteFile("Corvanta.ini",
                  std::string("[Atualizador]\nSeguranca=") + c.value + "\nChaveServidor=ab12\n");
        EXPECT_EQ(ReadUpdaterSettings().Tls, c.tls) << c.value;
        EXPECT_EQ(ReadUpdaterSettings().ChaveServidor, "ab12");
    }
}

TEST(UpdaterSettings, PasswordsAreSecretsOnceRead)
{
    ScratchDir dir;
    CurrentDir inside(dir.path());
    WriteFile("Corvanta.ini",
              "[Atualizador]\nSenha=pw-one\nSenhaAlternativa=pw-two\nSenhaInterbase=pw-three\n"
              "SenhaTabelas=pw-four\nUsuario=bob\n");
    ClearSecrets();
    ReadUpdaterSettings();
    EXPECT_EQ(MaskSecrets("530 pw-one pw-two pw-three pw-four bob"), "530 **** **** **** **** bob");
    ClearSecrets();
}

} // namespace
