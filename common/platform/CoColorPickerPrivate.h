#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

class CoColorPicker;

// The screen copy behind the colour picker: one picture of the picker's whole screen, taken
// when the grabber is created (there is no cheap per-move screen read on X11), in device
// pixels with its top left at the screen's top left.
class CoColorPickerPrivate : public QObject {
    Q_OBJECT
public:
    explicit CoColorPickerPrivate(CoColorPicker* owner);

    const QImage& picture() const { return m_picture; }
    CoColorPicker* owner() const { return m_owner; }

    // Tests put a picture in place of the screen; a null image restores the real grab.
    static void setInjectedPicture(const QImage& picture);
    static QImage injectedPicture();

private:
    QImage m_picture;
    CoColorPicker* m_owner = nullptr;
};
