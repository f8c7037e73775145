/*
 * Checks the program as it starts and as it is handed work: log, command line, file open events,
 * window rebuilds, the single instance socket, style, crash dump, and the raw, video and colour
 * services. main() builds the real MainApplication, and the tests share that one object, its main
 * window and the config store, in the order the slots are declared. The window appears only once
 * the event loop runs, so tests that need it wait for it first. Work that finishes later or on
 * another thread is awaited with the QTRY macros, which keep events flowing meanwhile.
 */
#include "app/CommandLine.h"
#include "DngWriter.h"
#include "common/graphics/BrushShapeImage.h"
#include "app/MainApplication.h"
#include "raw/color/ICCStore.h"
#include "raw/decoder/CameraConstantsStore.h"
#include "app/MainProxyStyle.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/ResetDialog.h"
#include "common/dialogs/LangDialog.h"
#include "common/shell/DateTimeFormat.h"
#include "tools/batch/BatchWidget.h"
#include "browser/strip/TnListModel.h"
#include "tools/collage/CollageControlFrame.h"
#include "tools/collage/CollagePropFrame.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateListFrame.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "app/GpuselectDialog.h"
#include "app/GputestDialog.h"
#include "common/dialogs/ThemeDialog.h"
#include "common/shell/Themes.h"
#include "editor/core/HistoryManager.h"
#include "editor/area/EditorArea.h"
#include "TestSupport.h"
#include "editor/document/EditorDocument.h"
#include "browser/handoff/ViewerHandoff.h"
#include "browser/loupe/LoupeView.h"
#include "browser/loupe/LoupeZoomView.h"
#include "editor/page/EditorWidget.h"
#include "app/platform/CrashHandler.h"
#include "app/platform/SingleInstance.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "browser/viewer/ViewerWidget.h"
#include "image/Image.h"
#include "image/MediaFormat.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QSpinBox>
#include <QMessageBox>
#include <QMimeData>
#include <QDir>
#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QResource>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Must stay the first slot: Qt Test runs slots in order of declaration, and this one needs a
    // log with a single line and an application that has no main window yet.
    void firstLogLineAndWindow();
    void applicationFacts();
    void commandLine_data();
    void commandLine();
    void fileOpenKind_data();
    void fileOpenKind();
    void fileArrivesInItsPage_data();
    void fileArrivesInItsPage();
    void fileOpenRouting();
    void softRestartKeepsProcessState();
    void closingRoadsAskAboutUnsavedWork_data();
    void closingRoadsAskAboutUnsavedWork();
    void singleInstanceForwardsFiles();
    void singleInstanceNameHoldsTheDisplay_data();
    void singleInstanceNameHoldsTheDisplay();
    void singleInstanceKeepsToItsDisplay();
    void singleInstanceRejectsGarbage();
    void proxyStyle();
    void gpuChooserOffersTheStoredDevice();
    void crashHandlerWritesDump();
    void rawAndVideoRoutesAreInstalled();
    void colourStoresFromTheBundle();

private:
    // The unchecked cast holds because main() creates a MainApplication as the one application
    // object.
    MainApplication* app() const { return static_cast<MainApplication*>(qApp); }
    // A small picture of its own colour in the test's folder.
    QString writePicture(const QString& name, QRgb colour);
    QTemporaryDir m_dir;
};

// Returns the full path, or an empty string when the picture could not be saved. The name may
// contain folders, which are created on the way.
QString TestStartup::writePicture(const QString& name, QRgb colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is named outright because some tests use the ending dmxext, from which QImage
    // could not tell how to write the file.
    return image.save(path, "PNG") ? path : QString();
}

void TestStartup::firstLogLineAndWindow()
{
    // Before the event loop ran, only the application object has written to the log.
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QLatin1String(" MainApplication start")));
    QVERIFY(!app()->mainWindow());
    // The waiting macro runs the event loop, and that is what lets the application create its
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow() != nullptr, 10000);
    QVERIFY(app()->mainWindow()->isVisible());
    QVERIFY(!app()->mainWindow()->isExtension());
}

