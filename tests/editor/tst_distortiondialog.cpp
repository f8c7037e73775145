/*
 * Drives the distortion dialog and its band of handles with mouse events and widget calls, then
 * checks the edited object, the dialog's own copy and the band against each other. Corners are
 * fractions of the object's rectangle, from (0, 0) at the top left to (1, 1) at the bottom right,
 * while mouse events carry scene coordinates. Warp, slider and preset choices reach object and
 * copy at once; a handle drag reaches the object on release. Tests that grab a handle depend on
 * the handle pixmaps of the theme, which is loaded once at the start, and skip when these are
 * absent.
 */
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/graphics/HandlePixmap.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/objectpanels/EditorObjectDistortionDialog.h"
#include "editor/objectpanels/EditorObjectDistortionItem.h"
#include "editor/objects/TextWarpFilter.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/objects/ObjectTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The undistorted quad, running top left, top right, bottom right, bottom left. The corner lists
// in these tests keep that order.
QPolygonF unitSquare()
{
    return QPolygonF(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// Compares corner by corner within 1e-9, because dragged corners come from divisions. The order
// counts: the same quad listed from another corner is not near.
bool near(const QPolygonF& a, const QPolygonF& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a.at(i).x() - b.at(i).x()) > 1e-9 || std::abs(a.at(i).y() - b.at(i).y()) > 1e-9)
            return false;
    return true;
}

// Hands the event straight to the item and returns whether the item handled it, with no scene in
// between.
bool sendMouse(EditorObjectDistortionItem* item, QEvent::Type type, const QPointF& scenePos,
               Qt::MouseButtons buttons = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButtons(buttons);
    // A move is caused by no button, so button() is empty there, while buttons() still reports the
    // ones held down.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    return item->handleMouseEvent(&event);
}

// A handle band over a 200 x 100 rectangle in a view of its own.
struct Band {
    GraphicsView view;
    // addItem passes the item to the scene, which deletes it; Band must not.
    EditorObjectDistortionItem* item = new EditorObjectDistortionItem;
    explicit Band(const QRectF& rect = QRectF(-100, -50, 200, 100))
    {
        // The view comes first, since an item without one handles no mouse events, as
        // pressAwayIsLeftToTheScene shows.
        item->setView(&view);
        view.scene()->addItem(item);
        item->setRect(rect);
        item->setCorners(unitSquare());
    }
    // Returns false without sending moves when the press is refused. Refused moves do not end the
    // drag; the result is that of the release, sent at the last point with no button held, or at
    // the start when there are no moves.
    bool drag(const QPointF& from, const QList<QPointF>& to)
    {
        if (!sendMouse(item, QEvent::GraphicsSceneMousePress, from))
            return false;
        for (const QPointF& p : to)
            sendMouse(item, QEvent::GraphicsSceneMouseMove, p);
        return sendMouse(item, QEvent::GraphicsSceneMouseRelease, to.isEmpty() ? from : to.last(), Qt::NoButton);
    }
};

std::unique_ptr<EditorObjectTextItem> textObject()
{
    auto item = std::make_unique<EditorObjectTextItem>();
    item->setFontFamily(QStringLiteral("DejaVu Sans"));
    item->setText(QStringLiteral("Warp"));
    // Distortion has to be switched on explicitly here; paramFrameOpensTheDialog switches it off
    // again to test the panel's own switch.
    item->setDistortionEnabled(true);
    return item;
}

// Finds a preset by the offsets its button carries, not by its position in the dialog. Returns
// null when no button matches.
CoIconButton* presetButton(EditorObjectDistortionDialog& dialog, int index)
{
    const QPolygonF diff = ObjectTables::distortionPreset(index);
    // isValid is needed because a button without the property converts to an empty polygon, which
    // would match an empty preset.
    for (CoIconButton* button : dialog.findChildren<CoIconButton*>())
        if (button->property("_quadDiff").value<QPolygonF>() == diff && button->property("_quadDiff").isValid())
            return button;
    return nullptr;
}

