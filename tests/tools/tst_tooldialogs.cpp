#include "tools/tabs/ColorPickerDialog.h"
#include "tools/tabs/ScreenCaptureDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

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
        dialog.deliver(QImage(), when);
        QCOMPARE(captured.size(), 1);
    }

    void colourShownAndCopied()
    {
        ColorPickerDialog dialog;
        dialog.setColor(QColor(18, 52, 86));
        QCOMPARE(dialog.hexLabel()->text(), QStringLiteral("#123456"));
        dialog.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#123456"));
        // An invalid colour keeps the last one; a new dialog starts from it.
        dialog.setColor(QColor());
        QCOMPARE(dialog.color(), QColor(18, 52, 86));
        ColorPickerDialog again;
        QCOMPARE(again.color(), QColor(18, 52, 86));
    }
};

QTEST_MAIN(TestToolDialogs)

#include "tst_tooldialogs.moc"