void TestStartup::applicationFacts()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("DuskmeadowX"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.2.1"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DisableWindowContextHelpButton));
    QCOMPARE(QApplication::wheelScrollLines(), 1);
    QVERIFY(qobject_cast<MainProxyStyle*>(QApplication::style()));
    // The build puts the bundle beside the program; the application object registered it.
    QVERIFY(QFile::exists(QStringLiteral(":/res/themes/themes.ini")));
    // The brush shape pickers draw with the tips the image worker renders.
    const QImage tip = brushShapeImage(QStringLiteral("004"), 10.0f, 0.0f);
    QCOMPARE(tip.size(), QSize(20, 20));
    QCOMPARE(tip.format(), QImage::Format_Alpha8);
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The test program itself serves as an absolute path that is sure to exist.
    const QString existing = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    QTest::newRow("nothing") << QStringList{"prog"} << QString();
    QTest::newRow("only switches") << QStringList{"prog", "/x", "/y"} << QString();
    QTest::newRow("switch, absolute file, switch") << QStringList{"prog", "/x", existing, "/y"} << existing;
    // A relative name counts as a file without having to exist, so a.jpg wins over the real file
    // behind it.
    QTest::newRow("two files: the first") << QStringList{"prog", "a.jpg", existing} << QStringLiteral("a.jpg");
    // An argument with a leading slash could be a switch or a path, and existence decides: this
    // one is missing and gets skipped, while the root folder in the next row exists and is taken.
    QTest::newRow("missing absolute path is a switch") << QStringList{"prog", "/no/such/file.jpg"} << QString();
    QTest::newRow("root folder is a file") << QStringList{"prog", "/"} << QStringLiteral("/");
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(CommandLine::firstFileArgument(arguments), expected);
}

void TestStartup::fileOpenKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    // The photo library rows are built from the real home folder, because the kind depends on
    // where the path lies and not just on its folder names.
    const QString home = homePath() + QLatin1Char('/');
    const QString photos = QStringLiteral("Pictures/Photos Library.photoslibrary/private/com.apple.Photos/ExternalEditSessions/");
    QTest::newRow("plain") << QStringLiteral("/tmp/a.jpg") << 0;
    QTest::newRow("dmxext") << QStringLiteral("/tmp/a.dmxext") << 1;
    QTest::newRow("DMXEXT upper case") << QStringLiteral("/tmp/a.DMXEXT") << 0;
    QTest::newRow("photo library folder") << home + photos + QStringLiteral("x/a.jpg") << 2;
    QTest::newRow("other letter case") << home + photos.toLower() + QStringLiteral("a.jpg") << 0;
    // chopped(1) removes the last slash, so the path names the folder itself and nothing inside
    // it, which makes it a plain file open of kind 0.
    QTest::newRow("folder without final slash") << home + photos.chopped(1) << 0;
}

void TestStartup::fileOpenKind()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(MainApplication::fileOpenKind(path), kind);
}

void TestStartup::fileArrivesInItsPage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("viewer's loupe") << QStringLiteral("viewer.loupe");
    QTest::newRow("editor") << QStringLiteral("editor");
}

