// atv ftp-get [--port N] [--user NAME] [--idle SECONDS] [--tls] [--server-key HEX] HOST REMOTE LOCAL:
// downloads one file through the updater's FTP client in passive mode;
// --tls and --server-key as the settings Seguranca=TLS and ChaveServidor. The password comes from
// ATV_FTP_PASSWORD or is asked for without echo, never from the command
// line, where every user of the machine could read it. Progress goes to
// standard error; no message there ever shows the password, whatever the
// server echoed. --idle (default 60, 0: none) bounds every wait on a silent
// server. The exit status is 0 only for a whole file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "net/ftp_client.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/convert.h"
#include "platform/secrets.h"
#include "ui/console/console_ui.h"

namespace {

constexpr std::uint32_t kProgressEveryMs = 200;
constexpr const char* kUsage =
    "[--port N] [--user NAME] [--idle SECONDS] [--tls] [--server-key HEX] HOST REMOTE LOCAL";

struct Options {
    int port = 21;
    int idleSeconds = 60;
    bool tls = false;
    std::string serverKey;
    std::string user;
    std::string host, remote, local;
};

bool parse(const std::vector<std::string>& args, Options& options)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--port" && hasValue)
            options.port = StrToInt(args[++i]);
        else if (args[i] == "--user" && hasValue)
            options.user = args[++i];
        else if (args[i] == "--idle" && hasValue)
            options.idleSeconds = StrToInt(args[++i]);
        else if (args[i] == "--tls")
            options.tls = true;
        else if (args[i] == "--server-key" && hasValue)
            options.serverKey = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            return false;
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 3) return false;
    options.host = positional[0];
    options.remote = Utf8ToWin1252(positional[1]);
    options.local = Utf8ToWin1252(positional[2]);
    if (options.user.empty()) {
        const char* user = std::getenv("ATV_FTP_USER");
        options.user = user && *user ? user : "anonymous";
    }
    // A pinned key without TLS would pin nothing.
    return options.idleSeconds >= 0 && options.idleSeconds <= 86400 &&
           (options.tls || options.serverKey.empty());
}

bool password(Ui& ui, std::string& value)
{
    if (const char* fromEnvironment = std::getenv("ATV_FTP_PASSWORD")) {
        value = fromEnvironment;
        return true;
    }
    return ui.inputQuery("ftp-get", "Password: ", value, true);
}

void showProgress(const TFtpClient& ftp, bool final)
{
    const int total = ftp.BytesTotal();
    const int received = final ? total : ftp.BytesRecvd();
    if (total > 0 && !final)
        std::fprintf(stderr, "\r%d / %d bytes (%d%%)", received, total, int(100.0 * received / total));
    else
        std::fprintf(stderr, "\r%d bytes", received);
    if (final) std::fputc('\n', stderr);
}

int ftpGet(const std::vector<std::string>& args)
{
    Options options;
    try {
        if (!parse(args, options)) throw Exception("");
    } catch (const Exception&) {
        std::fprintf(stderr, "usage: atv ftp-get %s\n", kUsage);
        return 2;
    }
    ConsoleUi console(stderr, stdin);
    Ui::install(&console);
    TFtpClient ftp([&console] { console.processMessages(); });
    ftp.Host = options.host;
    ftp.Port = options.port;
    ftp.UserID = options.user;
    ftp.Passive = true;
    ftp.IdleLimit = options.idleSeconds * 1000;
    ftp.Security = options.tls ? TFtpSecurity::Tls : TFtpSecurity::None;
    ftp.ServerKey = options.serverKey;
    int status = 0;
    if (!password(console, ftp.Password)) {
        std::fprintf(stderr, "atv ftp-get: no password\n");
        status = 1;
    }
    RegisterSecret(ftp.Password);
    std::uint32_t lastShown = GetTickCount();
    ftp.OnPacketRecvd = [&](TSocketTransport&) {
        if (GetTickCount() - lastShown < kProgressEveryMs) return;
        lastShown = GetTickCount();
        showProgress(ftp, false);
    };
    try {
        if (status == 0) {
            ftp.Connect();
            ftp.Download(options.remote, options.local);
            showProgress(ftp, true);
            ftp.Disconnect();
        }
    } catch (const Exception& e) {
        // A server's reply carries its own line end.
        std::string message = e.Message();
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        std::fprintf(stderr, "%s\n", Win1252ToUtf8(MaskSecrets(ExceptionBoxText(message))).c_str());
        status = 1;
    }
    Ui::install(nullptr);
    return status;
}

const AtvCommandRegistration registration({"ftp-get", kUsage, ftpGet});

} // namespace
