/*
 * Takes a picture of the primary screen with the dialog out of the way and passes it to the chosen
 * target. capture stores the choices, hides the dialog and starts a timer; grabNow then waits
 * until the screen is repainted, grabs it and calls deliver, which fills the clipboard or emits
 * captured.
 */
#include "tools/tabs/ScreenCaptureDialog.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoToastHolder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Holds 1 for the clipboard and 0 for the editor; any other number selects the editor.
const char* const kTargetKey = "ScreenCapture/Target";
const char* const kDelayKey = "ScreenCapture/Delay";
} // namespace

ScreenCaptureDialog::ScreenCaptureDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("screencapture/title"));
    auto* layout = new QVBoxLayout(this);
    m_editor = new QRadioButton(tr("screencapture/edit"), this);
    m_clipboard = new QRadioButton(tr("clipboard/copytoclipboard"), this);
    auto* targets = new QButtonGroup(this);
    targets->addButton(m_editor, 0);
    targets->addButton(m_clipboard, 1);
    (CoConfigStore::value(kTargetKey, 0).toInt() == 1 ? m_clipboard : m_editor)->setChecked(true);
    layout->addWidget(m_editor);
    layout->addWidget(m_clipboard);
    auto* form = new QFormLayout;
    m_delay = new QSpinBox(this);
    m_delay->setRange(0, 10);
    m_delay->setSuffix(QStringLiteral(" s"));
    // The range is set already, so a stored 25 is shown as 10.
    m_delay->setValue(CoConfigStore::value(kDelayKey, 0).toInt());
    form->addRow(tr("screencapture/delay"), m_delay);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(tr("screencapture/capture"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("capture"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(go, &QPushButton::clicked, this, &ScreenCaptureDialog::capture);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    layout->addWidget(buttons);
}

QString ScreenCaptureDialog::captureFileName(const QDateTime& time)
{
    // Names go down to the second, so two captures within one second get the same name.
    return QStringLiteral("capture-") + time.toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral(".png");
}

void ScreenCaptureDialog::capture()
{
    CoConfigStore::setValue(kTargetKey, m_clipboard->isChecked() ? 1 : 0);
    CoConfigStore::setValue(kDelayKey, m_delay->value());
    // The dialog stays out of its own picture, and closed once the picture is taken.
    hide();
    // The extra 200 ms give the window time to vanish even without a delay: 0 s waits 200 ms, 3 s
    // waits 3200 ms. With this as context, the timer does not fire once the dialog is deleted.
    QTimer::singleShot(m_delay->value() * 1000 + 200, this, &ScreenCaptureDialog::grabNow);
}

void ScreenCaptureDialog::waitUntilHidden()
{
    // The unmap reaches the display server first; then the windows it uncovers repaint and
    // their pixels reach the screen too, or the grab would still show the dialog there.
    QGuiApplication::sync();
    // Pending paint events run here, while clicks and keys wait until the grab is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QRect area = frameGeometry();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // repaint draws at once, where update would just queue the painting until after the grab.
        // It reaches this application's own windows under the old frame.
        if (window != this && window->isVisible() && window->frameGeometry().intersects(area))
            window->repaint();
    }
    QGuiApplication::sync();
}

void ScreenCaptureDialog::grabNow()
{
    // The dialog may have been shown again during the delay.
    if (isVisible())
        hide();
    waitUntilHidden();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage picture = screen ? screen->grabWindow(0).toImage() : QImage();
    deliver(picture, QDateTime::currentDateTime());
}

void ScreenCaptureDialog::deliver(const QImage& image, const QDateTime& time)
{
    // Without a screen or a picture the clipboard keeps its content and no signal goes out.
    if (image.isNull())
        return;
    const QString name = captureFileName(time);
    // The target is read from the button now, not from the value stored by capture.
    if (m_clipboard->isChecked()) {
        auto* mime = new QMimeData;
        setMimeImageData(mime, image, name);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        // The dialog is closed now: the window that opened it says the copy is done.
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(parentWidget() ? parentWidget() : this),
                                   tr("clipboard/copycomplete"), true, 0);
        return;
    }
    emit captured(image, name);
}
