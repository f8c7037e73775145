// The multi-stop gradient button and its editor popup, as real widgets: presets from a folder
// of ".grd" files, live edits, OK / Cancel, the settings key, Load and Save, the face, and a
// screenshot of the editor on a real X server.
#include "SendMouse.h"
#include "TestSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientPolyPopup.h"
#include "common/pickers/GradientListWidget.h"
#include "common/pickers/Gradient_Slider.h"
#include "common/pickers/Gradient_SliderHandle.h"
#include "common/pickers/GrdParser.h"
#include "common/pickers/GrdWriter.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace CoGradientPolyEngine;
using CoGradientPolyButtonPrivate::Gradient_SliderHandle;
using CoGradientPolyButtonPrivate::ListWidget;
using CoGradientPolyButtonPrivate::Popup;

namespace {

// Used in two places that must agree: screenshot() passes it to the program it starts, and main()
// hands it over together with runChild(). With a different spelling in either place the child
// would not find its way to runChild().
const char* const ChildSwitch = "--under-xvfb";
// init() puts this key back to 0 before each test, so a page built on it starts with preset 0
// unless the test stores another index first. Pages built with an empty string name no key and
// check none.
const char* const Key = "filter/gradienttest";

// Preset i runs from (40 i, 0, 255 - 40 i) to white; its opacity from 100 % to 100 - 20 i %.
GradientItem makeGradient(int i)
{
    GradientItem item;
    item.name = QStringLiteral("g%1").arg(i);
    item.colorStops = {{0.0f, 0, QColor(40 * i, 0, 255 - 40 * i)}, {100.0f, 0, QColor(255, 255, 255)}};
    // For i = 2 the ramp starts at (80, 0, 175) and its opacity falls from 255 to 255 - 102 = 153,
    // which is 60 %. i must stay within 0..5: at 6 the alpha would be 255 - 306, below zero, and
    // QColor would be invalid. The tests repeat these formulas to work out the colours they
    // expect.
    item.opacityStops = {{0.0f, 0, QColor(255, 255, 255, 255)}, {100.0f, 0, QColor(255, 255, 255, 255 - 51 * i)}};
    return item;
}

bool writeGradients(const QString& path, int n)
{
    // Presets are numbered by their place in the file, so item i of the list is the preset that
    // makeGradient(i) describes. The list travels inside a QVariant; initTestCase() calls
    // registerMetaTypes() before the first file is written.
    QList<GradientItem> items;
    for (int i = 0; i < n; ++i)
        items.append(makeGradient(i));
    GrdWriter writer(path);
    return writer.save({{QStringLiteral("save"), QVariant::fromValue(items)}});
}

// The point is in the widget's own coordinates. Tests that need a press alone, a hover or a drag
// call sendMouse() themselves, because the release here follows at the same spot.
void click(QWidget* w, const QPoint& p)
{
    sendMouse(w, QEvent::MouseButtonPress, p);
    sendMouse(w, QEvent::MouseButtonRelease, p);
}

QList<QRgb> rgbaStops(const QGradient& g)
{
    // Each stop becomes two numbers, its colour with alpha and its position in thousandths, so 0.6
    // is listed as 600. Two ramps can then be compared with one QCOMPARE, and position differences
    // too small to change the rounded thousandth do not count.
    QList<QRgb> out;
    for (const QGradientStop& s : g.stops())
        out << s.second.rgba() << QRgb(qRound(s.first * 1000));
    return out;
}

// A page holding one button.
struct Page {
    QWidget host;
    // Owned by host, its parent widget, so it is deleted along with the Page and must not be
    // deleted by a test.
    CoGradientPolyButton* button;

    Page(const QString& folder, const QString& key, int editMode = 0, bool tracking = false)
    {
        auto* layout = new QVBoxLayout(&host);
        // Presets are not loaded here. Each test calls loadPresets() itself, which lets it attach
        // a signal spy beforehand and check that loading reports nothing.
        button = new CoGradientPolyButton(folder, key, &host);
        button->setEditMode(editMode);
        button->setTracking(tracking);
        button->setFixedSize(120, 24);
        layout->addWidget(button);
        layout->addStretch();
        host.resize(500, 400);
        host.show();
    }

    Popup* open()
    {
        // click() runs the button's handlers before it returns, so the popup is looked for
        // straight away, without waiting. The result is null if none is showing.
        button->click();
        return popup();
    }