void TestStartup::fileArrivesInItsPage()
{
    QFETCH(QString, setting);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    MainWindow* window = app()->mainWindow();
    CoConfigStore::setValue(QStringLiteral("MainWindow/FileOpenTab"), setting);
    const QString file = writePicture(setting + QStringLiteral("/handed.png"), 0xff336699);
    QVERIFY(!file.isEmpty());

    // sendEvent delivers before it returns, so the tab can be checked at once below; only the
    // loading of the picture has to be waited for.
    QFileOpenEvent event(file);
    QVERIFY(QCoreApplication::sendEvent(app(), &event));
    QVERIFY(!app()->extensionWindow());

    if (setting == QLatin1String("editor")) {
        QCOMPARE(window->currentTab(), QStringLiteral("editor"));
        auto* editor = qobject_cast<EditorWidget*>(window->page(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorDocument* document = editor->document();
        QTRY_VERIFY_WITH_TIMEOUT(!document->document().isNull(), 10000);
        // The document keeps folder and file name apart. Joined again they must give exactly the
        // path that was handed over.
        QCOMPARE(QDir(document->folder()).filePath(document->fileName()), file);
        QCOMPARE(document->document().image().size(), QSize(60, 40));
        QCOMPARE(document->document().image().pixel(30, 20), 0xff336699u);
    } else {
        QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
        auto* viewer = qobject_cast<ViewerWidget*>(window->page(QStringLiteral("viewer")));
        QVERIFY(viewer);
        // The browser moves to the file's folder first; the loupe opens once it is listed.
        ViewerHandoff* handoff = viewer->handoff();
        // Both halves are needed: the open must have come to rest at state 0 and a loupe must
        // exist, or the pane read below could be missing.
        QTRY_VERIFY_WITH_TIMEOUT(handoff->openState() == 0 && handoff->loupe(), 20000);
        QVERIFY(handoff->loupe()->isVisible());
        LoupeZoomView* pane = handoff->loupe()->pane(0);
        QCOMPARE(pane->currentPath(), file);
        QTRY_COMPARE_WITH_TIMEOUT(pane->imageWidth(), 60, 10000);
        QCOMPARE(pane->imageHeight(), 40);
    }
}

void TestStartup::fileOpenRouting()
{
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    const QString first = writePicture(QStringLiteral("one.dmxext"), 0xff102030);
    const QString second = writePicture(QStringLiteral("two.dmxext"), 0xff405060);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    QFileOpenEvent firstEvent(first);
    QCoreApplication::sendEvent(app(), &firstEvent);
    // A QPointer turns null when the window is destroyed, which is how the closing step below can
    // tell a deleted window from a hidden one.
    QPointer<MainWindow> extension = app()->extensionWindow();
    QVERIFY(extension);
    QVERIFY(extension->isExtension());
    auto* editor = qobject_cast<EditorWidget*>(extension->extensionEditor());
    QVERIFY(editor);
    QTRY_COMPARE_WITH_TIMEOUT(editor->document()->fileName(), QStringLiteral("one.dmxext"), 10000);
    QCOMPARE(editor->document()->document().image().pixel(0, 0), 0xff102030u);

    // The same window takes the next one.
    QFileOpenEvent secondEvent(second);
    QCoreApplication::sendEvent(app(), &secondEvent);
    // The window must already be the same one when the event returns; only its document changes
    // later.
    QCOMPARE(app()->extensionWindow(), extension.data());
    QTRY_COMPARE_WITH_TIMEOUT(editor->document()->fileName(), QStringLiteral("two.dmxext"), 10000);
    QCOMPARE(editor->document()->document().image().pixel(0, 0), 0xff405060u);

    extension->close();
    QTRY_VERIFY(!extension);
    QVERIFY(!app()->extensionWindow());

    // This file was not written. The extension window has to open all the same, since the choice
    // of window rests on the name and not on a readable picture.
    QFileOpenEvent third(m_dir.filePath(QStringLiteral("three.dmxext")));
    QCoreApplication::sendEvent(app(), &third);
    QVERIFY(app()->extensionWindow());
    app()->extensionWindow()->close();
    QTRY_VERIFY(!app()->extensionWindow());
    // The tests share one main window, so it is left shown for those that follow.
    app()->mainWindow()->showNormal();
}

void TestStartup::softRestartKeepsProcessState()
{
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    // The flag is a marker held in memory. A restart that started a new process would lose it,
    // while one that only rebuilds the window keeps it and the process id.
    setTestingMode(true);
    QPointer<MainWindow> old = app()->mainWindow();
    const qint64 pid = QCoreApplication::applicationPid();
    // The new window is expected as soon as the signal returns, but the old one is deleted later,
    // so its end is awaited.
    emit old->restart(false);
    QVERIFY(app()->mainWindow());
    QVERIFY(app()->mainWindow() != old.data());
    QTRY_VERIFY(!old);
    QVERIFY(app()->mainWindow()->isVisible());
    QCOMPARE(QCoreApplication::applicationPid(), pid);
    QVERIFY(isTestingMode());
    setTestingMode(false);
}

// Every road that ends or rebuilds the window (quit, theme, language and date format, factory
// reset) while a page holds work that is nowhere on disk: that page asks first. Cancel leaves the
// window, the work and the stored choices as they were; discarding lets the road go on.
void TestStartup::closingRoadsAskAboutUnsavedWork_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("discard");
    // Four roads by four kinds of work give 16 rows that cancel. Three of the roads also get a
    // discard row for each kind, 12 more, which makes 28 in all.
    for (const char* road : {"quit", "theme", "date format", "factory reset"}) {
        for (const char* work : {"edited photo", "screen capture", "collage", "batch list"}) {
            QTest::addRow("%s, %s, cancel", road, work) << road << work << false;
            // A discarded factory reset wipes this run's stores; the road past the question is
            // the preferences test's.
            if (QByteArray(road) != "factory reset")
                QTest::addRow("%s, %s, discard", road, work) << road << work << true;
        }
    }
}

void TestStartup::closingRoadsAskAboutUnsavedWork()
{
    QFETCH(QString, road);
    QFETCH(QString, work);
    QFETCH(bool, discard);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    QPointer<MainWindow> window = app()->mainWindow();
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xff804020);

    // The work, made on the user's road, and a check that it is all still there.
    std::function<bool()> workKept;
    // Throws the work away without a question, so that a row which stopped early leaves nothing
    // unsaved for the next one.
    std::function<void()> dropWork;
    QString question;
    if (work == QLatin1String("edited photo") || work == QLatin1String("screen capture")) {
        window->showTab(QStringLiteral("editor"));
        QPointer<EditorWidget> editor = qobject_cast<EditorWidget*>(window->page(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorDocument* document = editor->document();
        if (work == QLatin1String("screen capture")) {
            // As the screen capture hands its picture over.
            QMimeData mime;
            mime.setImageData(picture);
            window->processTabRequest(QStringLiteral("editor"), mime, QStringLiteral("open"));
            QTRY_VERIFY_WITH_TIMEOUT(!document->document().isNull(), 10000);
            // A picture that did not come from a file has no folder, which is what makes it work
            // that exists nowhere on disk.
            QVERIFY(document->folder().isEmpty());
        } else {
            const QString file = writePicture(QStringLiteral("roads/edited.png"), 0xff804020);
            editor->loadImage(file);
            QTRY_VERIFY_WITH_TIMEOUT(document->fileName() == QLatin1String("edited.png"), 10000);
            // Loading a file alone leaves nothing to lose. The added history step makes the
            // document count as edited, while the picture keeps the colour that workKept looks
            // for.
            editor->area()->historyManager()->add(document, ActionProperty("x", {}), picture, 3000, true,
                                                  document->currentState(), 0);
        }
        workKept = [editor]() {
            return editor && !editor->document()->document().isNull()
                   && editor->document()->document().image().pixel(10, 10) == 0xff804020u;
        };
        dropWork = [editor]() {
            if (!editor)
                return;
            // The history is marked as saved before the image is closed, so nothing is left that
            // counts as an unsaved edit.
            editor->area()->historyManager()->markSaved();
            editor->document()->closeImage();
        };
        question = EditorWidget::tr("save/querysave");
    } else if (work == QLatin1String("collage")) {
        window->showTab(QStringLiteral("collage"));
        QPointer<CollageWidget> collage = qobject_cast<CollageWidget*>(window->page(QStringLiteral("collage")));
        QVERIFY(collage);
        // A template of three, three photos dropped, Spacing 60.
        CollageTemplateListFrame* list = collage->controlFrame()->listFrame();
        // The template is searched for by its number of regions, so the test does not depend on
        // the order of the list. The first match ends the loop, and -1 means none was found.
        int three = -1;
        for (int i = 0; i < list->items().size() && three < 0; ++i) {
            if (list->items()[i]->collageTemplate->regions().size() == 3)
                three = i;
        }
        QVERIFY(three >= 0);
        list->selectIndex(three);
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("roads/c1.png"), 0xff804020)),
                      QUrl::fromLocalFile(writePicture(QStringLiteral("roads/c2.png"), 0xff208040)),
                      QUrl::fromLocalFile(writePicture(QStringLiteral("roads/c3.png"), 0xff402080))});
        window->processTabRequest(QStringLiteral("collage"), drop, QString());
        auto* spacing = collage->controlFrame()->propFrame()->spacingSlider()->findChild<QSpinBox*>();
        QVERIFY(spacing);
        spacing->setValue(60);
        // Counts regions that hold a photo. It uses the widget without a null check, so it may
        // only be called while the collage page is alive.
        auto photos = [collage]() {
            int n = 0;
            for (const CollageTemplateRegion* region : collage->item()->collageTemplate()->regions())
                n += region->holder.hasPhoto() ? 1 : 0;
            return n;
        };
        // The photos are decoded off the GUI thread.
        QTRY_COMPARE_WITH_TIMEOUT(photos(), 3, 10000);
        // The null check has to come first: the operands after it, photos() included, reach into
        // the widget, and && stops before them once the page is gone.
        workKept = [collage, photos]() {
            return collage && collage->item()->collageTemplate()->regions().size() == 3 && photos() == 3
                   && collage->controlFrame()->propFrame()->spacingSlider()->value() == 60;
        };
        dropWork = [collage]() {
            if (collage)
                collage->clear();
        };
        question = CollageWidget::tr("save/querycollage");
    } else {
        window->showTab(QStringLiteral("batch"));
        QPointer<BatchWidget> batch = qobject_cast<BatchWidget*>(window->page(QStringLiteral("batch")));
        QVERIFY(batch);
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("roads/b1.png"), 0xff804020)),
                      QUrl::fromLocalFile(writePicture(QStringLiteral("roads/b2.png"), 0xff208040))});
        window->processTabRequest(QStringLiteral("batch"), drop, QString());
        QTRY_COMPARE(batch->model()->rowCount(), 2);
        workKept = [batch]() { return batch && batch->model()->rowCount() == 2; };
        dropWork = [batch]() {
            if (batch)
                batch->model()->clear();
        };
        question = BatchWidget::tr("save/querybatchlist");
    }
    // Runs however the test ends. After a discard the page may already have been destroyed with
    // its window, so the dropWork lambdas test their QPointer before using it.
    auto cleanUp = qScopeGuard([&] { dropWork(); });
    // A page still loading keeps the window busy, and a busy window refuses to close unasked.
    QTRY_VERIFY_WITH_TIMEOUT(!window->waitingWidget()->isVisible(), 10000);

    const QString theme = currentTheme();
    const QVariant storedTheme = CoConfigStore::value(QStringLiteral("System/Theme"));
    const QString storedFormat = CoConfigStore::stringValue(QStringLiteral("System/DateTimeFormat"));
    const QDateTime sampleTime(QDate(2024, 3, 9), QTime(14, 5, 6));
    const QString shownDate = DateTimeFormat::format(sampleTime);
    // A canary for the factory reset: a reset that went through despite Cancel would wipe this key
    // along with the rest of the store.
    CoConfigStore::setValue(QStringLiteral("Test/ResetMarker"), 7);

    QStringList windows;
    QStringList asked;
    // Answers each modal dialog by its type. The theme chooser gets the first tile with another
    // theme; the date format moves from index 0 to 1, or from any other index to 0; the reset is
    // confirmed. Message boxes are recorded and answered as the row asks.
    auto answering = TestSupport::answerModals([&](QWidget* w) {
        windows << QString::fromLatin1(w->metaObject()->className());
        if (qobject_cast<ThemeDialog*>(w)) {
            for (QAbstractButton* tile : w->findChildren<QAbstractButton*>()) {
                // Only theme tiles carry this property, so other buttons in the dialog are passed
                // over. Picking the current theme would change nothing and the road would end
                // early.
                if (tile->property("_theme").isValid() && tile->property("_theme").toString() != theme) {
                    tile->click();
                    return true;
                }
            }
        } else if (qobject_cast<LangDialog*>(w)) {
            auto* format = w->findChild<QComboBox*>();
            format->setCurrentIndex(format->currentIndex() == 0 ? 1 : 0);
            w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        } else if (qobject_cast<ResetDialog*>(w)) {
            w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes)->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            asked << box->text();
            // Questions offer either No or Discard as the way to go on, and button() gives null
            // for one that is not there, so No is tried first.
            QAbstractButton* go = box->button(QMessageBox::No) ? box->button(QMessageBox::No)
                                                              : box->button(QMessageBox::Discard);
            (discard ? go : box->button(QMessageBox::Cancel))->click();
            return false;
        }
        return true;
    });

    QSignalSpy restarts(window.data(), &MainWindow::restart);
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    // Closing the only visible window would otherwise make Qt quit the application in the middle
    // of the test run. The guard below puts the old value back.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto restoreQuit = qScopeGuard([&] { QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow); });
    if (road == QLatin1String("quit")) {
        // close() returns whether the window really closed, so it must be true after a discard and
        // false after Cancel.
        QCOMPARE(window->close(), discard);
    } else {
        window->preferences();
        auto* preferences = window->findChild<PreferencesDialog*>();
        QVERIFY(preferences);
        // These are the object names of the buttons on the preferences dialog, so renaming one
        // there breaks the search below. Quit has no button and is handled above.
        const char* button = road == QLatin1String("theme")         ? "themeButton"
                             : road == QLatin1String("date format") ? "languageButton"
                                                                    : "resetButton";
        auto* clicked = preferences->findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY(clicked);
        clicked->click();
    }
    // Ends as soon as a question was asked or the window was replaced. Without the last two
    // conditions a road that went on unasked would wait out the whole timeout before failing.
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty() || window.isNull() || window != app()->mainWindow(), 10000);
    // Leaves time for a second question to turn up, since the comparison below demands exactly
    // one.
    QTest::qWait(50);
    QCOMPARE(asked, QStringList{question});

    if (!discard) {
        // Cancelled: the same window with the same work, the choices shown and stored as before.
        QVERIFY(window);
        QCOMPARE(app()->mainWindow(), window.data());
        QVERIFY(window->isVisible());
        // The spy has listened since before the road began, so a restart signal sent at any point
        // would be counted.
        QCOMPARE(restarts.count(), 0);
        QVERIFY(workKept());
        QCOMPARE(currentTheme(), theme);
        QCOMPARE(CoConfigStore::value(QStringLiteral("System/Theme")), storedTheme);
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("System/DateTimeFormat")), storedFormat);
        QCOMPARE(DateTimeFormat::format(sampleTime), shownDate);
        QCOMPARE(CoConfigStore::value(QStringLiteral("Test/ResetMarker")).toInt(), 7);
        // The preferences stay open after a cancelled road and would be in the way of the next
        // row, so they are closed here.
        if (auto* preferences = window->findChild<PreferencesDialog*>())
            preferences->close();
        return;
    }
    // Discarded: the road goes on.
    if (road == QLatin1String("quit")) {
        // Closing hides the window but the application goes on, so a restart is asked for by hand.
        // The checks below and the rows that follow need a fresh window.
        QVERIFY(!window->isVisible());
        emit window->restart(false);
    }
    // The new window is awaited in two steps: first the old one must be gone or replaced, then its
    // successor must exist and be visible.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || window != app()->mainWindow(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow() && app()->mainWindow()->isVisible(), 10000);
    // The changed theme or date format is not put back. That is fine for later rows, as each one
    // reads its own starting values before taking its road.
    if (road == QLatin1String("theme"))
        QVERIFY(currentTheme() != theme);
    else if (road == QLatin1String("date format"))
        QVERIFY(DateTimeFormat::format(sampleTime) != shownDate);
}

