/*
 * Tests the tool tip, the dialog base class, two singletons owned by the application, and the file
 * duplication helper. There is one tip at a time, reached through TipLabel::current(): showText()
 * creates it or updates the one already there. A tip test therefore has to end with no tip left,
 * either through closeTip() or by waiting until the tip is gone. The duplication tests use real
 * files in a temporary folder of their own and check both the returned path and what is on disk.
 */
#include "common/widgets/CoColorSpaceFix.h"
#include "common/widgets/CoDialog.h"
#include "common/widgets/CoScrollbarStyleListener.h"
#include "common/widgets/FileDuplication.h"
#include "common/widgets/TipLabel.h"

#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

class TestDialogBase : public QObject {
    Q_OBJECT
private slots:
    void dialogHasNoMetaObjectOfItsOwn();
    void singletonsLiveUnderTheApplication();
    void tipDisplayTime_data();
    void tipDisplayTime();
    void sameTipStaysPut();
    void newTextResizesAndRestarts();
    void emptyTextHidesLater();
    void emptyTextWithoutTipDoesNothing();
    void tipStaysOnScreenNearTheCorner();
    void wheelKeepsTipClickCloses();
    void rectWithoutWidgetRefused();
    void duplicate_data();
    void duplicate();
    void duplicateSkipsTakenNames();
    void duplicateGivesUpAfterHundred();
    void duplicateKeepsModificationTime();
    void duplicateOfMissingFile();

private:
    // Deletes the tip at once instead of waiting for its hide timer. The check afterwards matters
    // because a pointer left in current() would be reused by the next showText().
    static void closeTip()
    {
        if (TipLabel* tip = TipLabel::current()) {
            delete tip;
        }
        QVERIFY(!TipLabel::current());
    }
};

void TestDialogBase::dialogHasNoMetaObjectOfItsOwn()
{
    CoDialog dialog(nullptr, Qt::Dialog);
    // Compares the addresses: with Q_OBJECT, CoDialog would have a meta-object of its own, and
    // className() would no longer say "QDialog".
    QCOMPARE(dialog.metaObject(), &QDialog::staticMetaObject);
    // Masked, because the window may carry further flags besides the ones passed in.
    QCOMPARE(dialog.windowFlags() & Qt::Dialog, Qt::Dialog);
}

void TestDialogBase::singletonsLiveUnderTheApplication()
{
    QCOMPARE(CoColorSpaceFix::instance(), CoColorSpaceFix::instance());
    // Having the application as parent means the object is destroyed together with it, so callers
    // must not delete it.
    QCOMPARE(CoColorSpaceFix::instance()->parent(), QCoreApplication::instance());
    QCOMPARE(CoScrollbarStyleListener::instance()->parent(), QCoreApplication::instance());
    QVERIFY(!CoScrollbarStyleListener::instance()->isOverlayStyle());
}

// A display time of -1 asks for an automatic one. The values fit 10000 ms plus 40 ms for each
// character past 100: 250 characters give 10000 + 150 * 40 = 16000, and 5 characters stay at
// 10000. A given time is used whatever the length.
void TestDialogBase::tipDisplayTime_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("displayTime");
    QTest::addColumn<int>("expected");
    QTest::newRow("250 chars, automatic") << 250 << -1 << 16000;
    QTest::newRow("100 chars, automatic") << 100 << -1 << 10000;
    QTest::newRow("5 chars, automatic") << 5 << -1 << 10000;
    QTest::newRow("given 2000") << 250 << 2000 << 2000;
}

void TestDialogBase::tipDisplayTime()
{
    QFETCH(int, length);
    QFETCH(int, displayTime);
    QFETCH(int, expected);
    QWidget widget;
    widget.show();
    TipLabel::showText(QPoint(100, 100), QString(length, QLatin1Char('x')), &widget, QRect(), displayTime);
    QVERIFY(TipLabel::current());
    // Reads the interval of the timer, so the test need not wait 16 seconds for the tip to go.
    QCOMPARE(TipLabel::current()->expireTimerInterval(), expected);
    // Qt gives its own tip label this object name, so style rules written for that name apply here
    // too.
    QCOMPARE(TipLabel::current()->objectName(), QStringLiteral("qtooltip_label"));
    closeTip();
}

