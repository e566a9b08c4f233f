/*
 * Implements the Ui with Qt, owning the QApplication, which must exist before any window or box is
 * made. createWindow builds the UpdaterWindow and routes the gauge's repaint requests to its gauge
 * widget; boxes are parented to that window once it exists. Message boxes turn the TMsgDlgBtn bit
 * set into Qt standard buttons and map the pressed one back to a TModalResult through one shared
 * table. Timers are heap QTimers kept by id in timers_ until killTimer or the destructor removes
 * them.
 */
#include "ui/qt/qt_ui.h"

#include <QFont>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "platform/secrets.h"
#include "ui/qt/gauge_widget.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/updater_window.h"

namespace {

struct ButtonMap {
    unsigned button;
    QMessageBox::StandardButton qt;
    TModalResult result;
};

// Each row ties one bit to its Qt button and its result; showBox walks the table both ways, so any
// bit without a row never reaches the box.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, TModalResult::mrYes},
    {mbNo, QMessageBox::No, TModalResult::mrNo},
    {mbOK, QMessageBox::Ok, TModalResult::mrOk},
    {mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
    {mbAbort, QMessageBox::Abort, TModalResult::mrAbort},
    {mbRetry, QMessageBox::Retry, TModalResult::mrRetry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::mrIgnore},
    {mbNoToAll, QMessageBox::NoToAll, TModalResult::mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, TModalResult::mrYesToAll},
};

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Closing a box counts as its most cautious button.
QMessageBox::StandardButton escapeOf(unsigned buttons)
{
    // Checked in this order: with mbYes|mbNo, Escape answers No; with mbAbort|mbRetry|mbIgnore it
    // answers Abort; mbYes alone gets no escape button.
    for (const unsigned b : {unsigned(mbCancel), unsigned(mbAbort), unsigned(mbNo), unsigned(mbOK)})
        if (buttons & b)
            for (const auto& m : kButtons)
                if (m.button == b) return m.qt;
    return QMessageBox::NoButton;
}

void installFontsAndTranslations(QApplication& app)
{
    // Stand-ins for the Windows fonts the window is drawn with.
    QFont::insertSubstitutions("Bookman Old Style", {"URW Bookman", "URW Bookman L", "Bookman"});
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial"});
    // Parented to the application, so it is freed with it; when the Brazilian Portuguese catalogue
    // is not found, the boxes keep Qt's default button texts.
    auto* translator = new QTranslator(&app);
    if (translator->load("qtbase_pt_BR", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace

QtUi::QtUi(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv))
{
    // No display name: the window system would append it to every caption.
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(true);
    installFontsAndTranslations(*app_);
    // Only when nothing is current yet; MakeUi installs the result again after construction
    // anyway.
    if (!Ui::installed()) Ui::install(this);
}

QtUi::~QtUi()
{
    // The timers have no Qt parent, so they are deleted here; window_ then goes while the
    // QApplication it was made under still exists.
    for (auto& [id, timer] : timers_)
        delete timer;
    window_.reset();
}

void QtUi::createWindow(const std::string& caption, const std::string& title)
{
    window_ = std::make_unique<UpdaterWindow>(gauge_, FromWin1252(caption), FromWin1252(title));
    // Repaints only the gauge widget, synchronously, so progress shows even while the caller is
    // busy outside the event loop.
    gauge_.OnRepaint = [this] {
        if (window_) window_->gaugeWidget()->repaint();
    };
}

void QtUi::showWindow()
{
    // Assumes createWindow ran first: window_ is used without a check.
    window_->centreOnScreen();
    window_->show();
}

void QtUi::repaint()
{
    if (window_) window_->repaint();
}

void QtUi::closeWindow()
{
    if (window_) window_->close();
}

// A plain message has no icon; only typed boxes (the error box among them) carry one.
void QtUi::showMessage(const std::string& text)
{
    showBox(text, QMessageBox::NoIcon, mbOK);
}

TModalResult QtUi::messageDlg(const std::string& text, TMsgDlgType type, unsigned buttons)
{
    return showBox(text, iconOf(type), buttons);
}

TModalResult QtUi::showBox(const std::string& text, QMessageBox::Icon icon, unsigned buttons)
{
    // Error texts may carry what a server or a driver echoed: no configured secret is shown.
    QMessageBox box(icon, kApplicationTitle, FromWin1252(MaskSecrets(text)), QMessageBox::NoButton,
                    window_.get());
    QMessageBox::StandardButtons qtButtons;
    for (const auto& m : kButtons)
        if (buttons & m.button) qtButtons |= m.qt;
    box.setStandardButtons(qtButtons);
    box.setEscapeButton(escapeOf(buttons));
    // exec's result is compared with the table's Qt buttons; any value not found there ends as
    // mrNone.
    const int answer = box.exec();
    for (const auto& m : kButtons)
        if (answer == m.qt) return m.result;
    return TModalResult::mrNone;
}

bool QtUi::inputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool masked)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(window_.get(), FromWin1252(caption), FromWin1252(prompt),
                              masked ? QLineEdit::Password : QLineEdit::Normal, FromWin1252(value), &ok);
    // On cancel, value keeps what the caller passed in.
    if (ok) value = ToWin1252(text);
    return ok;
}

void QtUi::setCursor(TCursor cursor)
{
    // Setting the same cursor twice returns here, so the override cursor is pushed at most once
    // and each restore matches one push.
    if (cursor == cursor_) return;
    if (cursor_ == TCursor::crHourGlass) QApplication::restoreOverrideCursor();
    if (cursor == TCursor::crHourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = cursor;
}

int QtUi::setTimer(int intervalMs, std::function<void()> onTimer)
{
    const int id = nextTimerId_++;
    auto* timer = new QTimer();
    timer->setInterval(intervalMs);
    // The handler runs from the event loop on each timeout until killTimer; ids start at 1 and are
    // never reused.
    QObject::connect(timer, &QTimer::timeout, std::move(onTimer));
    timer->start();
    timers_[id] = timer;
    return id;
}

void QtUi::killTimer(int id)
{
    const auto it = timers_.find(id);
    // Unknown or already killed ids return here, so a second kill does nothing.
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater(); // it may be the one whose handler is running
    timers_.erase(it);
}

void QtUi::processMessages()
{
    QCoreApplication::processEvents();
}

int QtUi::run()
{
    // The status returned is not exec's own but the one set through setExitStatus.
    QApplication::exec();
    return exitStatus();
}

void QtUi::terminate()
{
    QCoreApplication::quit();
}