// Looks the warp up by its stored name, since the visible text is translated. An empty name finds
// the "none" entry.
void chooseWarp(EditorObjectDistortionDialog& dialog, const QString& name)
{
    dialog.warpList()->setCurrentIndex(dialog.warpList()->findData(name));
}

} // namespace

class TestDistortionDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        // The bundle has to be registered before the theme is selected, because the handle pixmaps
        // are looked up afterwards.
        const bool bundle =
            registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
        selectTheme(QStringLiteral("basic"));
        // Both conditions count: without a pixmap a handle has no area to press, and the drag
        // tests could not start.
        m_themed = bundle && !graphicsHandlePixmap(0).pixmap.isNull();
    }

    // Popups are top-level windows of their own, so one left open by a failed test would stay
    // around for the next.
    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CoPopup*>(widget))
                widget->close();
    }

    void mirroredRectReportsMirrored()
    {
        // A negative width marks a mirrored rectangle: left is 100 and right is -100.
        Band band(QRectF(100, -50, -200, 100));
        QSignalSpy spy(band.item, &EditorObjectDistortionItem::itemRectChanged);
        band.item->setSize(QSizeF(160, 100));
        QCOMPARE(spy.count(), 1);
        const QRectF r = spy.last().at(0).toRectF();
        // The size changes about the centre and the sign of the width survives: 160 wide around x
        // = 0, mirrored, runs from 80 to -80. Normalising the rectangle on the way would lose the
        // mirroring.
        QCOMPARE(r, QRectF(80, -50, -160, 100));
        QVERIFY(r.left() > r.right());
        QCOMPARE(band.item->transform(), QTransform::fromScale(-1, 1));
    }

    void edgeDragsStayWithinLimits_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QSizeF>("size");
        // The centre stays put, so both edges move together: the right edge at 60 makes the width
        // 2 * 60 = 120.
        QTest::newRow("right edge in") << QPointF(100, 0) << QPointF(60, 0) << QSizeF(120, 100);
        // Dragging to 400 would ask for 800, but the size the band started with, 200, is the
        // largest allowed.
        QTest::newRow("right edge past the largest") << QPointF(100, 0) << QPointF(400, 0) << QSizeF(200, 100);
        // Once the edge crosses the centre the size stops at 1, so it reaches neither zero nor the
        // mirrored side.
        QTest::newRow("left edge past the centre") << QPointF(-100, 0) << QPointF(30, 0) << QSizeF(1, 100);
        QTest::newRow("bottom edge in") << QPointF(0, 50) << QPointF(0, 20) << QSizeF(200, 40);
        QTest::newRow("top edge past the centre") << QPointF(0, -50) << QPointF(0, 80) << QSizeF(200, 1);
    }
    void edgeDragsStayWithinLimits()
    {
        if (!m_themed)
            QSKIP("the resource bundle is not built");
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QSizeF, size);
        Band band;
        QSignalSpy spy(band.item, &EditorObjectDistortionItem::itemRectChanged);
        QVERIFY(band.drag(from, {to}));
        QCOMPARE(band.item->size(), size);
        QVERIFY(spy.count() >= 1);
        // The reported rectangle stays centred on the origin, whichever edge was dragged.
        QCOMPARE(spy.last().at(0).toRectF(), QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
    }

    void cornerDragKeepsTheQuadConvex()
    {
        if (!m_themed)
            QSKIP("the resource bundle is not built");
        Band band;
        QSignalSpy changed(band.item, &EditorObjectDistortionItem::changed);
        // The press lands on the top left handle. The point (60, 30) tried next is (0.8, 0.8) in
        // the unit square, beyond the diagonal between the neighbouring corners, and so makes the
        // quad concave.
        QVERIFY(sendMouse(band.item, QEvent::GraphicsSceneMousePress, QPointF(-100, -50)));
        // Concave, then onto the neighbour: both refused, the corner stays.
        QVERIFY(!sendMouse(band.item, QEvent::GraphicsSceneMouseMove, QPointF(60, 30)));
        QVERIFY(!sendMouse(band.item, QEvent::GraphicsSceneMouseMove, QPointF(100, -50)));
        QCOMPARE(band.item->corners(), unitSquare());
        // A later position of the same drag is tried again.
        QVERIFY(sendMouse(band.item, QEvent::GraphicsSceneMouseMove, QPointF(-80, -40)));
        // The release emits the one changed signal of the drag; the moves before it emit none.
        QVERIFY(sendMouse(band.item, QEvent::GraphicsSceneMouseRelease, QPointF(-80, -40), Qt::NoButton));
        QCOMPARE(changed.count(), 1);
        // (-80, -40) lies 20 of 200 across and 10 of 100 down, which gives (0.1, 0.1).
        QVERIFY(near(band.item->corners(), QPolygonF(QVector<QPointF>{{0.1, 0.1}, {1, 0}, {1, 1}, {0, 1}})));
    }

    void cornersCannotLeaveTheRect()
    {
        if (!m_themed)
            QSKIP("the resource bundle is not built");
        Band band;
        // The corner first moves in to (0.75, 0.75); the far point is then cut back to (1, 1),
        // which restores the square.
        QVERIFY(band.drag(QPointF(100, 50), {QPointF(50, 25), QPointF(900, 700)}));
        QVERIFY(near(band.item->corners(), unitSquare()));
        QVERIFY(band.drag(QPointF(100, -50), {QPointF(60, -10), QPointF(400, -300)}));
        // The far point lies outside in both x and y, so each coordinate has to be limited
        // separately.
        for (const QPointF& p : band.item->corners())
            QVERIFY(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1);
    }

    void grabbedHandleKeepsItsOffset()
    {
        if (!m_themed)
            QSKIP("the resource bundle is not built");
        Band band;
        // The press is 2 pixels off the corner in both directions. The corner has to move by the
        // mouse's travel of (20, 10) and land on (0.1, 0.1); taking the mouse position itself
        // would give (0.11, 0.12).
        const QPointF grab(-98, -48);
        QVERIFY(band.drag(grab, {grab + QPointF(20, 10)}));
        QVERIFY(near(band.item->corners(), QPolygonF(QVector<QPointF>{{0.1, 0.1}, {1, 0}, {1, 1}, {0, 1}})));
    }

    void pressAwayIsLeftToTheScene()
    {
        Band band;
        QSignalSpy changed(band.item, &EditorObjectDistortionItem::changed);
        QVERIFY(!sendMouse(band.item, QEvent::GraphicsSceneMousePress, QPointF(0, 0)));
        QVERIFY(!sendMouse(band.item, QEvent::GraphicsSceneMouseMove, QPointF(10, 10)));
        // The release is handled and emits changed even though no handle was grabbed, so a
        // listener must expect the signal with unchanged corners.
        QVERIFY(sendMouse(band.item, QEvent::GraphicsSceneMouseRelease, QPointF(10, 10), Qt::NoButton));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(band.item->corners(), unitSquare());
        // Without a view nothing is handled.
        EditorObjectDistortionItem lone;
        QVERIFY(!sendMouse(&lone, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0), Qt::NoButton));
    }

    void warpGroupFollowsTheObject()
    {
        auto text = textObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        QVERIFY(!dialog.warpFrame()->isHidden());
        // The entry for no warp carries an empty name as its data; the dialog tells it apart by
        // that and not by its label.
        QCOMPARE(dialog.warpList()->currentData().toString(), QString());
        QCOMPARE(dialog.warpList()->currentText(), QCoreApplication::translate("", "none"));
        QVERIFY(dialog.amountSlider()->isHidden());
        QVERIFY(dialog.optionSlider()->isHidden());
        QVERIFY(dialog.orientationList()->isHidden());
        // Every warp is offered, with separators after none, Circular and Squeeze.
        QCOMPARE(dialog.warpList()->count(), 1 + 1 + TextWarpFilter::catalogue().size() + 2);

        // Warps apply to text, so for a shape the whole group stays hidden while the dialog itself
        // still opens.
        EditorObjectShapeItem shape(QStringLiteral("rect-fill"));
        shape.setRect(QRectF(-40, -20, 80, 40));
        EditorObjectDistortionDialog shapeDialog(&shape, nullptr);
        QVERIFY(shapeDialog.warpFrame()->isHidden());
    }

    void choosingAWarp_data()
    {
        QTest::addColumn<QString>("warp");
        QTest::addColumn<bool>("option");
        QTest::newRow("Inflate") << "Inflate" << true;
        QTest::newRow("Flag") << "Flag" << false;
        QTest::newRow("Circular") << "Circular" << true;
        QTest::newRow("none") << "" << false;
    }
    void choosingAWarp()
    {
        QFETCH(QString, warp);
        QFETCH(bool, option);
        auto text = textObject();
        // Starts from a warp with an amount far from a default, so that choosing any row, "none"
        // included, has to change the outline, and a carried-over -80 would show.
        text->distortion().setWarpByName(QStringLiteral("Arch"));
        text->distortion().setAmount(-80);
        text->notifyDistortionChanged();
        const QPainterPath before = text->glyphPath();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        // Attached after the dialog is built, so signals from its setup do not count.
        QSignalSpy spy(text.get(), &EditorObjectItem::distortionChanged);
        chooseWarp(dialog, warp);
        QVERIFY(spy.count() >= 1);
        QCOMPARE(text->distortion().warpName(), warp);
        // The dialog edits a copy next to the real object, and both have to follow a choice.
        QCOMPARE(dialog.copy()->distortion().warpName(), warp);
        QVERIFY(text->glyphPath() != before);
        QCOMPARE(dialog.amountSlider()->isHidden(), warp.isEmpty());
        QCOMPARE(dialog.orientationList()->isHidden(), warp.isEmpty());
        QCOMPARE(dialog.optionSlider()->isHidden(), !option);
        if (warp.isEmpty()) {
            QVERIFY(!text->distortion().hasWarp());
            return;
        }
        const TextWarpFilter* filter = text->distortion().warpFilter();
        // Choosing a warp resets the amount to that warp's own default instead of keeping the -80.
        QCOMPARE(text->distortion().amount(), filter->defaultAmount());
        QCOMPARE(dialog.amountSlider()->intValue(), filter->defaultAmount());
        if (warp == QLatin1String("Inflate"))
            QCOMPARE(filter->optionLabel(), QCoreApplication::translate("", "round"));
    }

    void slidersAndOrientationReachObjectAndCopy()
    {
        auto text = textObject();
        text->distortion().setWarpByName(QStringLiteral("Rise"));
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        const QPainterPath before = text->glyphPath();
        dialog.amountSlider()->setValue(-35);
        dialog.optionSlider()->setValue(80);
        // The list index is not the stored value: index 1 is stored as orientation 2.
        dialog.orientationList()->setCurrentIndex(1);
        // The cast gives both list elements one pointer type, since the loop runs over an
        // initializer list.
        for (EditorObjectItem* item : {static_cast<EditorObjectItem*>(text.get()), dialog.copy()}) {
            QCOMPARE(item->distortion().amount(), -35);
            QCOMPARE(item->distortion().option(), 80);
            QCOMPARE(item->distortion().orientation(), 2);
        }
        QVERIFY(text->glyphPath() != before);
    }

    void presetZeroRestoresTheSquareAtOnce()
    {
        auto text = textObject();
        text->setDistortionQuad(QPolygonF(QVector<QPointF>{{0.3, 0}, {1, 0}, {1, 1}, {0, 1}}));
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        CoIconButton* button = presetButton(dialog, 0);
        QVERIFY(button);
        button->click();
        QCOMPARE(text->distortionQuad(), unitSquare());
        QCOMPARE(dialog.copy()->distortionQuad(), unitSquare());
        QCOMPARE(dialog.handles()->corners(), unitSquare());
        // Preset 0 has no strength to set, so it opens no popup, unlike the other preset tested
        // below.
        QVERIFY(!dialog.findChild<CoPopup*>());
    }

    void presetPopupSetsTheStrength()
    {
        auto text = textObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        CoIconButton* button = presetButton(dialog, 5);
        QVERIFY(button);
        button->click();
        const QPolygonF diff = ObjectTables::distortionPreset(5);
        // The click applies the preset at once with a strength of 0.2, before the slider is
        // touched.
        QVERIFY(near(text->distortionQuad(), EditorObjectDistortionDialog::quadFromDiff(diff, 0.2)));
        QVERIFY(text->isDistorted());
        auto* popup = dialog.findChild<CoPopup*>();
        QVERIFY(popup);
        auto* slider = popup->findChild<CoSliderBox*>();
        QVERIFY(slider);
        // The slider counts in percent: 20 stands for 0.2, and 100 for the full offsets.
        QCOMPARE(slider->intValue(), 20);
        slider->setValue(100);
        QVERIFY(near(text->distortionQuad(), EditorObjectDistortionDialog::quadFromDiff(diff, 1.0)));
        // The handles follow the slider, so a later drag starts from the corners on show.
        QVERIFY(near(dialog.handles()->corners(), text->distortionQuad()));
        slider->setValue(0);
        QVERIFY(near(text->distortionQuad(), unitSquare()));
        popup->close();
    }

    void handleDragReshapesTheObject()
    {
        if (!m_themed)
            QSKIP("the resource bundle is not built");
        auto text = textObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        // The copy's rectangle is normalised so that topRight is the visible corner even if the
        // object is mirrored.
        const QRectF r = dialog.copy()->rect().normalized();
        auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            QGraphicsSceneMouseEvent event(type);
            event.setScenePos(at);
            event.setButtons(buttons);
            dialog.onSceneMouseEvent(&event);
            // An event starts out accepted, so false means that the dialog explicitly ignored it
            // and left it to the scene.
            return event.isAccepted();
        };
        QVERIFY(send(QEvent::GraphicsSceneMousePress, r.topRight(), Qt::LeftButton));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, r.topRight() + QPointF(-r.width() / 4, r.height() / 4),
                     Qt::LeftButton));
        // The object takes the corners when the drag ends.
        QVERIFY(!text->isDistorted());
        // The release is sent at the starting corner, yet the quad keeps the last move's (0.75,
        // 0.25): the position of a release is not taken as a move.
        QVERIFY(send(QEvent::GraphicsSceneMouseRelease, r.topRight(), Qt::NoButton));
        const QPolygonF expected(QVector<QPointF>{{0, 0}, {0.75, 0.25}, {1, 1}, {0, 1}});
        QVERIFY(near(text->distortionQuad(), expected));
        QVERIFY(near(dialog.copy()->distortionQuad(), expected));
        QVERIFY(text->isDistorted());
        // A press away from the handles is left to the scene.
        QVERIFY(!send(QEvent::GraphicsSceneMousePress, r.center(), Qt::LeftButton));
    }

    void presetStrengthDescribesTheShape_data()
    {
        QTest::addColumn<QPolygonF>("diff");
        QTest::addColumn<double>("strength");
        const QPolygonF none(QVector<QPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0}});
        // All offsets zero gives no strength to read, so the answer is 0.2, the strength a first
        // click applies.
        QTest::newRow("none") << none << 0.2;
        // The full offset of this preset is 0.45, and 0.27 / 0.45 = 0.6.
        QTest::newRow("preset 5 at 0.6") << QPolygonF(QVector<QPointF>{{0.27, 0}, {-0.27, 0}, {0, 0}, {0, 0}}) << 0.6;
        QTest::newRow("preset 1 at half") << QPolygonF(QVector<QPointF>{{0.335, 0}, {0, 0}, {-0.335, 0}, {0, 0}})
                                          << 0.5;
        // Offsets of 0.9 go past the preset's full size, and the strength stops at 1.
        QTest::newRow("beyond full") << QPolygonF(QVector<QPointF>{{0, 0.9}, {0, 0}, {0, -0.9}, {0, 0}}) << 1.0;
        // Offsets that follow no preset's direction fall back to 0.2 as well.
        QTest::newRow("no preset") << QPolygonF(QVector<QPointF>{{0.1, 0.2}, {0.1, 0}, {0, 0}, {0, 0}}) << 0.2;
    }
    void presetStrengthDescribesTheShape()
    {
        QFETCH(QPolygonF, diff);
        QFETCH(double, strength);
        QVERIFY(std::abs(EditorObjectDistortionDialog::presetStrength(diff) - strength) < 1e-9);
    }

    void presetIconDrawsTheQuad()
    {
        const QPolygonF small(QVector<QPointF>{{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}});
        const QPixmap icon = EditorObjectDistortionDialog::presetIcon(small, QSize(18, 18), 2.0);
        // 18 logical pixels at a ratio of 2 give 36 device pixels, so the points read below are
        // device pixels too: (18, 18) is the middle.
        QCOMPARE(icon.size(), QSize(36, 36));
        const QImage image = icon.toImage();
        QCOMPARE(qAlpha(image.pixel(18, 18)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void angleStartsNormalised_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("angle");
        // Angles are brought into the half turn either side of zero: 350 - 360 = -10, and -190 +
        // 360 = 170.
        QTest::newRow("350") << 350 << -10;
        QTest::newRow("-190") << -190 << 170;
        QTest::newRow("720") << 720 << 0;
        QTest::newRow("45") << 45 << 45;
    }
    void angleStartsNormalised()
    {
        QFETCH(int, rotation);
        QFETCH(int, angle);
        auto text = textObject();
        text->setRotationDegrees(rotation);
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        QCOMPARE(dialog.angleSlider()->intValue(), angle);
        // The copy stays upright whatever the object's angle, so the handles work on an unturned
        // rectangle.
        QCOMPARE(dialog.copy()->rotationDegrees(), 0);
    }

    void cancelRestoresAndOkKeeps_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancel") << false;
        QTest::newRow("ok") << true;
    }
    void cancelRestoresAndOkKeeps()
    {
        QFETCH(bool, accept);
        auto text = textObject();
        text->setRotationDegrees(30);
        // The dialog switches the shadow off while it is open and has to bring it back on both
        // ways out.
        text->setShadowMode(EditorObjectVariables::DropShadow);
        // A fresh object fills its empty background curve on its first load: start from loaded.
        text->loadBaseProperties(text->saveBaseProperties(0), 0);
        // Saved before the dialog exists, because its constructor already changes the object.
        const QVariantMap before = text->saveBaseProperties(0);
        const QRectF rect = text->rect();

        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        QCOMPARE(text->shadowMode(), int(EditorObjectVariables::NoShadow));
        // The panel turns the object as the dialog asks.
        connect(&dialog, &EditorObjectDistortionDialog::requestChangeAngle, text.get(),
                [&](double angle) { text->setRotationDegrees(int(angle)); });
        // The dialog does not turn the object itself but asks through this signal; without a
        // connected receiver the angle would stay as it was.
        QSignalSpy angles(&dialog, &EditorObjectDistortionDialog::requestChangeAngle);
        chooseWarp(dialog, QStringLiteral("Fish"));
        presetButton(dialog, 9)->click();
        dialog.handles()->setSize(QSizeF(rect.width() / 2, rect.height()));
        dialog.angleSlider()->setValue(-60);
        QCOMPARE(text->rotationDegrees(), -60);
        QCOMPARE(text->rect().width(), rect.width() / 2);
        // The preset click left its strength popup open; it is closed before the modal loop
        // starts.
        for (CoPopup* popup : dialog.findChildren<CoPopup*>())
            popup->close();

        // exec() blocks, so the answer is queued first and runs as soon as the dialog's own event
        // loop starts.
        QTimer::singleShot(0, &dialog, accept ? &QDialog::accept : &QDialog::reject);
        QCOMPARE(dialog.exec(), accept ? 1 : 0);
        QCOMPARE(text->shadowMode(), int(EditorObjectVariables::DropShadow));
        if (accept) {
            QCOMPARE(text->distortion().warpName(), QStringLiteral("Fish"));
            QVERIFY(text->isDistorted());
            QCOMPARE(text->rotationDegrees(), -60);
            QCOMPARE(text->rect().width(), rect.width() / 2);
            QCOMPARE(angles.last().at(0).toDouble(), -60.0);
            return;
        }
        // Compared in their stored form: brushes carry no value comparison of their own.
        const QVariantMap after = text->saveBaseProperties(0);
        // The key lists are compared first, so a property that was added or lost shows up before
        // the values are looked at.
        QCOMPARE(after.keys(), before.keys());
        for (const QString& key : before.keys()) {
            // One key at a time, so that a failure prints the one property that differs.
            const QString was = JsonConverter::toJsonString({{key, before.value(key)}}, QJsonDocument::Compact, nullptr);
            const QString is = JsonConverter::toJsonString({{key, after.value(key)}}, QJsonDocument::Compact, nullptr);
            QVERIFY2(was == is, qPrintable(was + QStringLiteral(" / ") + is));
        }
        QCOMPARE(text->rect(), rect);
        QVERIFY(!text->isDistorted());
        QVERIFY(!text->distortion().hasWarp());
        // Cancelling also asks for the starting angle of 30, so the panel that was told about -60
        // hears of the way back.
        QCOMPARE(angles.last().at(0).toDouble(), 30.0);
    }

    void wheelNeitherZoomsNorScrolls()
    {
        auto text = textObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        dialog.show();
        // The starting zoom and scroll positions are read after the window is exposed, so any
        // adjustment made on showing it is not mistaken for an effect of the wheel.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        GraphicsView* view = dialog.view();
        const double zoom = view->zoom();
        const int h = view->horizontalScrollBar()->value();
        const int v = view->verticalScrollBar()->value();
        const QPointF at(300, 200);
        // 480 is four notches of 120, sent with Ctrl held; the second event turns the other way
        // without a modifier. Both go to the viewport, where a scroll area receives its wheel
        // events.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 480), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QWheelEvent plain(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -480), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &plain);
        QCOMPARE(view->zoom(), zoom);
        QCOMPARE(view->horizontalScrollBar()->value(), h);
        QCOMPARE(view->verticalScrollBar()->value(), v);
        dialog.hide();
    }

    void paramFrameOpensTheDialog()
    {
        auto text = textObject();
        text->setDistortionEnabled(false);
        EditorObjectParamFrame frame(nullptr, QString(), true, nullptr);
        QSignalSpy commits(&frame, &EditorObjectParamFrame::requestCommitStateChange);
        frame.setItems({text.get()});
        QVERIFY(!frame.distortionButton()->isEnabled());
        frame.groupSwitch(EditorObjectParamFrame::TransformGroup)->click();
        QVERIFY(text->isDistortionEnabled());
        QVERIFY(frame.distortionButton()->isEnabled());
        // Drops whatever the group switch committed, so that the single commit counted below
        // belongs to the dialog.
        commits.clear();
        // The click further down does not return until the modal dialog closes, so the steps
        // inside the dialog have to be queued beforehand.
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<EditorObjectDistortionDialog*>(QApplication::activeModalWidget());
            // QVERIFY returns from the lambda alone; the checks after the click still run.
            QVERIFY(dialog);
            dialog->warpList()->setCurrentIndex(dialog->warpList()->findData(QStringLiteral("Bulge")));
            dialog->accept();
        });
        frame.distortionButton()->click();
        // A whole dialog session counts as one commit, however many settings were changed in it.
        QCOMPARE(commits.count(), 1);
        QCOMPARE(text->distortion().warpName(), QStringLiteral("Bulge"));
    }

private:
    // Set once in initTestCase and read by the handle tests to decide whether to skip.
    bool m_themed = false;
};

QTEST_MAIN(TestDistortionDialog)
#include "tst_distortiondialog.moc"
