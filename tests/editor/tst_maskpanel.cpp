// The mask panel, opened from the mask button of an image object's property frame in a real
// object dialog: its preview, painting a mask, and what accepting and cancelling store.
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/widgets/CoIconButton.h"
#include "editor/objectpanels/EditorColorPanel.h"
#include "editor/objectpanels/EditorMaskPanel.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "common/graphics/GraphicsImageItem.h"
#include "image/Holder.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Mime data handed to this page is dropped, so nothing that arrives through it can add or change
// objects during a test.
class HostPage : public CommWidget {
public:
    void processMimeData(const QMimeData&, QString) override {}
};

// An editor-like page whose main frame hosts the panels, an object layer with one image
// object of 120 x 80 pixels, and the object dialog with its image frame bound to it.
struct Rig {
    // Members are destroyed in reverse order, so the dialog goes first, while the page, scene,
    // view and holder whose addresses were handed out during setup still exist. Keep it declared
    // last.
    HostPage page;
    QWidget* mainFrame = nullptr;
    GraphicsScene scene;
    GraphicsView view{nullptr};
    IMG::Holder holder;
    // A plain pointer, because the scene owns the layer once addItem has run.
    EditorObjectControlItem* layer = nullptr;
    EditorObjectImageItem* object = nullptr;
    std::unique_ptr<EditorObjectPropertyDialog> dialog;

    Rig()
    {
        mainFrame = new QWidget(&page);
        page.setMainFrame(mainFrame);
        page.resize(1000, 700);
        mainFrame->resize(1000, 700);
        // The page has to be shown: a panel is parented to the main frame, and isVisible() is true
        // for a child widget only when its ancestors are visible too.
        page.show();
        view.setScene(&scene);
        scene.setSceneRect(QRectF(0, 0, 600, 600));
        layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 600, 600));
        QImage photo(600, 600, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(90, 120, 150));
        holder.setImage(photo);
        layer->setImageHolder(&holder);
        dialog.reset(new EditorObjectPropertyDialog(layer, QString(), &page, &page));
        dialog->show();

        object = new EditorObjectImageItem;
        // The picture is deliberately not in the format the panel works in: RGB32 goes in, and
        // opensOverTheHostWithoutOwnControls expects the panel's source as premultiplied ARGB32 of
        // the same size.
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        object->setImage(picture);
        object->setRefSize(QSizeF(600, 600));
        // The rectangle is centred on the object's own origin, so the position places its middle.
        // At (300, 300) the object covers 240 to 360 across and 260 to 340 down, well inside the
        // 600 x 600 layer.
        object->setRect(QRectF(-60, -40, 120, 80));
        object->setPos(300, 300);
        layer->addObject(object);
        // Binding comes last, when the object already has its picture and its place in the layer.
        // The mask and colour rows that the tests read belong to this binding, and another
        // setItems call replaces it.
        frame()->setItems({object});
    }

    EditorObjectImagePropFrame* frame() { return dialog->imageFrame(); }

    // Opens the panel the way a user does and returns it, or null if none appeared. Callers check
    // for null themselves, as QVERIFY cannot be used in a function that returns a value.
    EditorMaskPanel* open()
    {
        // The box toggles, so it is clicked only when it is off. On a second open() for the same
        // object an unconditional click would switch the mask off again.
        if (!frame()->maskBox()->isChecked())
            frame()->maskBox()->click();
        frame()->maskButton()->click();
        EditorMaskPanel* panel = nullptr;
        // The click hands back no panel, so it is looked up by type in the list of panels. If
        // several mask panels were listed, the last one would be taken.
        for (EditorPanel* candidate : EditorPanel::panels()) {
            if (auto* mask = qobject_cast<EditorMaskPanel*>(candidate))
                panel = mask;
        }
        return panel;
    }

    // One brush dab on the preview, at a point of the picture.
    static void paint(EditorMaskPanel* panel, const QPointF& at)
    {
        EditorMaskItem* mask = panel->maskItem();
        // The spy is connected before the first event, so a signal sent while the release is being
        // handled is counted as well. The wait at the end takes this signal as the sign that the
        // stroke has been worked into the mask.
        QSignalSpy done(mask, &EditorMaskItem::hideWaitingRequested);
        for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
            QGraphicsSceneMouseEvent event(type);
            // The mask item lies over the preview picture, wherever the panel placed it.
            event.setScenePos(at + mask->rect().topLeft());
            event.setButton(Qt::LeftButton);
            // As in real Qt events, buttons() holds what is still pressed afterwards, so it is
            // empty on release, while button() names the left button both times.
            event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            // A failing check here only leaves paint(). The calling test is marked as failed but
            // runs on with its next line.
            QVERIFY(mask->handleSceneMouseEvent(&event));
        }
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    }

    // Reads one mask value from 0 to 255 out of a stored description. The result is -1 when there
    // is no bitmap, which keeps a missing mask apart from an empty one that reads 0. The point
    // must lie inside the bitmap, since it is not checked.
    static int coverage(const QVariantMap& mask, int x, int y)
    {
        const QImage bitmap = mask.value("bitmapImage").value<QImage>().convertToFormat(QImage::Format_Alpha8);
        return bitmap.isNull() ? -1 : bitmap.constScanLine(y)[x];
    }
};

} // namespace

