#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

class CoColorMagnifier;
class CoColorPickerPrivate;

// Takes a colour from anywhere on one screen: a full-screen window with a cross cursor and a
// magnifier beside it. A click picks the pixel under the hot spot; Escape gives up. Either way
// closed() follows.
class CoColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit CoColorPicker(QWidget* parent = nullptr);
    ~CoColorPicker() override;

    // Gives the window the geometry of that whole screen.
    void setScreen(int screenNumber);

    CoColorMagnifier* magnifier() const { return m_magnifier; }
    QRect screenRect() const { return m_screenRect; }
    int screenRatio() const { return m_screenRatio; }
    bool hasGrabber() const { return m_grabber != nullptr; }

    // The screen grab (platform part): show-time set-up, the grabber's life and one grab.
    void prepareScreen();
    void acquireGrabber();
    void releaseGrabber();
    void grabAt(const QPoint& pos);

signals:
    void picked(QColor color);
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CoColorMagnifier* m_magnifier = nullptr;
    CoColorPickerPrivate* m_grabber = nullptr;
    QRect m_screenRect;
    int m_screenRatio = 1;
};
