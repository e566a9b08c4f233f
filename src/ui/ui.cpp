/*
 * Keeps the one current Ui in a file-level pointer and decides, from environment variables,
 * whether a window or the console is used.
 */
#include "ui/ui.h"

#include <cstdlib>

#include "platform/exception.h"

namespace {
Ui* g_current = nullptr;
}

Ui::~Ui()
{
    // Clearing the pointer makes current() throw afterwards instead of handing out a destroyed
    // object.
    if (g_current == this) g_current = nullptr;
}

Ui& Ui::current()
{
    if (!g_current) throw Exception("No user interface installed");
    return *g_current;
}

bool Ui::installed()
{
    return g_current != nullptr;
}

void Ui::install(Ui* ui)
{
    g_current = ui;
}

void Ui::showException(const std::string& message)
{
    messageDlg(ExceptionBoxText(message), TMsgDlgType::mtError, mbOK);
}

std::string ExceptionBoxText(const std::string& message)
{
    // Example: "Falha" becomes "Falha.", while "Falha." and "Falha!" stay as they are, since their
    // last codes are not above the full stop's.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

bool ConsoleRequested()
{
    const char* choice = std::getenv("ATV_UI");
    return choice && std::string(choice) == "console";
}

#ifdef _WIN32
// A Windows program always has its desktop; DISPLAY means nothing there.
bool DisplayAvailable()
{
    return true;
}
#else
bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Empty variables count as unset; any forced Qt platform, offscreen for example, is taken as a
    // display.
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
#endif

bool WindowWanted()
{
    return !ConsoleRequested() && DisplayAvailable();
}
