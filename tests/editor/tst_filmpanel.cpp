/*
 * Drives the editor's film and light panel, its tab controls and the film property page through
 * their widgets, and checks what reaches the previews, the photo and the history. A typical test
 * builds an EditorPageFixture, opens a panel with a mode button, waits until it is ready, picks a
 * look through the list's signal and compares images or history entries. Results arrive later than
 * the action that asks for them, so a wait must name a condition that the preview already on show
 * cannot meet. The screenshot test needs another scale factor, so it starts this program again as
 * a child, which main sends to runChild.
 */
#include "EditorPageFixture.h"
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmCurveWidget.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/film/EditorPropertyFilms.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/page/EditorWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "image/Image.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Handed both to the code that starts the child and to main, so the two sides have to agree on
// this one string.
const char* const ChildSwitch = "--under-xvfb";
// The colour the child paints its photo with and then looks for in the grabbed screen.
const QColor Fill(30, 160, 60);

// Red grows from left to right and green from top to bottom, so a flipped image differs from the
// original. Neither can overflow: with w = 64 the last column has red 30 + 63 * 200 / 64 = 226.
// qRgb gives full alpha, so the premultiplied format holds the colours unchanged.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + (x * 200) / w, 60 + (y * 150) / h, 128));
    return image;
}

QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Fill);
    return image;
}

using Page = EditorPageFixture;

// Returns null when the page on show is of another class, as on the light panel's first tab, so
// callers that cannot be sure check the result.
EditorFilmCurveWidget* looksPage(EditorFilmPanel* panel)
{
    return qobject_cast<EditorFilmCurveWidget*>(panel->controls()->currentWidget());
}

// Gives the screen's size in device pixels, because the panel's preview is measured in those and
// not in logical ones. The products are cut to whole pixels, not rounded.
QSize screenRoom(QWidget* widget)
{
    const double d = widget->devicePixelRatioF();
    const QSize screen = widget->screen()->geometry().size();
    return QSize(int(screen.width() * d), int(screen.height() * d));
}

// Runs in the child process, where the exit code is the only result besides the picture: 2 to 5
// name the step that failed, 1 means the picture could not be saved, and 0 is success.
// TestFilmPanel::initTestCase does not run here, so the language is loaded again.
int runChild(const QString& output)
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // At a scale factor of 2 the 1600x1200 screen is 800x600 logical pixels, which leaves room for
    // this page size.
    Page f(solid(900, 600), QSize(780, 560));
    if (!QTest::qWaitForWindowExposed(&f.page))
        return 2;
    auto* panel = f.openPanel(f.mode()->filmButton());
    if (!panel)
        return 3;
    // Being ready only means that the source is there. The grab needs a rendered preview as well,
    // so both are awaited.
    if (!QTest::qWaitFor([panel]() { return panel->isReady() && !panel->resultPreview().isNull(); }, 30000))
        return 4;
    EditorFilmCurveWidget* looks = looksPage(panel);
    const double d = panel->devicePixelRatioF();
    // Without a looks page the null image has a size of 0x0, which fails the check below and ends
    // in code 5 as well.
    const QImage thumbnail = looks ? looks->thumbnailImage() : QImage();
    // The thumbnail source's short side is 100 device pixels.
    if (d < 2 || qMin(thumbnail.width(), thumbnail.height()) != qRound(100 * d))
        return 5;
    QWidget* viewport = panel->view()->viewport();
    const QRect logical(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // Takes a quarter off each side and keeps the middle half: a viewport 400 wide is searched
    // from 100 to 300. This stays clear of the edges, where the picture may not reach.
    const QRect inner = logical.adjusted(logical.width() / 4, logical.height() / 4, -logical.width() / 4,
                                         -logical.height() / 4);
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        // Widget positions are logical while the grab is in screen pixels, so the factor comes
        // from the grab itself: 1600 pixels over a logical width of 800 gives 2.
        const double s = double(image.width()) / f.page.screen()->geometry().width();
        const QRect area(int(inner.x() * s), int(inner.y() * s), int(inner.width() * s), int(inner.height() * s));
        // Up to 12 off the fill still counts as a match, and more than half of the area has to
        // match: 200x100 pixels need at least 10001.
        return TestSupport::pixelsNear(image, area, Fill, 12) > area.width() * area.height() / 2;
    });
    // Worked out again for the final grab, since the values in the lambda are gone. A null grab
    // gives a factor of 0 and an empty area, and its save fails, which ends in code 1.
    const double s = double(shot.width()) / f.page.screen()->geometry().width();
    const QRect area(int(inner.x() * s), int(inner.y() * s), int(inner.width() * s), int(inner.height() * s));
    TestSupport::writeCellNote(output, area, Fill);
    const bool saved = shot.save(output, "PNG");
    panel->reject();
    return saved ? 0 : 1;
}

} // namespace

class TestFilmPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Runs after every test, also one that a failed check left early, so no panel stays visible
    // for the next test to pick up through visiblePanel().
    void cleanup() { EditorPanel::rejectVisiblePanels(); }

    // A photo larger than the screen is edited through a scaled copy. The panel's source preview
    // and the page's source image both have to be that copy.
    void filmOpensOnAScreenSizeCopy()
    {
        Page f(gradient(2400, 1500));
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QCOMPARE(panel->kind(), int(EditorFilmPanel::Film));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        // On a 1600x1200 screen the width is the limit: 2400x1500 becomes 1600x1000.
        const QSize expected = QSize(2400, 1500).scaled(screenRoom(panel), Qt::KeepAspectRatio);
        // Guards the test itself: on a screen with room for the whole photo nothing would be
        // scaled down, and the size checks below would prove nothing.
        QVERIFY(expected.width() < 2400);
        QCOMPARE(panel->sourcePreview().size(), expected);
        QCOMPARE(panel->progressOffset(), 50);
        EditorFilmCurveWidget* looks = looksPage(panel);
        QVERIFY(looks);
        QCOMPARE(looks->sourceImage().size(), expected);
        // The thumbnail is sized in logical units too, so its short side is 100 pixels at a ratio
        // of 1 and 200 at a ratio of 2.
        const int side = qRound(100 * panel->devicePixelRatioF());
        QCOMPARE(qMin(looks->thumbnailImage().width(), looks->thumbnailImage().height()), side);
        // The page renders the none entry's preview: the photo as it is.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->resultPreview().isNull(), 20000);
        QCOMPARE(panel->resultPreview(), panel->sourcePreview());
        // The none entry names no look: no label over the photo.
        QVERIFY(panel->filterLabel()->isHidden());
        QVERIFY(panel->resetButton()->isVisible());
        QVERIFY(!panel->waitingWidget()->isWaiting());
    }

    // A photo that already fits the screen is its own preview, pixel for pixel. The progress
    // offset still has to be 50, the same as after a scale run.
    void smallPhotoSkipsTheScaleRun()
    {
        Page f(gradient(60, 40));
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        QCOMPARE(panel->sourcePreview(), f.photo());
        QCOMPARE(panel->progressOffset(), 50);
        QCOMPARE(panel->progressScale(), 50);
    }

    // Editing a layer in the middle of a stack has to show the photo as the earlier layers left
    // it. The expected image is built by running those layers one after another, and the edited
    // layer itself is not part of it.
    void editLayerReplaysTheLayersBeforeInOrder()
    {
        Page f(gradient(64, 48));
        const QVariantMap cinema{{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.0}};
        const QVariantMap duotone{{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", 1.0}};
        const QVariantMap softer{{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 0.6}};
        QImage expected = f.photo();
        for (const QVariantMap& layer : {cinema, duotone, softer})
            expected = runFilm(expected, layer);
        QImage reversed = f.photo();
        for (const QVariantMap& layer : {softer, duotone, cinema})
            reversed = runFilm(reversed, layer);
        // If the order made no difference to the pixels, the comparison with the source preview
        // could not tell a wrong order from the right one.
        QVERIFY(expected != reversed);

        auto* panel = new EditorFilmPanel(EditorFilmPanel::Film, f.area(), QMargins(), EditorPanel::Float);
        panel->setImageItem(f.area()->imageItem());
        const ActionProperty layer(QStringLiteral("Film"),
                                   {{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", 0.5}});
        panel->setInitialActionProperty(layer);
        // The tab has to follow the layer's mode at once, before the panel is shown, so the check
        // below needs no wait.
        panel->editLayer(layer, {ActionProperty("Film", cinema), ActionProperty("Film", duotone),
                                 ActionProperty("Film", softer)});
        QCOMPARE(panel->controls()->tabWidget()->currentId(), int(EditorFilmControls::Duotone));
        panel->showPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        QCOMPARE(panel->sourcePreview(), expected);
        auto* duo = looksPage(panel);
        QVERIFY(duo && duo->isDuotone());
        QCOMPARE(duo->listWidget()->currentFilePath(), QStringLiteral("@Cinema"));
        // The box counts in percent: a strength of 0.5 shows as 50.
        QCOMPARE(duo->strengthBox()->intValue(), 50);
        QVERIFY(duo->isSelectionCommitted());
        panel->reject();
        delete panel;
    }

    // While compare is held the preview shows the source, and the release brings back the latest
    // result, not the one that was on show when the press began.
    void holdingCompareShowsBefore()
    {
        Page f(gradient(64, 48));
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady() && !panel->resultPreview().isNull(), 20000);
        EditorFilmCurveWidget* looks = looksPage(panel);
        emit looks->listWidget()->fileSelected(QStringLiteral("@Cinema"), false);
        // The none entry's preview is already there, so a wait for any result would pass too
        // early. The name changes only with the new look, whose entry stands at index 1, after the
        // none entry.
        QTRY_COMPARE_WITH_TIMEOUT(panel->filterName(), looks->entries()[1]->title, 20000);
        const QImage after = panel->resultPreview();
        QVERIFY(after != panel->sourcePreview());
        QCOMPARE(panel->previewItem()->image(), after);

        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->previewItem()->image(), panel->sourcePreview());
        QVERIFY(panel->compareLabel()->isVisible());
        QCOMPARE(panel->compareLabel()->text(), QCoreApplication::translate("EditorPanel", "before"));
        QVERIFY(panel->filterLabel()->isHidden());
        // A preview that arrives while compare is held waits for the release.
        const QImage other = gradient(64, 48).mirrored();
        // Calls the slot directly in place of a worker. The flipped gradient starts with green 206
        // in its top row where the source has 60, so the two cannot be mistaken for each other.
        panel->onPreviewImage(other, QStringLiteral("other"));
        QCOMPARE(panel->previewItem()->image(), panel->sourcePreview());
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->previewItem()->image(), other);
        QVERIFY(!panel->compareLabel()->isVisible());
        QCOMPARE(panel->filterLabel()->text(), QStringLiteral("other"));

        // Holding the mouse on the picture compares too.
        QWidget* viewport = panel->view()->viewport();
        // The press has to land on the picture, so its centre is mapped from scene to viewport
        // coordinates.
        const QPoint centre = panel->view()->mapFromScene(panel->previewItem()->sceneBoundingRect().center());
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(panel->previewItem()->image(), panel->sourcePreview());
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(panel->previewItem()->image(), other);
    }

    void noneEntryShowsNoLabel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("film") << int(EditorFilmPanel::Film);
        QTest::newRow("light") << int(EditorFilmPanel::Light);
    }

    // Either page opens on its none entry, the photo as it is: the label over the preview names
    // a look only while one is chosen, and goes again when the none entry is chosen back.
    void noneEntryShowsNoLabel()
    {
        QFETCH(int, kind);
        Page f(gradient(64, 48));
        auto* panel = f.openPanel(kind == EditorFilmPanel::Film ? f.mode()->filmButton() : f.mode()->lightButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady() && !panel->resultPreview().isNull(), 20000);
        QCOMPARE(panel->resultPreview(), panel->sourcePreview());
        QVERIFY2(panel->filterLabel()->isHidden(), qPrintable(panel->filterLabel()->text()));
        // The release restores the label's state from before the press. With the none entry chosen
        // it must not bring up an empty label.
        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QVERIFY2(panel->filterLabel()->isHidden(), qPrintable(panel->filterLabel()->text()));
        // The rest chooses a film look, and the light panel's current page is no
        // EditorFilmCurveWidget, so looksPage() would return null there.
        if (kind != EditorFilmPanel::Film)
            return;
        EditorFilmCurveWidget* looks = looksPage(panel);
        QVERIFY(looks);
        emit looks->listWidget()->fileSelected(QStringLiteral("@Cinema"), false);
        QTRY_VERIFY_WITH_TIMEOUT(panel->filterLabel()->isVisible(), 20000);
        QCOMPARE(panel->filterLabel()->text(), looks->entries()[1]->title);
        emit looks->listWidget()->fileSelected(QString(), false);
        QTRY_VERIFY_WITH_TIMEOUT(panel->resultPreview() == panel->sourcePreview(), 20000);
        QVERIFY2(panel->filterLabel()->isHidden(), qPrintable(panel->filterLabel()->text()));
    }

    // Apply with no preset chosen closes the panel like a cancel: the photo and the number of
    // history entries stay as they were.
    void lightPanelWithoutPresetAddsNothing()
    {
        Page f(gradient(64, 48));
        const QImage before = f.photo();
        const int entries = f.history()->count();
        auto* panel = f.openPanel(f.mode()->lightButton());
        QVERIFY(panel);
        QCOMPARE(panel->kind(), int(EditorFilmPanel::Light));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        // The light panel opens on its first page, the light leaks.
        QVERIFY(panel->controls()->currentWidget());
        QCOMPARE(panel->controls()->currentWidget(), panel->controls()->widget(EditorFilmControls::LightLeak));
        QVERIFY(panel->controls()->currentWidget()->acceptsProperty(
            ActionProperty(QStringLiteral("Film"), {{QStringLiteral("mode"), QStringLiteral("LightLeak")}})));
        QCOMPARE(panel->previewItem()->image(), before);
        panel->applyButton()->click();
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(f.history()->count(), entries);
        QCOMPARE(f.photo(), before);
    }

    // In the second row 350 of the 950 go to something other than the picture. The same share
    // would leave only 50 of 400, so the 100 expected in the first row is the lower limit at work.
    void narrowRoomKeepsTheViewAtLeast100Wide_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("width");
        QTest::newRow("400 leaves the least width") << 400 << 100;
        QTest::newRow("950 leaves 600 for the picture") << 950 << 600;
    }
    void narrowRoomKeepsTheViewAtLeast100Wide()
    {
        QFETCH(int, room);
        QFETCH(int, width);
        Page f(gradient(300, 200));
        // Declared after the page, so it is destroyed first, while the area it was built on still
        // exists.
        EditorFilmPanel panel(EditorFilmPanel::Film, f.area(), QMargins(), EditorPanel::Float);
        panel.setImageItem(f.area()->imageItem());
        // layoutBox hands the content 90 % of the panel's size, less the title bar.
        panel.layoutBox(QSize(qRound(room / 0.9), 2000));
        QCOMPARE(panel.view()->width(), width);
        QVERIFY(panel.view()->height() > 1000);
    }

    void wheelOverThePreviewDoesNotZoom()
    {
        Page f(gradient(64, 48));
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        const double zoom = panel->view()->zoom();
        QWidget* viewport = panel->view()->viewport();
        // One notch of an ordinary wheel, 120 units, with Ctrl held.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event before it returns, so the zoom can be compared straight
        // away.
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(panel->view()->zoom(), zoom);
    }

    // Follows one look from choice to history: apply adds a single entry, its parameters alone
    // reproduce the new photo, and undo and redo move between the two images without adding more
    // entries.
    void applyRecordsOneFilmEntryThatUndoesAndReplays()
    {
        Page f(gradient(64, 48));
        const QImage before = f.photo();
        const int entries = f.history()->count();
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady() && !panel->resultPreview().isNull(), 20000);
        EditorFilmCurveWidget* looks = looksPage(panel);
        emit looks->listWidget()->fileSelected(QStringLiteral("@Cinema"), false);
        // Emitting the signal by hand skips the list's own click handling, so the current entry is
        // set as well. The recorded path is checked against it further down.
        looks->listWidget()->setCurrentFilePath(QStringLiteral("@Cinema"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->filterName(), looks->entries()[1]->title, 20000);
        // Apply is clicked only once the page has no work left, so that the click does not meet a
        // run still under way.
        QTRY_VERIFY(!looks->isBusy());
        panel->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f.photo() != before, 20000);
        const ActionProperty last = f.history()->actionList(false).last();
        QCOMPARE(last.name(), QStringLiteral("Film"));
        QCOMPARE(last.value("mode").toString(), QStringLiteral("Film"));
        QCOMPARE(last.value("path").toString(), QStringLiteral("@Cinema"));
        QCOMPARE(last.value("strength").toDouble(), 1.0);
        const QImage after = f.photo();
        // QImage's comparison also looks at the pixel format, so both sides are brought to the
        // same one and only the pixels decide.
        QCOMPARE(after.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 runFilm(before, last.parameters()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // This panel is hidden after apply and not deleted, so it may still be used here. A panel
        // opened from a stored layer goes away instead, as the next test shows.
        QVERIFY(!panel->isVisible());
        QVERIFY(panel->resetSelection());

        f.history()->undo();
        QTRY_COMPARE_WITH_TIMEOUT(f.photo(), before, 20000);
        f.history()->redo();
        QTRY_COMPARE_WITH_TIMEOUT(f.photo(), after, 20000);
        QCOMPARE(f.history()->count(), entries + 1);
    }

    // Choosing a stored film layer opens a floating panel already set to that layer. Apply records
    // its strength unchanged, and the panel then deletes itself.
    void storedLayerOpensAFreshPanelThatGoesAfterApply()
    {
        Page f(gradient(64, 48));
        const int entries = f.history()->count();
        const ActionProperty layer(QStringLiteral("Film"), {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 0.7}});
        // Calls the method by its name, so a changed name or signature still compiles and shows up
        // only as a false result here.
        QVERIFY(QMetaObject::invokeMethod(f.mode(), "onMenuSelected", Q_ARG(QString, QStringLiteral("Film")),
                                          Q_ARG(ActionProperty, layer), Q_ARG(bool, false)));
        // The QPointer turns null when the panel is destroyed. The last check relies on that, as a
        // plain pointer would dangle.
        QPointer<EditorFilmPanel> panel = qobject_cast<EditorFilmPanel*>(EditorPanel::visiblePanel());
        QVERIFY(panel);
        QCOMPARE(panel->panelType(), int(EditorPanel::Float));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        EditorFilmCurveWidget* looks = looksPage(panel);
        QCOMPARE(looks->listWidget()->currentFilePath(), QStringLiteral("@Cinema"));
        QCOMPARE(looks->strengthBox()->intValue(), 70);
        QTRY_VERIFY_WITH_TIMEOUT(!looks->isBusy() && !panel->resultPreview().isNull(), 20000);
        panel->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        QCOMPARE(f.history()->actionList(false).last().value("strength").toDouble(), 0.7);
        QTRY_VERIFY(!panel);
    }

    void cancelLeavesThePhoto()
    {
        Page f(gradient(64, 48));
        const QImage before = f.photo();
        const int entries = f.history()->count();
        auto* panel = f.openPanel(f.mode()->filmButton());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isReady(), 20000);
        panel->cancelButton()->click();
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(f.history()->count(), entries);
        QCOMPARE(f.photo(), before);
    }

    // Tests the controls without a panel or a photo. Only a real change of tab finishes the page
    // being left and asks for a reset update, each once.
    void controlsSwitchPagesOnAClick()
    {
        EditorFilmControls controls(EditorFilmControls::Films, nullptr);
        QCOMPARE(controls.tabWidget()->count(), 8);
        auto* film = qobject_cast<EditorFilmCurveWidget*>(controls.widget(EditorFilmControls::FilmLooks));
        auto* duo = qobject_cast<EditorFilmCurveWidget*>(controls.widget(EditorFilmControls::Duotone));
        QVERIFY(film && duo && !film->isDuotone() && duo->isDuotone());
        controls.setImages(gradient(16, 16), gradient(4, 4));
        QCOMPARE(controls.currentWidget(), film);
        QSignalSpy left(film, &EditorFilmWidget::finished);
        QSignalSpy resets(&controls, &EditorFilmControls::updateReset);
        // Reports the tab that is already current, which must have no effect.
        emit controls.tabWidget()->valueChanged(EditorFilmControls::FilmLooks);
        QCOMPARE(left.count(), 0);
        QCOMPARE(resets.count(), 0);
        controls.tabWidget()->setCurrentId(EditorFilmControls::Duotone);
        QCOMPARE(left.count(), 1);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(controls.currentWidget(), duo);
        // There is no wait here: the new page has to have its data by the time the switch returns.
        QVERIFY(duo->isDataLoaded());
        // A light layer belongs to no film page: the tab stays.
        QVERIFY(!controls.selectWidgetFor(ActionProperty("Film", {{"mode", "Lensflare"}})));
        QCOMPARE(controls.currentWidget(), duo);
        QVERIFY(controls.selectWidgetFor(ActionProperty("Film", {{"mode", "Film"}})));
        QCOMPARE(controls.currentWidget(), film);
        // One update for each of the two real switches. The refused lens flare layer must not have
        // added a third.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::Duotone)->property("text").toString(),
                 QCoreApplication::translate("EditorFilmCurveWidget", "filter/duotone"));
    }

    // Ids start at 0 for either kind, so the same id means a different page on the film and the
    // light controls. Film and Duotone share a class, so the class name cannot tell those two
    // apart; the isDuotone() checks in controlsSwitchPagesOnAClick do.
    void tabsStandAtTheirIds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("page");
        const int films = EditorFilmControls::Films, lights = EditorFilmControls::Lights;
        QTest::newRow("Film") << films << 0 << "EditorFilmCurveWidget";
        QTest::newRow("Duotone") << films << 1 << "EditorFilmCurveWidget";
        QTest::newRow("3D LUT") << films << 2 << "EditorFilm3dlutWidget";
        QTest::newRow("Overlay") << films << 3 << "EditorFilmOverlayWidget";
        QTest::newRow("Old photo") << films << 4 << "EditorFilmOldPhotoWidget";
        QTest::newRow("Dirt") << films << 5 << "EditorFilmDirtWidget";
        QTest::newRow("Texture") << films << 6 << "EditorFilmTextureWidget";
        QTest::newRow("Mask") << films << 7 << "EditorFilmMaskWidget";
        QTest::newRow("Light leak") << lights << 0 << "EditorFilmLightLeakWidget";
        QTest::newRow("Lights") << lights << 1 << "EditorFilmLightsWidget";
        QTest::newRow("Bokeh") << lights << 2 << "EditorFilmBokehWidget";
        QTest::newRow("Lens flare") << lights << 3 << "EditorFilmLensflareWidget";
        QTest::newRow("Lights etc") << lights << 4 << "EditorFilmLightsEtcWidget";
        QTest::newRow("Nature") << lights << 5 << "EditorFilmNatureWidget";
    }

    // The button a user sees at a place of the bar, read left to right and row by row, is the
    // tab of that id and shows its page.
    void tabsStandAtTheirIds()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, page);
        EditorFilmControls controls(kind, nullptr);
        controls.resize(400, 600);
        // The buttons' positions are compared below, so the controls have to be laid out on screen
        // first.
        controls.show();
        QVERIFY(QTest::qWaitForWindowExposed(&controls));
        CoTabWidget* tabs = controls.tabWidget();
        QList<QWidget*> buttons;
        for (int i = 0; i < tabs->count(); ++i)
            buttons << tabs->widget(i);
        // The sort below calls into each button, so a missing one has to end the test before that.
        QVERIFY(!buttons.contains(nullptr));
        std::stable_sort(buttons.begin(), buttons.end(), [tabs](QWidget* a, QWidget* b) {
            // Both points are relative to the tab bar, so they compare even if the buttons have
            // different parents. Buttons of one row need exactly the same y to be ordered by x.
            const QPoint p = a->mapTo(tabs, QPoint()), q = b->mapTo(tabs, QPoint());
            return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
        });
        QVERIFY(id < buttons.size());
        QCOMPARE(buttons.at(id), tabs->widget(id));
        EditorFilmWidget* shown = controls.widget(id);
        QVERIFY(shown);
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), page);
        QCOMPARE(buttons.at(id)->property("text").toString(), shown->filterTitle());
        // A click on that place opens that page.
        QTest::mouseClick(buttons.at(id), Qt::LeftButton);
        QCOMPARE(tabs->currentId(), id);
        QCOMPARE(controls.currentWidget(), shown);
    }

    // The page also works on an image it is handed, without an editor area. It has to restore
    // mode, path and strength from a layer and build the same values back.
    void standaloneFilmPageRestoresItsLayer()
    {
        EditorPropertyFilms page(nullptr);
        QImage source = gradient(40, 30);
        page.showStandalone(ActionProperty("Film", {{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", 1.2}}),
                            &source);
        QVERIFY(page.isReady());
        auto* duo = qobject_cast<EditorFilmCurveWidget*>(page.controls()->currentWidget());
        QVERIFY(duo && duo->isDuotone());
        QCOMPARE(duo->listWidget()->currentFilePath(), QStringLiteral("@Cinema"));
        QCOMPARE(duo->strengthBox()->intValue(), 120);
        // Small images are scaled up for the thumbnail: at a ratio of 1 the short side grows from
        // 30 to 100.
        QCOMPARE(qMin(duo->thumbnailImage().width(), duo->thumbnailImage().height()),
                 qRound(100 * page.devicePixelRatioF()));
        const ActionProperty built = page.buildActionProperty(true);
        QCOMPARE(built.value("mode").toString(), QStringLiteral("Duotone"));
        QCOMPARE(built.value("strength").toDouble(), 1.2);
        // A strength from a macro file far past the range, or none at all, lands at its ends.
        page.showStandalone(ActionProperty("Film", {{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", 1e300}}),
                            &source);
        // In percent 1e300 is far beyond what an int can hold, so the limit of 150 has to apply
        // before the conversion.
        QCOMPARE(qobject_cast<EditorFilmCurveWidget*>(page.controls()->currentWidget())->strengthBox()->intValue(), 150);
        page.showStandalone(ActionProperty("Film", {{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", std::nan("")}}),
                            &source);
        // Not a number compares false with everything, so it needs a defined outcome of its own:
        // the lower end, 50.
        QCOMPARE(qobject_cast<EditorFilmCurveWidget*>(page.controls()->currentWidget())->strengthBox()->intValue(), 50);
    }

    // Inside the editor the page takes its source from the area's photo. Its pages need that image
    // from the start, and apply has to record the chosen look as one entry.
    void areaFilmPageGivesItsPagesThePreviewSource()
    {
        Page f(gradient(64, 48));
        const QImage before = f.photo();
        const int entries = f.history()->count();
        // The area is handed in as well, so the page must be gone before the fixture is. Declared
        // later, the pointer frees it first.
        std::unique_ptr<EditorPropertyFilms> page(new EditorPropertyFilms(f.area(), f.area()));
        page->show();
        page->activate();
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->isProcessing(), 20000);
        auto* looks = qobject_cast<EditorFilmCurveWidget*>(page->controls()->currentWidget());
        QVERIFY(looks);
        // Never the empty result of a run that has not happened yet.
        QCOMPARE(looks->sourceImage(), before);
        QCOMPARE(qMin(looks->thumbnailImage().width(), looks->thumbnailImage().height()),
                 qRound(100 * page->devicePixelRatioF()));
        QTRY_VERIFY_WITH_TIMEOUT(!looks->isBusy(), 20000);
        looks->listWidget()->setCurrentFilePath(QStringLiteral("@Cinema"));
        // Setting the current entry is followed by an explicit request, so the test does not
        // depend on the list starting a preview by itself.
        page->requestPreview();
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull() && !page->isProcessing(), 20000);
        QVERIFY(page->resultImage() != before);
        page->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        QCOMPARE(f.history()->actionList(false).last().value("path").toString(), QStringLiteral("@Cinema"));
        QVERIFY(f.photo() != before);
    }

    // Renders the panel in a child process, since Qt reads the scale factor when the application
    // starts and this one is already running.
    void screenshotAtTwiceTheDensity()
    {
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        // The child inherits the variable from this process. It is removed right after the run so
        // that no later child gets it too.
        qputenv("QT_SCALE_FACTOR", "2");
        const QString wrong = TestSupport::runScreenshotChild(ChildSwitch, QStringLiteral("1600x1200x24"),
                                                              QStringLiteral("film-panel.png"), dir.path(),
                                                              TestSupport::ShotCheck::CellShowsPicture);
        qunsetenv("QT_SCALE_FACTOR");
        // An empty string means success; otherwise it holds the reason, which is printed with the
        // failure.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

// With the switch on the command line runChild is run, otherwise the tests. The type registration
// is passed along because the child never reaches initTestCase.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestFilmPanel>(argc, argv, ChildSwitch, runChild,
                                                               ActionProperty::registerMetaType);
}

#include "tst_filmpanel.moc"
