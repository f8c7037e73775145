/*
 * Runs the main window through start, tab switching, requests, drops, closing, restarts and stored
 * settings, and then through real pages with real pictures. Most tests work on placeholder pages
 * that count their calls, so routing can be checked without opening files. The later ones switch
 * the page factory to real pages, load the English texts and check layout or which loader decodes
 * a picture. Settings, theme, log, language and resource folder are shared by the whole process,
 * so tests set what they depend on before making a window. Where a restart is imitated, the window
 * goes first, then the settings store is written out and dropped, and a new window reads the file.
 */
#include "image/Image.h"
#include "common/pickers/CoImageStringKey.h"
#include "app/AboutDialog.h"
#include "app/MainPanel.h"
#include "app/PreferencesDialog.h"
#include "CaptionCheck.h"
#include "common/shell/CoLanguage.h"
#include "ThemeSheets.h"
#include "app/MainWindow.h"
#include "app/ModePage.h"
#include "app/ModePageFactory.h"
#include "app/ToolMenuManager.h"
#include "common/pickers/CoBrush.h"
#include "image/encode/ImageEncoder.h"
#include "browser/explorer/BackgroundStyleWidget.h"
#include "browser/explorer/ExplorerWidget.h"
#include "browser/explorer/StyleResource.h"
#include "common/pages/CommWidget.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoStackedWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/IconTools.h"
#include "browser/files/ImageFileModel.h"
#include "browser/loupe/LoupeView.h"
#include "browser/preview/ThumbnailView.h"
#include "browser/zoomview/ImageZoomViewLoader.h"
#include "browser/strip/HIconListView.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerWidget.h"
#include "HostilePictures.h"
#include "image/Loader.h"
#include "browser/strip/TnListModel.h"
#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsView.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/area/EditorArea.h"
#include "editor/page/EditorWidget.h"
#include "editor/document/EditorDocument.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "tools/batch/BatchWidget.h"
#include "tools/batch/BatchWidgetPrivate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QFile>
#include <QTemporaryDir>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {
// A page that may refuse to close, as a page with unsaved work does after asking the user.
class GuardedPage : public CommWidget {
public:
    using CommWidget::CommWidget;
    // The test flips this between two closes; the counters below tell how often the page was asked
    // and how often it was told to close.
    bool allowQuit = true;
    int asked = 0;
    int closed = 0;
    void processMimeData(const QMimeData&, QString) override {}
    bool confirmQuit(QWidget*) override
    {
        // Counted before the answer, so a refusal counts as well: one refusal followed by one
        // agreement gives 2.
        ++asked;
        return allowQuit;
    }
    void aboutToClose() override { ++closed; }
};

// The window with a page factory of its own for "batch".
class GuardedWindow : public MainWindow {
public:
    GuardedWindow()
        : MainWindow(false, nullptr)
    {
    }
    // Null until the "batch" page is built, so tests call showTab("batch") before using it. The
    // window is the page's parent and destroys it.
    GuardedPage* guarded = nullptr;

protected:
    CommWidget* buildModePage(const QString& tab) override
    {
        // The other tabs keep the base class's pages, which lets a test watch a refusing page and
        // a counting page in one window.
        if (tab != QLatin1String("batch"))
            return MainWindow::buildModePage(tab);
        guarded = new GuardedPage(this);
        return guarded;
    }
};

ModePage* modePage(MainWindow* window, const QString& tab)
{
    // Gives null when the tab's page has not been built, and also when the page is not a
    // placeholder, as with the guarded page or the real ones.
    return qobject_cast<ModePage*>(window->page(tab));
}

void setSetting(const char* key, const QVariant& value)
{
    // An invalid QVariant passed as the value is how the tests put a key back to "not stored".
    CoConfigStore::setValue(QString::fromLatin1(key), value);
}

// Every shown control of a side column that its parents cut or that runs into the column's right
// edge (there it merges with the window's edge or the panel's border and reads as cut off).
QStringList cutControls(QWidget* column)
{
    // A control has to end at least this far from the column's right edge. With the column ending
    // at x 1279, a control ending at 1275 passes and one ending at 1276 is reported.
    constexpr int kGap = 4;
    QWidget* window = column->window();
    const QRect columnRect(column->mapTo(window, QPoint(0, 0)), column->size());
    QStringList cut;
    for (QWidget* w : column->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show with the window, independent of the
        // window's own state. Popups are windows with their own coordinates and empty widgets have
        // nothing to cut, so both are left out.
        if (!w->isVisibleTo(window) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractSpinBox*>(w)
            && !qobject_cast<QComboBox*>(w))
            continue;
        const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
        QRect shown = whole;
        // Intersects the control with each ancestor in window coordinates. A control spanning 1200
        // to 1299 in a parent that ends at 1279 shrinks to 1200 to 1279, differs from its whole
        // rectangle and is reported.
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        // The class name, tool tip and position go into the text because many of these controls
        // have no caption to find them by.
        if (shown != whole || whole.right() > columnRect.right() - kGap)
            cut << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6, column right %7")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->toolTip())
                           .arg(whole.x()).arg(whole.y()).arg(whole.width()).arg(whole.height())
                           .arg(columnRect.right());
    }
    return cut;
}

// Writes the settings out and drops the store, so the next read comes from the file.
void restartSettingsStore()
{
    // The flush has to come before the delete: what a test has just set must be in the file when
    // the next store reads it.
    CoConfigStore::flushNow();
    // The store is a child of the application object, so it is found there; the check after it
    // makes sure that no second store is left to answer from memory.
    delete qApp->findChild<CoConfigStore*>();
    QVERIFY(!qApp->findChild<CoConfigStore*>());
}
}

// Qt Test runs the private slots in the order they are declared here, not in the order of their
// bodies, and calls init() before each run, data rows included. A new test that needs untranslated
// captions or placeholder pages belongs above the group that loads the English texts.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStart();
    void paletteCarriesTheTheme_data();
    void paletteCarriesTheTheme();
    void tabButtonsAndFrame();
    void pagesAreBuiltOnceOnFirstUse();
    void pagesGetTheSharedObjects();
    void unknownTabChangesNothing();
    void toolsOpensTheMenuAndKeepsTheTab();
    void requestCarriesPayloadAndMode();
    void fileOpenRouting_data();
    void fileOpenRouting();
    void dropOnTabButtons();
    void shortcuts();
    void extensionWindow();
    void minimiseTellsEveryPage();
    void thumbnailPauseFansOut();
    void closeAsksEveryPage();
    void closeRefusedWhileBusy();
    void refusedThenAgreed();
    void restartGoesThroughClosePreparation_data();
    void restartGoesThroughClosePreparation();
    void persistence_data();
    void persistence();
    void storedTabNotOfferedOpensTheViewer_data();
    void storedTabNotOfferedOpensTheViewer();
    void geometryPersists();
    void themeRestartKeepsTheGeometry_data();
    void themeRestartKeepsTheGeometry();
    void mainPanelStateSavedOnClose();
    void themeSwitchReloadsIcons();
    void matteColourReadAtStart();
    void explorerSharesTheBusyOverlay();
    void backgroundStylesReadAtStart();
    void imageHandlesReadFilesWithinLimits();
    void fillCollectionsFollowTheResourceFolder();
    // Last: they load the English texts, which the tests above read as keys.
    void windowMenusAndDialogsTranslated();
    void realPagesKeepEveryControlInside_data();
    void realPagesKeepEveryControlInside();
    void realBatchPageCentresItsHintWhenEmptied_data();
    void realBatchPageCentresItsHintWhenEmptied();
    void realEditorSideMenuShowsWholeCaptions_data();
    void realEditorSideMenuShowsWholeCaptions();
    void realFilterPagesShareOneWidthAndKeepTheMaskInside();
    void realPreviewGivesWayToTheEditor_data();
    void realPreviewGivesWayToTheEditor();
    void realPreviewFollowsTheSelectionAtOnce();
    void loupeGivesWayToTheEditor();

