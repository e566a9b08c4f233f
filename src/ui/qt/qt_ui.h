// The Ui as a Qt window. Owns the QApplication; modal boxes are QMessageBox
// and QInputDialog under the application title.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <map>
#include <memory>

#include "ui/ui.h"

class QTimer;
class UpdaterWindow;

class QtUi : public Ui {
public:
    QtUi(int& argc, char** argv);
    ~QtUi() override;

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

    // The window, for tests that look at what it shows.
    UpdaterWindow* window() const { return window_.get(); }

private:
    TModalResult showBox(const std::string& text, QMessageBox::Icon icon, unsigned buttons);

    std::unique_ptr<QApplication> app_;
    TGauge gauge_;
    std::unique_ptr<UpdaterWindow> window_;
    TCursor cursor_ = TCursor::crDefault;
    std::map<int, QTimer*> timers_;
    int nextTimerId_ = 1;
};
