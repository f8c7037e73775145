#pragma once

#include <QFrame>
#include <QSize>
#include <QVariant>

class CoIconButton;
class CoSlider;

// Decides whether a zoom control action is handled elsewhere (true skips the default).
// Actions: 1 slider value changed, 2 zoom in, 3 zoom out, 4 fit button, 5 percentage menu.
class ZoomSliderEventFilter {
public:
    virtual ~ZoomSliderEventFilter() = default;
    virtual bool filter(int action) = 0;
};

// The zoom control under a canvas: a percentage button with a menu of zoom steps, a fit button
// toggling between fit-to-window and actual size, zoom-out and zoom-in buttons and a slider.
// Zoom values inside are integers in 1/10000 of the zoom factor (10000 = 100 %).
class ZoomSlider : public QFrame {
    Q_OBJECT
public:
    explicit ZoomSlider(QWidget* parent = nullptr);

    void updateRange(const QSize& viewSize, double devicePixelRatio, const QSize& imageSize);

    double fitZoom() const { return m_fitValue / 10000.0; }
    double minimumZoom() const;
    double maximumZoom() const;
    double sliderZoom() const;

    void setSliderVisible(bool visible);
    void setStepButtonsVisible(bool visible);
    void setActionFilter(ZoomSliderEventFilter* filter) { m_actionFilter = filter; }

    // For tests and bars that lay the control out.
    CoIconButton* zoomButton() const { return m_zoomButton; }
    CoIconButton* fitButton() const { return m_fitButton; }
    CoIconButton* zoomOutButton() const { return m_zoomOutButton; }
    CoIconButton* zoomInButton() const { return m_zoomInButton; }
    CoSlider* slider() const { return m_slider; }
    int fitValue() const { return m_fitValue; }
    int actualValue() const { return m_actualValue; }
    // The values the percentage menu offers, ascending, the fit value among them.
    QList<int> menuValues() const;
    QString menuText(int value) const;

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(double value);

public slots:
    void setValue(double value);
    void configChanged(QString key, QVariant value);

protected:
    bool event(QEvent* event) override;

private slots:
    void onSliderChanged(int value);
    void onButtonClicked();

private:
    bool blocked(int action) const { return m_actionFilter && m_actionFilter->filter(action); }
    void updateLabel(int value);
    void updateFitCheck(int value);
    void showZoomMenu();

    CoIconButton* m_zoomButton = nullptr;
    CoIconButton* m_fitButton = nullptr;
    CoIconButton* m_zoomOutButton = nullptr;
    CoIconButton* m_zoomInButton = nullptr;
    CoSlider* m_slider = nullptr;
    int m_minimumValue = 100;
    int m_maximumValue = 20000;
    int m_actualValue = 20000;
    int m_fitValue = 20000;
    bool m_actualPixelScale = false;
    double m_devicePixelRatio = 1.0;
    QSize m_viewSize;
    QSize m_imageSize;
    ZoomSliderEventFilter* m_actionFilter = nullptr;
};
