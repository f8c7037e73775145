/*
 * Drives the screen capture dialog and the colour picker through their own controls and reads back
 * signals, clipboard and visibility. Whether the dialog keeps itself out of a picture can only be
 * seen in real pixels, so one slot starts a child run under Xvfb with ChildSwitch. In that run
 * main calls runChild instead of the tests, and the return value of runCaptureChild is the
 * verdict: 0 for success, another number for each stage that can fail.
 */
#include "tools/tabs/ColorPickerDialog.h"
#include "tools/tabs/ScreenCaptureDialog.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

const char* const ChildSwitch = "--under-xvfb";
const QColor Backdrop(20, 200, 40);
const QColor DialogColour(0, 0, 255);

// Child under Xvfb: a green window, the capture dialog in blue over it, a capture through the
// dialog's own button. The picture must show no blue and the dialog must be closed afterwards.
int runCaptureChild()
{
    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background: %1;").arg(Backdrop.name()));
    backdrop.setGeometry(0, 0, 800, 600);
    backdrop.show();
    ScreenCaptureDialog dialog(&backdrop);
    dialog.setStyleSheet(QStringLiteral("ScreenCaptureDialog { background: %1; }").arg(DialogColour.name()));
    // The editor target is the one that emits captured; with the clipboard target the wait below
    // would end without a picture.
    dialog.editorTarget()->setChecked(true);
    dialog.delayBox()->setValue(0);
    dialog.move(250, 200);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    const QRect area = dialog.frameGeometry();
    // Proves that the dialog was painted, since a later count of no blue would also hold for one
    // that never appeared. A quarter is enough because child widgets cover part of the background:
    // 15000 pixels for a 300 x 200 frame.
    const QImage before = TestSupport::grabScreenUntil(area, DialogColour, 8, area.width() * area.height() / 4);
    if (TestSupport::pixelsNear(before, area, DialogColour, 8) < area.width() * area.height() / 4) {
        qWarning("the dialog never reached the screen");
        return 3;
    }
    QSignalSpy captured(&dialog, &ScreenCaptureDialog::captured);
    dialog.findChild<QPushButton*>(QStringLiteral("capture"))->click();
    // wait sees only signals that arrive while it runs, so the capture has to come from the event
    // loop after click has returned, even with a delay of 0.
    if (!captured.wait(5000)) {
        qWarning("no capture arrived");
        return 4;
    }
    const QImage picture = qvariant_cast<QImage>(captured.first().at(0));
    const int blue = TestSupport::pixelsNear(picture, area, DialogColour, 8);
    const int green = TestSupport::pixelsNear(picture, area, Backdrop, 8);
    // One blue pixel is a failure, while a tenth of the area may differ from the green: a 300 x
    // 200 frame needs 54000 of 60000.
    if (blue > 0 || green < area.width() * area.height() * 9 / 10) {
        qWarning("the picture shows the dialog: %d blue, %d green of %d", blue, green, area.width() * area.height());
        return 5;
    }
    QTest::qWait(300);
    if (dialog.isVisible()) {
        qWarning("the dialog came back after the capture");
        return 6;
    }
    return 0;
}

int runChild()
{
    return runCaptureChild();
}

} // namespace

// The capture and colour picker windows of the tools menu.
class TestToolDialogs : public QObject {
    Q_OBJECT

private slots:
    void captureNames()
    {
        QCOMPARE(ScreenCaptureDialog::captureFileName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
                 QStringLiteral("capture-20240102-030405.png"));
    }

    void captureTargets()
    {
        ScreenCaptureDialog dialog;
        QSignalSpy captured(&dialog, &ScreenCaptureDialog::captured);
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));

        // The editor gets the picture with its name; the clipboard is left alone.
        dialog.editorTarget()->setChecked(true);
        QApplication::clipboard()->clear();
        dialog.deliver(picture, when);
        QCOMPARE(captured.size(), 1);
        QCOMPARE(qvariant_cast<QImage>(captured.first().at(0)).size(), QSize(12, 8));
        QCOMPARE(captured.first().at(1).toString(), QStringLiteral("capture-20250607-080910.png"));

        // The clipboard target copies it itself and emits nothing.
        dialog.clipboardTarget()->setChecked(true);
        dialog.deliver(picture, when);
        QCOMPARE(captured.size(), 1);
        const QImage copied = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
        QCOMPARE(copied.size(), QSize(12, 8));
        QCOMPARE(copied.pixelColor(3, 3), QColor(Qt::red));

        // A failed grab delivers nothing.
        dialog.editorTarget()->setChecked(true);
        // The editor target is chosen again first, because under the clipboard target the count
        // would stay at 1 for a valid picture too.
        dialog.deliver(QImage(), when);
        QCOMPARE(captured.size(), 1);
    }

    // On a real display: the dialog is hidden before the grab and stays closed afterwards.
    void captureLeavesItsOwnDialogOut()
    {
        DMX_REQUIRE_XVFB();
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch)}));
    }

    void clipboardCaptureClosesTheDialog()
    {
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        ScreenCaptureDialog dialog(&owner);
        dialog.clipboardTarget()->setChecked(true);
        dialog.delayBox()->setValue(0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QPushButton*>(QStringLiteral("capture"))->click();
        // Checked before any event is processed, so click itself must hide the dialog; the second
        // check finds a dialog that returns after the grab.
        QVERIFY(!dialog.isVisible());
        QTest::qWait(400);
        QVERIFY(!dialog.isVisible());
    }

    void colourShownAndCopied()
    {
        ColorPickerDialog dialog;
        // 18, 52 and 86 are 12, 34 and 56 in hexadecimal, so swapped channels would show in the
        // text.
        dialog.setColor(QColor(18, 52, 86));
        QCOMPARE(dialog.hexLabel()->text(), QStringLiteral("#123456"));
        dialog.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#123456"));
        // An invalid colour keeps the last one; a new dialog starts from it.
        dialog.setColor(QColor());
        QCOMPARE(dialog.color(), QColor(18, 52, 86));
        // The first dialog is still open here, so the colour must be remembered when it is set,
        // not when a dialog closes.
        ColorPickerDialog again;
        QCOMPARE(again.color(), QColor(18, 52, 86));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::mainWithChild<TestToolDialogs>(
        argc, argv, argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0, [](char**) { return runChild(); }, nullptr,
        nullptr);
}

#include "tst_tooldialogs.moc"