void TestStartup::singleInstanceForwardsFiles()
{
    // The process id in the name keeps the test away from a running copy of the program and from
    // other test runs on the same machine.
    const QString name = QStringLiteral("dmx-test-%1").arg(QCoreApplication::applicationPid());
    // With nobody listening the call must report false, which tells a starting program that no
    // other instance took its files.
    QVERIFY(!SingleInstance::forwardToRunning({QStringLiteral("/tmp/x.jpg")}, name));
    SingleInstance instance(name);
    QVERIFY(instance.listen());

    // The forwarding side blocks, so run it on another thread while this one serves.
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    // Written by the sender thread and read here only after that thread has finished, so the plain
    // bool needs no lock.
    bool forwarded = false;
    QThread* sender = QThread::create([&]() {
        forwarded = SingleInstance::forwardToRunning({QStringLiteral("/tmp/forwarded.jpg")}, name);
    });
    sender->start();
    // Waiting this way keeps the event loop of this thread turning, and the instance needs that to
    // accept and read the message. A plain wait() on the thread would block both sides.
    QTRY_VERIFY(sender->isFinished());
    delete sender;
    QVERIFY(forwarded);
    QTRY_COMPARE(app()->mainWindow()->lastOpenedFile(), QStringLiteral("/tmp/forwarded.jpg"));
}