void TestDialogBase::sameTipStaysPut()
{
    QWidget widget;
    widget.setGeometry(0, 0, 300, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The cell is in widget coordinates while showText() takes a global position. (20, 20) and
    // (60, 60) lie inside it, (200, 200) lies outside.
    const QRect cell(10, 10, 100, 100);
    TipLabel::showText(widget.mapToGlobal(QPoint(20, 20)), QStringLiteral("cell tip"), &widget, cell, 3000);
    TipLabel* tip = TipLabel::current();
    QVERIFY(tip && tip->isVisible());
    const QPoint before = tip->pos();
    TipLabel::showText(widget.mapToGlobal(QPoint(60, 60)), QStringLiteral("cell tip"), &widget, cell, 3000);
    QCOMPARE(TipLabel::current(), tip);
    QCOMPARE(tip->pos(), before);
    // Outside the rectangle the tip follows the pointer.
    TipLabel::showText(widget.mapToGlobal(QPoint(200, 200)), QStringLiteral("cell tip"), &widget, cell, 3000);
    QCOMPARE(TipLabel::current(), tip);
    QVERIFY(tip->pos() != before);
    closeTip();
}

void TestDialogBase::newTextResizesAndRestarts()
{
    QWidget widget;
    widget.show();
    TipLabel::showText(QPoint(50, 50), QStringLiteral("short"), &widget, QRect(), 2000);
    TipLabel* tip = TipLabel::current();
    const int width = tip->width();
    TipLabel::showText(QPoint(50, 50), QStringLiteral("a much longer text than before"), &widget, QRect(), -1);
    QCOMPARE(TipLabel::current(), tip);
    QVERIFY(tip->width() > width);
    // The second call passes -1 with a text under 100 characters, so the interval changes from
    // 2000 to the automatic 10000 on the same label.
    QCOMPARE(tip->expireTimerInterval(), 10000);
    closeTip();
}

void TestDialogBase::emptyTextHidesLater()
{
    QWidget widget;
    widget.show();
    TipLabel::showText(QPoint(50, 50), QStringLiteral("going"), &widget);
    // A QPointer turns null when the tip is deleted, which is how the wait below notices the end.
    QPointer<TipLabel> tip = TipLabel::current();
    QElapsedTimer clock;
    // Started before the call that begins the hiding, so the measured time covers the whole delay.
    // 250 ms is only a lower bound, and QTRY_VERIFY sets the upper one.
    clock.start();
    TipLabel::showText(QPoint(50, 50), QString(), &widget);
    QVERIFY(tip->isHideTimerActive());
    QVERIFY(tip->isVisible());
    QTRY_VERIFY(!tip);
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(!TipLabel::current());
}

void TestDialogBase::emptyTextWithoutTipDoesNothing()
{
    TipLabel::showText(QPoint(50, 50), QString());
    QVERIFY(!TipLabel::current());
}

void TestDialogBase::tipStaysOnScreenNearTheCorner()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Three pixels inside the screen's last corner, so a tip placed below and to the right of the
    // pointer would not fit. It has to end up above and to the left, without covering the point.
    const QPoint corner = screen.bottomRight() - QPoint(3, 3);
    TipLabel::showText(corner, QStringLiteral("near the corner of the screen"), nullptr);
    TipLabel* tip = TipLabel::current();
    QVERIFY(tip);
    const QRect geometry = tip->geometry();
    QVERIFY(screen.contains(geometry));
    QVERIFY(geometry.right() < corner.x());
    QVERIFY(geometry.bottom() < corner.y());
    closeTip();
}