    Popup* popup() const
    {
        // The popup is a window but still a descendant of host, which is why findChildren()
        // reaches it. A popup can exist and be hidden, as during a colour pick, so the visible one
        // is chosen.
        for (Popup* p : host.findChildren<Popup*>()) {
            if (p->isVisible())
                return p;
        }
        return nullptr;
    }
};

// Answers the modal dialogs a Load or Save opens: a file dialog gets the given path, a
// message box is noted and closed. Notes whether any editor popup was still showing.
struct DialogAnswerer : QObject {
    // An empty path means the file dialog is cancelled instead of accepted.
    QString path;
    QStringList messages;
    int fileDialogs = 0;
    bool popupShowingAtDialog = false;
    // Polling is needed because a modal dialog may run its own event loop inside the call that
    // opened it. The timer goes on firing in that loop and can answer the dialog while the test's
    // own code is still waiting.
    QTimer timer;
    // The dialog already answered: on a slow machine the timer can fire again before the
    // queued accept has closed it, and it must not be counted twice.
    QPointer<QFileDialog> answered;

    explicit DialogAnswerer(const QString& answer) : path(answer)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // A dialog that is not on screen yet is left unmarked, so the next tick, 20 ms
                // later, tries it again.
                if (!dialog->isVisible() || dialog == answered)
                    return;
                // Noted before it is answered, so a tick that arrives while the answer is under
                // way already finds it handled.
                answered = dialog;
                ++fileDialogs;
                // Looked at before the dialog is answered, because closing it brings a popup back
                // and the check would then see the new one. Once set, the flag stays set for the
                // life of this object.
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (qobject_cast<Popup*>(w) && w->isVisible())
                        popupShowingAtDialog = true;
                }
                if (path.isEmpty()) {
                    dialog->reject();
                } else {
                    TestSupport::acceptFileDialog(dialog, path);
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (!box->isVisible())
                    return;
                // The text is taken before accept(), since the box may be gone once it has closed.
                messages << box->text();
                box->accept();
            }
        });
        timer.start(20);
    }
};

void loadEnglish()
{
    // The base folder has to be set first, as it tells loadLanguage() where to look.
    // failedSaveIsReported() depends on these texts: it searches the message for English words.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
}

// Runs in the child process and draws the editor on the virtual screen. The result says how far it
// got: 2 when the page was not exposed, 3 when the popup was missing or not exposed, 4 when the
// picture was not saved, 5 when the note was not written, and 0 when all went well.
int runChild(const QString& output)
{
    loadEnglish();
    QTemporaryDir dir;
    // An empty folder and an empty key keep presets and stored settings out of the picture. The
    // ramp on show is the black to white one set below, which screenshot() looks for at both ends
    // of the bar.
    Page page(dir.path(), QString());
    QLinearGradient color;
    color.setColorAt(0, Qt::black);
    color.setColorAt(1, Qt::white);
    QLinearGradient opacity;
    opacity.setColorAt(0, QColor(255, 255, 255, 255));
    opacity.setColorAt(1, QColor(255, 255, 255, 255));
    page.button->setGradient(color, opacity);
    if (!QTest::qWaitForWindowExposed(&page.host))
        return 2;
    Popup* popup = page.open();
    if (!popup || !QTest::qWaitForWindowExposed(popup))
        return 3;
    // The right-hand colour stop selected: the panel shows its colour and location.
    click(popup->slider()->colorStrip(), QPoint(qRound(Gradient_SliderHandle::xOfLocation(100)), 5));
    // The grab below reads pixels from the screen, so the click's changes need time to be painted
    // first.
    QTest::qWait(300);
    const QRect bar = page.popup()->slider()->barRect();
    const QPoint topLeft = popup->slider()->mapToGlobal(bar.topLeft());
    const QPixmap shot = popup->screen()->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height());
    // The shot starts at the popup's top left corner, so the bar is moved from screen to shot
    // coordinates by subtracting the popup's position. A bar at (130, 90) on screen with the popup
    // at (100, 50) lands at (30, 40) in the picture.
    const QRect barInShot(topLeft - popup->pos(), bar.size());
    if (!shot.save(output, "PNG"))
        return 4;
    // The note carries the bar's rectangle to the parent process. The colour is just a filler, as
    // screenshot() reads it into a variable it does not use.
    return TestSupport::writeCellNote(output, barInShot, Qt::white) ? 0 : 5;
}

} // namespace

class TestGradientPolyButton : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and removed with the test object. Files that tests write, such as
    // saved.grd and other.grd, go directly into this folder and not into m_folder, so the preset
    // folder keeps its four presets whatever the order of the tests.
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_emptyFolder;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFolderKeepsDefaults();
    void rememberedPresetApplies_data();
    void rememberedPresetApplies();
    void closingReports_data();
    void closingReports();
    void cancelRestoresGradientsAndIndex();
    void trackingReportsEveryChange();
    void doubleClickAppliesAndCloses();
    void pressWithoutMatchingPresetGivesTile_data();
    void pressWithoutMatchingPresetGivesTile();
    void panelEditsSelectedStop();
    void midpointsSurviveOnlyInOnePopup();
    void faceFollowsModeAndDirection_data();
    void faceFollowsModeAndDirection();
    void tintRecoloursPresets();
    void notEditableIsPlainChooser_data();
    void notEditableIsPlainChooser();
    void colourPickerHidesPopup();
    void saveWritesGrdAfterClosingPopup();
    void failedSaveIsReported();
    void loadListsChosenFile();
    void screenshot();
};

