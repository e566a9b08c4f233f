// The Ui as a native Windows window: the updater window drawn with GDI,
// message boxes and the input box as Windows dialogs, timers and the
// message loop of the thread. Window handles are kept as opaque pointers so
// that no Windows header reaches the rest of the program.
#pragma once

#include <functional>
#include <map>

#include "ui/ui.h"

class Win32Ui : public Ui {
public:
    Win32Ui();
    ~Win32Ui() override;

    void createWindow(const std::string& caption, const std::string& title) override;
    void showWindow() override;
    void repaint() override;
    void closeWindow() override;
    TGauge& gauge() override { return gauge_; }

    void showMessage(const std::string& text) override;
    TModalResult messageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                    bool masked) override;

    void setCursor(TCursor cursor) override;
    TCursor cursor() const override { return cursor_; }
    int setTimer(int intervalMs, std::function<void()> onTimer) override;
    void killTimer(int id) override;
    void processMessages() override;
    int run() override;
    void terminate() override;

    // The updater window (an HWND), for tests that look at what it shows.
    void* window() const { return window_; }
    // Runs the timer with this id; called by the timer window.
    void fireTimer(int id);

private:
    TGauge gauge_;
    void* window_ = nullptr;      // the updater window
    void* timerWindow_ = nullptr; // a message-only window owning the timers
    TCursor cursor_ = TCursor::crDefault;
    std::map<int, std::function<void()>> timers_;
    int nextTimerId_ = 1;
    bool terminated_ = false;
};
