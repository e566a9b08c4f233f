// The updater's one window: the blue title over its red shadow and the gauge,
// on the button-face colour, with a caption and no caption-bar buttons.
#pragma once

#include <QWidget>

class TGauge;
class GaugeWidget;

class UpdaterWindow : public QWidget {
    Q_OBJECT
public:
    UpdaterWindow(TGauge& gauge, const QString& caption, const QString& title);

    GaugeWidget* gaugeWidget() const { return gauge_; }
    void centreOnScreen();

private:
    GaugeWidget* gauge_;
};
