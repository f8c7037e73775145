#pragma once

#include "editor/filter/Histogram.h"

#include <QFrame>
#include <QWidget>

class CoIconButton;
class QCheckBox;

// The drawing of the histogram box: two smoothed histograms (before and current), one shown.
class HistogramFrame_Widget : public QWidget {
    Q_OBJECT
public:
    struct Data {
        int beforePeak = 0;
        int currentPeak = 0;
        int beforeScale = 0;
        int currentScale = 0;
        Histogram before;
        Histogram current;
        int showCurrent = 1;
        bool hasBefore = false;
        bool channelVisible[3] = {true, true, true};
        int hiddenChannelAlpha = 0;
        int lowMarker = 0;
        int highMarker = 255;
    };

    explicit HistogramFrame_Widget(QWidget* parent = nullptr);
    ~HistogramFrame_Widget() override;

    Data* data() const { return m_data; }
    // Smooths 256 counts in place with a Gaussian of the given radius (sigma = radius / 3).
    static void smooth(int counts[256], double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Data* m_data = nullptr;
};

// The small histogram box over the editor's work area: red, green and blue histograms of the
// image before the filter and of the latest result, minimizable, with optional channel
// check boxes and low/high markers.
class HistogramFrame : public QFrame {
    Q_OBJECT
public:
    explicit HistogramFrame(QWidget* parent = nullptr);
    ~HistogramFrame() override;

    void setHistogram(const Histogram& histogram, bool asBefore);
    void setShowOriginal(bool on);
    void setChannelVisible(int channel, bool visible);
    void setChannelSelectorVisible(bool visible);
    void setHiddenChannelAlpha(int alpha);
    void setMarkers(int low, int high);
    void setMinimized(bool minimized);
    bool isMinimized() const;
    void reset();

    HistogramFrame_Widget* histogramWidget() const { return m_widget; }
    QWidget* channelSelector() const { return m_selector; }
    CoIconButton* minimizeButton() const { return m_toggle; }
    QCheckBox* channelBox(int channel) const;

signals:
    void stateChanged(bool minimized);

public slots:
    void onCheckButtonClicked();
    void onMinimizeButtonToggled(bool checked);

private:
    CoIconButton* m_toggle = nullptr;
    HistogramFrame_Widget* m_widget = nullptr;
    QWidget* m_selector = nullptr;
    QCheckBox* m_boxes[3] = {nullptr, nullptr, nullptr};
    bool m_selectorWanted = false;
};
