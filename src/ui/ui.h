// The window system as the rest of the program sees it: the updater window
// (title and gauge), modal boxes, the cursor, timers, the message loop.
// Three implementations: the Qt window (Linux), the Win32 window (Windows),
// and a console stand-in chosen with ATV_UI=console or when no display is
// available. There is one instance per process, reached through
// Ui::current(); the program's other layers never include a Qt header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/gauge.h"

enum class TCursor { crDefault, crHourGlass };

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a message box, combined with |.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbNoToAll = 1u << 7,
    mbYesToAll = 1u << 8,
};

// mrNone: the box was closed without choosing (window closed, end of input).
enum class TModalResult {
    mrNone,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrNoToAll,
    mrYesToAll
};

class Ui {
public:
    virtual ~Ui();

    // The process-wide instance; install() makes one current (nullptr removes it).
    static Ui& current();
    static bool installed();
    static void install(Ui* ui);

    // Application title: caption of message boxes.
    static constexpr const char* kApplicationTitle = "AtualizarVersao";

    // --- the updater window ---
    // Creates the window hidden; caption and title are Windows-1252 texts.
    virtual void createWindow(const std::string& caption, const std::string& title) = 0;
    virtual void showWindow() = 0;
    virtual void repaint() = 0;
    // Closing the main window ends the message loop.
    virtual void closeWindow() = 0;
    // The window's gauge (GVestra); the window repaints it when it asks to.
    virtual TGauge& gauge() = 0;

    // --- modal boxes (texts in Windows-1252) ---
    // Message box with one OK button and no icon under the application title.
    virtual void showMessage(const std::string& text) = 0;
    // A box of the given type and buttons; the caption is the application title.
    virtual TModalResult messageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) = 0;
    // One-line input box; masked hides what is typed. False when cancelled or closed.
    virtual bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                            bool masked) = 0;
    // The default error box: the error's message with the full stop rule
    // applied, error icon, OK.
    void showException(const std::string& message);

    // --- cursor, timers, message loop ---
    virtual void setCursor(TCursor cursor) = 0;
    virtual TCursor cursor() const = 0;
    // A periodic timer; returns its id for killTimer.
    virtual int setTimer(int intervalMs, std::function<void()> onTimer) = 0;
    virtual void killTimer(int id) = 0;
    // Runs the window events that are waiting, timers that are due included.
    virtual void processMessages() = 0;
    // The message loop: runs until terminate() or the window is closed;
    // returns the exit status.
    virtual int run() = 0;
    // Ends the message loop once control returns to it.
    virtual void terminate() = 0;

    // The program's exit status, set by its caller and returned by run().
    void setExitStatus(int status) { exitStatus_ = status; }
    int exitStatus() const { return exitStatus_; }

private:
    int exitStatus_ = 0;
};

// The message the default error box shows: a full stop is appended when the
// last character's code is above the full stop's (letters and digits).
std::string ExceptionBoxText(const std::string& message);

// Whether the environment asks for the console Ui (ATV_UI=console).
bool ConsoleRequested();
// On Linux, whether a display is set (DISPLAY or WAYLAND_DISPLAY, or a Qt
// platform forced); on Windows always.
bool DisplayAvailable();
// The window unless the console is asked for or there is no display.
bool WindowWanted();
