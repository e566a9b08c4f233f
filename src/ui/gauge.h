// The progress gauge's arithmetic and repaint rule, shared by every Ui: the
// percentage is truncated, Progress is clamped to the range, and a repaint
// is asked for only when the whole percentage changes (or the maximum does).
#pragma once

#include <functional>

class TGauge {
public:
    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Progress() const { return progress_; }
    int PercentDone() const;

    void setMaxValue(int value);
    void setProgress(int value);

    // Called when the drawing must change.
    std::function<void()> OnRepaint;

private:
    void repaint();

    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
};