private:
    // The caller owns the window. Without show, what the constructor alone has read and applied
    // can be checked. An exposure that fails is a warning here because the QVERIFY macros return
    // without a value and cannot be used in a function that returns one.
    std::unique_ptr<MainWindow> makeWindow(bool show = true)
    {
        std::unique_ptr<MainWindow> window(new MainWindow(false, nullptr));
        if (show) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                qWarning("window not exposed");
        }
        return window;
    }

    // The real pages with the captions the user reads: they, not the keys, set the width of the
    // label columns. The placeholders come back when the test ends.
    struct RealPagesInEnglish {
        RealPagesInEnglish()
        {
            // The factory setting acts on pages built later, so an object of this type is declared
            // before the window. Locals are destroyed in reverse order, so the window goes first
            // and the placeholders come back after it. The English texts stay loaded.
            ModePageFactory::setPlaceholdersOnly(false);
            CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
            CoLanguage::loadLanguage(QStringLiteral("en"));
        }
        ~RealPagesInEnglish() { ModePageFactory::setPlaceholdersOnly(true); }
    };

    // The window at the size a first start opens at on a screen that holds it, on the tab.
    static void showAtFirstSize(MainWindow& window, const QString& tab, bool folders)
    {
        // The size is set before the tab is shown, so that the page is built and laid out at that
        // size. The panel's visibility is kept for each tab and so has to be set after the switch.
        window.resize(1280, 800);
        window.showTab(tab);
        window.mainPanel()->setLeftWidgetVisibility(folders);
    }

    // A flat photo of the size written as a JPEG in the folder; its path, empty when not written.
    static QString writePhoto(const QTemporaryDir& dir, const QSize& size, const QColor& colour)
    {
        // The file name is fixed, so a folder holds one such photo and a second call replaces it.
        // The ".jpg" suffix makes QImage::save() choose the format.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        return picture.save(path) ? path : QString();
    }

    // A picture whose every refinement scan decides on each coefficient of each block: seconds
    // of decoding, at the preview's size as at the editor's. Its path, empty when not written.
    static QString writeSlowPhoto(const QTemporaryDir& dir, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // The picture is 4096 pixels on each side, the size the editor's document is later
        // compared with. A partly written file counts as not written, hence the comparison of byte
        // counts.
        const QByteArray bytes = HostilePictures::manyRefinements(4096, 66);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }

    // The file handed to the tab as a drop on its button hands it.
    static void handToTab(MainWindow& window, const QString& tab, const QString& path, const QString& mode)
    {
        // The mime data lives for this call alone, so the receiving page has to take what it needs
        // from it before returning.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        window.processTabRequest(tab, data, mode);
    }

    // The viewer of the window at its first size with the folder chosen in the browser and listed;
    // null when it was not listed in time.
    static ViewerWidget* listInViewer(MainWindow& window, const QString& folder)
    {
        showAtFirstSize(window, QStringLiteral("viewer"), true);
        auto* viewer = qobject_cast<ViewerWidget*>(window.page(QStringLiteral("viewer")));
        auto* explorer = window.findChild<ExplorerWidget*>();
        // The browser first brings back its own folder; waiting for that keeps the restore from
        // mixing with the folder chosen below.
        if (!viewer || !explorer || !QTest::qWaitFor([explorer] { return explorer->isRestored(); }, 10000))
            return nullptr;
        // The spy exists before the path is set, so a listing that finishes quickly is not missed.
        QSignalSpy listed(viewer->fileModel(), &ImageFileModel::finished);
        explorer->setPath(FS::PathInfo::fromPath(folder), 0);
        // A finished listing without rows does not count as done: it may belong to another folder,
        // and the tests need the written files as rows.
        const bool done = QTest::qWaitFor([&] { return !listed.isEmpty() && viewer->fileModel()->rowCount() > 0; }, 20000);
        return done ? viewer : nullptr;
    }

    // The picture's row of the viewer, alone selected, as a click on it selects it; false when
    // the viewer does not list it.
    static bool selectInViewer(ViewerWidget& viewer, const QString& path)
    {
        const QModelIndex row = viewer.fileModel()->indexOfFile(path);
        if (!row.isValid())
            return false;
        // Sets the current row as well as the selection, and replaces an earlier selection, so the
        // viewer sees one picture and not a growing set.
        viewer.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }

    // The editor of the window at its first size with a photo opened in it; null when the photo
    // was not shown in time.
    static EditorWidget* openPhotoInEditor(MainWindow& window, const QTemporaryDir& dir, bool folders)
    {
        const QString path = writePhoto(dir, QSize(800, 600), QColor(40, 90, 200));
        showAtFirstSize(window, QStringLiteral("editor"), folders);
        auto* editor = qobject_cast<EditorWidget*>(window.page(QStringLiteral("editor")));
        if (path.isEmpty() || !editor)
            return nullptr;
        handToTab(window, QStringLiteral("editor"), path, QStringLiteral("open"));
        // The image item stays null until decoding is done, which makes it the sign that the photo
        // is really in the editor and not just requested.
        const bool shown = QTest::qWaitFor([editor] { return !editor->area()->imageItem()->image().isNull(); }, 20000);
        return shown ? editor : nullptr;
    }
};

void TestMainWindow::init()
{
    // Every test starts as an ordinary start of this build, on the intro tab.
    setSetting("Update/BuildNumber", QStringLiteral("421"));
    setSetting("MainWindow/RememberLastTab", true);
    setSetting("MainWindow/LastTab", QString());
    setSetting("MainWindow/FileOpenTab", QString());
}

void TestMainWindow::firstStart()
{
    // An empty build number marks a first run. The stored "editor" tab is there to be ignored: the
    // intro must open all the same.
    setSetting("Update/BuildNumber", QString());
    setSetting("MainWindow/LastTab", QStringLiteral("editor"));
    setSetting("MainWindow/Geometry", QByteArray());
    // The log grows through the whole run. Remembering the line count lets the check below look at
    // the lines this window adds, not at those of earlier windows.
    const int linesBefore = logText().count(QLatin1Char('\n'));
    auto window = makeWindow();
    // First run: the dark theme is chosen and stored, the intro tab opens.
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("System/Theme")), QStringLiteral("darkgray"));
    QCOMPARE(currentTheme(), QStringLiteral("darkgray"));
    QCOMPARE(window->currentTab(), QStringLiteral("intro"));
    // Index 0 of the outer stack is the intro page; index 1 holds the mode pages. No mode page is
    // built as long as the intro is showing.
    QCOMPARE(window->outerStack()->currentIndex(), 0);
    QVERIFY(window->builtPages().isEmpty());
    QVERIFY(logText().split(QLatin1Char('\n')).mid(linesBefore).join(QLatin1Char('\n')).contains(
        QLatin1String("MainWindow g=1280x800")));
    QVERIFY(!window->styleSheet().isEmpty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Duskmeadow X"));
    QCOMPARE(window->minimumSize(), QSize(900, 500));
}

void TestMainWindow::paletteCarriesTheTheme_data()
{
    TestSupport::addThemeRows();
}

// A widget no sheet rule paints fills from the palette: it shows the theme's window colour, and
// the palette's text is the theme's, so such a widget reads dark on light or light on dark.
void TestMainWindow::paletteCarriesTheTheme()
{
    QFETCH(QString, theme);
    setSetting("System/Theme", theme);
    auto window = makeWindow();
    QCOMPARE(currentTheme(), theme);
    // expandStyleTemplate() replaces the placeholder in the string itself, so the same variable
    // holds the colour afterwards. Going through QColor::name() brings both sides to one notation
    // before they are compared.
    QString window_ = QStringLiteral("[[color/window]]"), text = QStringLiteral("[[color/text]]");
    expandStyleTemplate(window_);
    expandStyleTemplate(text);
    QCOMPARE(QApplication::palette().color(QPalette::Window).name(), QColor(window_).name());
    QCOMPARE(QApplication::palette().color(QPalette::WindowText).name(), QColor(text).name());
    // A plain scroll area's content fills itself from the palette.
    QScrollArea area;
    // The plain widget belongs to the scroll area from here on. It is 40 x 40, so the pixel read
    // at 20,20 lies in its middle, away from borders and scroll bars.
    area.setWidget(new QWidget);
    area.widget()->resize(40, 40);
    area.resize(60, 60);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(area.widget()->grab().toImage().pixelColor(20, 20).name(), QColor(window_).name());
}

void TestMainWindow::tabButtonsAndFrame()
{
    auto window = makeWindow();
    const QStringList names = {"intro", "viewer", "editor", "cutout", "batch", "collage", "combine", "anigif", "print", "tools"};
    for (int id = 0; id < names.size(); ++id) {
        CoIconButton* button = window->tabButton(names.at(id));
        QVERIFY2(button, qPrintable(names.at(id)));
        QCOMPARE(button->property("_tab").toString(), names.at(id));
        QVERIFY(button->isCheckable());
        QVERIFY(button->acceptDrops());
        // The pages this build does not have are not offered.
        const bool offered = !QStringList({"cutout", "combine", "anigif", "print"}).contains(names.at(id));
        QCOMPARE(button->isVisible(), offered);
        // The caption's key is the tab name plus "/title", "viewer/title" for example. The intro
        // button, id 0, is left out of this check.
        if (id > 0)
            QCOMPARE(button->text(), QCoreApplication::translate("MainWindow", qPrintable(names.at(id) + "/title")));
    }
    QCOMPARE(window->tabButton("viewer")->text(), QStringLiteral("Viewer"));
    QCOMPARE(window->tabButton("intro")->iconName(), QStringLiteral("common_logo_win"));
    QCOMPARE(window->tabButton("intro")->property("_position").toString(), QStringLiteral("first"));
    QCOMPARE(window->tabButton("tools")->property("_position").toString(), QStringLiteral("last"));
    QVERIFY(window->findChild<QFrame*>(QStringLiteral("rootFrame")));
    QVERIFY(window->findChild<QFrame*>(QStringLiteral("topFrame")));
    QVERIFY(window->findChild<QFrame*>(QStringLiteral("mainFrame")));
    QVERIFY(window->findChild<MainPanel*>(QStringLiteral("mainPanel")));
    QCOMPARE(window->outerStack()->count(), 2);
    // QCOMPARE needs both arguments to have one type, so the page pointer is cast to QWidget*.
    QCOMPARE(window->outerStack()->widget(0), static_cast<QWidget*>(window->introPage()));
    QCOMPARE(window->baseStyleSheets().size(), 4);
    QVERIFY(window->baseStyleSheets().first().endsWith(QLatin1String("common.css")));
}

