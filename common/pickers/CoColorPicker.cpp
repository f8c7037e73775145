/*
 * Runs one pick of a screen colour through a top-level window at zero opacity. Showing it acquires
 * the grabber, takes a first grab at the cursor and shows the magnifier; each mouse move then
 * grabs again, and a press reads the colour from the magnifier. Hiding releases the grabber, and
 * the destructor does so too.
 */
#include "common/pickers/CoColorPicker.h"

#include "common/pickers/CoColorMagnifier.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

CoColorPicker::CoColorPicker(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Under an application-modal dialog the picker must be modal itself to get the input.
    if (QApplication::activeModalWidget())
        setWindowModality(Qt::ApplicationModal);
    setWindowOpacity(0);

    // A separate window, as a child would share this window's zero opacity. Without a parent it
    // needs the delete in the destructor.
    m_magnifier = new CoColorMagnifier(nullptr);
    m_magnifier->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    m_magnifier->resize(m_magnifier->sizeHint());

    setCursor(Qt::CrossCursor);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

CoColorPicker::~CoColorPicker()
{
    releaseGrabber();
    delete m_magnifier;
}

void CoColorPicker::setScreen(int screenNumber)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A number outside the list leaves the geometry unchanged.
    if (screenNumber < 0 || screenNumber >= screens.size())
        return;
    setGeometry(screens.at(screenNumber)->geometry());
}

void CoColorPicker::showEvent(QShowEvent* event)
{
    prepareScreen();
    QWidget::showEvent(event);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    acquireGrabber();
    grabAt(mapFromGlobal(QCursor::pos()));
    m_magnifier->show();
}

void CoColorPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    releaseGrabber();
    m_magnifier->hide();
}

void CoColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    grabAt(event->pos());
}

void CoColorPicker::mousePressEvent(QMouseEvent* event)
{
    grabAt(event->pos());
    // Read before close(), which hides the magnifier and emits closed() from closeEvent();
    // picked() therefore arrives after closed().
    const QColor color = m_magnifier->color();
    close();
    emit picked(color);
}

void CoColorPicker::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}
