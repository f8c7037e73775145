/*
 * Drives the about dialog, its log viewer and the tools menu through real widgets and checks what
 * a user would read, copy or see. main loads the resource bundle and the English table before the
 * tests run, since the expected texts come from there. The tests touch state that belongs to the
 * whole process, namely the TZ variable, the clipboard, the log and the toast holder, so the order
 * of steps inside them matters. The log viewer is checked from a timer, because the click that
 * opens it does not return while it is open.
 */
#include "app/AboutDialog.h"
#include "ProgramResources.h"
#include "app/ToolMenuManager.h"
#include "tools/batch/BatchRenameDialog.h"
#include "tools/tabs/ColorPickerDialog.h"
#include "tools/tabs/ScreenCaptureDialog.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QMimeData>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// QtTest runs these slots in the order declared, and uses a slot with the _data suffix to fill the
// table of the slot it is named after. Renaming one half of a pair detaches it from the other.
class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void titleAndVersion();
    void buildTimeIsUtc_data();
    void buildTimeIsUtc();
    void fixedSize();
    void logViewerShowsAndCopiesTheLog_data();
    void logViewerShowsAndCopiesTheLog();
    void toolsMenuEntries();
    void captureGoesToTheEditor_data();
    void captureGoesToTheEditor();
};

void TestAboutDialog::titleAndVersion()
{
    // The version is spelled out here and again in the heading checked below, so a new version
    // number has to be entered in both.
    QCOMPARE(AboutDialog::titleText(), QStringLiteral("Duskmeadow X 4.2.1"));
    AboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Duskmeadow X"));
    QVERIFY(dialog.isModal());
    auto* info = dialog.findChild<QLabel*>(QStringLiteral("aboutInfo"));
    QVERIFY(info);
    QVERIFY(info->text().contains(QLatin1String("<h3>Duskmeadow X 4.2.1</h3>")));
    QVERIFY(info->text().contains(QLatin1String("Built on ")));
    QVERIFY(info->text().contains(QLatin1String(" UTC")));
    QVERIFY(info->text().contains(QLatin1String("mailto:")));
    QVERIFY(info->text().contains(QLatin1String("color:#167eee")));
    QVERIFY(info->openExternalLinks());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("aboutIcon"))->size(), QSize(128, 128));
    auto* status = dialog.findChild<CoIconButton*>(QStringLiteral("aboutStatus"));
    QCOMPARE(status->text(), QStringLiteral("Status"));
    QCOMPARE(status->cursor().shape(), Qt::PointingHandCursor);
}

void TestAboutDialog::buildTimeIsUtc_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTC build machine") << QByteArray("UTC") << "2022-01-22 21:16:24 UTC";
    // Seoul is nine hours ahead: 21:16:24 less nine hours is 12:16:24 on the same day.
    QTest::newRow("nine hours ahead") << QByteArray("Asia/Seoul") << "2022-01-22 12:16:24 UTC";
    // New York is five hours behind in January, so 21:16:24 plus five hours passes midnight and
    // the date moves on to the 23rd.
    QTest::newRow("behind UTC") << QByteArray("America/New_York") << "2022-01-23 02:16:24 UTC";
}

void TestAboutDialog::buildTimeIsUtc()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    // Changing the variable does not by itself make the C library reread the zone; tzset does. It
    // is therefore called after each change of TZ in this test.
    tzset();
    const QString text = AboutDialog::buildTimeText(QStringLiteral("Jan 22 2022"), QStringLiteral("21:16:24"));
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
    // Compared after the zone has been put back, because a failing QCOMPARE returns at once and
    // would leave this row's zone set for whatever runs next.
    QCOMPARE(text, expected);
    // The compiler pads one-digit days with a blank.
    qputenv("TZ", "UTC");
    tzset();
    QCOMPARE(AboutDialog::buildTimeText(QStringLiteral("Feb  3 2023"), QStringLiteral("01:02:03")),
             QStringLiteral("2023-02-03 01:02:03 UTC"));
    qunsetenv("TZ");
    tzset();
}