// Each test builds its own Rig, so no object, mask or dialog state passes from one test to the
// next.
class TestMaskPanel : public QObject {
    Q_OBJECT
private slots:
    void maskRowFollowsTheObject()
    {
        Rig rig;
        // isHidden() reports whether the widget itself was hidden, whatever its parents do, so
        // these checks do not depend on which part of the dialog is showing.
        QVERIFY(!rig.frame()->maskBox()->isHidden());
        QVERIFY(!rig.frame()->maskBox()->isChecked());
        QVERIFY(rig.frame()->maskButton()->isHidden());
        rig.frame()->maskBox()->click();
        QVERIFY(rig.object->useMask());
        QVERIFY(!rig.frame()->maskButton()->isHidden());
        rig.frame()->maskBox()->click();
        QVERIFY(!rig.object->useMask());
        QVERIFY(rig.frame()->maskButton()->isHidden());
    }

    void opensOverTheHostWithoutOwnControls()
    {
        Rig rig;
        EditorMaskPanel* panel = rig.open();
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), rig.mainFrame);
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->resetButton());
        QVERIFY(panel->compareButton() && panel->cancelButton() && panel->applyButton());
        // The mask is on from the start and cannot be switched off.
        QVERIFY(panel->maskItem()->isVisible());
        auto* controls = panel->findChild<EditorMaskControlFrame*>();
        QVERIFY(controls);
        QVERIFY(controls->enableButton()->isHidden());
        QCOMPARE(panel->sourceImage().size(), QSize(120, 80));
        QCOMPARE(panel->sourceImage().format(), QImage::Format_ARGB32_Premultiplied);
        // The dialog stays out of the way while the panel is open.
        QVERIFY(!rig.dialog->isVisible());
        // The preview is the picture made fully transparent, under the mask.
        QTRY_COMPARE_WITH_TIMEOUT(qAlpha(panel->resultImage().pixel(60, 40)), 0, 10000);
        QCOMPARE(panel->resultImage().size(), QSize(120, 80));
        QCOMPARE(panel->previewItem()->image().pixel(60, 40), panel->resultImage().pixel(60, 40));
        // The panel is closed before the Rig is torn down.
        panel->reject();
    }

    void acceptingAtOnceStoresAnEmptyBrushMask()
    {
        Rig rig;
        // The panel is deleted some time after it finishes, and QPointer turns null at that
        // moment. The wait for null further down relies on this, and a plain pointer would dangle.
        QPointer<EditorMaskPanel> panel = rig.open();
        QVERIFY(panel);
        QSignalSpy done(panel.data(), &EditorPanel::finished);
        panel->applyButton()->click();
        QTRY_COMPARE(done.count(), 1);
        // The first argument of finished tells accepting (true) from cancelling (false).
        QCOMPARE(done.first().at(0).toBool(), true);
        const QVariantMap mask = rig.object->mask().toMap();
        QCOMPARE(mask.value("mode").toString(), QStringLiteral("brush"));
        QCOMPARE(mask.value("size").toSize(), QSize(120, 80));
        // The value must be 0 and not -1: accepting without a stroke still stores a bitmap, one
        // that covers nothing.
        QCOMPARE(Rig::coverage(mask, 60, 40), 0);
        // The action is read while the panel still exists. After the wait for isNull() below there
        // is no panel left to ask.
        QCOMPARE(panel->actionProperty().name(), QStringLiteral("Opacity"));
        QCOMPARE(panel->actionProperty().value("opacity").toInt(), 0);
        QTRY_VERIFY(panel.isNull());
        QVERIFY(rig.dialog->isVisible());
    }

    void paintedMaskIsStoredOnAccept()
    {
        Rig rig;
        QPointer<EditorMaskPanel> panel = rig.open();
        QVERIFY(panel);
        Rig::paint(panel, QPointF(60, 40));
        // This looks at the live mask before accepting, so a failure here points to painting and a
        // later one to storing. The bound of 100 out of 255 leaves room for the strength and
        // softness of the brush.
        QVERIFY(panel->maskItem()->context()->bitmap().constScanLine(40)[60] > 100);
        QSignalSpy done(panel.data(), &EditorPanel::finished);
        panel->applyButton()->click();
        QTRY_COMPARE(done.count(), 1);
        const QVariantMap mask = rig.object->mask().toMap();
        QCOMPARE(mask.value("mode").toString(), QStringLiteral("brush"));
        QVERIFY(Rig::coverage(mask, 60, 40) > 100);
        // The point (2, 2) lies 58 pixels left of and 38 above the dab, so a value of 0 shows that
        // the stroke stayed local and did not fill the mask.
        QCOMPARE(Rig::coverage(mask, 2, 2), 0);
        QTRY_VERIFY(panel.isNull());
        QVERIFY(rig.object->useMask());
    }

    void bracketKeysResizeThePanelBrush()
    {
        Rig rig;
        QPointer<EditorMaskPanel> panel = rig.open();
        QVERIFY(panel);
        // The keys are sent only once the mask control is on screen, which may take a few turns of
        // the event loop.
        QTRY_VERIFY(panel->maskControl() && panel->maskControl()->isVisible());
        const int size = panel->maskItem()->brushSize();
        QVERIFY(panel->keyPressed(QKeySequence(Qt::Key_BracketRight)));
        QVERIFY(panel->maskItem()->brushSize() > size);
        QVERIFY(panel->keyPressed(QKeySequence(Qt::Key_BracketLeft)));
        // One step down must undo one step up exactly, so the size is compared for equality here,
        // while the step up only has to grow it.
        QCOMPARE(panel->maskItem()->brushSize(), size);
        // The return value tells whether the panel took the key, and a key it has no use for must
        // be reported as not taken.
        QVERIFY(!panel->keyPressed(QKeySequence(Qt::Key_F7)));
        panel->cancelButton()->click();
    }

    void storedMaskReopensAndCancelKeepsIt()
    {
        Rig rig;
        QPointer<EditorMaskPanel> first = rig.open();
        Rig::paint(first, QPointF(30, 40));
        first->applyButton()->click();
        QTRY_VERIFY(first.isNull());
        // This is a copy of the description as the first panel left it, taken before the second
        // panel opens.
        const QVariantMap stored = rig.object->mask().toMap();
        QVERIFY(Rig::coverage(stored, 30, 40) > 100);

        QPointer<EditorMaskPanel> second = rig.open();
        QVERIFY(second);
        // The name shows which way the panel started: with a stored mask it begins from a "Mask"
        // action, while the action after accepting a fresh panel is called "Opacity".
        QCOMPARE(second->initialActionProperty().name(), QStringLiteral("Mask"));
        QCOMPARE(second->initialActionProperty().value("opacity").toInt(), 0);
        QVERIFY(second->maskItem()->context()->bitmap().constScanLine(40)[30] > 100);
        QCOMPARE(second->maskItem()->context()->bitmap().constScanLine(40)[100], 0);
        // The second dab is 70 pixels from the first. After cancelling, the old dab at x = 30 must
        // still be there and the new one at x = 100 must not, so both losing the old mask and
        // keeping the new stroke would be noticed.
        Rig::paint(second, QPointF(100, 40));
        QSignalSpy done(second.data(), &EditorPanel::finished);
        second->cancelButton()->click();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), false);
        const QVariantMap after = rig.object->mask().toMap();
        QCOMPARE(Rig::coverage(after, 100, 40), 0);
        QVERIFY(Rig::coverage(after, 30, 40) > 100);
        QTRY_VERIFY(second.isNull());
        QVERIFY(rig.dialog->isVisible());
    }

    void vectorObjectHasNoMaskRow()
    {
        Rig rig;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("shape.svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                   "<rect width=\"40\" height=\"30\" fill=\"#3060c0\"/></svg>");
        // Closing writes the buffered text to disk, so setImageFile below reads the whole drawing.
        file.close();
        auto* vector = new EditorObjectImageItem;
        QVERIFY(!vector->setImageFile(path).isEmpty());
        QCOMPARE(vector->mode(), int(EditorObjectImageItem::Vector));
        // The mask flag is switched on beforehand, so the row is seen to stay hidden because of
        // the kind of object and not because the mask is off.
        vector->setUseMask(true);
        rig.layer->addObject(vector);
        rig.frame()->setItems({vector});
        QVERIFY(rig.frame()->maskBox()->isHidden());
        QVERIFY(rig.frame()->maskButton()->isHidden());
        QVERIFY(!rig.frame()->filterColorBox()->isHidden());
        // Back on the bitmap the row is there again.
        rig.frame()->setItems({rig.object});
        QVERIFY(!rig.frame()->maskBox()->isHidden());
    }

    void colourRowStoresTheColourAction()
    {
        Rig rig;
        QVERIFY(rig.frame()->filterColorButton()->isHidden());
        rig.frame()->filterColorBox()->click();
        QVERIFY(rig.object->useFilterColor());
        QVERIFY(!rig.frame()->filterColorButton()->isHidden());
        rig.frame()->filterColorButton()->click();
        // This is the same lookup as in Rig::open(), but for the colour panel, which has its own
        // button in the frame.
        QPointer<EditorColorPanel> panel;
        for (EditorPanel* candidate : EditorPanel::panels()) {
            if (auto* color = qobject_cast<EditorColorPanel*>(candidate))
                panel = color;
        }
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), rig.mainFrame);
        QCOMPARE(panel->sourceImage().size(), QSize(120, 80));
        QSignalSpy done(panel.data(), &EditorPanel::finished);
        panel->applyButton()->click();
        QTRY_COMPARE(done.count(), 1);
        const QVariantMap stored = rig.object->filterColor().toMap();
        QVERIFY(stored.value("filterList").toList().size() > 0);
        // Accepting a colour must write to the colour filter alone and leave the object's mask
        // empty.
        QVERIFY(rig.object->mask().toMap().isEmpty());
        QTRY_VERIFY(panel.isNull());
        QVERIFY(rig.dialog->isVisible());
    }
};

// The moc include has to follow because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestMaskPanel)
#include "tst_maskpanel.moc"