void TestStartup::singleInstanceNameHoldsTheDisplay_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("two X displays") << ":0" << ":1" << false;
    QTest::newRow("one X display") << ":1" << ":1" << true;
    // The digits after the dot are a screen number and are left out of the name, so :0 and :0.1
    // lead to one instance.
    QTest::newRow("two screens of one X display") << ":0" << ":0.1" << true;
    // The host is part of the name: localhost:10.0 loses its screen number but must still differ
    // from the local display :10.
    QTest::newRow("a remote X display") << ":10" << "localhost:10.0" << false;
    QTest::newRow("two Wayland displays") << "wayland-0" << "wayland-1" << false;
    QTest::newRow("Wayland display paths") << "/run/user/1000/wayland-0" << "/run/user/1000/wayland-1" << false;
    QTest::newRow("no display") << "" << ":0" << false;
}

void TestStartup::singleInstanceNameHoldsTheDisplay()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const QString a = SingleInstance::serverName(1000, first);
    const QString b = SingleInstance::serverName(1000, second);
    QCOMPARE(a == b, same);
    // The name must come out the same on each call, because two separate processes have to arrive
    // at it on their own.
    QCOMPARE(SingleInstance::serverName(1000, first), a);
    // Another user on the same display has an instance of their own.
    QVERIFY(SingleInstance::serverName(1001, first) != a);
    // Each name is one socket file in the temporary folder.
    for (const QString& name : {a, b}) {
        // The display part is optional and limited to 1 to 32 characters without a slash. A
        // Wayland display given as a path therefore has to be reworked before it can be part of a
        // socket name.
        QVERIFY2(QRegularExpression(QStringLiteral("^DuskmeadowX-1000(-[A-Za-z0-9._:-]{1,32})?$")).match(name).hasMatch(),
                 qPrintable(name));
    }
}