void TestGradientPolyButton::initTestCase()
{
    // Must come before writeGradients(), which passes its gradient list through a QVariant.
    registerMetaTypes();
    // The program's English texts, so the messages the user reads are checked as shown.
    loadEnglish();
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("presets"));
    m_emptyFolder = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(m_folder);
    QDir().mkpath(m_emptyFolder);
    QVERIFY(writeGradients(m_folder + "/a.grd", 4));
}

void TestGradientPolyButton::init()
{
    // Runs before every test and every data row. Both the testing mode and the stored index
    // outlive a Page, so without this a test that changes them would alter the start of the next
    // one.
    setTestingMode(false);
    CoConfigStore::setValue(QString::fromLatin1(Key), 0);
}

void TestGradientPolyButton::cleanup()
{
    // A test that failed early can leave a Load or Save click queued: its dialog must not open
    // in the next test with nobody to answer it.
    DialogAnswerer closer{QString()};
    // The closer has to exist before this call, because a queued click delivered here may open a
    // modal dialog and hold the call up until someone answers. With its empty path the closer
    // cancels a file dialog and closes a message box.
    QCoreApplication::processEvents();
}

void TestGradientPolyButton::emptyFolderKeepsDefaults()
{
    Page page(m_emptyFolder, QString());
    page.button->loadPresets();
    // With nothing to load, the button keeps its white to red ramp at full opacity, and the popup
    // still opens, on an empty list.
    QCOMPARE(page.button->colorGradient().stops(), QGradientStops({{0.0, QColor(Qt::white)}, {1.0, QColor(Qt::red)}}));
    QCOMPARE(page.button->opacityGradient().stops().size(), 2);
    QCOMPARE(page.button->opacityGradient().stops().at(0).second.alpha(), 255);
    QCOMPARE(page.button->opacityGradient().stops().at(1).second.alpha(), 255);
    // A QPointer turns null when its object is deleted. The other tests rely on this, waiting with
    // QTRY_VERIFY(!popup) until a closed popup is really gone, since the deletion may come later
    // through the event loop.
    QPointer<Popup> popup = page.open();
    QVERIFY(popup);
    QCOMPARE(popup->listWidget()->items().size(), 0);
    popup->reject();
}

void TestGradientPolyButton::rememberedPresetApplies_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("applied");
    QTest::addColumn<int>("storedAfter");
    QTest::newRow("index 2 applies preset 2") << 2 << 2 << 2;
    // The folder holds four presets, so 3 is the last valid index and 9 is past the end.
    QTest::newRow("index past the list falls back to 0 and resets the key") << 9 << 0 << 0;
}

void TestGradientPolyButton::rememberedPresetApplies()
{
    QFETCH(int, stored);
    QFETCH(int, applied);
    QFETCH(int, storedAfter);
    // Stored before the button is built, so the index is in place whenever the button reads it.
    CoConfigStore::setValue(QString::fromLatin1(Key), stored);
    Page page(m_folder, QString::fromLatin1(Key));
    QSignalSpy spy(page.button, &CoGradientPolyButton::valueChanged);
    page.button->loadPresets();
    // For stored index 2 this is (80, 0, 175) with an end alpha of 255 - 102 = 153. For index 9
    // the values are those of preset 0: (0, 0, 255) and 255.
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(40 * applied, 0, 255 - 40 * applied).rgb());
    QCOMPARE(page.button->opacityGradient().stops().last().second.alpha(), 255 - 51 * applied);
    QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), storedAfter);
    // Applying the remembered preset is not a change by the user, so it sends no valueChanged.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(page.button->presetState().presets.size(), 4);
    // The preview is the merge of both ramps.
    QCOMPARE(page.button->gradient().stops().last().second.alpha(), 255 - 51 * applied);
}

void TestGradientPolyButton::closingReports_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK keeps the edit, one signal") << "ok" << true;
    QTest::newRow("a click outside counts as OK") << "close" << true;
    QTest::newRow("Cancel reports nothing") << "cancel" << false;
    QTest::newRow("Escape cancels") << "escape" << false;
}