void TestMainWindow::pagesAreBuiltOnceOnFirstUse()
{
    auto window = makeWindow();
    QVERIFY(window->builtPages().isEmpty());
    // A click takes the road of the user; the page must be built by it, not earlier.
    window->tabButton("batch")->click();
    QCOMPARE(window->builtPages(), QStringList{"batch"});
    CommWidget* batch = window->page("batch");
    QVERIFY(batch);
    QCOMPARE(batch->objectName(), QStringLiteral("batch"));
    QCOMPARE(window->currentTab(), QStringLiteral("batch"));
    QCOMPARE(window->outerStack()->currentIndex(), 1);
    QVERIFY(batch->isVisible());
    // Building a page must not leave a busy cursor behind.
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

    window->tabButton("editor")->click();
    window->tabButton("viewer")->click();
    window->tabButton("batch")->click();
    // The same pointer and a creation count of 1 show that the second visit reuses the page and
    // does not build an equal one.
    QCOMPARE(window->page("batch"), batch);
    QCOMPARE(modePage(window.get(), "batch")->createdCount(), 1);
    // The order is that of the first visit. Batch was opened again after the viewer and still
    // comes first.
    QCOMPARE(window->builtPages(), (QStringList{"batch", "editor", "viewer"}));
    // The mode stack holds them in the order of first use.
    QCOMPARE(window->modeStack()->indexOf(window->page("editor")), 1);
    QCOMPARE(window->modeStack()->indexOf(window->page("viewer")), 2);
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("MainWindow/LastTab")), QStringLiteral("batch"));

    // Going to the intro changes the outer stack and gives the panel an empty tab name, while the
    // built pages stay.
    window->tabButton("intro")->click();
    QCOMPARE(window->outerStack()->currentIndex(), 0);
    QCOMPARE(window->currentTab(), QStringLiteral("intro"));
    QCOMPARE(window->mainPanel()->currentTab(), QString());
}

void TestMainWindow::pagesGetTheSharedObjects()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("collage"));
    CommWidget* page = window->page("collage");
    QCOMPARE(page->waitingWidget(), window->waitingWidget());
    QVERIFY(page->mainFrame());
    QCOMPARE(page->mainFrame()->objectName(), QStringLiteral("mainFrame"));
    // The shared browser is handed to every page; an empty folder moves nothing.
    QVERIFY(page->explorer());
    // False means that nothing was opened or moved, so a folder change without a path leaves the
    // page as it was.
    QVERIFY(!page->explorerDirListPathChanged(FS::PathInfo()));
    // The page's own calls must act on the window's overlay, which shows that the pointer compared
    // above is really in use.
    page->showWaiting(false, 500);
    QVERIFY(window->waitingWidget()->isVisible());
    page->hideWaiting();
    QVERIFY(!window->waitingWidget()->isVisible());
}

void TestMainWindow::unknownTabChangesNothing()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    window->showTab(QStringLiteral("nonsense"));
    QMimeData data;
    // The second road to a tab, a request with a payload, has to refuse an unknown name as well,
    // without building a page or storing the name.
    window->processTabRequest(QStringLiteral("nonsense"), data, QStringLiteral("open"));
    QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
    QCOMPARE(window->builtPages(), QStringList{"viewer"});
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("MainWindow/LastTab")), QStringLiteral("viewer"));
}

void TestMainWindow::toolsOpensTheMenuAndKeepsTheTab()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    QStringList commands;
    QStringList texts;
    QPoint menuPos;
    // The menu blocks the click until it closes, so the reading is prepared before the click and
    // runs in the menu's event loop. The locals captured by reference are still alive then. When
    // no popup is open the lists stay empty and the comparisons below fail.
    QTimer::singleShot(50, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuPos = menu->pos();
        for (QAction* action : menu->actions()) {
            commands << action->property("_cmd").toString();
            texts << action->text();
        }
        menu->close();
    });
    window->tabButton("tools")->click();
    QCOMPARE(commands, (QStringList{"screencapture", "colorpicker", "rename"}));
    QCOMPARE(texts, (QStringList{"Screen Capture", "Color Picker", "Batch Rename"}));
    CoIconButton* tools = window->tabButton("tools");
    // The menu hangs from the button's lower left corner.
    QCOMPARE(menuPos, tools->mapToGlobal(QPoint(0, tools->height())));
    QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
    // The tools button is checkable, so a click could leave it checked; the check mark has to
    // return to the tab that is really open.
    QVERIFY(window->tabButton("viewer")->isChecked());
    QVERIFY(!tools->isChecked());
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("MainWindow/LastTab")), QStringLiteral("viewer"));
    QCOMPARE(window->builtPages(), QStringList{"viewer"});
}

void TestMainWindow::requestCarriesPayloadAndMode()
{
    auto window = makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))});
    // A second format beside the file urls shows that the whole payload reaches the page and not
    // just the urls.
    data.setData(QStringLiteral("application/x-duskmeadow-filename"), QByteArray("capture.png"));
    window->processTabRequest(QStringLiteral("collage"), data, QStringLiteral("add"));
    QCOMPARE(window->currentTab(), QStringLiteral("collage"));
    ModePage* collage = modePage(window.get(), "collage");
    QCOMPARE(collage->requestCount(), 1);
    QCOMPARE(collage->lastMode(), QStringLiteral("add"));
    QCOMPARE(collage->lastUrls(), data.urls());
    QCOMPARE(collage->lastData(QStringLiteral("application/x-duskmeadow-filename")), QByteArray("capture.png"));

    // A page's own request goes the same road.
    QMimeData second;
    second.setText(QStringLiteral("x"));
    // The signal is emitted in the page's name. The window has to be connected to each page it
    // builds for the batch tab to open.
    emit collage->tabRequested(QStringLiteral("batch"), second, QStringLiteral("merge"));
    QCOMPARE(window->currentTab(), QStringLiteral("batch"));
    QCOMPARE(modePage(window.get(), "batch")->lastMode(), QStringLiteral("merge"));

    // "intro" and "tools" only switch; the payload goes nowhere.
    window->processTabRequest(QStringLiteral("intro"), data, QStringLiteral("open"));
    QCOMPARE(window->currentTab(), QStringLiteral("intro"));
    // The count is still 2, collage and batch: a request for the intro builds nothing.
    QCOMPARE(window->builtPages().size(), 2);
}

void TestMainWindow::fileOpenRouting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("tab");
    QTest::newRow("editor") << "editor" << "editor";
    QTest::newRow("viewer.full") << "viewer.full" << "viewer";
    QTest::newRow("viewer.loupe") << "viewer.loupe" << "viewer";
    QTest::newRow("default") << "" << "viewer";
    QTest::newRow("anything else") << "nonsense" << "viewer";
}

