/*
 * Checks the single parts of the full-screen display without opening a whole viewer: the control
 * box, the side panel with its two step buttons, the information text and, for the flag buttons, a
 * loupe pane. Each test builds its own widget, feeds it through its update methods or clicks its
 * buttons, and reads back button states, texts, geometry or signals. Most cases come from tables
 * of input and expected result. The thumbnail database and the configuration store are shared by
 * the whole program, so the tests that write to them must keep their rows from affecting one
 * another.
 */
#include "browser/fullscreen/FullScreenControlFrame.h"
#include "browser/fullscreen/FullScreenInfoView.h"
#include "browser/fullscreen/FullScreenSideView.h"
#include "browser/loupe/LoupeZoomView.h"

#include "browser/thumbnails/ThumbnailDatabase.h"
#include "image/ImageInfo.h"
#include "image/Exif.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/DateTimeFormat.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestFullScreen : public QObject {
    Q_OBJECT

private slots:
    void scaleText_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 %") << 10000 << QStringLiteral("100%");
        // The scale counts hundredths of a percent, so 5 is 0.05 % and rounds to 0. Numbers are
        // padded to three places, which keeps the label's width steady.
        QTest::newRow("tiny") << 5 << QStringLiteral("  0%");
        // 1250 is 12.5 %, rounded up to 13.
        QTest::newRow("half up") << 1250 << QStringLiteral(" 13%");
        QTest::newRow("zero") << 0 << QString();
        QTest::newRow("negative") << -10 << QString();
        // 100000 is the last value that gives a text; above it, as at zero and below, the label is
        // empty.
        QTest::newRow("at limit") << 100000 << QStringLiteral("1000%");
        QTest::newRow("beyond") << 100001 << QString();
    }

    void scaleText()
    {
        QFETCH(int, scale);
        QFETCH(QString, text);
        QCOMPARE(FullScreenControlFrame::scaleText(scale), text);
    }

    void fitButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("checked");
        QTest::newRow("actual") << 5 << QStringLiteral("fitoriginal");
        QTest::newRow("smart") << 4 << QStringLiteral("fitsmart");
        QTest::newRow("screen") << 0 << QStringLiteral("fitscreen");
        QTest::newRow("fill") << 3 << QStringLiteral("fitscreenfull");
        // Modes without a button of their own, -1, 1 and 2, leave all four unchecked.
        QTest::newRow("none") << -1 << QString();
        QTest::newRow("one") << 1 << QString();
        QTest::newRow("two") << 2 << QString();
    }

    void fitButtons()
    {
        QFETCH(int, mode);
        QFETCH(QString, checked);
        FullScreenControlFrame frame;
        // Starts with one button checked, so that a mode without a button has something to clear,
        // and the row with mode 5 shows that setting it twice does not toggle it off.
        frame.updateFitButton(5);
        frame.updateFitButton(mode);
        // An empty expected word equals none of the four, so all must then be unchecked.
        for (const QString& cmd : {"fitoriginal", "fitsmart", "fitscreen", "fitscreenfull"})
            QCOMPARE(frame.button(cmd)->isChecked(), cmd == checked);
    }

    void sliderSignalsOnlyFromUser()
    {
        FullScreenControlFrame frame;
        QSignalSpy changed(&frame, &FullScreenControlFrame::scaleSliderChanged);
        frame.updateScaleRange(500, 40000, 10000);
        frame.updateScale(20000);
        // updateScale moves the slider and the label but must stay silent. Otherwise a zoom made
        // elsewhere would come back as a request to zoom.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(frame.scaleSlider()->value(), 20000);
        QCOMPARE(frame.scaleLabel()->text(), QStringLiteral("200%"));
        // Setting the slider itself goes the way of a user's drag and is reported, with the new
        // value.
        frame.scaleSlider()->setValue(3000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3000);
    }

    void commandWords()
    {
        FullScreenControlFrame frame;
        QSignalSpy spy(&frame, &FullScreenControlFrame::commandRequested);
        const QStringList words = {"fitoriginal", "fitsmart", "fitscreen", "fitscreenfull", "scaledown", "scaleup",
                                   "option", "flagpick", "flagreject", "unflag", "delete", "rotate270",
                                   "rotate90", "edit", "info"};
        for (const QString& w : words) {
            QAbstractButton* b = frame.button(w);
            QVERIFY2(b, qPrintable(w));
            // click() does nothing on a disabled button, so the test does not depend on which ones
            // start enabled.
            b->setEnabled(true);
            b->click();
            QCOMPARE(spy.last().at(0).toString(), w);
            // The button travels with its word, so a receiver can tell which widget asked.
            QCOMPARE(spy.last().at(1).value<QWidget*>(), b);
        }
        // Sharing is not offered here: the button is hidden, disabled and silent.
        QAbstractButton* share = frame.button(QStringLiteral("share"));
        // The frame is never shown, so isVisible() would be false for all its buttons.
        // isVisibleTo() asks whether the button would show along with the frame, and the info
        // button proves that the question can be answered with yes.
        QVERIFY(!share->isVisibleTo(&frame));
        QVERIFY(frame.button(QStringLiteral("info"))->isVisibleTo(&frame));
        QVERIFY(!share->isEnabled());
        const int before = spy.count();
        share->click();
        QCOMPARE(spy.count(), before);
    }

    void flagButtons_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("state"); // enabled (E/d) and checked (C/u) of pick, reject, unflag
        QTest::newRow("no row") << -1 << QStringLiteral("du du du");
        // The button of the flag a file already has is checked and disabled, the other two are
        // enabled. Flag 0 belongs to unflag.
        QTest::newRow("unflagged") << 0 << QStringLiteral("Eu Eu dC");
        QTest::newRow("picked") << 1 << QStringLiteral("dC Eu Eu");
        QTest::newRow("rejected") << 2 << QStringLiteral("Eu dC Eu");
        // A flag that none of the three stands for leaves all of them enabled and unchecked.
        QTest::newRow("other flag") << 3 << QStringLiteral("Eu Eu Eu");
    }

    void flagButtons()
    {
        QFETCH(int, flag);
        QFETCH(QString, state);
        // A new folder for each row gives the file a new path, so a flag stored by an earlier row
        // is not found in the shared database.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ThumbnailDatabase* db = ThumbnailDatabase::instance();
        QVERIFY(db && db->isOpen());
        // With -1 nothing is stored, which gives the case of a file the database has no row for.
        if (flag >= 0)
            QVERIFY(db->setFileFlag(path, flag, false));
        // Writes two letters for each button in the order given, so one comparison covers all
        // three: pick checked, the others free, reads "dC Eu Eu".
        auto describe = [](std::initializer_list<QAbstractButton*> buttons) {
            QString got;
            for (QAbstractButton* b : buttons)
                got += QString(b->isEnabled() ? "E" : "d") + (b->isChecked() ? "C" : "u") + " ";
            return got.trimmed();
        };
        FullScreenControlFrame frame;
        frame.updateFlagButtons(path);
        QCOMPARE(describe({frame.button("flagpick"), frame.button("flagreject"), frame.button("unflag")}), state);
        // Without a path there is nothing to flag, so buttons enabled a moment ago must be
        // disabled again.
        frame.updateFlagButtons(QString());
        for (const QString& cmd : {"flagpick", "flagreject", "unflag"})
            QVERIFY(!frame.button(cmd)->isEnabled());

        // A loupe pane's flag menu shows the same.
        LoupeZoomView pane;
        pane.updateFlagButtons(path);
        QCOMPARE(describe({pane.pickButton(), pane.rejectButton(), pane.unflagButton()}), state);
        pane.updateFlagButtons(QString());
        QCOMPARE(describe({pane.pickButton(), pane.rejectButton(), pane.unflagButton()}), QStringLiteral("du du du"));
    }

    void sideViewButtons_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("right edge") << 0;
        QTest::newRow("left edge") << 1;
    }

    void sideViewButtons()
    {
        QFETCH(int, side);
        FullScreenSideView view(side);
        view.show();
        for (int w : {60, 200}) {
            view.resize(w, 300);
            // Delivers layout events still waiting in the queue, so that the positions read below
            // are the final ones.
            QCoreApplication::sendPostedEvents();
            const int x = side == 0 ? w - view.prevButton()->width() : 0;
            QCOMPARE(view.prevButton()->x(), x);
            QCOMPARE(view.nextButton()->x(), side == 0 ? w - view.nextButton()->width() : 0);
            // QRect::bottom() is the last row inside the rectangle. In a height of 300 the upper
            // button ends at 148 and the lower starts at 151, two free rows about the middle.
            QCOMPARE(view.prevButton()->geometry().bottom(), 150 - 2);
            QCOMPARE(view.nextButton()->y(), 151);
        }
        QSignalSpy prev(&view, &FullScreenSideView::prevClicked);
        QSignalSpy next(&view, &FullScreenSideView::nextClicked);
        view.prevButton()->click();
        view.nextButton()->click();
        QCOMPARE(prev.count(), 1);
        QCOMPARE(next.count(), 1);
    }

    // The date taken stands in the user's date-time format, as everywhere else in the program.
    void infoViewDateTakenInTheUsersFormat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The part from the @ on does not appear in the shown text.
        QTest::newRow("year first") << "yyyy-MM-dd HH:mm:ss@en" << "2019-05-01 10:20:30";
        QTest::newRow("dotted short year") << "dd.MM.yy HH:mm:ss@en" << "01.05.19 10:20:30";
    }
    void infoViewDateTakenInTheUsersFormat()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The order matters: the new value is stored first and DateTimeFormat cleared after it, so
        // a format kept from the row before cannot be used for this one.
        CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), stored);
        DateTimeFormat::clear();
        IMG::Exif exif(100, 80);
        QVERIFY(exif.setValue(5 /* date taken */, QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30))));
        QVERIFY(exif.hasEntry(5));
        FullScreenInfoView view;
        view.setInfo(IMG::ImageInfo(QStringLiteral("/photos/a.jpg"), QSize(100, 80), QSize(72, 72), 0, exif));
        // The line may hold other shooting facts too, so the date need only be contained in it.
        QVERIFY2(view.shootingLine().contains(shown), qPrintable(view.shootingLine()));
        DateTimeFormat::clear();
    }

    void infoViewWhileLoading()
    {
        FullScreenInfoView view;
        // The text lies over the picture, so mouse events have to pass through it to the widget
        // below.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        QSignalSpy geometry(&view, &FullScreenInfoView::geometryChanged);
        // An empty ImageInfo stands for a picture not read yet. It blanks all three lines, still
        // reports the geometry once and keeps a usable line height.
        view.setInfo(IMG::ImageInfo());
        QCOMPARE(geometry.count(), 1);
        QVERIFY(view.nameLine().isEmpty());
        QVERIFY(view.factsLine().isEmpty());
        QVERIFY(view.shootingLine().isEmpty());
        QVERIFY(view.lineHeight() > 9);
    }
};

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