void TestGradientPolyButton::closingReports()
{
    QFETCH(QString, how);
    QFETCH(bool, kept);
    Page page(m_folder, QString::fromLatin1(Key));
    page.button->loadPresets();
    const QList<QRgb> before = rgbaStops(page.button->colorGradient());
    QSignalSpy spy(page.button, &CoGradientPolyButton::valueChanged);
    QPointer<Popup> popup = page.open();
    QVERIFY(popup);
    ListWidget* grid = popup->listWidget();
    QCOMPARE(grid->currentIndex(), 0);
    // Preset 3 starts at (120, 0, 135), clearly apart from preset 0, which init()'s stored index
    // selected.
    sendMouse(grid, QEvent::MouseButtonPress, grid->items().at(3).swatch.center());
    sendMouse(grid, QEvent::MouseButtonRelease, grid->items().at(3).swatch.center());
    // Live: the button shows the preset at once, but without tracking tells nobody yet.
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(120, 0, 135).rgb());
    QCOMPARE(spy.count(), 0);

    if (how == "ok")
        popup->findChild<CoIconButton*>(QStringLiteral("ok"))->click();
    else if (how == "close")
        popup->close();
    else if (how == "cancel")
        popup->findChild<CoIconButton*>(QStringLiteral("cancel"))->click();
    else
        QTest::keyClick(popup, Qt::Key_Escape);
    // All four ways of closing must also delete the popup.
    QTRY_VERIFY(!popup);

    // Without tracking, the edit is reported once, at closing, and a cancelled edit not at all.
    // The key follows the same outcome: 3 when kept, back to 0 when cancelled.
    QCOMPARE(spy.count(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(120, 0, 135).rgb());
        QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), 3);
    } else {
        QCOMPARE(rgbaStops(page.button->colorGradient()), before);
        QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), 0);
    }
}

void TestGradientPolyButton::cancelRestoresGradientsAndIndex()
{
    CoConfigStore::setValue(QString::fromLatin1(Key), 1);
    Page page(m_folder, QString::fromLatin1(Key));
    page.button->loadPresets();
    const QList<QRgb> color = rgbaStops(page.button->colorGradient());
    const QList<QRgb> opacity = rgbaStops(page.button->opacityGradient());
    QPointer<Popup> popup = page.open();
    QCOMPARE(popup->listWidget()->currentIndex(), 1);
    ListWidget* grid = popup->listWidget();
    // A press is enough to choose a tile. The key changes to 2 at that moment, before any OK, so
    // cancelling has to put the stored index back as well as the gradients.
    sendMouse(grid, QEvent::MouseButtonPress, grid->items().at(2).swatch.center());
    QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), 2);
    // Several edits: a new colour stop, a new opacity stop, a dragged stop.
    click(popup->slider()->colorStrip(), QPoint(200, 5));
    click(popup->slider()->opacityStrip(), QPoint(300, 70));
    QCOMPARE(page.button->colorGradient().stops().size(), 3);
    QCOMPARE(page.button->opacityGradient().stops().size(), 3);

    popup->reject();
    QTRY_VERIFY(!popup);
    QCOMPARE(rgbaStops(page.button->colorGradient()), color);
    QCOMPARE(rgbaStops(page.button->opacityGradient()), opacity);
    QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), 1);
}

void TestGradientPolyButton::trackingReportsEveryChange()
{
    Page page(m_folder, QString::fromLatin1(Key), 0, true);
    page.button->loadPresets();
    QSignalSpy spy(page.button, &CoGradientPolyButton::valueChanged);
    QPointer<Popup> popup = page.open();
    ListWidget* grid = popup->listWidget();
    // A move with no button pressed previews the tile under the pointer. With tracking on, this
    // preview is already reported.
    sendMouse(grid, QEvent::MouseMove, grid->items().at(2).swatch.center()); // hover preview
    QCOMPARE(spy.count(), 1);
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(80, 0, 175).rgb());
    click(popup->slider()->colorStrip(), QPoint(200, 5));
    // A lower bound on purpose: the click has to add at least two reports to the one from the
    // hover, but their exact number is not fixed. The count taken next serves as the base for the
    // exact check after the cancel.
    QVERIFY(spy.count() >= 3);
    const int beforeClose = spy.count();
    popup->reject();
    QTRY_VERIFY(!popup);
    // The restore itself, then one more for the rejection.
    QCOMPARE(spy.count(), beforeClose + 2);
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(0, 0, 255).rgb());
}

void TestGradientPolyButton::doubleClickAppliesAndCloses()
{
    Page page(m_folder, QString::fromLatin1(Key));
    page.button->loadPresets();
    QSignalSpy spy(page.button, &CoGradientPolyButton::valueChanged);
    QPointer<Popup> popup = page.open();
    ListWidget* grid = popup->listWidget();
    // Copied before the events are sent, because the double click closes the popup and the grid
    // goes with it.
    const QPoint at = grid->items().at(1).swatch.center();
    sendMouse(grid, QEvent::MouseButtonPress, at);
    sendMouse(grid, QEvent::MouseButtonRelease, at);
    sendMouse(grid, QEvent::MouseButtonDblClick, at);
    QTRY_VERIFY(!popup);
    // The first press already changed the button's gradient, but without tracking just the closing
    // is reported, so the whole double click gives a single signal.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(40, 0, 215).rgb());
    QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), 1);
}