void TestAboutDialog::fixedSize()
{
    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize size = dialog.size();
    // With this constraint the layout pins the minimum and maximum to its size hint, which is why
    // the size is read after the window has been exposed.
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
}

void TestAboutDialog::logViewerShowsAndCopiesTheLog_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the clipboard takes it") << false;
    QTest::newRow("another owner takes the clipboard at once") << true;
}

void TestAboutDialog::logViewerShowsAndCopiesTheLog()
{
    QFETCH(bool, refused);
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    QMetaObject::Connection owner;
    if (refused) {
        // Whatever is put on the clipboard is at once replaced by a picture of someone else's.
        owner = connect(board, &QClipboard::dataChanged, board, [board] {
            // Setting the new data emits dataChanged again. The flag stops that recursion while
            // this slot is still running, and the image test stops a notification that arrives
            // later, when the picture is already in place.
            static bool replacing = false;
            if (replacing || (board->mimeData() && board->mimeData()->hasImage()))
                return;
            replacing = true;
            auto* other = new QMimeData;
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            other->setImageData(image);
            board->setMimeData(other);
            replacing = false;
        });
    }
    // Runs on every way out, including the early return of a failed check, so the takeover cannot
    // reach a later test. In the row that never connected, disconnect merely returns false.
    auto restore = qScopeGuard([&] { disconnect(owner); });
    // The row's tag keeps the texts of the two rows apart; otherwise a line logged during the
    // first row could appear in the second row's viewer and upset the checks.
    const QString before = QStringLiteral("before the viewer, ") + QLatin1String(QTest::currentDataTag());
    const QString during = QStringLiteral("while the viewer is open, ") + QLatin1String(QTest::currentDataTag());
    appendLog(QStringLiteral("test"), before);
    AboutDialog dialog;
    dialog.show();
    QString shown;
    QSize viewerSize;
    QString copied;
    bool toastPosted = false;
    // Queued before the click below and run by the viewer's own event loop. If no viewer is found,
    // shown stays empty and the first check after the click fails.
    QTimer::singleShot(50, [&]() {
        auto* viewer = dialog.findChild<QDialog*>(QStringLiteral("aboutLogDialog"));
        if (!viewer)
            return;
        viewerSize = viewer->size();
        auto* edit = viewer->findChild<QTextEdit*>();
        shown = edit->toPlainText();
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->wordWrapMode(), QTextOption::NoWrap);
        // A line written while the viewer is open is copied though not shown.
        appendLog(QStringLiteral("test"), during);
        viewer->findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
        copied = QGuiApplication::clipboard()->text();
        toastPosted = CoToastHolder::holder() != nullptr;
        viewer->reject();
    });
    dialog.findChild<CoIconButton*>(QStringLiteral("aboutStatus"))->click();
    QVERIFY(shown.contains(QStringLiteral("test ") + before));
    QVERIFY(!shown.contains(during));
    QCOMPARE(viewerSize, QSize(400, 300));
    if (!refused) {
        // Compared with the entire log as it is now, so anything logged between the copy and this
        // point would break the equality.
        QCOMPARE(copied, logText());
        QVERIFY(copied.contains(during));
    }
    QVERIFY(toastPosted);
    const QString said = refused ? QCoreApplication::translate("ClipboardServices", "clipboard/copyfailed")
                                 : QStringLiteral("Copied to the clipboard.");
    // translate() returns its source text when it finds no entry, so this catches a missing key,
    // which the toast comparison alone would let pass.
    QVERIFY(said != QLatin1String("clipboard/copyfailed"));
    // Polled, since the holder is reached through a static call and may still show the first row's
    // message when the second row gets here.
    QTRY_VERIFY_WITH_TIMEOUT(CoToastHolder::holder()->toastWidget()
                                 && CoToastHolder::holder()->toastWidget()->currentText() == said,
                             10000);
    // The viewer is gone after its run.
    QTRY_VERIFY(!dialog.findChild<QDialog*>(QStringLiteral("aboutLogDialog")));
}