// Two desktops of one user: a start on each hands its files to the window on its own display.
void TestStartup::singleInstanceKeepsToItsDisplay()
{
    // A null value takes the variable away.
    auto setDisplays = [](const QByteArray& wayland, const QByteArray& x) {
        wayland.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", wayland);
        x.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", x);
    };
    // qgetenv gives a null array for a variable that is not set, and setDisplays takes a null as
    // removal, so the guard restores an unset variable as unset.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray x = qgetenv("DISPLAY");
    auto restore = qScopeGuard([&]() { setDisplays(wayland, x); });
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    // The process id doubles as display number to avoid real displays. With id 4321, this instance
    // belongs to :4321, the other X display below is :43217, and the second start uses :4321.0.
    setDisplays(QByteArray(), ":" + pid);
    const QString here = SingleInstance::defaultServerName();
    SingleInstance instance;
    QVERIFY(instance.listen());
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    const QString before = app()->mainWindow()->lastOpenedFile();

    // Another X display, then a Wayland session whose XWayland took the same X display.
    for (const QByteArray& wl : {QByteArray(), QByteArray("dmx-wayland-") + pid}) {
        // The first round changes the X display. The second goes back to the first X display but
        // adds a Wayland one, so only the Wayland name can make the difference.
        setDisplays(wl, wl.isNull() ? ":" + pid + "7" : ":" + pid);
        QVERIFY(SingleInstance::defaultServerName() != here);
        QVERIFY(!SingleInstance::forwardToRunning({QStringLiteral("/tmp/elsewhere.jpg")}));
        // The first instance is still listening, so this one succeeds only if the two names lead
        // to separate sockets. It goes away at the end of its round.
        SingleInstance other;
        QVERIFY(other.listen());
    }
    // Read after both rounds, so a file that wrongly reached this window in either one would show.
    QCOMPARE(app()->mainWindow()->lastOpenedFile(), before);

    // A second start on the same display: a screen number does not make another desktop.
    setDisplays(QByteArray(), ":" + pid + ".0");
    QCOMPARE(SingleInstance::defaultServerName(), here);
    bool forwarded = false;
    QThread* sender = QThread::create([&]() {
        forwarded = SingleInstance::forwardToRunning({QStringLiteral("/tmp/same-desktop.jpg")});
    });
    sender->start();
    QTRY_VERIFY(sender->isFinished());
    delete sender;
    QVERIFY(forwarded);
    QTRY_COMPARE(app()->mainWindow()->lastOpenedFile(), QStringLiteral("/tmp/same-desktop.jpg"));
}