void TestGradientPolyButton::pressWithoutMatchingPresetGivesTile_data()
{
    QTest::addColumn<int>("tile");
    // Tile 0 is the preset that init()'s stored index already names. Its click must still apply,
    // although the key ends with the value it had at the start.
    QTest::newRow("the first tile") << 0;
    QTest::newRow("a later tile") << 2;
}

void TestGradientPolyButton::pressWithoutMatchingPresetGivesTile()
{
    QFETCH(int, tile);
    Page page(m_folder, QString::fromLatin1(Key));
    page.button->loadPresets();
    // Red to yellow is none of the presets.
    QLinearGradient color;
    color.setColorAt(0, Qt::red);
    color.setColorAt(1, Qt::yellow);
    QLinearGradient opacity;
    opacity.setColorAt(0, QColor(255, 255, 255, 255));
    opacity.setColorAt(1, QColor(255, 255, 255, 255));
    page.button->setGradient(color, opacity);
    QPointer<Popup> popup = page.open();
    QVERIFY(popup);
    ListWidget* grid = popup->listWidget();
    // -1 means that no tile is current, since the gradient set above matches none of the four.
    QCOMPARE(grid->currentIndex(), -1);
    click(grid, grid->items().at(tile).swatch.center());
    QCOMPARE(grid->currentIndex(), tile);
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(40 * tile, 0, 255 - 40 * tile).rgb());
    QCOMPARE(page.button->colorGradient().stops().last().second.rgb(), QColor(Qt::white).rgb());
    QCOMPARE(page.button->opacityGradient().stops().last().second.alpha(), 255 - 51 * tile);
    popup->findChild<CoIconButton*>(QStringLiteral("ok"))->click();
    QTRY_VERIFY(!popup);
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(40 * tile, 0, 255 - 40 * tile).rgb());
    QCOMPARE(CoConfigStore::intValue(QString::fromLatin1(Key), -1), tile);
}

void TestGradientPolyButton::panelEditsSelectedStop()
{
    Page page(m_folder, QString::fromLatin1(Key));
    page.button->loadPresets();
    QPointer<Popup> popup = page.open();
    Gradient_SliderHandle* strip = popup->slider()->colorStrip();
    // xOfLocation() turns a location of 0..100 into an x within the strip. It is rounded because
    // mouse positions are whole pixels.
    const int x100 = qRound(Gradient_SliderHandle::xOfLocation(100));

    click(strip, QPoint(x100, 5));
    QVERIFY(!popup->colorGroup()->isHidden());
    QVERIFY(popup->opacityGroup()->isHidden());
    QVERIFY(popup->colorDeleteButton()->isHidden()); // two stops only
    QCOMPARE(popup->colorButton()->color().rgb(), QColor(255, 255, 255).rgb());
    QCOMPARE(popup->colorLocationBox()->intValue(), 100);

    popup->colorLocationBox()->setValue(60);
    QCOMPARE(strip->stops().at(1).location, 60.0f);
    // The last stop stays at 0.6; the ramp gets no extra stop at 1.0 to fill the gap.
    QCOMPARE(page.button->colorGradient().stops().last().first, 0.6);

    // A third stop shows the delete button; deleting takes the selected stop away.
    click(strip, QPoint(qRound(Gradient_SliderHandle::xOfLocation(80)), 5));
    QCOMPARE(strip->stops().size(), 3);
    QVERIFY(!popup->colorDeleteButton()->isHidden());
    popup->colorDeleteButton()->click();
    QCOMPARE(strip->stops().size(), 2);
    // After the deletion no stop is selected on either strip, shown by -1, so the panel hides its
    // colour group.
    QCOMPARE(popup->slider()->activeStrip(), -1);
    QVERIFY(popup->colorGroup()->isHidden());
    QCOMPARE(page.button->colorGradient().stops().size(), 2);

    // Opacity: the control sets the selected stop's alpha.
    Gradient_SliderHandle* opacity = popup->slider()->opacityStrip();
    click(opacity, QPoint(qRound(Gradient_SliderHandle::xOfLocation(0)), 20));
    QVERIFY(!popup->opacityGroup()->isHidden());
    QCOMPARE(popup->opacityBox()->intValue(), 100);
    popup->opacityBox()->setValue(50);
    // 50 % of 255 is 127.5, which is rounded up to 128.
    QCOMPARE(opacity->stops().at(0).color.alpha(), 128);
    QCOMPARE(page.button->opacityGradient().stops().first().second.alpha(), 128);

    // A midpoint: the location control runs 5..95 and sets the offset.
    click(opacity, QPoint(qRound(Gradient_SliderHandle::xOfLocation(100)), 20));
    QCOMPARE(opacity->selectedIndex(), 1);
    click(opacity, QPoint(qRound(Gradient_SliderHandle::xOfLocation(50)), 100));
    QCOMPARE(opacity->activePart(), 1);
    QCOMPARE(popup->opacityLocationBox()->minimum(), 5.0);
    QCOMPARE(popup->opacityLocationBox()->maximum(), 95.0);
    popup->opacityLocationBox()->setValue(95);
    // The midpoint is kept as an offset from the centre, so location 95 is stored as 95 - 50 = 45.
    QCOMPARE(opacity->stops().at(1).midpoint, 45);
    popup->accept();
    QTRY_VERIFY(!popup);
}

