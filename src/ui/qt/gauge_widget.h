// Draws a TGauge: black one-pixel border, white background, a blue bar from
// the left, and the percentage centred in the inverse colour of each pixel
// beneath it (black over white, yellow over blue).
#pragma once

#include <QWidget>

class TGauge;

class GaugeWidget : public QWidget {
    Q_OBJECT
public:
    GaugeWidget(TGauge& gauge, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGauge& gauge_;
};
