#include "ui/qt/updater_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/qt/gauge_widget.h"

namespace {

// The client area, at start, of a 368 x 151 window with a classic frame
// (3-pixel borders, 19-pixel caption): Qt sizes the client area only. The
// frame is an ordinary resizable one; the controls keep their places.
constexpr int kClientWidth = 362;
constexpr int kClientHeight = 126;

QLabel* makeTitle(QWidget* parent, const QString& text, const QColor& colour, QPoint at, bool opaque)
{
    auto* label = new QLabel(text, parent);
    QFont f("Bookman Old Style");
    f.setPixelSize(27);
    f.setBold(true);
    // Exact colours only: the shadow shows as pure red beside pure blue.
    f.setStyleStrategy(QFont::NoAntialias);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAutoFillBackground(opaque);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

UpdaterWindow::UpdaterWindow(TGauge& gauge, const QString& caption, const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(caption);
    resize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);

    makeTitle(this, title, Qt::red, {48, 19}, true);   // Label2, the shadow
    makeTitle(this, title, Qt::blue, {47, 18}, false); // LAtualizando, drawn above it
    gauge_ = new GaugeWidget(gauge, this);
    gauge_->setGeometry(16, 72, 329, 17);
}

void UpdaterWindow::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
}