void TestMainWindow::fileOpenRouting()
{
    QFETCH(QString, setting);
    QFETCH(QString, tab);
    // The empty row writes an invalid value, which stands for a setting the user has not touched,
    // in place of an empty text.
    if (setting.isEmpty())
        setSetting("MainWindow/FileOpenTab", QVariant());
    else
        setSetting("MainWindow/FileOpenTab", setting);
    auto window = makeWindow();
    // The file need not exist: the placeholder pages record the path and do not open it.
    window->processFileOpen(QStringLiteral("/tmp/opened.jpg"));
    QCOMPARE(window->currentTab(), tab);
    QCOMPARE(window->lastOpenedFile(), QStringLiteral("/tmp/opened.jpg"));
    if (tab == QLatin1String("editor")) {
        ModePage* editor = modePage(window.get(), "editor");
        QCOMPARE(editor->requestCount(), 1);
        QCOMPARE(editor->lastMode(), QStringLiteral("open"));
        QCOMPARE(editor->lastUrls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/opened.jpg"))});
    } else {
        QVERIFY(!window->page("editor"));
        ModePage* viewer = modePage(window.get(), "viewer");
        QVERIFY(viewer);
        QCOMPARE(viewer->lastOpenedFile(), QStringLiteral("/tmp/opened.jpg"));
        // Of the values here "viewer.full" alone avoids the loupe. The other rows that end in the
        // viewer, the unset and the unknown value included, open the file in it.
        QCOMPARE(viewer->lastOpenedInLoupe(), setting != QLatin1String("viewer.full"));
    }
}

void TestMainWindow::dropOnTabButtons()
{
    auto window = makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.jpg"))});

    for (const char* name : {"viewer", "intro", "tools"}) {
        CoIconButton* button = window->tabButton(QString::fromLatin1(name));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so an accepted one could come from nothing but the
        // button's handling.
        enter.setAccepted(false);
        QApplication::sendEvent(button, &enter);
        QVERIFY2(!enter.isAccepted(), name);
        QCOMPARE(window->dropTab(), QString());
    }

    CoIconButton* editorButton = window->tabButton("editor");
    // Copy and move are both offered here; the window must pick the copy, since a dropped file
    // stays where it is.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editorButton, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QCOMPARE(window->dropTab(), QStringLiteral("editor"));
    QCOMPARE(editorButton->property("_dropover").toBool(), true);

    // Leaving has to clear both the remembered tab and the highlight property, or the button would
    // stay marked after the drag has gone elsewhere.
    QDragLeaveEvent leave;
    QApplication::sendEvent(editorButton, &leave);
    QCOMPARE(window->dropTab(), QString());
    QCOMPARE(editorButton->property("_dropover").toBool(), false);

    // The leave has reset the state, so the button is entered again before the drop, in the order
    // a real drag has.
    QApplication::sendEvent(editorButton, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editorButton, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(editorButton->property("_dropover").toBool(), false);
    QCOMPARE(window->currentTab(), QStringLiteral("editor"));
    ModePage* editor = modePage(window.get(), "editor");
    // A drop carries no mode, unlike opening a file, which sends "open".
    QCOMPARE(editor->lastMode(), QString());
    QCOMPARE(editor->lastUrls(), data.urls());
}

void TestMainWindow::shortcuts()
{
    auto window = makeWindow();
    const QList<QShortcut*> shortcuts = window->findChildren<QShortcut*>();
    // The comparison covers the whole map, so an additional key fails the test just as a missing
    // one does.
    QMap<QString, QString> keys;
    for (QShortcut* shortcut : shortcuts)
        keys.insert(shortcut->key().toString(), shortcut->property("_tab").toString());
    QMap<QString, QString> expected;
    // The tabs keep their numbers; the ones not offered have no key.
    expected.insert(QStringLiteral("Ctrl+1"), QStringLiteral("viewer"));
    expected.insert(QStringLiteral("Ctrl+2"), QStringLiteral("editor"));
    expected.insert(QStringLiteral("Ctrl+4"), QStringLiteral("batch"));
    expected.insert(QStringLiteral("Ctrl+5"), QStringLiteral("collage"));
    QCOMPARE(keys, expected);

    // Shortcuts fire in the active window, so the window is activated and waited for before keys
    // are sent.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(window->currentTab(), QStringLiteral("batch"));
    // 3 and 6 to 0 have no shortcut in this window, so these keys must neither switch the tab nor
    // build a page.
    for (Qt::Key key : {Qt::Key_3, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0})
        QTest::keyClick(window.get(), key, Qt::ControlModifier);
    QCOMPARE(window->currentTab(), QStringLiteral("batch"));
    QCOMPARE(window->builtPages(), QStringList{"batch"});

    // Pressed while minimised: the window comes back and shows the tab.
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    // The signal is emitted directly, because a minimised window does not get the key press.
    for (QShortcut* shortcut : shortcuts) {
        if (shortcut->property("_tab").toString() == QLatin1String("collage"))
            emit shortcut->activated();
    }
    QVERIFY(!window->isMinimized());
    QCOMPARE(window->currentTab(), QStringLiteral("collage"));
}

void TestMainWindow::extensionWindow()
{
    // The first argument selects the extension form: one editor in a frame of its own, no tab
    // buttons and no shortcuts.
    MainWindow window(true, nullptr);
    QVERIFY(window.isExtension());
    QVERIFY(window.findChildren<QShortcut*>().isEmpty());
    QVERIFY(!window.findChild<QFrame*>(QStringLiteral("topFrame")));
    QVERIFY(window.findChild<QFrame*>(QStringLiteral("mainExtensionFrame")));
    QVERIFY(!window.tabButton(QStringLiteral("viewer")));
    CommWidget* editor = window.extensionEditor();
    QVERIFY(editor);
    QCOMPARE(editor->waitingWidget(), window.waitingWidget());
    QCOMPARE(qobject_cast<ModePage*>(editor)->createdCount(), 1);
    window.processFileOpen(QStringLiteral("/tmp/edit.dmxext"));
    QCOMPARE(window.lastOpenedFile(), QStringLiteral("/tmp/edit.dmxext"));
    // There are no tabs to show in this form; the call must be harmless, and the editor is not
    // listed among the built pages.
    window.showTab(QStringLiteral("viewer"));
    QVERIFY(window.builtPages().isEmpty());
    // prepareClose() tells the editor to close although it is no tab page; a close that looked at
    // the built pages alone would pass it by.
    QVERIFY(window.prepareClose());
    QCOMPARE(qobject_cast<ModePage*>(editor)->aboutToCloseCount(), 1);
}

void TestMainWindow::minimiseTellsEveryPage()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    window->showTab(QStringLiteral("editor"));
    window->setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(modePage(window.get(), "viewer")->minimizedCount(), 1);
    QCOMPARE(modePage(window.get(), "editor")->minimizedCount(), 1);
    QCOMPARE(qobject_cast<ModePage*>(window->introPage())->minimizedCount(), 1);
    // Setting the state the window already has must not tell the pages again. The short wait gives
    // a wrong second notice time to arrive before the count is read.
    window->setWindowState(Qt::WindowMinimized);
    QTest::qWait(20);
    QCOMPARE(modePage(window.get(), "viewer")->minimizedCount(), 1);
    // Coming back to normal first makes the next minimise a real change, so the count goes from 1
    // to 2.
    window->setWindowState(Qt::WindowNoState);
    window->setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(modePage(window.get(), "viewer")->minimizedCount(), 2);
}

void TestMainWindow::thumbnailPauseFansOut()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    window->showTab(QStringLiteral("batch"));
    window->onPauseThumbnail();
    window->onResumeThumbnail();
    // Viewer is hidden behind batch at this point and still has to be told: the call goes to built
    // pages, not to the visible one alone.
    for (const char* tab : {"viewer", "batch"}) {
        QCOMPARE(modePage(window.get(), tab)->pauseCount(), 1);
        QCOMPARE(modePage(window.get(), tab)->resumeCount(), 1);
    }
}

void TestMainWindow::closeAsksEveryPage()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    window->showTab(QStringLiteral("collage"));
    QVERIFY(window->close());
    for (const char* tab : {"viewer", "collage"}) {
        // Each page is asked once and then told once; a page that is not showing takes part as
        // well.
        QCOMPARE(modePage(window.get(), tab)->confirmQuitCount(), 1);
        QCOMPARE(modePage(window.get(), tab)->aboutToCloseCount(), 1);
    }
    // A second close event after the successful preparation does not ask again.
    window->show();
    // The preparation done by the first close is remembered, so the count stays at 1 although the
    // window was shown again.
    QVERIFY(window->close());
    QCOMPARE(modePage(window.get(), "viewer")->confirmQuitCount(), 1);
}

void TestMainWindow::closeRefusedWhileBusy()
{
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    CommWidget* viewer = window->page("viewer");
    // With true as the first argument the waiting counts as busy work, and the close is turned
    // down before any page is asked.
    viewer->showWaiting(true, 500);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(modePage(window.get(), "viewer")->confirmQuitCount(), 0);
    QSignalSpy restart(window.get(), &MainWindow::restart);
    // A restart goes through the same preparation, so it gives no signal while the page is busy.
    window->onRestart(false);
    QCOMPARE(restart.count(), 0);
    viewer->hideWaiting();
    // Once the waiting is over the same window closes: the earlier refusal leaves nothing behind.
    QVERIFY(window->close());
}

void TestMainWindow::refusedThenAgreed()
{
    setSetting("MainWindow/RememberLastTab", false);
    GuardedWindow window;
    window.show();
    window.showTab(QStringLiteral("viewer"));
    window.showTab(QStringLiteral("batch"));
    QVERIFY(window.guarded);
    // Refusing is set after both pages are built. The viewer comes first and would agree, which
    // makes it the page that could wrongly be told to close.
    window.guarded->allowQuit = false;
    QVERIFY(!window.close());
    QCOMPARE(window.guarded->asked, 1);
    // Nobody is told to close when one page refused.
    QCOMPARE(window.guarded->closed, 0);
    // Asking and telling are two passes. Were each page told right after its own yes, the viewer
    // would have been closed for a window that stays open.
    QCOMPARE(modePage(&window, "viewer")->aboutToCloseCount(), 0);
    window.guarded->allowQuit = true;
    QVERIFY(window.close());
    // The second close asks anew: 1 refusal and 1 agreement make 2, while the page is told to
    // close once.
    QCOMPARE(window.guarded->asked, 2);
    QCOMPARE(window.guarded->closed, 1);
    QCOMPARE(modePage(&window, "viewer")->aboutToCloseCount(), 1);
}

void TestMainWindow::restartGoesThroughClosePreparation_data()
{
    QTest::addColumn<bool>("restartProcess");
    QTest::newRow("soft") << false;
    QTest::newRow("process") << true;
}

void TestMainWindow::restartGoesThroughClosePreparation()
{
    QFETCH(bool, restartProcess);
    setSetting("MainWindow/RememberLastTab", false);
    GuardedWindow window;
    window.show();
    window.showTab(QStringLiteral("batch"));
    QSignalSpy restart(&window, &MainWindow::restart);
    window.guarded->allowQuit = false;
    // Emitted in the page's name: the request has to travel from page to window, through the close
    // question, and out as the window's own signal.
    emit window.guarded->restartRequested(restartProcess);
    QCOMPARE(restart.count(), 0);
    QCOMPARE(window.guarded->asked, 1);
    window.guarded->allowQuit = true;
    emit window.guarded->restartRequested(restartProcess);
    QCOMPARE(restart.count(), 1);
    // The flag passes through unchanged, so the receiver can tell a soft restart from a restart of
    // the process.
    QCOMPARE(restart.at(0).at(0).toBool(), restartProcess);
    QCOMPARE(window.guarded->closed, 1);
}

void TestMainWindow::persistence_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("storedBuild");
    QTest::addColumn<QString>("lastTab");
    QTest::addColumn<QString>("expected");
    // The stored "421" equals the running build and "420" does not. The last row therefore opens
    // the intro although the tab is remembered and was stored as collage.
    QTest::newRow("last tab returns") << true << "421" << "collage" << "collage";
    QTest::newRow("not remembered") << false << "421" << "collage" << "intro";
    QTest::newRow("new build opens intro once") << true << "420" << "collage" << "intro";
}

void TestMainWindow::persistence()
{
    QFETCH(bool, remember);
    QFETCH(QString, storedBuild);
    QFETCH(QString, lastTab);
    QFETCH(QString, expected);
    {
        // The first window runs in a block so that it is gone before the settings store is
        // dropped; nothing of it can write to the new store.
        auto first = makeWindow();
        first->showTab(lastTab);
        QVERIFY(first->close());
    }
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("MainWindow/LastTab")), lastTab);
    // Written after the first window has closed, so these values affect the second window alone,
    // and before the store is dropped, so that they reach the file.
    setSetting("MainWindow/RememberLastTab", remember);
    setSetting("Update/BuildNumber", storedBuild);
    restartSettingsStore();
    auto second = makeWindow();
    QCOMPARE(second->currentTab(), expected);
    // Opening on the intro builds no page and opening on another tab builds one, so the list is
    // empty exactly when the intro is expected.
    QCOMPARE(second->builtPages().isEmpty(), expected == QLatin1String("intro"));
}