void TestStartup::singleInstanceRejectsGarbage()
{
    const QString name = QStringLiteral("dmx-garbage-%1").arg(QCoreApplication::applicationPid());
    SingleInstance instance(name);
    QVERIFY(instance.listen());
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 20000);
    const QString before = app()->mainWindow()->lastOpenedFile();

    // A frame that claims a huge count of files, then one that is not ours at all.
    const QList<QByteArray> payloads = {
        QByteArray::fromHex("0000000c444d5846ffffffff00000000"),
        QByteArray("GET / HTTP/1.0\r\n\r\n"),
    };
    for (const QByteArray& payload : payloads) {
        QLocalSocket socket;
        socket.connectToServer(name);
        QTRY_VERIFY(socket.state() == QLocalSocket::ConnectedState);
        socket.write(payload);
        socket.flush();
        QTRY_VERIFY(socket.state() == QLocalSocket::UnconnectedState || socket.bytesAvailable() == 0);
        // The instance is served by the event loop of this thread, so it gets a moment here to
        // read the bytes before the socket goes out of scope.
        QTest::qWait(20);
    }
    // Neither payload may end as an opened file, however it was cut off or refused.
    QCOMPARE(app()->mainWindow()->lastOpenedFile(), before);
}

void TestStartup::proxyStyle()
{
    MainProxyStyle* style = qobject_cast<MainProxyStyle*>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->pixelMetric(QStyle::PM_TextCursorWidth), 2);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 0);
    QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);

    QComboBox combo;
    combo.resize(60, 24);
    // The text is far wider than the 60 pixel box, so a popup that merely took the width of the
    // box would fail the check.
    combo.addItem(QStringLiteral("a fairly long entry that is much wider than the box itself"));
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect popup = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
    const int textWidth = combo.fontMetrics().horizontalAdvance(combo.itemText(0));
    QVERIFY(popup.width() >= textWidth);
    // Widened about the centre of the list the base style would give.
    QRect base = style->baseStyle()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
    // Only the left edge moves, so the centre moves by half as much: a list from 0 to 59 has its
    // centre at 29, and with the left edge at 4 it is 31. Halving whole pixels can be off by one,
    // hence the tolerance.
    base.setLeft(option.rect.x() + 4);
    QVERIFY(qAbs(popup.center().x() - base.center().x()) <= 1);
}

// Switching the GPU on in Preferences: the chooser opens with a device ticked, and OK stores
// that device, not an empty choice.
void TestStartup::gpuChooserOffersTheStoredDevice()
{
    qputenv("DMX_OPENCL_ALLOW_CPU", "1");
    const QString nameKey = QStringLiteral("System/GpuSelection.Name");
    const QString indexKey = QStringLiteral("System/GpuSelection.Index");
    // A device no longer installed: the chooser falls back to the first.
    CoConfigStore::setValue(nameKey, QStringLiteral("Gone"));
    CoConfigStore::setValue(indexKey, 77);
    // Run after the unknown device is stored, so it also tries the fallback. A result of zero or
    // less means there is nothing to choose from and the rest of the test has no subject.
    if (GpuselectDialog().loadSelection() <= 0)
        DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
    PreferencesDialog dialog;
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("gpuBox"));
    QVERIFY(box);
    QString ticked;
    bool chooserSeen = false;
    auto answering = TestSupport::answerModals([&](QWidget* w) {
        if (auto* select = qobject_cast<GpuselectDialog*>(w)) {
            chooserSeen = true;
            for (QRadioButton* radio : select->findChildren<QRadioButton*>())
                if (radio->isChecked())
                    ticked = radio->text();
            select->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        } else if (auto* other = qobject_cast<QDialog*>(w)) {
            // The GPU test itself is not this check's business.
            other->reject();
        }
        return true;
    });
    // The click lands near the left end, on the tick box, because the middle of a wide check box
    // can lie outside the part that reacts to the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTRY_VERIFY(chooserSeen);
    // Stops the answering before the checks, as no further dialog is expected.
    answering.reset();
    QVERIFY(!ticked.isEmpty());
    QCOMPARE(CoConfigStore::stringValue(nameKey), ticked);
    const int index = CoConfigStore::intValue(indexKey, -1);
    // The index must have been replaced along with the name: 77 is the value stored above, and -1
    // would mean that the key is missing.
    QVERIFY(index >= 0 && index != 77);
}