void TestGradientPolyButton::midpointsSurviveOnlyInOnePopup()
{
    Page page(m_folder, QString());
    page.button->loadPresets();
    QPointer<Popup> popup = page.open();
    Gradient_SliderHandle* strip = popup->slider()->colorStrip();
    click(strip, QPoint(qRound(Gradient_SliderHandle::xOfLocation(100)), 5));
    // Drag the left midpoint to three quarters.
    const int mx = qRound(Gradient_SliderHandle::xOfLocation(50));
    sendMouse(strip, QEvent::MouseButtonPress, QPoint(mx, 24));
    // Aiming at 75.5 leaves half a unit of room for the rounding to whole pixels. The offset from
    // the centre comes out as 25, and location 75 is where the next popup shows the stop.
    sendMouse(strip, QEvent::MouseMove, QPoint(qRound(Gradient_SliderHandle::xOfLocation(75.5)), 24));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(qRound(Gradient_SliderHandle::xOfLocation(75.5)), 24));
    QCOMPARE(strip->stops().at(1).midpoint, 25);
    popup->accept();
    QTRY_VERIFY(!popup);
    // The button keeps the ramp only: the next popup shows the midpoint as a stop.
    QCOMPARE(page.button->colorGradient().stops().size(), 3);
    popup = page.open();
    QCOMPARE(popup->slider()->colorStrip()->stops().size(), 3);
    QCOMPARE(popup->slider()->colorStrip()->stops().at(1).location, 75.0f);
    popup->reject();
    QTRY_VERIFY(!popup);
}

void TestGradientPolyButton::faceFollowsModeAndDirection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("both ramps") << 0 << false << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("reversed draws mirrored") << 0 << true << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("colour only ignores the transparent opacity ramp") << 1 << false << QColor(0, 0, 0)
                                                                      << QColor(255, 255, 255);
    QTest::newRow("opacity only is dark grey") << 2 << false << QColor(128, 128, 128) << QColor(128, 128, 128);
}

void TestGradientPolyButton::faceFollowsModeAndDirection()
{
    QFETCH(int, mode);
    QFETCH(bool, reversed);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    // Used without a Page and not shown: grab() paints the widget into an image by itself.
    CoGradientPolyButton button(m_emptyFolder, QString());
    button.setFixedSize(120, 24);
    button.setEditMode(mode);
    button.setReversed(reversed);
    QLinearGradient color;
    color.setColorAt(0, Qt::black);
    color.setColorAt(1, Qt::white);
    QLinearGradient opacity;
    // In mode 1 the opacity ramp is fully transparent, so a face that still applied it would not
    // match the plain black and white expected at the ends.
    opacity.setColorAt(0, QColor(255, 255, 255, mode == 1 ? 0 : 255));
    opacity.setColorAt(1, QColor(255, 255, 255, mode == 1 ? 0 : 255));
    button.setGradient(color, opacity);
    const QImage face = button.grab().toImage();
    // Each patch is 3 by 8 pixels, and all 24 must match. Columns 5..7 and 112..114 mirror each
    // other on a face 120 wide, which suits the reversed row. The tolerance of 16 allows for the
    // ramp itself: at x = 7 a ramp over the full width has risen from 0 to about 15.
    QCOMPARE(TestSupport::pixelsNear(face, QRect(5, 8, 3, 8), left, 16), 24);
    QCOMPARE(TestSupport::pixelsNear(face, QRect(112, 8, 3, 8), right, 16), 24);
    // The stored ramp is never mirrored.
    QCOMPARE(button.colorGradient().stops().first().second.rgb(), QColor(0, 0, 0).rgb());
}