void TestAboutDialog::toolsMenuEntries()
{
    QWidget window;
    ToolMenuManager manager(&window);
    QList<QWidget*> firstWindows;
    // The menu is built afresh on every use; each window is made once and shown again.
    for (int round = 0; round < 2; ++round) {
        QMenu menu;
        manager.populateMenu(&menu);
        const QList<QAction*> actions = menu.actions();
        // Separators are actions too, so this count also rules them out.
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->property("_cmd").toString(), QStringLiteral("screencapture"));
        QCOMPARE(actions.at(1)->property("_cmd").toString(), QStringLiteral("colorpicker"));
        QCOMPARE(actions.at(2)->property("_cmd").toString(), QStringLiteral("rename"));
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Screen Capture"));
        for (QAction* action : actions) {
            // The cast gives both sides the same type, as QCOMPARE needs. Being children of the
            // menu, the actions are destroyed with it at the end of the round.
            QCOMPARE(action->parent(), static_cast<QObject*>(&menu));
            QVERIFY(action->isEnabled());
            action->trigger();
        }
        const QList<QWidget*> shown{manager.captureDialog(), manager.colorPicker(), manager.renameDialog()};
        for (QWidget* w : shown) {
            QVERIFY(w);
            QCOMPARE(w->parentWidget(), &window);
            QVERIFY(w->isVisible());
            // Closed so that the visibility check in the second round proves that the action shows
            // the window again.
            w->close();
        }
        if (round == 0)
            firstWindows = shown;
        else
            QCOMPARE(shown, firstWindows);
    }
    // Equal pointers would not reveal a spare dialog created along the way; counting the children
    // does.
    QCOMPARE(window.findChildren<ScreenCaptureDialog*>().size(), 1);
}

void TestAboutDialog::captureGoesToTheEditor_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("named") << "capture-20240101-120000.png";
    QTest::newRow("no name") << "";
}

void TestAboutDialog::captureGoesToTheEditor()
{
    QFETCH(QString, fileName);
    ToolMenuManager manager;
    QString tab, mode;
    QImage image;
    QStringList formats;
    QByteArray name;
    // The data arrives by reference, so what is needed is copied out during the call rather than
    // keeping a pointer to it.
    connect(&manager, &ToolMenuManager::tabRequested, this, [&](QString t, const QMimeData& data, QString m) {
        tab = t;
        mode = m;
        image = qvariant_cast<QImage>(data.imageData());
        formats = data.formats();
        name = data.data(QStringLiteral("application/x-duskmeadow-filename"));
    });
    QImage capture(8, 6, QImage::Format_RGB32);
    capture.fill(Qt::green);
    // Calls the slot by name through the meta-object; the result is false if the name or the
    // argument types no longer match.
    QVERIFY(QMetaObject::invokeMethod(&manager, "onScreenCaptured", Q_ARG(QImage, capture), Q_ARG(QString, fileName)));
    QCOMPARE(tab, QStringLiteral("editor"));
    QCOMPARE(mode, QStringLiteral("open"));
    QCOMPARE(image.size(), QSize(8, 6));
    QCOMPARE(name, fileName.toUtf8());
    // data() gives an empty array for an absent format, so the comparison above passes for the
    // unnamed row either way. This line tells the cases apart: an empty name must leave the format
    // out altogether.
    QCOMPARE(formats.contains(QStringLiteral("application/x-duskmeadow-filename")), !fileName.isEmpty());
}

int main(int argc, char** argv)
{
    // Has to exist before the resources are loaded, because their path is built from
    // applicationDirPath().
    QApplication app(argc, argv);
    // The dialog's texts come from the program's language table.
    loadProgramResources();
    TestAboutDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutdialog.moc"