void TestMainWindow::storedTabNotOfferedOpensTheViewer_data()
{
    QTest::addColumn<QString>("tab");
    for (const char* tab : {"cutout", "combine", "anigif", "print"})
        QTest::newRow(tab) << QString::fromLatin1(tab);
}

void TestMainWindow::storedTabNotOfferedOpensTheViewer()
{
    QFETCH(QString, tab);
    // Stands for a setting file that names a tab this build does not offer; the store is dropped
    // so that the window reads the name from the file.
    setSetting("MainWindow/LastTab", tab);
    restartSettingsStore();
    auto window = makeWindow();
    QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
    QVERIFY(window->tabButton("viewer")->isChecked());
    QCOMPARE(window->modeStack()->currentWidget(), static_cast<QWidget*>(window->page("viewer")));
    QVERIFY(window->page("viewer")->isVisible());
    // Nothing else opens the page either.
    window->showTab(tab);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))});
    window->processTabRequest(tab, data, QStringLiteral("open"));
    QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
    QCOMPARE(window->builtPages(), QStringList{"viewer"});
    // The viewer opened in place of the tab, but it must not be handed a payload that was meant
    // for the other page.
    QCOMPARE(modePage(window.get(), "viewer")->requestCount(), 0);
}

void TestMainWindow::geometryPersists()
{
    QRect geometry;
    {
        auto first = makeWindow();
        first->setGeometry(40, 50, 1000, 600);
        QTRY_COMPARE(first->geometry().size(), QSize(1000, 600));
        // The geometry is read back after the window has settled, since the platform may have
        // changed what was asked for.
        geometry = first->geometry();
        QVERIFY(first->close());
    }
    QVERIFY(!CoConfigStore::value(QStringLiteral("MainWindow/Geometry")).toByteArray().isEmpty());
    restartSettingsStore();
    const int linesBefore = logText().count(QLatin1Char('\n'));
    // Not shown: the size has to come from the stored value in the constructor, before any layout
    // or window system has a say.
    auto second = makeWindow(false);
    QCOMPARE(second->geometry().size(), geometry.size());
    // Only the lines added since the mark are searched. "g=1:" reports a geometry that was
    // restored, and "-1000x600" its size.
    const QString newLines = logText().split(QLatin1Char('\n')).mid(linesBefore).join(QLatin1Char('\n'));
    QVERIFY2(newLines.contains(QStringLiteral("MainWindow g=1:")), qPrintable(newLines));
    QVERIFY(newLines.contains(QStringLiteral("-1000x600")));

    // A stored value that cannot be restored is logged with 0.
    setSetting("MainWindow/Geometry", QByteArray("not a geometry"));
    // QWidget::restoreGeometry() refuses bytes without its own header, so the text stored above
    // gives false and is logged as 0.
    auto third = makeWindow(false);
    QVERIFY(logText().contains(QStringLiteral("MainWindow g=0:")));
}

// A theme change rebuilds the window (a soft restart); its place and size survive any number
// of them, and so does the stored value a later start reads. The screen here is 800 x 600, less
// than the window's least size.
void TestMainWindow::themeRestartKeepsTheGeometry_data()
{
    QTest::addColumn<QRect>("set");
    // An invalid rectangle skips the placing below, so this row keeps the place the first start
    // chose.
    QTest::newRow("placed by the first start") << QRect();
    QTest::newRow("as tall as the screen") << QRect(2, 2, 900, 596);
    QTest::newRow("lower down") << QRect(10, 60, 900, 500);
}
void TestMainWindow::themeRestartKeepsTheGeometry()
{
    QFETCH(QRect, set);
    setSetting("MainWindow/Geometry", QByteArray());
    // Dropping the store makes the window start from the emptied value in the file, not from one
    // kept by an earlier window.
    restartSettingsStore();
    auto window = makeWindow();
    if (set.isValid()) {
        window->setGeometry(set);
        QTRY_COMPARE(window->geometry(), set);
    }
    const QRect wanted = window->geometry();
    // The frame is compared as well as the inner geometry. If one were stored and the other
    // restored, the window would move by the title bar's height with each rebuild.
    const QRect frame = window->frameGeometry();
    // Three rebuilds in a row, because a shift of a pixel or two could pass for rounding once but
    // adds up when repeated.
    const QStringList themes{QStringLiteral("basic"), QStringLiteral("darkgray"), QStringLiteral("basic")};
    for (const QString& theme : themes) {
        QVERIFY(setTheme(theme));
        // Each round has a new window, so the spy has to be made anew for the window that is about
        // to be replaced.
        QSignalSpy restart(window.get(), &MainWindow::restart);
        window->onRestart(false);
        QCOMPARE(restart.count(), 1);
        // As the application does: the old window goes later, the new one shows at once.
        window.release()->deleteLater();
        // The old window still exists while this one is built and shown, so the new one cannot
        // rely on anything the old window does in its destructor.
        window = makeWindow();
        QTRY_COMPARE(window->geometry(), wanted);
        QCOMPARE(window->frameGeometry(), frame);
    }
    QVERIFY(window->close());
    // After the soft restarts comes a real one: the window goes, the store is dropped, and the
    // last window reads the geometry from the file.
    window.reset();
    restartSettingsStore();
    window = makeWindow();
    QTRY_COMPARE(window->geometry(), wanted);
}

void TestMainWindow::mainPanelStateSavedOnClose()
{
    // Starts without stored panel states, so the entries read below come from this window.
    setSetting("MainWindow/MainPanel", QVariant());
    auto window = makeWindow();
    window->showTab(QStringLiteral("viewer"));
    window->mainPanel()->setLeftWidgetVisibility(false);
    window->showTab(QStringLiteral("editor"));
    QVERIFY(window->close());
    const QVariantMap map = CoConfigStore::mapValue(QStringLiteral("MainWindow/MainPanel"));
    // The viewer was hidden, which gives "0,0," and a width. The width is left open because it
    // depends on the layout.
    QVERIFY(map.value(QStringLiteral("viewer")).toString().startsWith(QLatin1String("0,0,")));
    QVERIFY(map.value(QStringLiteral("editor")).toString().startsWith(QLatin1String("1,")));
}

void TestMainWindow::themeSwitchReloadsIcons()
{
    QVERIFY(selectTheme(QStringLiteral("basic")));
    loadIconColorDefines(themeImagePath(QStringLiteral("theme.define")));
    CoIconButton button(QStringLiteral("common_option"));
    QVERIFY(button.isTintMode());
    const QImage basic = button.statePixmap(CoIconButton::Normal).toImage();
    // A point near the top in the middle of the glyph. The check after it makes sure that the
    // pixel is nearly opaque, since the colour of a faint pixel would not tell the tint.
    const QPoint solid(basic.width() / 2, 2);
    QVERIFY(qAlpha(basic.pixel(solid)) > 200);
    QCOMPARE(QColor(basic.pixel(solid)).name(), QStringLiteral("#505056"));

    // The new theme's colours apply once the button sees the style change.
    QVERIFY(selectTheme(QStringLiteral("darkgray")));
    loadIconColorDefines(themeImagePath(QStringLiteral("theme.define")));
    // Selecting a theme and loading its colours does not repaint a button by itself; the style
    // change event is what makes it tint its icon again.
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(&button, &change);
    const QImage dark = button.statePixmap(CoIconButton::Normal).toImage();
    QCOMPARE(QColor(dark.pixel(solid)).name(), QStringLiteral("#c8c8ce"));
    // Theme and icon colours belong to the process, so the first theme is put back for the tests
    // that follow.
    QVERIFY(selectTheme(QStringLiteral("basic")));
    loadIconColorDefines(themeImagePath(QStringLiteral("theme.define")));
}

void TestMainWindow::matteColourReadAtStart()
{
    // The colour chosen in an earlier run, as the save dialog stores it.
    setSetting("Image/BackgroundForNTF", uint(0xff20c040));
    // The window has to find the colour in the file, as a new process would.
    restartSettingsStore();
    IMG::setBackgroundColor(Qt::white); // a new process starts with white
    auto window = makeWindow(false);

    // Half-transparent red written to a format without transparency lies over that colour.
    QImage transparent(8, 8, QImage::Format_ARGB32);
    // The fill has alpha 0 and just the pixel at 1,1 is opaque. In the written file 5,5 must
    // therefore be the pure matte, 0xff20c040 read as red 20, green c0, blue 40, and 1,1 must stay
    // red.
    transparent.fill(QColor(255, 0, 0, 0));
    transparent.setPixelColor(1, 1, QColor(255, 0, 0, 255));
    QByteArray bytes;
    QVERIFY(IMG::encodeImage(IMG::Image(transparent), bytes, QStringLiteral("bmp"), -1));
    const QImage written = QImage::fromData(bytes, "BMP");
    QVERIFY(!written.isNull());
    QCOMPARE(QColor(written.pixel(5, 5)), QColor(0x20, 0xc0, 0x40));
    QCOMPARE(QColor(written.pixel(1, 1)), QColor(255, 0, 0));

    // With the setting gone, a new window has to set white again; keeping the last colour would
    // carry a removed choice on.
    setSetting("Image/BackgroundForNTF", QVariant());
    auto plain = makeWindow(false);
    QCOMPARE(IMG::backgroundColor(), QColor(Qt::white));
}

void TestMainWindow::explorerSharesTheBusyOverlay()
{
    auto window = makeWindow();
    auto* explorer = window->findChild<ExplorerWidget*>();
    QVERIFY(explorer);
    QVERIFY(window->waitingWidget());
    // One overlay for the window: with a second one the explorer's waiting could cover or outlive
    // that of a page.
    QCOMPARE(explorer->waitingWidget(), window->waitingWidget());
}

