// The screen grab of CoColorPicker on Linux: one QScreen::grabWindow picture of the picker's
// screen, taken when the grabber is created, sampled on every move and painted as the
// picker's background (without a compositor the nearly transparent window would be opaque).
#include "common/pickers/CoColorMagnifier.h"
#include "common/pickers/CoColorPicker.h"
#include "common/platform/CoColorPickerPrivate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {

// Holds the picture used in place of a real screen grab; a null image means there is none.
QImage& injected()
{
    static QImage picture;
    return picture;
}

} // namespace

// An injected picture wins over the screen. Otherwise the owner's screen is grabbed, or the
// primary one without an owner or screen. With no screen at all the picture stays null, which
// grabAt and paintEvent check for.
CoColorPickerPrivate::CoColorPickerPrivate(CoColorPicker* owner)
    : QObject(nullptr)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("CoColorPickerPrivate"));
    if (!injected().isNull()) {
        m_picture = injected();
    } else {
        QScreen* screen = owner ? owner->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            m_picture = screen->grabWindow(0).toImage();
    }
    // Converted once here, so that the repeated drawing need not convert it each time.
    if (!m_picture.isNull())
        m_picture = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CoColorPickerPrivate::setInjectedPicture(const QImage& picture)
{
    // Affects grabbers created from now on; an existing one keeps the picture it took.
    injected() = picture;
}

QImage CoColorPickerPrivate::injectedPicture()
{
    return injected();
}

void CoColorPicker::prepareScreen()
{
    setWindowOpacity(0.004);
    QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // The empty rectangle makes grabAt return at once.
        m_screenRect = QRect();
        return;
    }
    m_screenRatio = std::max(1, int(screen->devicePixelRatio()));
    const QRect g = screen->geometry();
    // The corner stays in Qt's screen coordinates while the size is in picture pixels: a 1920 x
    // 1080 screen at (1920, 0) with ratio 2 gives (1920, 0) and 3840 x 2160.
    m_screenRect = QRect(g.left(), g.top(), g.width() * m_screenRatio, g.height() * m_screenRatio);
}

void CoColorPicker::acquireGrabber()
{
    // Creating the grabber takes the picture, so an existing one keeps its old picture; release it
    // first to get a fresh one.
    if (!m_grabber)
        m_grabber = new CoColorPickerPrivate(this);
    update();
}

void CoColorPicker::releaseGrabber()
{
    delete m_grabber;
    // Reset because the other methods take a non-null pointer for a live grabber.
    m_grabber = nullptr;
}

void CoColorPicker::grabAt(const QPoint& pos)
{
    if (m_screenRect.isEmpty())
        return;
    // Position in picture pixels, shifted by the screen's corner; the shift is taken off again
    // when the picture is read.
    const int sx = pos.x() * m_screenRatio + m_screenRect.left();
    const int sy = pos.y() * m_screenRatio + m_screenRect.top();
    const double e = std::max(1.0, m_magnifier->devicePixelRatioF());
    const int r = m_magnifier->radius();
    // The extra pixel gives the square a centre: with position 100, ratio 2, corner 0, radius 50
    // and e = 2, sx is 200 and the 201 pixels run from 100 to 300.
    const int size = int(2 * r * e + 1);
    const int left = int(sx - r * e);
    const int top = int(sy - r * e);
    QImage& image = m_magnifier->prepareImage(e);
    if (m_grabber && !m_grabber->picture().isNull()) {
        // Only the part on the screen is copied; the rest of the square stays black.
        const QRect square(left, top, size, size);
        // Near an edge the square hangs over. If it starts 20 pixels left of the screen, the
        // copied part is drawn at x = 20, keeping the sampled point in the middle.
        const QRect onScreen = square & m_screenRect;
        if (!onScreen.isEmpty()) {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(onScreen.topLeft() - square.topLeft(), m_grabber->picture(),
                              onScreen.translated(-m_screenRect.topLeft()));
        }
    }
    // Only the magnifier's place is clamped, not the sampled position. The inner max keeps the
    // upper bound from dropping below 0 in an empty window, where std::clamp would be undefined.
    const QPoint clamped(std::clamp(pos.x(), 0, std::max(0, width() - 1)),
                         std::clamp(pos.y(), 0, std::max(0, height() - 1)));
    m_magnifier->refresh(mapToGlobal(clamped), QRect());
}

void CoColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawing into rect() scales the picture, which may have more pixels than the window has
    // units, to fit it.
    if (m_grabber && !m_grabber->picture().isNull())
        painter.drawImage(rect(), m_grabber->picture());
    else
        painter.fillRect(rect(), Qt::black);
}
