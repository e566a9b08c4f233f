#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "ui/qt/gauge_widget.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/updater_window.h"

namespace {

QtUi& qtUi()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QtUi* ui = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QtUi(argc, argv);
        created->createWindow("Atualizar vers\xE3o v 2.7", "Atualizando vers\xE3o");
        return created;
    }();
    Ui::install(ui);
    return *ui;
}

struct Colours {
    int black = 0, white = 0, blue = 0, yellow = 0, other = 0;
};

// Counts the colours of the gauge's inner area, columns [from, to).
Colours count(const QImage& img, int from, int to)
{
    Colours c;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = from; x < to; ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            if (p == 0x000000) ++c.black;
            else if (p == 0xFFFFFF) ++c.white;
            else if (p == 0x0000FF) ++c.blue;
            else if (p == 0xFFFF00) ++c.yellow;
            else ++c.other;
        }
    return c;
}

}  // namespace

TEST(QtWindow, HasTheClientSizeOfTheClassicWindowAndItsCaption)
{
    QtUi& ui = qtUi();
    EXPECT_EQ(ui.window()->size(), QSize(362, 126));
    EXPECT_EQ(ui.window()->windowTitle(), QString::fromUtf8("Atualizar versão v 2.7"));
    EXPECT_FALSE(ui.window()->windowFlags() & Qt::WindowCloseButtonHint);
    const QImage img = ui.window()->grab().toImage();
    // The blue title over its red shadow.
    EXPECT_GT(count(img.copy(40, 15, 280, 40), 0, 280).other, 0);
    bool red = false, blue = false;
    for (int y = 15; y < 55; ++y)
        for (int x = 40; x < 320; ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            red |= p == 0xFF0000;
            blue |= p == 0x0000FF;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST(QtWindow, GaugeDrawsBarAndTextInTheInverseColours)
{
    QtUi& ui = qtUi();
    GaugeWidget* widget = ui.window()->gaugeWidget();
    ASSERT_EQ(widget->size(), QSize(329, 17));
    TGauge& gauge = ui.gauge();
    gauge.setMaxValue(1000);
    const int inner = 327;
    for (const int progress : {0, 370, 999, 1000}) {
        gauge.setProgress(progress);
        const QImage img = widget->grab().toImage();
        const int bar = inner * gauge.PercentDone() / 100;
        SCOPED_TRACE(progress);
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);
        EXPECT_EQ(img.pixel(328, 16) & 0xFFFFFF, 0x000000u);
        const Colours onBar = count(img, 1, 1 + bar);
        const Colours onBackground = count(img, 1 + bar, 1 + inner);
        EXPECT_EQ(onBar.white + onBar.black + onBar.other, 0);
        EXPECT_EQ(onBackground.blue + onBackground.yellow + onBackground.other, 0);
        // The text lies over the background at 0% and 37%, over the bar at 99% and 100%.
        if (progress <= 370) EXPECT_GT(onBackground.black, 10);
        else EXPECT_GT(onBar.yellow, 10);
    }
}

TEST(QtWindow, ModalBoxesReturnTheButtonPressedAndClosingIsTheCautiousOne)
{
    QtUi& ui = qtUi();
    const auto answerWith = [](QMessageBox::StandardButton button) {
        auto* timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [timer, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                timer->deleteLater();
                if (button == QMessageBox::NoButton) box->close();
                else box->button(button)->click();
            }
        });
        timer->start(10);
    };
    answerWith(QMessageBox::Retry);
    EXPECT_EQ(ui.messageDlg("x", TMsgDlgType::mtConfirmation, mbAbort | mbRetry | mbIgnore),
              TModalResult::mrRetry);
    answerWith(QMessageBox::YesToAll);
    EXPECT_EQ(ui.messageDlg("x", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbNoToAll | mbYesToAll),
              TModalResult::mrYesToAll);
    answerWith(QMessageBox::NoButton);
    EXPECT_EQ(ui.messageDlg("x", TMsgDlgType::mtConfirmation, mbAbort | mbRetry | mbIgnore),
              TModalResult::mrAbort);
}