void TestGradientPolyButton::tintRecoloursPresets()
{
    Page page(m_folder, QString());
    page.button->loadPresets();
    page.button->setTintColor(QColor(255, 0, 0));
    // Taken after the tint is set, so that it shows the recoloured preset. The colour is held
    // twice, in the ramp and in the editor's stops, and both are checked.
    const GradientPreset& first = page.button->presetState().presets.at(0);
    // Each stop takes the tint at its own grey level; the white end stays white.
    QCOMPARE(first.colorGradient.stops().last().second.rgb(), QColor(255, 255, 255).rgb());
    QCOMPARE(first.colorStops.last().color.rgb(), QColor(255, 255, 255).rgb());
    const QColor start = first.colorStops.first().color;
    // Preset 0 starts as pure blue. Red above green, with green equal to blue, can only hold once
    // the red tint has replaced it.
    QVERIFY(start.red() > start.green());
    QCOMPARE(start.green(), start.blue());
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), first.colorGradient.stops().first().second.rgb());
}

void TestGradientPolyButton::notEditableIsPlainChooser_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("testing");
    QTest::newRow("editable: slider and panel, no smoothness") << true << false;
    QTest::newRow("editable in testing mode: smoothness and tools") << true << true;
    QTest::newRow("not editable: presets only") << false << false;
}

void TestGradientPolyButton::notEditableIsPlainChooser()
{
    QFETCH(bool, editable);
    QFETCH(bool, testing);
    // Set before the popup is opened, since the popup takes its smoothness box and tool buttons
    // from this mode.
    setTestingMode(testing);
    Page page(m_folder, QString());
    page.button->loadPresets();
    page.button->setEditable(editable);
    QPointer<Popup> popup = page.open();
    QVERIFY(popup->listWidget()->isVisible());
    QCOMPARE(popup->slider()->isVisible(), editable);
    QCOMPARE(popup->panel()->isVisible(), editable);
    QCOMPARE(popup->smoothnessBox()->isVisible(), testing);
    // The smoothness box exists in either mode and is just hidden, while the load button is not
    // created at all outside testing mode, so here the pointer itself is compared.
    QCOMPARE(popup->findChild<CoIconButton*>(QStringLiteral("load")) != nullptr, testing);
    // A choice still reaches the button.
    ListWidget* grid = popup->listWidget();
    sendMouse(grid, QEvent::MouseButtonPress, grid->items().at(2).swatch.center());
    QCOMPARE(page.button->colorGradient().stops().first().second.rgb(), QColor(80, 0, 175).rgb());
    popup->accept();
    QTRY_VERIFY(!popup);
}

void TestGradientPolyButton::colourPickerHidesPopup()
{
    Page page(m_folder, QString());
    page.button->loadPresets();
    QSignalSpy started(page.button, &CoGradientPolyButton::pickerStarted);
    QSignalSpy finished(page.button, &CoGradientPolyButton::pickerFinished);
    QPointer<Popup> popup = page.open();
    // The signal is sent by hand, so no real picker opens. The popup must hide without being
    // deleted, as it has to return when the picker finishes, and the button passes each signal on
    // once.
    emit popup->colorButton()->pickerStarted();
    QVERIFY(!popup->isVisible());
    QCOMPARE(started.count(), 1);
    emit popup->colorButton()->pickerFinished();
    QVERIFY(popup->isVisible());
    QCOMPARE(finished.count(), 1);
    popup->reject();
    QTRY_VERIFY(!popup);
}

void TestGradientPolyButton::saveWritesGrdAfterClosingPopup()
{
    setTestingMode(true);
    Page page(m_folder, QString());
    page.button->loadPresets();
    QPointer<Popup> popup = page.open();
    QVERIFY(popup->findChild<CoIconButton*>(QStringLiteral("save")));
    click(popup->slider()->colorStrip(), QPoint(qRound(Gradient_SliderHandle::xOfLocation(40)), 5));
    const QString target = m_dir.filePath(QStringLiteral("saved.grd"));
    // Has to be running before the save button is clicked, or the dialog would open with nobody to
    // answer it.
    DialogAnswerer answerer(target);
    popup->findChild<CoIconButton*>(QStringLiteral("save"))->click();
    QTRY_VERIFY(answerer.fileDialogs == 1);
    QVERIFY(!answerer.popupShowingAtDialog);
    // By the time the dialog opens, the old popup is not merely hidden but deleted. The one that
    // appears afterwards is a new object, so it is fetched through page.popup().
    QVERIFY(!popup);
    // A popup opens again on the button's list.
    QTRY_VERIFY(page.popup());
    QVERIFY(answerer.messages.isEmpty());

    GrdParser parser(target);
    QVERIFY(parser.parse());
    // The four listed presets are written first and the gradient being edited is added after them
    // as index 4, named "user". Its three stops are the two of preset 0 and the one clicked in at
    // 40.
    QCOMPARE(parser.count(), 5);
    QString name;
    vSliderHandle color, opacity;
    QVERIFY(parser.gradient(4, name, color, opacity));
    QCOMPARE(name, QStringLiteral("user"));
    QCOMPARE(color.size(), 3);
    // Location 40 is 1638.4 steps of 4096. Stored as 1638 it reads back as about 39.99, well
    // inside the allowed 0.05.
    QVERIFY(qAbs(color.at(1).location - 40.0f) < 0.05f); // kept in 1/4096 of the ramp
    QCOMPARE(page.button->saveFolder(), m_dir.path());
    page.popup()->reject();
}