void TestMainWindow::backgroundStylesReadAtStart()
{
    // The list as the bundle gives it, read before this window exists.
    QVERIFY(StyleResource::backgroundStyles().size() >= 3);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(folder.filePath("res/styles")));
    QFile styles(folder.filePath("res/styles/backgroundstyle.ini"));
    QVERIFY(styles.open(QIODevice::WriteOnly));
    // Each section is one style and its name becomes the style's id, so the picker must offer
    // "slate" and then "sand" in the order of the file.
    styles.write("[slate]\ncss=background-color: #405060\ncolor=#ffffff\n"
                 "[sand]\ncss=background-color: #d0c090\ncolor=#202020\n");
    styles.close();

    // The folder has to be set before the window is made, because the window reads the styles
    // while it is built.
    setExternalResourcePath(folder.path());
    std::unique_ptr<MainWindow> window;
    // The ids are copied out as text, so they can be compared after the resource path has been put
    // back.
    QStringList names;
    {
        window = makeWindow(false);
        auto* picker = window->findChild<BackgroundStyleWidget*>();
        QVERIFY(picker);
        const QList<QAbstractButton*> buttons = picker->buttonGroup()->buttons();
        for (QAbstractButton* button : buttons)
            names << button->property("_id").toString();
    }
    // The path is put back before the comparisons. A failing QCOMPARE leaves the function at once
    // and would otherwise leave the temporary folder set for the tests after it.
    setExternalResourcePath(QString());
    QCOMPARE(names, (QStringList{"slate", "sand"}));
    // Kept until the next window reads the styles again.
    QCOMPARE(StyleResource::backgroundStyles().first().name, QStringLiteral("slate"));

    // Back to the bundle's styles with the next window.
    window.reset();
    // The new window reads the styles again and must drop the two from the folder, whose files go
    // away with this test.
    auto next = makeWindow(false);
    QVERIFY(StyleResource::backgroundStyles().size() >= 3);
    QCOMPARE(StyleResource::backgroundStyles().first().name, QStringLiteral("white"));
}