void TestStartup::crashHandlerWritesDump()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The crash happens in a forked child, so the test program survives it. Should the child
    // outlive the signal, it leaves through _exit(0) without running the parent's cleanup, and the
    // check for death by signal fails.
    const pid_t child = ::fork();
    if (child == 0) {
        CrashHandler::install(dir.path());
        ::raise(SIGABRT);
        ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Writing the dump must not swallow the crash: the parent still has to see a process that died
    // of SIGABRT.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGABRT);
    QFile dump(dir.filePath(QString::fromLatin1(CrashHandler::DumpFileName)));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    // SIGABRT is signal 6 on Linux.
    QVERIFY(text.contains("signal 6"));
    QVERIFY(text.contains("backtrace:"));
}

// The program puts the raw engine and the video grabber behind the image dispatch at start.
void TestStartup::rawAndVideoRoutesAreInstalled()
{
    QTemporaryDir dir;
    const QString dng = dir.filePath("shot.dng");
    QVERIFY(DngWriter().write(dng));
    // The engine is stored outright, so the expected source type does not depend on what earlier
    // tests left in the store.
    CoConfigStore::setValue("System/RawEngineSystem", true);
    IMG::Image image;
    QVERIFY(image.load(dng, QSize(), 0u, 0));
    QCOMPARE(image.sourceType(), int(IMG::Image::SourceSystemRaw));
    QCOMPARE(image.image().size(), QSize(64, 48));

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    // Placed after the raw checks, so a machine without ffmpeg still runs that half of the test.
    if (ffmpeg.isEmpty())
        QSKIP("the ffmpeg program is not installed");
    const QString clip = dir.filePath("clip.mp4");
    QProcess process;
    // Makes one second of plain blue at 96 x 64 and 5 frames per second, which is all that the
    // thumbnail check needs.
    process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=blue:s=96x64:r=5:d=1", "-c:v", "mpeg4", clip});
    QVERIFY(process.waitForFinished(60000));
    QSize frame;
    const QImage thumb = IMG::videoThumbnail(clip, 2500, &frame);
    // The thumbnail keeps the shape of the frame: a width of 50 gives a height of 50 * 64 / 96 =
    // 33.3, cut to 33. The size of the full frame comes back separately through the pointer.
    QCOMPARE(thumb.size(), QSize(50, 33));
    QCOMPARE(frame, QSize(96, 64));
}

void TestStartup::colourStoresFromTheBundle()
{
    // The start filled the raw engine's colour stores from the bundle's data folder.
    ICCStore* store = ICCStore::getInstance();
    for (const char* name : {"QFv2_sRGB", "QFv2_AdobeRGB", "QFv2_ZudPhoto", "QFv2_Rec2020"}) {
        cmsHPROFILE profile = store->getProfile(QString::fromLatin1(name));
        QVERIFY2(profile, name);
        // The engine's own version-2 profiles come with the rebuilt curve (type 5 with a toe).
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigRedTRCTag));
        // The curve belongs to the profile it was read from, so it must not be freed here.
        QVERIFY(curve);
        // Adobe RGB is a pure power curve, type 1 in Little CMS. The other three need the type
        // that has a separate straight part near black.
        QCOMPARE(cmsGetToneCurveParametricType(curve), QByteArray(name) == "QFv2_AdobeRGB" ? 1 : 5);
    }
    // QCOMPARE compares doubles with a small relative tolerance, so the last digits of the matrix
    // need not match bit for bit.
    QCOMPARE(store->workingSpaceMatrix(QStringLiteral("DCI-P3 D65"))[0][0], 0.5151187);
    QVERIFY(CameraConstantsStore::getInstance()->get("Duskmeadow Test Camera"));
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, but its event loop is not started
    // here: it turns only while a test waits, and the first test relies on that.
    MainApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