void TestDialogBase::wheelKeepsTipClickCloses()
{
    QWidget widget;
    widget.resize(200, 200);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    TipLabel::showText(widget.mapToGlobal(QPoint(10, 10)), QStringLiteral("wheel"), &widget);
    QPointer<TipLabel> tip = TipLabel::current();
    // An angle of 120 is one usual wheel step: Qt counts in eighths of a degree, which makes 15
    // degrees.
    QWheelEvent wheel(QPointF(10, 10), QPointF(widget.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    QVERIFY(tip && tip->isVisible() && !tip->isHideTimerActive());
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Right after the click the tip may be deleted already or only hidden, so both are accepted
    // here. The next line then waits for the deletion.
    QVERIFY(!tip || !tip->isVisible());
    QTRY_VERIFY(!tip);
}

void TestDialogBase::rectWithoutWidgetRefused()
{
    QWidget widget;
    widget.show();
    TipLabel::showText(QPoint(10, 10), QStringLiteral("x"), &widget, QRect(0, 0, 5, 5));
    TipLabel* tip = TipLabel::current();
    // Has to be set before the call that warns. It also makes the warning compulsory: the test
    // fails if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "ToolTip::setTipRect: Cannot pass null widget if rect is set");
    tip->setTipRect(nullptr, QRect(1, 1, 4, 4));
    // Unchanged: still tied to the widget and its rectangle.
    TipLabel::showText(widget.mapToGlobal(QPoint(0, 0)) + QPoint(2, 2), QStringLiteral("x"), &widget, QRect(0, 0, 5, 5));
    QCOMPARE(TipLabel::current(), tip);
    closeTip();
}

// The number goes before the first dot, so "a.b.jpg" keeps both suffixes. An existing number is
// raised only if a blank stands before its bracket. One too large for a 64-bit integer is treated
// as part of the name, which then gets its own " (1)".
void TestDialogBase::duplicate_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "a.jpg" << "a (1).jpg";
    QTest::newRow("numbered") << "a (4).jpg" << "a (5).jpg";
    QTest::newRow("two suffixes") << "a.b.jpg" << "a (1).b.jpg";
    QTest::newRow("no suffix") << "a" << "a (1)";
    QTest::newRow("number without blank") << "a(4).jpg" << "a(4) (1).jpg";
    QTest::newRow("huge number") << "a (99999999999999999999).jpg" << "a (99999999999999999999) (1).jpg";
}

void TestDialogBase::duplicate()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(source));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("content");
    // Closed before the copy is made, so that the buffered content is in the file by then.
    file.close();
    const QString copy = duplicateFile(dir.filePath(source));
    QCOMPARE(copy, dir.path() + QLatin1Char('/') + expected);
    QFile result(copy);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray("content"));
}

void TestDialogBase::duplicateSkipsTakenNames()
{
    QTemporaryDir dir;
    for (const char* name : {"x (9).png", "x (10).png", "x (11).png"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so an overwritten one would show in the check of "x
        // (10).png" below.
        file.write(name);
    }
    // Counting starts at 10, finds 10 and 11 taken, and stops at 12.
    QCOMPARE(duplicateFile(dir.filePath("x (9).png")), dir.filePath("x (12).png"));
    QFile existing(dir.filePath("x (10).png"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("x (10).png"));
}

void TestDialogBase::duplicateGivesUpAfterHundred()
{
    QTemporaryDir dir;
    QFile source(dir.filePath("x (9).png"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.close();
    // 10 to 109 are exactly the hundred names that are tried after 9. With all of them taken the
    // result is an empty string, 110 is not created, and the folder still holds 100 files plus the
    // source.
    for (int n = 10; n <= 109; ++n) {
        QFile file(dir.filePath(QStringLiteral("x (%1).png").arg(n)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(duplicateFile(dir.filePath("x (9).png")), QString());
    QVERIFY(!QFileInfo::exists(dir.filePath("x (110).png")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 101);
}

void TestDialogBase::duplicateKeepsModificationTime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    struct utimbuf times;
    times.actime = 1000000000;
    times.modtime = 1000000000;
    // Set after the file is closed, since writing would renew the time. The date lies in 2001, so
    // a copy stamped with the present time cannot match it.
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    const QString copy = duplicateFile(path);
    QVERIFY(!copy.isEmpty());
    QCOMPARE(QFileInfo(copy).lastModified().toSecsSinceEpoch(), qint64(1000000000));
}

void TestDialogBase::duplicateOfMissingFile()
{
    QTemporaryDir dir;
    // A failed copy is reported by an empty path, and no empty target file may be left behind.
    QCOMPARE(duplicateFile(dir.filePath("missing.jpg")), QString());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The tests create widgets and ask for the primary screen, so they need a full application object
// and not the guiless one.
QTEST_MAIN(TestDialogBase)
#include "tst_dialogbase.moc"