void TestMainWindow::imageHandlesReadFilesWithinLimits()
{
    auto window = makeWindow(false);
    QTemporaryDir folder;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString good = folder.filePath("picked.png");
    QVERIFY(picture.save(good));
    // The handle is made from the path alone. Reading the picture behind it is the work of what
    // the window has set up, which is why a window exists here though nothing of it is used.
    const CoReference<CoImageStringKey> handle(good);
    QVERIFY(!handle.isNull());
    QCOMPARE(handle.image().size(), QSize(5, 3));
    QCOMPARE(handle.image().pixelColor(1, 1), QColor(10, 200, 30));

    // A header asking for more pixels than the decoders allow gives no image.
    auto be32 = [](quint32 v) {
        // PNG stores its numbers with the highest byte first: 60000, or 0xea60, becomes 00 00 ea
        // 60.
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The header chunk is 13 bytes: two sizes of 4 and five single bytes. The length 5 is given
    // because the bytes contain zeros, which would end a C string early. 60000 x 60000 asks for
    // 3.6 billion pixels.
    png += be32(13) + QByteArray("IHDR") + be32(60000) + be32(60000) + QByteArray("\x08\x06\x00\x00\x00", 5) + be32(0);
    png += be32(0) + QByteArray("IEND") + be32(0);
    QFile huge(folder.filePath("huge.png"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(png);
    huge.close();
    QVERIFY(CoReference<CoImageStringKey>(huge.fileName()).isNull());
    // The handle type has to be known to the meta-type system under this very name, as lookups by
    // name compare the text.
    QVERIFY(QMetaType::type("CoReference<CoImageStringKey>") != QMetaType::UnknownType);
}

// With the English texts loaded no caption of the window, its tools menu, the preferences or
// the about dialog is still a key.
void TestMainWindow::windowMenusAndDialogsTranslated()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    // Checked first, so that a language that failed to load shows here and not as a long list of
    // captions that are still keys.
    QVERIFY(!CoLanguage::lookup(QStringLiteral("preferences/title")).isEmpty());
    auto window = makeWindow();
    CaptionCheck check;
    check.walk(QStringLiteral("main window"), window.get());
    QMenu tools;
    // The menu is filled without being opened, so no popup blocks the test.
    window->toolMenu()->populateMenu(&tools);
    QVERIFY(!tools.actions().isEmpty());
    check.walkMenu(QStringLiteral("tools menu"), &tools);
    PreferencesDialog preferences(window.get());
    check.walk(QStringLiteral("preferences"), &preferences);
    AboutDialog about(window.get());
    check.walk(QStringLiteral("about"), &about);
    // The findings of all four walks are collected and reported together, one on each line, so a
    // single run shows everything that lacks a text.
    QVERIFY2(check.found().isEmpty(), qPrintable(check.found().join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    // The application object comes first: the bundle's path is built from its directory, and
    // widgets cannot exist without it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    QApplication::setOrganizationName(QString());
    // The program's bundle beside the test, as the application object registers it.
    registerResourceBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/resource.rsc"));
    // Routing and lifecycle are checked on placeholder pages that count their calls.
    ModePageFactory::setPlaceholdersOnly(true);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

void TestMainWindow::fillCollectionsFollowTheResourceFolder()
{
    {
        // A window made without an external folder reads the built-in trees. The block ends it
        // before the folder is prepared, so the paths checked later come from the second window.
        auto window = makeWindow(false);
        QCOMPARE(CoBrush::patternPath(), QStringLiteral(":/res/patterns"));
        QCOMPARE(CoBrush::texturePath(), QStringLiteral(":/res/textures"));
    }
    // An external resource folder replaces the built-in trees, defaults included.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The content folder "basic" lies below each tree; the defaults are looked for in it, under
    // the names of the two files written here.
    QDir().mkpath(dir.filePath("res/patterns/basic"));
    QDir().mkpath(dir.filePath("res/textures/basic"));
    QFile pattern(dir.filePath("res/patterns/basic/A01-2-002.svg"));
    QVERIFY(pattern.open(QIODevice::WriteOnly));
    pattern.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"/>");
    pattern.close();
    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(Qt::gray);
    QVERIFY(texture.save(dir.filePath("res/textures/basic/gm_101.jpg")));
    setExternalResourcePath(dir.path());
    auto window = makeWindow(false);
    // Reset as soon as the window has read it, ahead of the checks, so that a failing check does
    // not leave the folder in force for later tests.
    setExternalResourcePath(QString());
    QCOMPARE(CoBrush::patternPath(), dir.filePath("res/patterns"));
    QCOMPARE(CoBrush::texturePath(), dir.filePath("res/textures"));
    // A missing file falls back to the defaults, which lie in the first content folder.
    QCOMPARE(CoBrush::patternFile(QString()), dir.filePath("res/patterns/basic/A01-2-002.svg"));
    QCOMPARE(CoBrush::textureFile(dir.filePath("gone.jpg")), dir.filePath("res/textures/basic/gm_101.jpg"));
}

void TestMainWindow::realPagesKeepEveryControlInside_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("folders");
    QTest::newRow("collage") << QStringLiteral("collage") << true;
    QTest::newRow("collage without folders") << QStringLiteral("collage") << false;
}

// The real pages at the window's first size, with the theme, fonts and palette the window
// applies at start: no control of the right column sticks out past the window or its frame.
void TestMainWindow::realPagesKeepEveryControlInside()
{
    QFETCH(QString, tab);
    QFETCH(bool, folders);
    // Declared before the window so that the window's pages are the real ones; see the order of
    // destruction in the type itself.
    const RealPagesInEnglish real;
    auto window = makeWindow();
    showAtFirstSize(*window, tab, folders);
    QCOMPARE(window->currentTab(), tab);
    // Lets the posted layout requests run, so that the rectangles measured below are final.
    QCoreApplication::processEvents();
    QWidget* page = window->page(tab);
    QVERIFY(page && page->isVisible());
    // The right column is found by its object name; renaming it in the page has to be followed
    // here.
    QWidget* column = page->findChild<QFrame*>(QStringLiteral("tabControlArea"));
    QVERIFY(column && column->isVisible());
    const QStringList cut = cutControls(column);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestMainWindow::realBatchPageCentresItsHintWhenEmptied_data()
{
    QTest::addColumn<QSize>("photo");
    // The three sizes leave the view in different states: a photo smaller than the view, one about
    // its size, and one so large that the view can scroll.
    QTest::newRow("small photo") << QSize(80, 60);
    QTest::newRow("photo near the view's size") << QSize(800, 600);
    QTest::newRow("large photo") << QSize(2400, 1800);
}

// The batch tab of the real window at its first size: a photo added, shown and removed again;
// the drop hint comes back whole, in the middle of the view, wherever the photo had scrolled it.
void TestMainWindow::realBatchPageCentresItsHintWhenEmptied()
{
    QFETCH(QSize, photo);
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    const QString path = writePhoto(dir, photo, QColor(200, 40, 40));
    QVERIFY(!path.isEmpty());
    auto window = makeWindow();
    showAtFirstSize(*window, QStringLiteral("batch"), true);
    // The cast succeeds on the real page alone; with placeholders it would give null and the check
    // below would stop the test.
    auto* page = qobject_cast<BatchWidget*>(window->page(QStringLiteral("batch")));
    QVERIFY(page && page->isVisible());
    handToTab(*window, QStringLiteral("batch"), path, QStringLiteral("add"));
    // Two waits, because a photo that is shown does not mean that the pipeline has finished;
    // removing it in the middle of the work would test something else.
    QTRY_VERIFY_WITH_TIMEOUT(!page->imageItem()->image().isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(page->pipeline()->stage(), BatchWidgetPrivate::Idle, 20000);
    QCoreApplication::processEvents();
    // Removal works on the strip's selection, so the one photo is made current first.
    page->strip()->setCurrentIndex(page->model()->index(0, 0));
    page->strip()->removeSelectedFiles();
    // Removing sets the pipeline to work again. The hint is measured after it is idle and the
    // posted layout events have run.
    QTRY_COMPARE_WITH_TIMEOUT(page->pipeline()->stage(), BatchWidgetPrivate::Idle, 20000);
    QCoreApplication::processEvents();
    QCOMPARE(page->model()->rowCount(), 0);
    DropHintLabel* hint = page->view()->dropHintLabel();
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text().contains(QLatin1String("Drop a photo here")), true);
    const QRect inside = page->view()->viewport()->rect();
    const QString where = QStringLiteral("hint at %1,%2 %3x%4 in a viewport of %5x%6")
                              .arg(hint->x()).arg(hint->y()).arg(hint->width()).arg(hint->height())
                              .arg(inside.width()).arg(inside.height());
    // A label narrower than its size hint would cut its text even if it lay in the middle.
    QVERIFY2(hint->width() >= hint->sizeHint().width(), qPrintable(where));
    QVERIFY2(inside.contains(hint->geometry()), qPrintable(where));
    // One pixel of tolerance is for rounding: in a viewport 800 wide, centre 399, a hint 201 wide
    // placed at x 300 has its centre at 400.
    QVERIFY2(qAbs(hint->geometry().center().x() - inside.center().x()) <= 1, qPrintable(where));
    QVERIFY2(qAbs(hint->geometry().center().y() - inside.center().y()) <= 1, qPrintable(where));
}

void TestMainWindow::realEditorSideMenuShowsWholeCaptions_data()
{
    QTest::addColumn<bool>("folders");
    QTest::newRow("folder panel open") << true;
    QTest::newRow("folder panel closed") << false;
}

// The editor of the real window at its first size with a photo open and every group of the side
// menu opened: each filter's caption is drawn whole, none cut short with "...".
void TestMainWindow::realEditorSideMenuShowsWholeCaptions()
{
    QFETCH(bool, folders);
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    auto window = makeWindow();
    EditorWidget* editor = openPhotoInEditor(*window, dir, folders);
    QVERIFY2(editor, "the photo was not shown in the editor");
    EditorSideFrame* side = editor->area()->sideFrame();
    QTRY_VERIFY(side->isVisible());
    // A click toggles a group, so those already open are left alone. All have to be open, since
    // captions in a closed group are not visible and would not be counted.
    for (auto* group : side->findChildren<EditorSideFrame_GroupFrame*>()) {
        if (!group->titleButton()->isChecked())
            group->titleButton()->click();
    }
    // Opening a group posts layout requests and handling them can post more; the second pass takes
    // those.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QStringList cut;
    int captions = 0;
    for (auto* button : side->findChildren<CoIconButton*>()) {
        if (!button->isVisibleTo(window.get()) || button->text().isEmpty()
            || button->objectName() == QLatin1String("titleButton"))
            continue;
        ++captions;
        // Grabbing paints the button at its present width, so the answer about the elided text
        // belongs to this layout and not to an earlier one.
        button->grab();
        if (button->isTextElided())
            cut << QStringLiteral("\"%1\" %2 px wide").arg(button->text()).arg(button->width());
    }
    // Guards against passing on nothing: if the groups did not open or the buttons were not found,
    // the list of cut captions would be empty too.
    QVERIFY(captions > 60);
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("side menu %1 px: ").arg(side->width()) + cut.join(QStringLiteral(", "))));
    // The captions take room from the view, never from the window: the window keeps its size.
    QCOMPARE(window->width(), 1280);
}

// The filter pages the side menu's groups open, in the real window at its first size with the
// folder panel open: every page has one width, and with the mask opened each control of the page,
// the mask row's included, lies whole inside the page and the window.
void TestMainWindow::realFilterPagesShareOneWidthAndKeepTheMaskInside()
{
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    auto window = makeWindow();
    EditorWidget* editor = openPhotoInEditor(*window, dir, true);
    QVERIFY2(editor, "the photo was not shown in the editor");
    EditorSideFrame* side = editor->area()->sideFrame();
    EditorPropertyBox* box = editor->area()->propertyBox();
    QTRY_VERIFY(side->isVisible());
    const QRect windowRect = window->rect();
    // Collects the filter ids under the width of their page. One key at the end means one width;
    // with more, the text shows which filters differ.
    QMap<int, QStringList> widths;
    QStringList cut;
    int pages = 0;
    int masks = 0;
    // Pages with a panel of their own, or a surface the offscreen platform lacks, open elsewhere.
    const QStringList elsewhere = {"Stretch", "Cut", "Transform", "Warp", "3DObject", "3DPlane"};
    for (auto* group : side->findChildren<EditorSideFrame_GroupFrame*>()) {
        for (auto* button : group->content()->findChildren<CoIconButton*>()) {
            const QString id = button->property("_id").toString();
            // Buttons without an id do not stand for a filter, so clicking them would open no
            // page.
            if (id.isEmpty() || elsewhere.contains(id))
                continue;
            button->click();
            QCoreApplication::processEvents();
            EditorPropertyWidget* page = box->currentPage();
            // A filter that opens no page in the box is passed over here; the page count at the
            // end keeps this from hiding a general failure.
            if (!page || !box->isVisible())
                continue;
            ++pages;
            if (EditorMaskControlFrame* mask = page->maskFrame()) {
                // A page may hold its mask back until it has what the mask works on (a picked colour).
                const auto ready = [mask]() { return mask->isEnabled() && mask->enableButton()->isEnabled(); };
                // Waits up to 3 seconds for the mask to become usable. A mask that stays held back
                // is not counted, and the total checked at the end limits how many may be.
                if (mask->isVisibleTo(window.get()) && QTest::qWaitFor(ready, 3000)) {
                    ++masks;
                    // A click on a checked button would close the mask again, so it is clicked
                    // only when unchecked.
                    if (!mask->enableButton()->isChecked())
                        mask->enableButton()->click();
                    QVERIFY2(mask->contentFrame()->isVisibleTo(window.get()), qPrintable(id));
                }
            }
            // The box follows the page's new size through posted layout requests.
            QTest::qWait(20);
            widths[page->width()] << id;
            // The mask rows count whole: the menu button sits at the mode row's right end.
            if (EditorMaskControlFrame* mask = page->maskFrame()) {
                for (QWidget* row : {static_cast<QWidget*>(mask->modeTabs()), static_cast<QWidget*>(mask->brushTabs())}) {
                    if (!row->isVisibleTo(window.get()))
                        continue;
                    // The row is measured twice, since it can fit the box and still leave the
                    // window. In a box 300 wide, a row at x 10 with width 290 ends at 299 and
                    // fits; with 291 it is reported.
                    const QRect inBox(row->mapTo(box, QPoint(0, 0)), row->size());
                    const QRect inWindow(row->mapTo(window.get(), QPoint(0, 0)), row->size());
                    if (inBox.left() < 0 || inBox.right() > box->width() - 1 || inWindow.right() > windowRect.right())
                        cut << QStringLiteral("%1: mask row at x %2 width %3 in a page of %4")
                                   .arg(id).arg(inBox.x()).arg(inBox.width()).arg(box->width());
                }
            }
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(window.get()) || w->width() <= 0 || w->height() <= 0)
                    continue;
                if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractSpinBox*>(w)
                    && !qobject_cast<QComboBox*>(w))
                    continue;
                const QRect whole(w->mapTo(window.get(), QPoint(0, 0)), w->size());
                QRect shown = whole;
                for (const QWidget* p = w->parentWidget(); p && p != window.get(); p = p->parentWidget()) {
                    // Rows below the page's scrolled part are reached by scrolling, not cut.
                    const QRect parent(p->mapTo(window.get(), QPoint(0, 0)), p->size());
                    // Only left and right are narrowed by the ancestors, so a control scrolled out
                    // at the top or bottom still counts as whole.
                    shown.setLeft(qMax(shown.left(), parent.left()));
                    shown.setRight(qMin(shown.right(), parent.right()));
                }
                // Top and height are taken from the shown rectangle itself, which leaves the
                // horizontal extent as the one thing that can differ.
                if (shown != QRect(whole.left(), shown.top(), whole.width(), shown.height())
                    || whole.right() > windowRect.right() || whole.left() < 0)
                    cut << QStringLiteral("%1: %2 \"%3\" at x %4 width %5")
                               .arg(id, QString::fromLatin1(w->metaObject()->className()), w->toolTip())
                               .arg(whole.x()).arg(whole.width());
            }
            // Escape closes the page as the user would before the next.
            box->hidePropertyWidget();
        }
    }
    // Lower bounds for both counts: the loop skips what does not open, so without them a menu that
    // opened nothing would pass.
    QVERIFY(pages > 50);
    QVERIFY(masks > 40);
    QStringList sizes;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        sizes << QStringLiteral("%1 px: %2").arg(it.key()).arg(it.value().join(QLatin1Char(' ')));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n')) + QLatin1Char('\n') + sizes.join(QLatin1Char('\n'))));
    // Checked after the cut controls, whose message carries the widths as well, as a page that is
    // too wide often explains both.
    QVERIFY2(widths.size() == 1, qPrintable(sizes.join(QLatin1Char('\n'))));
    QCOMPARE(window->width(), 1280);
}


void TestMainWindow::realPreviewGivesWayToTheEditor_data()
{
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("opened") << false;
    QTest::newRow("open given up from the ring") << true;
}