void TestGradientPolyButton::failedSaveIsReported()
{
    setTestingMode(true);
    Page page(m_folder, QString());
    page.button->loadPresets();
    QPointer<Popup> popup = page.open();
    // The folders in this path do not exist, so the dialog can return the name but the file cannot
    // be written.
    const QString target = m_dir.filePath(QStringLiteral("no/such/folder/x.grd"));
    DialogAnswerer answerer(target);
    popup->findChild<CoIconButton*>(QStringLiteral("save"))->click();
    QTRY_VERIFY(answerer.messages.size() == 1);
    QVERIFY2(answerer.messages.first().contains(QStringLiteral("could not be saved")),
             qPrintable(answerer.messages.first()));
    QVERIFY(!QFile::exists(target));
    // The editor comes back after a failed save too, once the message has been closed.
    QTRY_VERIFY(page.popup());
    page.popup()->reject();
}

void TestGradientPolyButton::loadListsChosenFile()
{
    setTestingMode(true);
    const QString other = m_dir.filePath(QStringLiteral("other.grd"));
    QVERIFY(writeGradients(other, 2));
    Page page(m_folder, QString());
    page.button->loadPresets();
    QPointer<Popup> popup = page.open();
    {
        // Kept in its own block so that its timer stops before the next answerer starts. Two alive
        // at once would both try to answer the second dialog, one with a path and one by
        // cancelling.
        DialogAnswerer answerer(other);
        popup->findChild<CoIconButton*>(QStringLiteral("load"))->click();
        QTRY_VERIFY(answerer.fileDialogs == 1);
        QVERIFY(!answerer.popupShowingAtDialog);
        QTRY_VERIFY(page.popup());
    }
    QCOMPARE(page.popup()->listWidget()->items().size(), 2);
    // The chosen file replaces the folder as the source of the list, and its folder is remembered
    // for the next load. Two tiles instead of four show that the new list is in use.
    QCOMPARE(page.button->presetSource(), other);
    QCOMPARE(page.button->loadFolder(), m_dir.path());
    popup = page.popup();
    {
        // Cancelling the dialog reopens on the previous source.
        DialogAnswerer answerer{QString()};
        popup->findChild<CoIconButton*>(QStringLiteral("load"))->click();
        QTRY_VERIFY(answerer.fileDialogs == 1);
        QTRY_VERIFY(page.popup());
    }
    QCOMPARE(page.popup()->listWidget()->items().size(), 2);
    page.popup()->reject();
}

void TestGradientPolyButton::screenshot()
{
    DMX_REQUIRE_XVFB();
    const QString output = TestSupport::screenshotPath(QStringLiteral("gradienteditor.png"), m_dir.path());
    // The child gets the switch and the output path, and draws on a virtual screen of 1000 by 800
    // pixels. The picture and the note are then read back from disk.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QRect bar;
    QColor unused;
    QVERIFY(TestSupport::readCellNote(output, &bar, &unused));
    // Checked first, because the pixel reads below are placed by this rectangle and must fall
    // inside the picture.
    QVERIFY2(shot.rect().contains(bar), qPrintable(QString("%1 %2").arg(bar.x()).arg(bar.y())));
    // The preview ramp runs from black at its left end to white at its right end.
    const int y = bar.center().y();
    // The patch has 3 by 10 = 30 pixels, of which at least 27 must match, leaving room for three
    // stray ones. It starts 2 pixels in from the bar's edge. On failure the colour actually found
    // is printed.
    QVERIFY2(TestSupport::pixelsNear(shot, QRect(bar.left() + 2, y - 5, 3, 10), QColor(0, 0, 0), 20) >= 27,
             qPrintable(QColor(shot.pixel(bar.left() + 3, y)).name()));
    QVERIFY2(TestSupport::pixelsNear(shot, QRect(bar.right() - 4, y - 5, 3, 10), QColor(255, 255, 255), 20) >= 27,
             qPrintable(QColor(shot.pixel(bar.right() - 3, y)).name()));
    // A picture that is blank or nearly uniform would have too few colours to pass.
    QVERIFY(TestSupport::distinctColours(shot, 4) > 8);
}

int main(int argc, char** argv)
{
    // One program plays both parts: the test run, and the child that runs runChild() when it is
    // started with the switch.
    return TestSupport::mainWithScreenshotChild<TestGradientPolyButton>(argc, argv, ChildSwitch, runChild);
}

#include "tst_gradientpolybutton.moc"
