// The Ui without a display. It prints the window's caption and title once,
// the gauge as a bar redrawn in place on a terminal (as plain lines, one per
// whole-percent change, otherwise), and every box with its caption. A box
// with a choice reads the answer from standard input, one line, first letter:
//   Abort/Retry/Ignore      a r i
//   Yes/No/No to All/Yes to All   y n o(no to all) t(yes to all)
//   OK/Cancel               Enter = OK, c = Cancel
// End of input closes the box without a choice. An OK box waits for Enter
// only when standard input is a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>

#include "ui/ui.h"

class ConsoleUi : public Ui {
public:
    // Output goes to out (stdout by default); answers come from in.
    explicit ConsoleUi(std::FILE* out = stdout, std::FILE* in = stdin);
    ~ConsoleUi() override;

    void createWindow(const std::string& caption, const std::string& title) override;
    void showWindow() override;
    void repaint() override;
    void closeWindow() override;
    TGauge& gauge() override { return gauge_; }

    void showMessage(const std::string& text) override;
    TModalResult messageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                    bool masked) override;

    void setCursor(TCursor cursor) override { cursor_ = cursor; }
    TCursor cursor() const override { return cursor_; }
    int setTimer(int intervalMs, std::function<void()> onTimer) override;
    void killTimer(int id) override;
    void processMessages() override;
    int run() override;
    void terminate() override { terminated_ = true; }

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds interval;
        Clock::time_point due;
        std::function<void()> onTimer;
    };

    void drawGauge();
    void endGaugeLine();
    bool readLine(std::string& line, bool echo);
    void print(const std::string& text1252);
    bool fireDueTimers();
    void waitForClose();

    std::FILE* out_;
    std::FILE* in_;
    bool outIsTerminal_;
    bool inIsTerminal_;
    TGauge gauge_;
    std::string caption_;
    std::string title_;
    bool shown_ = false;
    bool closed_ = false;
    bool terminated_ = false;
    bool gaugeLineOpen_ = false;
    int lastPercentShown_ = -1;
    TCursor cursor_ = TCursor::crDefault;
    std::map<int, Timer> timers_;
    int nextTimerId_ = 1;
};