// A slow picture selected in the viewer, whose preview in the browser's side panel starts to decode
// it, then opened in the editor: the browser is left and the preview's decode stops, so the
// editor's is the picture's one decode. Given up from the ring, the editor's stops too; back in the
// viewer, the preview shows the picture.
void TestMainWindow::realPreviewGivesWayToTheEditor()
{
    QFETCH(bool, givenUp);
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    const QString slow = writeSlowPhoto(dir, QStringLiteral("slow.jpg"));
    QVERIFY(!slow.isEmpty());
    auto window = makeWindow();
    ViewerWidget* viewer = listInViewer(*window, dir.path());
    QVERIFY2(viewer, "the folder was not listed in the viewer");
    auto* preview = window->findChild<ThumbnailView*>();
    QVERIFY(preview && preview->isVisible());
    // Only direct children are searched, so that the loader found is the preview's own and not one
    // of a widget inside it.
    auto* previewLoader = preview->findChild<IMG::Loader*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(previewLoader);
    // Both outcomes are watched from before the selection, so no early end of the decode goes
    // unseen.
    QSignalSpy previewCancelled(previewLoader, &IMG::Loader::decodeCancelled);
    QSignalSpy previewDecoded(previewLoader, &IMG::Loader::loaded);
    QVERIFY(selectInViewer(*viewer, slow));
    // The path shows that the preview has taken up the picture. Its decode takes seconds, so it
    // has not ended when the editor is opened next.
    QTRY_COMPARE(preview->path(), slow);
    CoIconButton* edit = viewer->button(QStringLiteral("common_edit"));
    QVERIFY(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    // Compared without waiting: the click itself switches the tab and hides the preview.
    QCOMPARE(window->currentTab(), QStringLiteral("editor"));
    QVERIFY(!preview->isVisible());
    auto* editor = qobject_cast<EditorWidget*>(window->page(QStringLiteral("editor")));
    QVERIFY(editor);
    auto* editorLoader = editor->findChild<IMG::Loader*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(editorLoader);
    // Set up before the waits below let the event loop run on, in time for the end of the editor's
    // decode.
    QSignalSpy editorCancelled(editorLoader, &IMG::Loader::decodeCancelled);
    QSignalSpy editorDecoded(editorLoader, &IMG::Loader::loaded);

    // Waits for either outcome, so a decode that wrongly runs to its end fails in the next line
    // with its message and not by a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!previewCancelled.isEmpty() || !previewDecoded.isEmpty(), 60000);
    QVERIFY2(previewDecoded.isEmpty(), "the hidden preview decoded the picture beside the editor");
    // The cancel notice carries the path and then the reason, which must be the key for a
    // cancelled decode and not that of a damaged file.
    QCOMPARE(previewCancelled.first().at(0).toString(), slow);
    QCOMPARE(previewCancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));

    if (givenUp) {
        CoWaitingWidget* overlay = window->waitingWidget();
        auto* cancel = overlay->findChild<CoIconButton*>(QStringLiteral("close"));
        QVERIFY(cancel);
        // The ring shows some time after the overlay starts, and its close button is for a user
        // who sees it. If the picture were open by then there would be nothing to give up, which
        // the next line reports.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isIndicatorRevealed() || !editorDecoded.isEmpty(), 10000);
        QVERIFY2(editorDecoded.isEmpty(), "the picture opened before the ring showed");
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editorCancelled.isEmpty() || !editorDecoded.isEmpty(), 60000);
        QVERIFY2(editorDecoded.isEmpty(), "the editor's open went on after it was given up");
        QCOMPARE(editorCancelled.first().at(0).toString(), slow);
        QCOMPARE(editorCancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        // Giving up must leave the editor without a document, not with a half-opened one.
        QVERIFY(editor->document()->document().isNull());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!editorDecoded.isEmpty() || !editorCancelled.isEmpty(), 60000);
        QVERIFY(editorCancelled.isEmpty());
        // One decode in the editor, and none finished in the preview, make the single full decode
        // of this picture.
        QCOMPARE(editorDecoded.size(), 1);
        QCOMPARE(editorDecoded.first().at(0).toString(), slow);
        QTRY_COMPARE(editor->document()->fileName(), QStringLiteral("slow.jpg"));
        // Compares the full size, so a reduced picture such as a preview uses would not pass for
        // the document.
        QCOMPARE(editor->document()->document().image().size(), QSize(4096, 4096));
    }
    // Still one cancel and no result: the hidden preview has not started again while the editor
    // was working.
    QCOMPARE(previewCancelled.size(), 1);
    QVERIFY(previewDecoded.isEmpty());

    // Back in the browser, the preview decodes the picture it was asked for.
    QSignalSpy shown(preview, &ThumbnailView::loaded);
    // The spy is made before the switch, because showing the viewer is what lets the preview start
    // its decode again.
    window->showTab(QStringLiteral("viewer"));
    QTRY_VERIFY(preview->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 60000);
    QCOMPARE(shown.first().at(0).toString(), slow);
    QVERIFY(!preview->image().isNull());
}

// Another picture selected in the viewer while the preview decodes the first: that decode stops at
// once, while the viewer still settles the step before it updates its details.
void TestMainWindow::realPreviewFollowsTheSelectionAtOnce()
{
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    const QString slow = writeSlowPhoto(dir, QStringLiteral("a slow.jpg"));
    QVERIFY(!slow.isEmpty());
    const QString next = writePhoto(dir, QSize(64, 48), QColor(30, 160, 90));
    QVERIFY(!next.isEmpty());
    auto window = makeWindow();
    ViewerWidget* viewer = listInViewer(*window, dir.path());
    QVERIFY2(viewer, "the folder was not listed in the viewer");
    // The helper returns as soon as there is a row; both pictures have to be listed before one can
    // be left for the other.
    QTRY_COMPARE(viewer->fileModel()->rowCount(), 2);
    auto* preview = window->findChild<ThumbnailView*>();
    QVERIFY(preview && preview->isVisible());
    auto* previewLoader = preview->findChild<IMG::Loader*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(previewLoader);
    QSignalSpy cancelled(previewLoader, &IMG::Loader::decodeCancelled);
    QSignalSpy decoded(previewLoader, &IMG::Loader::loaded);
    // The preview is told of each step at once, and settles quick steps itself.
    QVERIFY(selectInViewer(*viewer, slow));
    // Compared without waiting, here and after the next step: the preview must know the new path
    // when the selection call returns.
    QCOMPARE(preview->path(), slow);
    QVERIFY(selectInViewer(*viewer, next));
    QCOMPARE(preview->path(), next);
    QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty() || !decoded.isEmpty(), 60000);
    // The slow picture needs seconds, so a cancel that waited for the viewer to settle could still
    // arrive; what counts is that the decode did not reach its end.
    QVERIFY2(!cancelled.isEmpty(), "the picture left was decoded to its end");
    QCOMPARE(cancelled.first().at(0).toString(), slow);
    QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
    QTRY_VERIFY_WITH_TIMEOUT(!decoded.isEmpty(), 30000);
    // One finished decode and it is that of the second picture: the first left no late result that
    // could replace it.
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.first().at(0).toString(), next);
    // The details follow later than the preview, so the name is polled.
    QTRY_COMPARE(viewer->infoView()->nameLabel()->text(), QStringLiteral("photo.jpg"));
}

// A slow picture opened in the loupe, then the editor's tab: the loupe's page is hidden and its
// decode stops; back in the viewer, the loupe decodes the picture it shows.
void TestMainWindow::loupeGivesWayToTheEditor()
{
    const RealPagesInEnglish real;
    QTemporaryDir dir;
    const QString slow = writeSlowPhoto(dir, QStringLiteral("slow.jpg"));
    QVERIFY(!slow.isEmpty());
    auto window = makeWindow();
    ViewerWidget* viewer = listInViewer(*window, dir.path());
    QVERIFY2(viewer, "the folder was not listed in the viewer");
    // True asks for the loupe, the same choice a file opened with the default setting gets.
    viewer->openFile(slow, true);
    LoupeView* loupe = nullptr;
    // The assignment stands inside the polled condition, so the search is repeated until the loupe
    // has been created and shown.
    QTRY_VERIFY((loupe = window->findChild<LoupeView*>()) && loupe->isVisible());
    ImageZoomViewLoader* loader = loupe->loader();
    QSignalSpy cancelled(loader, &ImageZoomViewLoader::decodeCancelled);
    QSignalSpy decoded(loader, &ImageZoomViewLoader::loaded);
    // Waits until the decode is under way; leaving earlier would show just that a decode which had
    // not begun does not begin.
    QTRY_VERIFY(loader->imageData(slow).loading);

    window->showTab(QStringLiteral("editor"));
    // Both hold as soon as showTab() returns; the decode itself needs a moment to stop and is
    // waited for below.
    QVERIFY(!loupe->isVisible());
    QVERIFY(loader->isSuspended());
    QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty() || !decoded.isEmpty(), 60000);
    QVERIFY2(decoded.isEmpty(), "the hidden loupe decoded its picture");
    QCOMPARE(cancelled.first().at(0).toString(), slow);
    QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));

    window->showTab(QStringLiteral("viewer"));
    // Showing the page again is enough: the picture is not asked for a second time, so the loader
    // must have kept the request while suspended.
    QTRY_VERIFY(loupe->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!decoded.isEmpty(), 60000);
    // This loader's signal carries a data object and not a plain path, so the path is read out of
    // it.
    QCOMPARE(decoded.first().at(0).value<ImageZoomViewImageData>().path, slow);
    QVERIFY(!loader->imageData(slow).image.isNull());
}

#include "tst_mainwindow.moc"
