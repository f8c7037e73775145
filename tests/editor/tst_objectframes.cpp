/*
 * Qt Test cases for the editor's property panels: they select objects in a frame, work its
 * controls from code and compare the objects, or change the objects and compare the controls. A
 * Layer fixture supplies a scene, a view and an object layer, and most tests make their own, so
 * little passes between them. What does persist is the frames' last style in the config store,
 * which init() empties before each test. Files given to the image frame arrive later through a
 * signal, so those tests run the event loop before they look for an object. The two screenshot
 * tests use a child run instead: main() passes runChild() on for it, and that function shows a
 * real window and grabs a piece of it.
 */
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/pageparts/EditorShapeListWidget.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectAnchorPropFrame.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectMergeDialog.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectShapePropFrame.h"
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientCurveButton.h"
#include "common/widgets/CoPopup.h"
#include "editor/render/EditorObjectOverlaySet.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "common/widgets/ArrowTypeComboBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "common/widgets/LineSegmentTypeComboBox.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <QStyleOptionGraphicsItem>
#include <QSignalSpy>
#include <QPainter>

#include <memory>

namespace {

// First half of the config key under which the frames store their last style. lastStateIsStyleOnly
// spells the whole key out as a literal, so a new value here has to be carried over there.
const QString kCategory = QStringLiteral("Editor");
// The screenshot tests and main() have to use the same switch, since it is how a child run is told
// from a normal one.
const char* const ChildSwitch = "--under-xvfb";

// A plain picture of one colour. QImage leaves the pixels of a new image uninitialised, so the
// fill is what gives them a defined value.
QImage picture(int w, int h, const QColor& colour = QColor(30, 140, 220))
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// An object layer over a 1000 x 800 photo; the view is never shown, so the visible area is the
// photo's rectangle.
struct Layer {
    // Members are destroyed in reverse order, so the view goes before the scene it looks at.
    GraphicsScene scene;
    GraphicsView view{nullptr};
    // A plain pointer because the scene owns the item once addItem() has taken it. A test that
    // deletes the layer itself must also set this to null, as goneWhileConvertingAddsNothing does.
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    QTemporaryDir dir;
    Layer()
    {
        view.setScene(&scene);
        // The scene rectangle and the layer's image rectangle are kept equal. The sizes and
        // positions expected in the tests are worked out from 1000 x 800, for example a centre of
        // (500, 400).
        scene.setSceneRect(0, 0, 1000, 800);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 1000, 800));
    }
    // Falls back to the image rectangle when the view reports an empty one. newImageSize checks
    // that the result is 1000 x 800 before it relies on it.
    QRectF visible() const
    {
        const QRectF shown = view.visualRect();
        return shown.isEmpty() ? layer->imageRect() : shown;
    }
    EditorObjectImageItem* addBitmap(EditorObjectImagePropFrame* frame, int w, int h)
    {
        return frame->addImageObjectFromImage(layer, picture(w, h));
    }
    // A square vector drawing of the given side, written as a file.
    EditorObjectImageItem* addVector(EditorObjectImagePropFrame* frame, int side)
    {
        // The side is part of the name, so drawings of different sizes made on one layer do not
        // overwrite each other.
        const QString path = dir.filePath(QStringLiteral("square-%1.svg").arg(side));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        // The single arg() call fills each %1, so width, height and view box agree and the
        // drawing's natural size is the side asked for.
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                                  "viewBox=\"0 0 %1 %1\"><rect width=\"%1\" height=\"%1\" fill=\"#c03020\"/></svg>")
                       .arg(side)
                       .toUtf8());
        file.close();
        // A file is read off the GUI thread: its object comes with convertedFileDone.
        QSignalSpy done(frame, &EditorObjectImagePropFrame::convertedFileDone);
        // The spy is connected before the add, so the delivery cannot slip past it. An object
        // returned straight away counts as a failure here, just like ten seconds without the
        // signal, because a file is expected to arrive later.
        if (frame->addImageObjectFromFile(layer, path) || !done.wait(10000))
            return nullptr;
        // Argument 0 of the signal is the path and argument 1 the object. The pointer can be null
        // when the file could not be read.
        return done.first().at(1).value<EditorObjectImageItem*>();
    }
};

// A shape of the type on the layer; vector figures take a star drawn into a file of that name.
EditorObjectShapeItem* addShape(Layer& l, const QString& type, const QString& vectorName = QString())
{
    // The type string also settles stroke or fill: "rect" is outlined and "rect-fill" is filled.
    auto* item = new EditorObjectShapeItem(type);
    // The same star is written whatever the name, so a test that gets different behaviour from
    // star.svg and star-f.svg gets it from the file name alone.
    if (!vectorName.isEmpty()) {
        const QString path = l.dir.filePath(vectorName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                       "<path d=\"M50 0 L61 35 L98 35 L68 57 L79 91 L50 70 L21 91 L32 57 L2 35 L39 35 Z\"/></svg>");
        file.close();
        // Set after the file is written and closed, so whoever opens the path finds the complete
        // drawing.
        item->setShapeVector(path);
    }
    item->setRefSize(QSizeF(1000, 800));
    // The rectangle is centred on the item's own origin, so the position is the shape's centre. At
    // (300, 300) the 100 x 80 shape spans 250 to 350 across and 260 to 340 down.
    item->setRect(QRectF(-50, -40, 100, 80));
    item->setPos(300, 300);
    l.layer->addObject(item);
    return item;
}

// Style values set on an object and read back from its panel.
struct StyleValues {
    // kStyleA and kStyleB fill this struct by position. Most fields are plain ints, so moving one
    // without moving its value in both constants still compiles and silently shifts the numbers.
    bool outline;
    int outlineWidth;
    // One mode for the drop, outer and long shadow together, so at most one of the three is on.
    // The lengths and colours of the other two are still stored and still shown.
    int shadowMode;
    int dropLength, dropRadius, dropAngle, dropAlpha;
    int outerLength, outerRadius, outerAlpha;
    int longLength, longAngle, longPerspective, longAlpha;
    int glowLength, glowRadius, glowAlpha;
    int innerRadius, innerAngle, innerOffset, innerAlpha;
    int embossLength, embossAngle, embossOpacity, embossSoftness, embossBrightness;
    int effect; // the inner effect switched on: 80 glow, 90 shadow, 100 emboss
    int overlayType;
    // Shared by the shadows and glows. Each takes the red, green and blue from here and its alpha
    // from its own field.
    QColor colour;
};

// Emboss softness is negative here and positive in kStyleB, as long shadow perspective is the
// other way round, so both signs of these two boxes are tried.
const StyleValues kStyleA{true, 7, EditorObjectVariables::DropShadow, 80, 12, 135, 64, 9, 4, 191, 150, 45, 30, 128,
                          14, 6, 38, 11, 200, 17, 89, 33, 270, 61, -40, 25, 80, 1, QColor(20, 90, 160)};
// Differs from kStyleA in every field. A control that keeps the previous object's value after the
// selection changes therefore shows up as a mismatch.
const StyleValues kStyleB{false, 3, EditorObjectVariables::LongShadow, 5, 40, 300, 230, 60, 20, 26, 250, 200, -70,
                          51, 70, 1, 140, 3, 20, 90, 255, 44, 10, 100, 80, 50, 100, 2, QColor(200, 40, 10)};

// Percent shown for an alpha, halves upward.
int opacityOf(int alpha)
{
    // Adding 0.5 before floor rounds to the nearest percent. Alpha 64 is 25.1 and gives 25, alpha
    // 191 is 74.9 and gives 75, alpha 255 gives 100.
    return int(std::floor(alpha * 100.0 / 255.0 + 0.5));
}

// Writes the style straight to the object through its setters and not through a panel, so that a
// test can then check what the panel makes of it.
void applyStyle(EditorObjectItem* item, const StyleValues& s)
{
    // A working copy whose alpha is rewritten before each colour is handed over. The setAlpha()
    // and the setter after it belong together; swapped, an effect would get the alpha of the one
    // before.
    QColor c = s.colour;
    item->setOutlineEnabled(s.outline);
    item->setOutlineWidth(s.outlineWidth);
    item->setShadowMode(s.shadowMode);
    item->setDropShadowLength(s.dropLength);
    item->setDropShadowRadius(s.dropRadius);
    item->setDropShadowAngle(s.dropAngle);
    c.setAlpha(s.dropAlpha);
    item->setDropShadowColor(c);
    item->setOuterShadowLength(s.outerLength);
    item->setOuterShadowRadius(s.outerRadius);
    c.setAlpha(s.outerAlpha);
    item->setOuterShadowColor(c);
    item->setLongShadowLength(s.longLength);
    item->setLongShadowAngle(s.longAngle);
    item->setLongShadowPerspective(s.longPerspective);
    // The long shadow takes a brush and not a colour, so its alpha goes in as a separate argument
    // and s.colour stays opaque.
    item->setLongShadowBrush(CoBrush(s.colour, QString(), s.longAlpha));
    item->setInnerGlowLength(s.glowLength);
    item->setInnerGlowRadius(s.glowRadius);
    c.setAlpha(s.glowAlpha);
    item->setInnerGlowColor(c);
    item->setInnerShadowRadius(s.innerRadius);
    item->setInnerShadowAngle(s.innerAngle);
    item->setInnerShadowOffset(s.innerOffset);
    c.setAlpha(s.innerAlpha);
    item->setInnerShadowColor(c);
    item->setEmbossLength(s.embossLength);
    item->setEmbossAngle(s.embossAngle);
    item->setEmbossOpacity(s.embossOpacity);
    item->setEmbossSoftness(s.embossSoftness);
    item->setEmbossBrightness(s.embossBrightness);
    // The three switches come from one number, so at most one inner effect is on. With kStyleA
    // (80) that is the glow, with kStyleB (100) the emboss.
    item->setInnerGlowEnabled(s.effect == 80);
    item->setInnerShadowEnabled(s.effect == 90);
    item->setEmbossEnabled(s.effect == 100);
    item->overlay().setType(s.overlayType);
}

// The panel shows every value of s; the first difference is reported.
QString shownDifference(EditorObjectParamFrame* f, const StyleValues& s)
{
    // Mismatches are gathered and joined into one text, so a failing test names each wrong control
    // at once. An empty result means that the panel agrees with s.
    QStringList wrong;
    auto check = [&](const char* what, int shown, int expected) {
        if (shown != expected)
            wrong << QStringLiteral("%1 %2 instead of %3").arg(QLatin1String(what)).arg(shown).arg(expected);
    };
    // A missing spin box reads as -9999, a value no style uses, so it is reported as a difference
    // instead of crashing the test.
    auto box = [f](int code) { return f->spinBox(code) ? f->spinBox(code)->value() : -9999; };
    // Turned into an int so that check() can compare switches and numbers alike.
    auto ticked = [f](int group) { return int(f->groupSwitch(group)->isChecked()); };
    check("outline on", ticked(EditorObjectParamFrame::OutlineGroup), s.outline);
    // The numbers given to box(), slider() and colorButton() are the panel's parameter codes, the
    // same ones onParameterChanged() takes: 4 is the outline width here and in the tests that set
    // it.
    check("outline width", box(4), s.outlineWidth);
    // The three shadow switches are compared with the one mode, so a second switch left on is
    // caught. For kStyleA drop has to be 1 and long and outer 0.
    check("drop on", ticked(EditorObjectParamFrame::DropShadowGroup), s.shadowMode == EditorObjectVariables::DropShadow);
    check("long on", ticked(EditorObjectParamFrame::LongShadowGroup), s.shadowMode == EditorObjectVariables::LongShadow);
    check("outer on", ticked(EditorObjectParamFrame::OuterGlowGroup), s.shadowMode == EditorObjectVariables::OuterShadow);
    check("drop distance", box(13), s.dropLength);
    check("drop blur", box(14), s.dropRadius);
    check("drop angle", box(15), s.dropAngle);
    // The object stores an alpha from 0 to 255 and the slider shows percent, so the expected value
    // goes through opacityOf(): 64 has to read 25.
    check("drop opacity", f->slider(12)->value(), opacityOf(s.dropAlpha));
    // Compared with alpha included. The object's drop shadow colour has alpha 64 in kStyleA, yet
    // the button has to show the opaque colour, since the slider beside it carries the opacity.
    check("drop colour", int(f->colorButton(12)->color().rgba()), int(s.colour.rgba()));
    check("outer thickness", box(23), s.outerLength);
    check("outer blur", box(24), s.outerRadius);
    check("outer opacity", f->slider(22)->value(), opacityOf(s.outerAlpha));
    check("long distance", box(64), s.longLength);
    check("long angle", box(65), s.longAngle);
    check("long perspective", box(66), s.longPerspective);
    check("long opacity", f->slider(63)->value(), opacityOf(s.longAlpha));
    check("glow thickness", box(83), s.glowLength);
    check("glow blur", box(84), s.glowRadius);
    check("glow opacity", f->slider(82)->value(), opacityOf(s.glowAlpha));
    check("inner blur", box(93), s.innerRadius);
    check("inner angle", box(94), s.innerAngle);
    check("inner offset", box(95), s.innerOffset);
    check("inner opacity", f->slider(92)->value(), opacityOf(s.innerAlpha));
    check("inner colour", int(f->colorButton(92)->color().rgba()), int(s.colour.rgba()));
    check("emboss thickness", box(102), s.embossLength);
    check("emboss angle", box(103), s.embossAngle);
    // Emboss opacity is already a percentage on the object, so it is compared as it is: 61 shows
    // as 61.
    check("emboss opacity", box(104), s.embossOpacity);
    check("emboss soften", box(105), s.embossSoftness);
    check("emboss brightness", box(106), s.embossBrightness);
    check("glow on", ticked(EditorObjectParamFrame::InnerGlowGroup), s.effect == 80);
    check("inner shadow on", ticked(EditorObjectParamFrame::InnerShadowGroup), s.effect == 90);
    check("emboss on", ticked(EditorObjectParamFrame::EmbossGroup), s.effect == 100);
    // The ids of the overlay buttons are the overlay types themselves, so the checked id can be
    // compared directly.
    check("overlay type", f->overlayTypeGroup()->checkedId(), s.overlayType);
    return wrong.join(QStringLiteral("; "));
}

// Calls the item's paint() directly, with no scene or view in between, so that nothing but the
// item itself reaches the image.
QImage paintedShape(EditorObjectShapeItem& item, const QSize& size = QSize(240, 240))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // New image memory is undefined, and callers read the alpha of each pixel. Starting from
    // transparent means that any alpha found was painted by the item.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the origin to the middle of the image, because shapes here have rectangles centred on
    // (0, 0).
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    QStyleOptionGraphicsItem option;
    // The whole image in item coordinates, -120 to 120 each way for the default size, so that an
    // item which paints just the exposed part leaves nothing out.
    option.exposedRect = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    item.paint(&painter, &option, nullptr);
    // Ends painting before the image is returned, so no active painter still refers to it.
    painter.end();
    return image;
}

// Warnings printed while a test runs.
QStringList g_warnings;
// While installed this replaces Qt's own output, so debug and info messages are dropped and
// warnings are collected without being printed.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}

// Reads the same key that init() empties, so what it returns was stored during the running test.
QVariantMap storedState()
{
    return JsonConverter::fromJsonString(
        CoConfigStore::stringValue(EditorObjectImagePropFrame::lastStateKey(kCategory)), nullptr);
}

} // namespace

// Qt Test runs the private slots in the order declared, so a new test has to be listed here to run
// at all. A slot ending in _data feeds rows to the one with the same name without the ending.
class TestObjectFrames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // New image objects take over the stored last style, so without this an outline or opacity set
    // by one test would show up in the next. It runs again for each data row.
    void init() { CoConfigStore::setValue(EditorObjectImagePropFrame::lastStateKey(kCategory), QString()); }
    void newImageSize_data();
    void newImageSize();
    void scaleButtonShowsAndSetsTheScale();
    void scaleMenuResizes();
    void marginSliderStoresItsComplement();
    void angleShowsRounded_data();
    void angleShowsRounded();
    void vectorHidesBitmapRows();
    void decorationTabsSwitchTheMode();
    void clipRadiosSetTheClipType();
    void checkBoxesGoToTheObject_data();
    void checkBoxesGoToTheObject();
    void innerGlowTurnsEmbossOff();
    void multiFrameShowsOpacityBlendAndStyles();
    void lastStateIsStyleOnly();
    void unshownMultiFrameKeepsTheStoredState();
    void deletedObjectTakesNoChange();
    void newObjectTakesTheLastStyleAtFullOpacity();
    void shapeRowsFollowTheSelection_data();
    void shapeRowsFollowTheSelection();
    void shapeControlsWriteEveryShape();
    void shapeStatesShareOnlyColours();
    void shapeVectorStyleSwitches();
    void shapeInnerGlowTurnsEmbossOff();
    void shapeTransformDisablesKeepAspect();
    void shapeTemplatesTakeTheLastStyle();
    void newRectangleIsAQuarterAtFullOpacity();
    void deletedShapeTakesNoChange();
    void anchorFrameHiddenWithoutAnchor();
    void anchorButtonsMoveTheObject_data();
    void anchorButtonsMoveTheObject();
    void anchorOffsetBoxes();
    void mergeDialogAnswers_data();
    void mergeDialogAnswers();
    void imageFrameScreenshot();
    void shapeFrameScreenshot();
    void framesShowEachObjectsStyle_data();
    void framesShowEachObjectsStyle();
    void bitmapReopensTheOpenDecorationGroup();
    void longShadowCurvePresetsChangeTheShadow_data();
    void longShadowCurvePresetsChangeTheShadow();
    void shapeEditingPrintsNoWarning();
    void metafileObjectComesOnceConverted_data();
    void metafileObjectComesOnceConverted();
    void filesComeInTheOrderGiven();
    void goneWhileConvertingAddsNothing_data();
    void goneWhileConvertingAddsNothing();

private:
    // Receives the pictures of the two screenshot tests. It lives as long as the test object,
    // unlike the directory of a Layer, which goes with its test.
    QTemporaryDir m_dir;
};

namespace {
// Metafile fixtures: both draw a 100 x 50 box.
QString metafile(const char* name)
{
    // The macro has to expand to a string literal, because it is joined with the slash at compile
    // time. The build supplies the directory.
    return QStringLiteral(DMX_EMF_FIXTURES "/") + QLatin1String(name);
}
} // namespace

void TestObjectFrames::initTestCase()
{
    // Comes before the first use of the config store, so that standard paths asked for afterwards
    // are test locations and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Signal spies keep arguments as QVariant. The type is registered so that the object pointer
    // can be stored there and read back with value().
    qRegisterMetaType<EditorObjectImageItem*>();
    CoConfigStore::reset();
    // When this fails Qt Test runs none of the test functions, so missing resources show as one
    // clear failure.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestObjectFrames::newImageSize_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("vector");
    QTest::addColumn<QSize>("expected");
    // 80 percent of 1000 x 800 is 800 x 640. The factors are 800 / 4000 = 0.2 and 640 / 3000 =
    // 0.213; the smaller one wins and gives 800 x 600.
    QTest::newRow("large photo fits 80 %") << QSize(4000, 3000) << false << QSize(800, 600);
    // Already smaller than 800 x 640, and a bitmap is not enlarged.
    QTest::newRow("small picture keeps its size") << QSize(200, 100) << false << QSize(200, 100);
    // A quarter of each side is 250 x 200. The square may grow by 2.5 across but just 2 down, so
    // it becomes 200 x 200: unlike a bitmap, a vector is enlarged.
    QTest::newRow("vector sticker fills a quarter") << QSize(100, 100) << true << QSize(200, 200);
}

void TestObjectFrames::newImageSize()
{
    QFETCH(QSize, natural);
    QFETCH(bool, vector);
    QFETCH(QSize, expected);
    Layer l;
    // A precondition for the expected sizes: the view is never shown, so the canvas has to come
    // from the image rectangle.
    QCOMPARE(l.visible().size(), QSizeF(1000, 800));
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item =
        vector ? l.addVector(&frame, natural.width()) : l.addBitmap(&frame, natural.width(), natural.height());
    QVERIFY(item);
    // Mode 1 is a vector object and mode 0 a bitmap.
    QCOMPARE(item->mode(), vector ? 1 : 0);
    // The rectangle has to be centred on the item's origin. For 800 x 600 that is (-400, -300,
    // 800, 600), so the position checked next is the object's centre.
    QCOMPARE(item->rect(), QRectF(-(expected.width() / 2), -(expected.height() / 2), expected.width(),
                                  expected.height()));
    QCOMPARE(item->pos(), QPointF(500, 400));
    QCOMPARE(l.layer->objectItems(false), QList<EditorObjectItem*>{item});
    // The static helper has to give the same size from the numbers alone, without creating an
    // object.
    QCOMPARE(EditorObjectImagePropFrame::initialObjectSize(natural, vector, l.visible()), expected);
}

void TestObjectFrames::scaleButtonShowsAndSetsTheScale()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 2000, 1500);
    QVERIFY(item);
    // The scale is the shown width against the natural one: 1000 of 2000 pixels is the 50%
    // expected below.
    item->setRect(QRectF(-500, -375, 1000, 750));
    frame.setItems({item});
    // isVisibleTo() tells whether a widget would show if the frame did, so rows can be tested in a
    // frame that never gets on screen.
    QVERIFY(frame.scaleButton()->isVisibleTo(&frame));
    QCOMPARE(frame.scaleButton()->text(), QStringLiteral("scale: 50%"));
    // The text follows the object's rectangle.
    item->setRect(QRectF(-123.4, -92.55, 246.8, 185.1));
    // 246.8 / 2000 is 0.1234, shown with one decimal. Whole percentages appear without one, as in
    // the 50% above.
    QCOMPARE(frame.scaleButton()->text(), QStringLiteral("scale: 12.3%"));
    // The factor applies to the natural size and not to the present one: 0.25 of 2000 x 1500 is
    // 500 x 375, although the object was 246.8 wide just before. The centre has to stay where it
    // was.
    frame.applyScale(0.25);
    QCOMPARE(item->rect().size(), QSizeF(500, 375));
    QCOMPARE(item->rect().center(), QPointF(0, 0));
    QCOMPARE(frame.scaleButton()->text(), QStringLiteral("scale: 25%"));
}

void TestObjectFrames::scaleMenuResizes()
{
    Layer l;
    // Declared after the layer and so destroyed before it. The frame is a child of this window and
    // goes with it while the objects still exist.
    QWidget window;
    auto* frame = new EditorObjectImagePropFrame(kCategory, nullptr, &window, false);
    EditorObjectImageItem* item = l.addBitmap(frame, 2000, 1500);
    QVERIFY(item);
    frame->setItems({item});
    window.show();
    QStringList entries;
    // The click below does not return while the menu is open, so the work on the menu is queued
    // first and runs from the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The texts are copied out here because the menu has closed by the time they are compared.
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->text() == QStringLiteral("\u00bc"))
                menu->setActiveAction(action);
        }
        // Return triggers the active entry and closes the menu, which lets the click() below come
        // back.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    frame->scaleButton()->click();
    QCOMPARE(entries, (QStringList{"\u2155", "\u00bc", "\u2153", "\u00bd", "\u2154", "\u00be", "100%", "150%",
                                   "200%"}));
    // The quarter entry was chosen: 2000 / 4 by 1500 / 4.
    QCOMPARE(item->rect().size(), QSizeF(500, 375));
}

void TestObjectFrames::marginSliderStoresItsComplement()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
    frame.setItems({item});
    // The slider runs opposite to the stored margin: what it shows is 100 minus the margin, so
    // moving it to 30 has to store 70.
    QCOMPARE(frame.marginSlider()->value(), 100 - item->shapeMargin());
    frame.marginSlider()->setValue(30);
    QCOMPARE(item->shapeMargin(), 70);
}

void TestObjectFrames::angleShowsRounded_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("shown");
    // Rounding is to the nearest whole degree on both sides of zero.
    QTest::newRow("30.7") << 30.7 << 31;
    QTest::newRow("-30.4") << -30.4 << -30;
    // Angles past the half turn are shown as negative ones: 270 - 360 = -90.
    QTest::newRow("270") << 270.0 << -90;
}

void TestObjectFrames::angleShowsRounded()
{
    QFETCH(double, angle);
    QFETCH(int, shown);
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    // Separates the two directions. An angle reported to the frame may change the box but must not
    // be asked for again, or showing an angle would turn the objects once more.
    QSignalSpy asked(&frame, &EditorObjectPropFrame::requestChangeAngle);
    frame.onAngleChanged(angle);
    QCOMPARE(frame.angleBox()->value(), shown);
    QCOMPARE(asked.count(), 0);
    // A user's change asks the dialog to turn the objects.
    frame.angleBox()->setValue(45);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toDouble(), 45.0);
}

void TestObjectFrames::vectorHidesBitmapRows()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* bitmap = l.addBitmap(&frame, 300, 200);
    EditorObjectImageItem* vector = l.addVector(&frame, 100);
    QVERIFY(bitmap && vector);
    // With the mask in use, the mask button has to be visible next to its box for the bitmap,
    // which gives the loop something to see disappear.
    bitmap->setUseMask(true);
    for (EditorObjectImageItem* item : {bitmap, vector}) {
        frame.setItems({item});
        const bool shown = item == bitmap;
        QCOMPARE(frame.maskBox()->isVisibleTo(&frame), shown);
        QCOMPARE(frame.maskButton()->isVisibleTo(&frame), shown);
        QCOMPARE(frame.scaleButton()->isVisibleTo(&frame), shown);
        QCOMPARE(frame.antiAliasBox()->isVisibleTo(&frame), shown);
        // The group that belongs to bitmaps goes with the rows, while opacity and colour filter
        // stay for both kinds.
        QCOMPARE(frame.paramFrame()->isGroupEnabled(EditorObjectParamFrame::OwnGroup), shown);
        QVERIFY(frame.opacityBox()->isVisibleTo(&frame));
        QVERIFY(frame.filterColorBox()->isVisibleTo(&frame));
    }
    // The vector was the last one selected, and for it the button carries no percentage.
    QCOMPARE(frame.scaleButton()->text(), QStringLiteral("scale"));
}

void TestObjectFrames::decorationTabsSwitchTheMode()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
    frame.setItems({item});
    QCOMPARE(item->decorationMode(), 0);
    QVERIFY(frame.basicPage()->isVisibleTo(&frame));
    QVERIFY(!frame.shapesPage()->isVisibleTo(&frame));
    // Changing the tab is an edit: it writes mode 1 to the object and gives it the file the shape
    // list has active, so the list needs an active entry as soon as its page opens.
    frame.decorationTabs()->setCurrentId(1);
    QCOMPARE(item->decorationMode(), 1);
    QVERIFY(!frame.shapeList()->activeFilePath().isEmpty());
    QCOMPARE(item->shapeFile(), frame.shapeList()->activeFilePath());
    QVERIFY(frame.shapesPage()->isVisibleTo(&frame));
    QVERIFY(!frame.basicPage()->isVisibleTo(&frame));
    frame.decorationTabs()->setCurrentId(0);
    QCOMPARE(item->decorationMode(), 0);
    QVERIFY(frame.basicPage()->isVisibleTo(&frame));
    // The stretch and mirror buttons of the shapes page.
    QCOMPARE(frame.shapeButtons().size(), 4);
    // Button 1 turns stretching on and button 0 turns it off, so the order of these clicks
    // matters. Button 2 mirrors left to right, which shows as -1 in the horizontal factor of the
    // transform.
    frame.shapeButtons().at(1)->click();
    QVERIFY(item->shapeStretch());
    frame.shapeButtons().at(0)->click();
    QVERIFY(!item->shapeStretch());
    frame.shapeButtons().at(2)->click();
    QCOMPARE(item->shapeTransform().m11(), -1.0);
    // Reloading shows the object's mode.
    item->setDecorationMode(1);
    // The empty selection makes the next call a real change of selection and not a repeat of the
    // item already shown.
    frame.setItems({});
    frame.setItems({item});
    QCOMPARE(frame.decorationTabs()->currentId(), 1);
}

void TestObjectFrames::clipRadiosSetTheClipType()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
    frame.setItems({item});
    // Ends on 1 on purpose. That is the one type for which the round box is enabled, and the lines
    // after the loop use the box.
    for (int id : {2, 3, 0, 1}) {
        frame.clipGroup()->button(id)->click();
        QCOMPARE(item->clipType(), id);
        QCOMPARE(frame.roundBox()->isEnabled(), id == 1);
    }
    frame.roundBox()->setValue(64);
    QCOMPARE(item->roundAmount(), 64);
}

void TestObjectFrames::checkBoxesGoToTheObject_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("keep aspect") << "keep";
    QTest::newRow("anti-alias") << "antialias";
    QTest::newRow("background") << "background";
    QTest::newRow("fill") << "fill";
}

void TestObjectFrames::checkBoxesGoToTheObject()
{
    QFETCH(QString, box);
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
    frame.setItems({item});
    // Reads the property the row is about from the object itself, not from the frame, so the check
    // box and the object are compared independently. "fill" is the last branch.
    auto read = [&]() {
        return box == "keep"         ? item->keepAspectRatio()
               : box == "antialias"  ? item->bmpAntiAlias()
               : box == "background" ? item->useBackground()
                                     : item->fillBrushEnabled();
    };
    QCheckBox* check = box == "keep"         ? frame.keepAspectBox()
                       : box == "antialias"  ? frame.antiAliasBox()
                       : box == "background" ? frame.backgroundBox()
                                             : frame.fillBox();
    // Only the background and fill boxes have a button that comes and goes with the tick; the
    // other rows leave this null and skip the check.
    CoIconButton* button = box == "background" ? frame.backgroundButton()
                           : box == "fill"     ? frame.fillButton()
                                               : nullptr;
    // The starting value is taken from the object, so the test holds for either default. Two
    // clicks have to lead to the opposite and back.
    const bool before = read();
    QCOMPARE(check->isChecked(), before);
    check->click();
    QCOMPARE(read(), !before);
    if (button)
        QCOMPARE(button->isVisibleTo(&frame), !before);
    check->click();
    QCOMPARE(read(), before);
}

void TestObjectFrames::innerGlowTurnsEmbossOff()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
    frame.setItems({item});
    // Parameter 100 is the emboss switch and 80 the inner glow switch. The two exclude each other,
    // and the one switched on last wins.
    frame.onParameterChanged(100, true);
    QVERIFY(item->emboss().enabled);
    frame.onParameterChanged(80, true);
    QVERIFY(item->innerGlow().enabled);
    QVERIFY(!item->emboss().enabled);
    // Parameter 10 switches the drop shadow on by setting the shadow mode; 13 is its distance.
    frame.onParameterChanged(10, true);
    QCOMPARE(item->shadowMode(), int(EditorObjectVariables::DropShadow));
    frame.onParameterChanged(13, 17);
    QCOMPARE(item->shadow().dropLength, 17);
}

void TestObjectFrames::multiFrameShowsOpacityBlendAndStyles()
{
    Layer l;
    EditorObjectImagePropFrame single(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* a = l.addBitmap(&single, 300, 200);
    EditorObjectImageItem* b = l.addBitmap(&single, 100, 100);
    a->setOpacityPercent(70);
    // The last argument asks for the frame used with several objects. Controls that make sense for
    // a single object are not created at all there, so their getters return null and callers have
    // to allow for that.
    EditorObjectImagePropFrame multi(kCategory, nullptr, nullptr, true);
    QVERIFY(!multi.keepAspectBox() && !multi.scaleButton() && !multi.antiAliasBox() && !multi.backgroundBox());
    QVERIFY(!multi.fillBox() && !multi.filterColorBox() && !multi.maskBox() && !multi.angleBox());
    QVERIFY(!multi.decorationFrame() && !multi.shapeList());
    QVERIFY(multi.opacityBox() && multi.blendBox());
    QVERIFY(!multi.paramFrame()->isGroupEnabled(EditorObjectParamFrame::OwnGroup));
    QVERIFY(!multi.paramFrame()->isGroupEnabled(EditorObjectParamFrame::TransformGroup));
    QVERIFY(multi.paramFrame()->isGroupEnabled(EditorObjectParamFrame::OutlineGroup));
    multi.setItems({a, b});
    // With differing objects the controls show the first one, here 70 from a. An edit then goes to
    // both.
    QCOMPARE(multi.opacityBox()->value(), 70);
    multi.opacityBox()->setValue(40);
    QCOMPARE(a->opacityPercent(), 40);
    QCOMPARE(b->opacityPercent(), 40);
    // Parameter 0 is the outline switch.
    multi.onParameterChanged(0, true);
    QVERIFY(a->outline().enabled && b->outline().enabled);
}

void TestObjectFrames::lastStateIsStyleOnly()
{
    Layer l;
    {
        // The scope destroys the frame before the store is read, so what it saves on the way out
        // is included.
        EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
        EditorObjectImageItem* item = l.addBitmap(&frame, 300, 200);
        item->setFillBrush(CoBrush(QColor(10, 200, 30), QString(), 255));
        item->setUseMask(true);
        // Mask and colour filter are set so that the stored map could contain them. Without them
        // their absence below would prove nothing.
        item->setMask({{"brush", 5}});
        item->setFilterColor({{"hue", 30}});
        frame.setItems({item});
        frame.opacityBox()->setValue(55);
    }
    const QVariantMap stored = storedState();
    QVERIFY(stored.contains("fillBrush"));
    // A brush is stored as a string, so it is rebuilt from that text before its colour is
    // compared.
    QCOMPARE(CoBrush(stored.value("fillBrush").toString()).color(), QColor(10, 200, 30));
    // These keys describe the picture and its place and not a style. Stored, they would be carried
    // over to the next new object.
    for (const char* key : {"mask", "filterColor", "image", "rect", "pos", "useMask"})
        QVERIFY2(!stored.contains(key), key);
    // The compact JSON form under the category's key.
    const QString text = CoConfigStore::stringValue(QStringLiteral("Editor/Object.LastState.Image"));
    QVERIFY(!text.contains('\n'));
}

void TestObjectFrames::unshownMultiFrameKeepsTheStoredState()
{
    Layer l;
    {
        EditorObjectImagePropFrame single(kCategory, nullptr, nullptr, false);
        EditorObjectImageItem* item = l.addBitmap(&single, 300, 200);
        single.setItems({item});
        single.opacityBox()->setValue(35);
        // The multi frame of the same dialog never shows an object and goes after the single one.
        auto multi = std::make_unique<EditorObjectImagePropFrame>(kCategory, nullptr, nullptr, true);
        // Saved by hand so that the text remembered next already holds the opacity of 35.
        single.saveLastState();
        const QString before = CoConfigStore::stringValue(EditorObjectImagePropFrame::lastStateKey(kCategory));
        // Destroying a frame that never had an object must leave the store alone. Otherwise its
        // empty style would replace the one the single frame has just saved.
        multi.reset();
        QCOMPARE(CoConfigStore::stringValue(EditorObjectImagePropFrame::lastStateKey(kCategory)), before);
    }
    QCOMPARE(storedState().value("opacity").toDouble() > 0, true);
}

void TestObjectFrames::deletedObjectTakesNoChange()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, true);
    EditorObjectImagePropFrame single(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* kept = l.addBitmap(&single, 300, 200);
    EditorObjectImageItem* detached = l.addBitmap(&single, 100, 100);
    // One outside any layer, deleted for good while selected.
    auto* gone = new EditorObjectImageItem;
    gone->setImage(picture(50, 50));
    l.scene.addItem(gone);
    // The object to be deleted comes first on purpose: the frame shows its values, so it is the
    // one most likely to be touched afterwards.
    frame.setItems({gone, detached, kept});
    QCOMPARE(frame.opacityBox()->value(), gone->opacityPercent());
    // Deleting the item takes it out of the scene, but the frame has had no new selection and must
    // notice by itself.
    delete gone;
    // The other waits detached for undo.
    l.layer->removeObject(detached);
    // Two of the three selected objects are now out of reach: one is destroyed and one is off its
    // layer. The edits must pass over both and still arrive at the third.
    frame.opacityBox()->setValue(20);
    frame.onParameterChanged(80, true);
    QVERIFY(detached->opacityPercent() != 20);
    QVERIFY(!detached->innerGlow().enabled);
    QCOMPARE(kept->opacityPercent(), 20);
    QVERIFY(kept->innerGlow().enabled);
    // A detached object takes no change even when it is freshly selected by itself.
    single.setItems({detached});
    single.opacityBox()->setValue(30);
    QVERIFY(detached->opacityPercent() != 30);
}

void TestObjectFrames::newObjectTakesTheLastStyleAtFullOpacity()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* first = l.addBitmap(&frame, 300, 200);
    frame.setItems({first});
    frame.opacityBox()->setValue(30);
    frame.onParameterChanged(0, true);
    frame.onParameterChanged(4, 7);
    // Made after the edits and never selected, so the outline can reach it just through the
    // remembered style.
    EditorObjectImageItem* second = l.addBitmap(&frame, 100, 100);
    QVERIFY(second->outline().enabled);
    QCOMPARE(second->outline().width, 7);
    // Opacity is left out of that inheritance: the first object is at 30, the new one starts at
    // 100.
    QCOMPARE(second->opacityPercent(), 100);
    QVERIFY(second->keepAspectRatio());
}

void TestObjectFrames::shapeRowsFollowTheSelection_data()
{
    // Shapes selected (a vector name after a colon), then which rows show: arrow, segment,
    // pattern and cap, thickness, angle, keep aspect, round, style.
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one arrow") << "arrow" << "arrow segment pattern thickness";
    QTest::newRow("one line") << "line" << "segment pattern thickness";
    // Rows for a line's look need every shape to have them, so arrow head and segment go. The
    // angle row needs just one, so the rectangle brings it in although an arrow alone has none.
    QTest::newRow("rectangle and arrow") << "rect,arrow" << "pattern thickness angle";
    // One filled shape is enough to remove pattern and thickness.
    QTest::newRow("rectangle, arrow, filled rectangle") << "rect,arrow,rect-fill" << "angle";
    QTest::newRow("rounded rectangle") << "roundedrect" << "pattern thickness angle round";
    QTest::newRow("two rounded, one filled") << "roundedrect,roundedrect-fill" << "angle round";
    QTest::newRow("filled ellipse") << "ellipse-fill" << "angle";
    QTest::newRow("switchable vector") << "vector-fill:star.svg" << "angle keep style";
    // The drawing is the same as in the row above. The name ending in -f is what removes the style
    // choice.
    QTest::newRow("fill-only vector") << "vector-fill:star-f.svg" << "angle keep";
    QTest::newRow("outlined vector") << "vector:star.svg" << "pattern thickness angle keep style";
}

void TestObjectFrames::shapeRowsFollowTheSelection()
{
    QFETCH(QString, kinds);
    QFETCH(QString, shown);
    Layer l;
    QList<EditorObjectItem*> items;
    for (const QString& kind : kinds.split(QLatin1Char(','))) {
        const QStringList parts = kind.split(QLatin1Char(':'));
        // value(1) gives an empty string when the kind has no colon, and addShape() then writes no
        // drawing.
        items << addShape(l, parts.first(), parts.value(1));
    }
    QWidget window;
    auto* frame = new EditorObjectShapePropFrame(kCategory, nullptr, &window, false);
    frame->setItems(items);
    const QStringList rows = shown.split(QLatin1Char(' '));
    // A control the frame never created counts as not visible, so the comparisons need no null
    // check of their own.
    auto visible = [frame](QWidget* w) { return w && w->isVisibleTo(frame); };
    QCOMPARE(visible(frame->arrowBox()), rows.contains("arrow"));
    QCOMPARE(visible(frame->segmentBox()), rows.contains("segment"));
    // The word "pattern" in a row stands for three widgets that come and go together: the pattern
    // box, the cap box and the type frame.
    QCOMPARE(visible(frame->patternBox()), rows.contains("pattern"));
    QCOMPARE(visible(frame->capBox()), rows.contains("pattern"));
    QCOMPARE(visible(frame->typeFrame()), rows.contains("pattern"));
    QCOMPARE(visible(frame->thicknessBox()), rows.contains("thickness"));
    QCOMPARE(visible(frame->angleBox()), rows.contains("angle"));
    QCOMPARE(visible(frame->keepAspectBox()), rows.contains("keep"));
    QCOMPARE(visible(frame->roundBox()), rows.contains("round"));
    QCOMPARE(visible(frame->styleBox()), rows.contains("style"));
    QCOMPARE(frame->paramFrame()->isGroupEnabled(EditorObjectParamFrame::TransformGroup), rows.contains("angle"));
    // allStrokes() has to agree with the thickness row, since both say that no selected shape is a
    // filled one.
    QCOMPARE(frame->allStrokes(), rows.contains("thickness"));
}

void TestObjectFrames::shapeControlsWriteEveryShape()
{
    Layer l;
    EditorObjectShapeItem* a = addShape(l, "rect");
    EditorObjectShapeItem* b = addShape(l, "roundedrect");
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, true);
    QVERIFY(!frame.angleBox());
    frame.setItems({a, b});
    frame.thicknessBox()->setValue(17);
    frame.opacityBox()->setValue(45);
    frame.brushButton()->setBrush(CoBrush(QColor(200, 20, 20), QString(), 255));
    // The signal is sent by hand in place of the user's pick from the colour popup; setBrush()
    // before it just brings the button to the same brush.
    emit frame.brushButton()->brushChanged(CoBrush(QColor(200, 20, 20), QString(), 255));
    for (EditorObjectShapeItem* shape : {a, b}) {
        QCOMPARE(shape->strokeWidth(), 17);
        QCOMPARE(shape->opacityPercent(), 45);
        QCOMPARE(shape->brush().color(), QColor(200, 20, 20));
    }
    // Takes the last cap in the list whatever it is, so the test does not depend on the names or
    // the number of caps.
    const int cap = frame.capBox()->count() - 1;
    frame.capBox()->setCurrentIndex(cap);
    QCOMPARE(a->strokeCap(), frame.capBox()->itemData(cap).toString());
    QCOMPARE(b->strokeCap(), a->strokeCap());
    // The controls show the first shape.
    b->setStrokeWidth(3);
    // The order of the selection decides: with b first the box shows its 3 and not the 17 of a.
    frame.setItems({b, a});
    QCOMPARE(frame.thicknessBox()->value(), 3);
}

void TestObjectFrames::shapeStatesShareOnlyColours()
{
    Layer l;
    EditorObjectShapeItem* stroke = addShape(l, "rect");
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({stroke});
    // The fill state is remembered before the edits, because the test is about it not changing and
    // not about a particular width.
    const QVariantMap fillBefore = frame.fillState();
    frame.thicknessBox()->setValue(23);
    frame.brushButton()->setBrush(CoBrush(QColor(10, 120, 230), QString(), 255));
    emit frame.brushButton()->brushChanged(CoBrush(QColor(10, 120, 230), QString(), 255));
    QCOMPARE(frame.strokeState().value("strokeWidth").toInt(), 23);
    // Strokes and fills keep separate remembered styles. The width of 23 stays with the strokes,
    // while the colour picked for a stroke is taken over by the fills as well.
    QVERIFY(frame.fillState().value("strokeWidth") == fillBefore.value("strokeWidth"));
    QCOMPARE(CoBrush(frame.fillState().value("brush").toString()).color(), QColor(10, 120, 230));
}

void TestObjectFrames::shapeVectorStyleSwitches()
{
    Layer l;
    EditorObjectShapeItem* figure = addShape(l, "vector-fill", "star.svg");
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({figure});
    // Entry 0 of the style box is the filled figure and entry 1 the outlined one. A change
    // rewrites the shape's type, and the thickness row follows at once.
    QCOMPARE(frame.styleBox()->currentIndex(), 0);
    frame.styleBox()->setCurrentIndex(1);
    QCOMPARE(figure->shapeType(), QStringLiteral("vector"));
    QVERIFY(frame.thicknessBox()->isVisibleTo(&frame));
    frame.styleBox()->setCurrentIndex(0);
    QCOMPARE(figure->shapeType(), QStringLiteral("vector-fill"));
    QVERIFY(!frame.thicknessBox()->isVisibleTo(&frame));
}

void TestObjectFrames::shapeInnerGlowTurnsEmbossOff()
{
    Layer l;
    EditorObjectShapeItem* shape = addShape(l, "ellipse-fill");
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({shape});
    frame.onParameterChanged(100, true);
    // Switching off an effect that is not on must not disturb the one that is, so the emboss has
    // to survive this.
    frame.onParameterChanged(90, false);
    QVERIFY(shape->emboss().enabled);
    frame.onParameterChanged(80, true);
    QVERIFY(shape->innerGlow().enabled);
    QVERIFY(!shape->emboss().enabled);
    // Switching the glow off again does not bring back the emboss it replaced: the shape is left
    // with no inner effect.
    frame.onParameterChanged(80, false);
    QVERIFY(!shape->innerGlow().enabled);
    QVERIFY(!shape->emboss().enabled && !shape->innerShadow().enabled);
    // The outline type is no shape's.
    const int before = shape->outline().type;
    // One more than the present type is certain to differ, so an unchanged value means that
    // parameter 2 was ignored.
    frame.onParameterChanged(2, before + 1);
    QCOMPARE(shape->outline().type, before);
}

void TestObjectFrames::shapeTransformDisablesKeepAspect()
{
    Layer l;
    EditorObjectShapeItem* figure = addShape(l, "vector-fill", "star.svg");
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({figure});
    QVERIFY(frame.keepAspectBox()->isEnabled());
    // Parameter 40 is the transform switch. While it is on the keep aspect box is locked, but its
    // tick must still tell the object's own setting.
    frame.onParameterChanged(40, true);
    QVERIFY(!frame.keepAspectBox()->isEnabled());
    QCOMPARE(frame.keepAspectBox()->isChecked(), figure->keepAspectRatio());
    frame.onParameterChanged(40, false);
    QVERIFY(frame.keepAspectBox()->isEnabled());
}

void TestObjectFrames::shapeTemplatesTakeTheLastStyle()
{
    Layer l;
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    for (const char* type : {"line", "arrow", "rect", "rect-fill", "roundedrect", "roundedrect-fill", "ellipse",
                             "ellipse-fill", "vector", "vector-fill"}) {
        // Upper case is used to check that the lookup ignores case: "RECT-FILL" has to find the
        // template whose type is "rect-fill".
        EditorObjectShapeItem* item = frame.templateItem(QString::fromLatin1(type).toUpper());
        QVERIFY2(item, type);
        QCOMPARE(item->shapeType(), QString::fromLatin1(type));
    }
    // An unknown type gives null and no default shape, so callers have to check the result.
    QVERIFY(!frame.templateItem("circle"));
    EditorObjectShapeItem* shape = addShape(l, "ellipse");
    frame.setItems({shape});
    frame.thicknessBox()->setValue(31);
    // The width was set on an ellipse, yet the rectangle template has it too, because outlined
    // kinds share one remembered style.
    QCOMPARE(frame.templateItem("rect")->strokeWidth(), 31);
    // The other kind keeps its own width.
    QVERIFY(frame.fillState().value("strokeWidth").toInt() != 31);
}

void TestObjectFrames::newRectangleIsAQuarterAtFullOpacity()
{
    Layer l;
    // Both rectangles are changed together, so the canvas is 800 x 600 by the layer and by the
    // scene.
    l.layer->setImageRect(QRectF(0, 0, 800, 600));
    l.scene.setSceneRect(0, 0, 800, 600);
    QWidget window;
    auto* frame = new EditorObjectShapePropFrame(kCategory, nullptr, &window, false);
    EditorObjectShapeItem* old = addShape(l, "rect");
    frame->setItems({old});
    // Leaves 40 as the last opacity in use, so that the 100 checked at the end cannot come from an
    // untouched default.
    frame->opacityBox()->setValue(40);
    frame->setBasicFiguresInPicker(true);
    QWidget anchor(&window);
    window.show();
    // addFigureObject() waits for a choice in its popup, so the click has to be queued before the
    // call. The button is found by the type it carries as a property.
    QTimer::singleShot(0, [frame] {
        for (CoIconButton* button : frame->popup()->findChildren<CoIconButton*>())
            if (button->property("_shapeType").toString() == QLatin1String("rect"))
                button->click();
    });
    EditorObjectShapeItem* added = frame->addFigureObject(l.layer, &anchor, 0, 0);
    QVERIFY(added);
    QCOMPARE(added->shapeType(), QStringLiteral("rect"));
    // A quarter of each side, 800 / 4 by 600 / 4, placed on the middle of the canvas.
    QCOMPARE(added->rect().size(), QSizeF(200, 150));
    QCOMPARE(added->pos(), QPointF(400, 300));
    QCOMPARE(added->opacityPercent(), 100);
}

void TestObjectFrames::deletedShapeTakesNoChange()
{
    Layer l;
    EditorObjectShapeItem* kept = addShape(l, "rect");
    EditorObjectShapeItem* detached = addShape(l, "rect");
    auto* gone = new EditorObjectShapeItem(QStringLiteral("rect"));
    l.scene.addItem(gone);
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, true);
    // The shape to be destroyed is first, which makes it the frame's current one. The next edits
    // then have no current shape to start from.
    frame.setItems({gone, detached, kept});
    delete gone;
    l.layer->removeObject(detached);
    frame.thicknessBox()->setValue(9);
    frame.onParameterChanged(0, true);
    // The destroyed current shape leaves the frame without one: nothing is written.
    QVERIFY(detached->strokeWidth() != 9);
    QVERIFY(!detached->outline().enabled);
    // Selecting again loads the box from the selection, so setting 9 a second time is a change
    // again. The detached shape is passed over though it comes first, and the one still on the
    // layer is written.
    frame.setItems({detached, kept});
    frame.thicknessBox()->setValue(9);
    QVERIFY(detached->strokeWidth() != 9);
    QCOMPARE(kept->strokeWidth(), 9);
}

void TestObjectFrames::anchorFrameHiddenWithoutAnchor()
{
    Layer l;
    EditorObjectShapeItem* shape = addShape(l, "rect");
    QWidget window;
    auto* frame = new EditorObjectAnchorPropFrame(&window);
    window.show();
    QVERIFY(frame->findChild<QFrame*>(QStringLiteral("anchorFrame")));
    // Nine points in three rows of three, numbered from 1 at the top left.
    QCOMPARE(frame->buttonGroup()->buttons().size(), 9);
    for (QAbstractButton* button : frame->buttonGroup()->buttons())
        QVERIFY(qobject_cast<QRadioButton*>(button));
    QCOMPARE(frame->buttonGroup()->button(1)->toolTip(),
             QStringLiteral("object/anchorpoint (option/anchor.topleft)"));
    // No reference rectangle or anchor has been given to this shape, so the frame hides itself
    // although its window is on screen.
    frame->setItem(shape);
    QVERIFY(!frame->isVisible());
    // An anchor needs the rectangle it is measured in as well as the point. Both are set before
    // the shape is handed over again, as setItem() is where the frame decides whether to show.
    shape->setAnchorRefRect(QRectF(0, 0, 1000, 800));
    shape->setAnchor(5);
    frame->setItem(shape);
    QVERIFY(frame->isVisible());
    // Two objects selected: the dialog hands the frame none.
    frame->setItem(nullptr);
    QVERIFY(!frame->isVisible());
}

void TestObjectFrames::anchorButtonsMoveTheObject_data()
{
    // From top left to each point: where the rectangle's matching point lands on the canvas.
    QTest::addColumn<int>("id");
    QTest::addColumn<QPointF>("corner");
    QTest::newRow("bottom right") << 9 << QPointF(1000, 800);
    QTest::newRow("top right") << 3 << QPointF(1000, 0);
    QTest::newRow("centre") << 5 << QPointF(500, 400);
    QTest::newRow("bottom left") << 7 << QPointF(0, 800);
}

void TestObjectFrames::anchorButtonsMoveTheObject()
{
    QFETCH(int, id);
    QFETCH(QPointF, corner);
    Layer l;
    EditorObjectShapeItem* shape = addShape(l, "rect");
    shape->setAnchorRefRect(QRectF(0, 0, 1000, 800));
    shape->setAnchor(1);
    // The offset gives the boxes something other than zero to start from. They cut off the
    // fraction and do not round, so -12.7 shows as -12.
    shape->applyAnchor(QPointF(15, -12.7));
    EditorObjectAnchorPropFrame frame;
    frame.setItem(shape);
    QCOMPARE(frame.xBox()->value(), 15);
    QCOMPARE(frame.yBox()->value(), -12);
    QVERIFY(frame.buttonGroup()->button(1)->isChecked());
    frame.buttonGroup()->button(id)->click();
    QCOMPARE(shape->anchor(), id);
    const QRectF r = shape->mapRectToScene(shape->rect());
    // Turns the id into a point of the shape. The remainder by 3 gives the column (1 left, 2
    // centre, 0 right) and the range gives the row. Id 7 has remainder 1 and lies above 6, so it
    // is left and bottom, expected at (0, 800).
    const QPointF point(id % 3 == 1 ? r.left() : id % 3 == 2 ? r.center().x() : r.right(),
                        id <= 3 ? r.top() : id <= 6 ? r.center().y() : r.bottom());
    QCOMPARE(point, corner);
    // Choosing a point puts the shape exactly on it, so the earlier offset of 15 and -12 has to be
    // gone.
    QCOMPARE(frame.xBox()->value(), 0);
    QCOMPARE(frame.yBox()->value(), 0);
}

void TestObjectFrames::anchorOffsetBoxes()
{
    Layer l;
    EditorObjectShapeItem* shape = addShape(l, "rect");
    shape->setAnchorRefRect(QRectF(0, 0, 1000, 800));
    shape->setAnchor(5);
    shape->applyAnchor(QPointF(0, 7));
    EditorObjectAnchorPropFrame frame;
    frame.setItem(shape);
    frame.xBox()->setValue(20);
    // X sets (value, the present y).
    QCOMPARE(shape->anchorOffset(), QPointF(20, 7));
    // Anchor 5 is the canvas centre, so the position is (500, 400) plus the offset (20, 7).
    QCOMPARE(shape->pos(), QPointF(520, 407));
    frame.yBox()->setValue(-30);
    QCOMPARE(shape->anchorOffset(), QPointF(20, -30));
    // A drag of the object shows up after the layer's report.
    shape->applyAnchor(QPointF(-4.9, 3.2));
    // Moving the shape does not reach the frame by itself; refresh() reads the offset again.
    // Fractions are cut off here too: -4.9 gives -4 and 3.2 gives 3.
    frame.refresh();
    QCOMPARE(frame.xBox()->value(), -4);
    QCOMPARE(frame.yBox()->value(), 3);
}

void TestObjectFrames::mergeDialogAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("expand");
    QTest::newRow("clip") << "clip" << int(QDialog::Accepted) << false;
    QTest::newRow("expand") << "expand" << int(QDialog::Accepted) << true;
    // Leaving the dialog without an answer keeps the initial choice, expand, so a caller has to
    // look at the result and not just at isExpand().
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected) << true;
    QTest::newRow("close") << "close" << int(QDialog::Rejected) << true;
}

void TestObjectFrames::mergeDialogAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(bool, expand);
    EditorObjectMergeDialog dialog;
    QVERIFY(dialog.isExpand());
    QCOMPARE(dialog.minimumSize(), QSize(360, 160));
    QCOMPARE(dialog.clipButton()->property("_mode").toString(), QStringLiteral("clip"));
    QCOMPARE(dialog.expandButton()->property("_mode").toString(), QStringLiteral("expand"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("object/merge"));
    // exec() blocks until the dialog closes, so the answer is queued first and given from inside
    // its loop.
    QTimer::singleShot(0, &dialog, [&] {
        if (answer == "clip")
            dialog.clipButton()->click();
        else if (answer == "expand")
            dialog.expandButton()->click();
        else if (answer == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(dialog.exec(), result);
    // Read after exec() has returned, when the answer has been recorded.
    QCOMPARE(dialog.isExpand(), expand);
}

namespace {

// Painted by both screenshot branches and then looked for on the screen, so the colour set on the
// object and the one searched for have to stay the same.
const QColor kFill(255, 0, 255);

// The shape frame on a magenta rectangle: its brush button shows that colour.
int shootShapeFrame(const QString& output)
{
    // Returns 0 when the picture is saved, 1 when saving fails and 3 when the window never
    // appears. runChild() uses the same numbers and adds 4 for resources or theme and 5 for a
    // missing object.
    Layer l;
    QWidget window;
    auto* frame = new EditorObjectShapePropFrame(QString(), nullptr, &window, false);
    EditorObjectShapeItem* item = addShape(l, "rect-fill");
    item->setBrush(CoBrush(kFill, QString(), 255));
    frame->setItems({item});
    // The minimum size, but at least 340 wide, so the controls have the room they ask for.
    frame->resize(frame->minimumSizeHint().expandedTo(QSize(340, 0)));
    window.resize(frame->size() + QSize(20, 20));
    window.show();
    // The grab reads the screen and not the widget, so it has to wait until the window is really
    // there.
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    QWidget* button = frame->brushButton();
    // Starts 6 pixels in from the left and top, and the height is 12 less than the button's, which
    // leaves 6 at the bottom too. The button's border stays out of the picture.
    const QRect area(button->mapToGlobal(QPoint(6, 6)), QSize(12, button->height() - 12));
    const QImage shot = TestSupport::grabScreenUntil(area, kFill, 12, area.width() * area.height() / 3);
    if (!shot.save(output, "PNG"))
        return 1;
    TestSupport::writeCellNote(output, area, kFill);
    return 0;
}

// The single frame on a bitmap object whose fill is magenta: the fill button shows that fill.
int runChild(const QString& output, const QString& which)
{
    // The child does not go through initTestCase(), so it registers the resources itself. They
    // come first because the theme is chosen after them, and both come before any widget is made.
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"))
        || !selectTheme(QStringLiteral("basic")))
        return 4;
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    // The last argument of runScreenshotChild() arrives here as which; whatever is not "shape"
    // gets the image frame.
    if (which == QLatin1String("shape"))
        return shootShapeFrame(output);
    Layer l;
    QWidget window;
    auto* frame = new EditorObjectImagePropFrame(QString(), nullptr, &window, false);
    EditorObjectImageItem* item = l.addBitmap(frame, 400, 300);
    if (!item)
        return 5;
    // The fill has to be switched on, since the fill button shows just while it is.
    item->setFillBrushEnabled(true);
    item->setFillBrush(CoBrush(kFill, QString(), 255));
    frame->setItems({item});
    frame->resize(frame->minimumSizeHint().expandedTo(QSize(340, 0)));
    window.resize(frame->size() + QSize(20, 20));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    // Selects the object anew now that the window is on screen, so the buttons are filled in while
    // they are visible.
    frame->setItems({});
    frame->setItems({item});
    QWidget* button = frame->fillButton();
    // Four pixels are left out on each side, hence 8 off the width and the height.
    const QRect area(button->mapToGlobal(QPoint(4, 4)), button->size() - QSize(8, 8));
    const QImage shot = TestSupport::grabScreenUntil(area, kFill, 12, area.width() * area.height() / 2);
    if (!shot.save(output, "PNG"))
        return 1;
    TestSupport::writeCellNote(output, area, kFill);
    return 0;
}

} // namespace

void TestObjectFrames::framesShowEachObjectsStyle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text frame") << "text";
    QTest::newRow("image frame") << "image";
    QTest::newRow("shape frame") << "shape";
}

void TestObjectFrames::framesShowEachObjectsStyle()
{
    QFETCH(QString, kind);
    Layer l;
    // Owns whichever frame the row needs. Declared after the layer, it is destroyed first, so the
    // frame goes before the objects it shows. The lambdas hold just a plain pointer to it.
    std::unique_ptr<QWidget> frame;
    EditorObjectParamFrame* param = nullptr;
    // The three frames are used through the same two functions, select and make, so the checks
    // below are written once for all of them.
    std::function<void(const QList<EditorObjectItem*>&)> select;
    std::function<EditorObjectItem*()> make;
    if (kind == QLatin1String("text")) {
        auto* f = new EditorObjectTextPropFrame(kCategory, nullptr, nullptr, false);
        frame.reset(f);
        param = f->paramFrame();
        select = [f](const QList<EditorObjectItem*>& items) { f->setItems(items); };
        make = [&l] {
            auto* text = new EditorObjectTextItem;
            text->setText(QStringLiteral("Style"));
            l.layer->addObject(text);
            return static_cast<EditorObjectItem*>(text);
        };
    } else if (kind == QLatin1String("image")) {
        auto* f = new EditorObjectImagePropFrame(kCategory, nullptr, nullptr, false);
        frame.reset(f);
        param = f->paramFrame();
        select = [f](const QList<EditorObjectItem*>& items) { f->setItems(items); };
        // The image frame adds the object to the layer itself, so here nothing is added by hand as
        // the text branch does.
        make = [&l, f] { return static_cast<EditorObjectItem*>(l.addBitmap(f, 200, 100)); };
    } else {
        auto* f = new EditorObjectShapePropFrame(kCategory, nullptr, nullptr, false);
        frame.reset(f);
        param = f->paramFrame();
        select = [f](const QList<EditorObjectItem*>& items) { f->setItems(items); };
        make = [&l] { return static_cast<EditorObjectItem*>(addShape(l, QStringLiteral("rect-fill"))); };
    }
    // Both objects exist before either gets its style, so neither can take the style over from the
    // other on creation.
    EditorObjectItem* a = make();
    EditorObjectItem* b = make();
    QVERIFY(a && b);
    applyStyle(a, kStyleA);
    applyStyle(b, kStyleB);
    // Connected once the styles are in place, so it counts what selecting alone sends out.
    QSignalSpy emitted(param, &EditorObjectParamFrame::parameterChanged);
    select({a});
    QString wrong = shownDifference(param, kStyleA);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    select({b});
    wrong = shownDifference(param, kStyleB);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Going back to the first object checks that nothing of the second stays behind, for instance
    // a group that was opened for it.
    select({a});
    wrong = shownDifference(param, kStyleA);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Showing is no edit.
    QCOMPARE(emitted.count(), 0);
    // An object that is no longer selected must keep its own values while the panel is filled for
    // another.
    QCOMPARE(b->shadow().dropLength, kStyleB.dropLength);
}

void TestObjectFrames::bitmapReopensTheOpenDecorationGroup()
{
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectImageItem* bitmap = l.addBitmap(&frame, 300, 200);
    EditorObjectImageItem* vector = l.addVector(&frame, 100);
    QVERIFY(bitmap && vector);
    frame.setItems({bitmap});
    // The group's content is watched and not the group's switch, because content can stay closed
    // although the group is enabled again.
    QWidget* content = frame.paramFrame()->groupContent(EditorObjectParamFrame::OwnGroup);
    QVERIFY(frame.paramFrame()->isGroupSelected(EditorObjectParamFrame::OwnGroup));
    QVERIFY(content->isVisibleTo(&frame));
    frame.setItems({vector});
    QVERIFY(!content->isVisibleTo(&frame));
    // The vector closed the group because it does not apply to it. Coming back to the bitmap must
    // open it again without a click.
    frame.setItems({bitmap});
    QVERIFY(content->isVisibleTo(&frame));
}

void TestObjectFrames::longShadowCurvePresetsChangeTheShadow_data()
{
    // Each shipped preset, and whether its fade differs from the straight line.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("differs");
    // A straight fade is the same as having no curve, so this row expects not one pixel to change.
    QTest::newRow("linear") << "curve-01-linear" << false;
    QTest::newRow("ease in") << "curve-02-ease-in" << true;
    QTest::newRow("ease out") << "curve-03-ease-out" << true;
    QTest::newRow("soft s") << "curve-04-soft-s" << true;
    QTest::newRow("plateau") << "curve-05-plateau" << true;
    QTest::newRow("late") << "curve-06-late" << true;
}

void TestObjectFrames::longShadowCurvePresetsChangeTheShadow()
{
    QFETCH(QString, preset);
    QFETCH(bool, differs);
    Layer l;
    EditorObjectShapeItem* shape = addShape(l, QStringLiteral("rect-fill"));
    // Smaller than the usual shape, so that a shadow of length 60 finds room in the 240 x 240 test
    // image.
    shape->setRect(QRectF(-30, -20, 60, 40));
    EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
    frame.resize(320, 900);
    frame.show();
    // This frame really has to be on screen, since the curve button opens a popup from it.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.setItems({shape});
    // Long shadow on, opacity type, through the panel.
    EditorObjectParamFrame* param = frame.paramFrame();
    param->groupSwitch(EditorObjectParamFrame::LongShadowGroup)->click();
    QCOMPARE(shape->shadowMode(), int(EditorObjectVariables::LongShadow));
    // Tab 2 is the shadow whose opacity runs out, the type a curve can act on.
    param->longShadowTabs()->setCurrentId(2);
    QCOMPARE(shape->longShadow().type, 2);
    param->spinBox(64)->setValue(60);
    QCOMPARE(shape->longShadow().length, 60);
    // The picture to compare with. It is taken after mode, type and length are set and before a
    // curve is chosen, so the curve is the one difference between the two.
    const QImage plain = paintedShape(*shape);

    CoGradientCurveButton* curves = param->longShadowCurveButton();
    QCOMPARE(curves->presetPaths().size(), 6);
    const QString path = QStringLiteral(":/res/object/longshadow/gradient/%1.acv").arg(preset);
    // The place in the list of paths is also the number on the popup's button, which is how the
    // entry is found below.
    const int index = curves->presetPaths().indexOf(path);
    QVERIFY2(index >= 0, qPrintable(curves->presetPaths().join(' ')));
    curves->click();
    // The popup may come and go through the event loop, so both its opening and its closing are
    // waited for.
    QTRY_VERIFY(curves->popup());
    QAbstractButton* entry = nullptr;
    // The isValid() test is needed because a button without the property reads as 0, which would
    // pass for the first preset.
    for (QAbstractButton* button : curves->popup()->findChildren<QAbstractButton*>())
        if (button->property("_index").toInt() == index && button->property("_index").isValid())
            entry = button;
    QVERIFY(entry);
    entry->click();
    QTRY_VERIFY(!curves->popup());
    QCOMPARE(shape->longShadow().opacityCurve, path);
    const QImage curved = paintedShape(*shape);

    int changed = 0;
    int shadow = 0;
    // The figure's place in the image with a pixel to spare for soft edges. The origin is at 120,
    // so the left edge at -30 lies at 90 and the box starts at 89.
    const QRect box(120 - 31, 120 - 21, 62, 42);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Only alpha is compared, since an opacity curve changes how strongly the shadow
            // covers and not its colour.
            changed += qAlpha(plain.pixel(x, y)) != qAlpha(curved.pixel(x, y));
            shadow += !box.contains(x, y) && qAlpha(plain.pixel(x, y)) > 0;
        }
    }
    // Makes sure that there is a shadow outside the figure at all. Without it the linear row would
    // pass by comparing two pictures with nothing in them.
    QVERIFY2(shadow > 500, qPrintable(QString::number(shadow)));
    if (differs)
        QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
    else
        QCOMPARE(changed, 0);
}

void TestObjectFrames::shapeEditingPrintsNoWarning()
{
    Layer l;
    EditorObjectShapeItem* stroke = addShape(l, QStringLiteral("rect"));
    EditorObjectShapeItem* fill = addShape(l, QStringLiteral("ellipse-fill"));
    g_warnings.clear();
    // Installed after the shapes are made, so it hears just what the frames cause.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    {
        EditorObjectShapePropFrame frame(kCategory, nullptr, nullptr, false);
        frame.setItems({stroke});
        frame.thicknessBox()->setValue(9);
        frame.brushButton()->setBrush(CoBrush(QColor(10, 120, 230), QString(), 255));
        emit frame.brushButton()->brushChanged(CoBrush(QColor(10, 120, 230), QString(), 255));
        frame.setItems({fill});
        frame.opacityBox()->setValue(60);
        frame.saveLastState();
        // The second frame starts from the state the first has just saved, so warnings from
        // reading that state back are caught as well.
        EditorObjectShapePropFrame again(kCategory, nullptr, nullptr, false);
        again.setItems({fill});
    }
    // The scope has ended by now, so warnings from destroying the frames are included. The old
    // handler is put back before the check, because a failing QVERIFY2 leaves the function at
    // once.
    qInstallMessageHandler(previous);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestObjectFrames::metafileObjectComesOnceConverted_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enhanced");
    // The flag tells which data the object keeps: an enhanced metafile keeps its own, the other
    // kind is held as SVG.
    QTest::newRow("enhanced metafile") << metafile("rect.emf") << true;
    QTest::newRow("placeable Windows metafile") << metafile("rect.wmf") << false;
}

// The conversion runs off the GUI thread: the add returns before the object exists, and the
// object comes from the event loop at the metafile's size.
void TestObjectFrames::metafileObjectComesOnceConverted()
{
    QFETCH(QString, file);
    QFETCH(bool, enhanced);
    QVERIFY(QFileInfo::exists(file));
    Layer l;
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    QSignalSpy done(&frame, &EditorObjectImagePropFrame::convertedFileDone);
    // A null result means here that the file was accepted for later and not that it failed.
    QVERIFY(!frame.addImageObjectFromFile(l.layer, file));
    QVERIFY(frame.isConverting());
    // Nothing has run the event loop since the add, so no object can have arrived, however quick
    // the conversion was.
    QVERIFY(l.layer->objectItems(false).isEmpty());
    // Comparing again and again runs the event loop, which is what delivers the object.
    QTRY_COMPARE_WITH_TIMEOUT(l.layer->objectItems(false).size(), 1, 20000);
    QVERIFY(!frame.isConverting());
    QCOMPARE(done.size(), 1);
    auto* item = qobject_cast<EditorObjectImageItem*>(l.layer->objectItems(false).first());
    QVERIFY(item);
    QCOMPARE(done.first().at(0).toString(), file);
    QCOMPARE(done.first().at(1).value<EditorObjectImageItem*>(), item);
    QCOMPARE(item->mode(), 1);
    QCOMPARE(item->naturalSize(), QSizeF(100, 50));
    // Exactly one of the two kinds of data is filled, whichever way the metafile was read, though
    // the mode is the vector one for both.
    QCOMPARE(!item->emfData().isEmpty(), enhanced);
    QCOMPARE(!item->svgData().isEmpty(), !enhanced);
    // A quarter of the 1000 x 800 view, in the metafile's shape.
    QCOMPARE(item->rect().size(), QSizeF(250, 125));
}

// A bitmap and an SVG given after a converting metafile wait for it; a metafile that cannot
// be read is passed over.
void TestObjectFrames::filesComeInTheOrderGiven()
{
    Layer l;
    const QString png = l.dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(picture(40, 10).save(png));
    const QString svg = l.dir.filePath(QStringLiteral("square.svg"));
    {
        // Closed at the end of the scope, so the drawing is complete on disk before the frame is
        // given its path.
        QFile out(svg);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\">"
                  "<rect width=\"30\" height=\"30\" fill=\"#00ff00\"/></svg>");
    }
    EditorObjectImagePropFrame frame(kCategory, nullptr, nullptr, false);
    QSignalSpy done(&frame, &EditorObjectImagePropFrame::convertedFileDone);
    // The third file is the one that cannot be read. Slow and quick files alternate, so an object
    // that did not wait its turn would come out of order.
    const QStringList files{metafile("rect.emf"), png, metafile("short.wmf"), metafile("rect.wmf"), svg};
    for (const QString& file : files)
        QVERIFY(!frame.addImageObjectFromFile(l.layer, file));
    QVERIFY(l.layer->objectItems(false).isEmpty());
    // Five signals for four objects: the unreadable file is reported too, with a null object, so a
    // caller can count the files off.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 5, 20000);
    QVERIFY(!frame.isConverting());
    QStringList paths;
    for (const QList<QVariant>& call : done)
        paths << call.at(0).toString();
    QCOMPARE(paths, files);
    const QList<EditorObjectItem*> objects = l.layer->objectItems(false);
    QCOMPARE(objects.size(), 4);
    // Index 2 is left out because that call carries no object. The others have to be the layer's
    // objects in the same order.
    const QList<EditorObjectItem*> delivered{done.at(0).at(1).value<EditorObjectImageItem*>(),
                                             done.at(1).at(1).value<EditorObjectImageItem*>(),
                                             done.at(3).at(1).value<EditorObjectImageItem*>(),
                                             done.at(4).at(1).value<EditorObjectImageItem*>()};
    QCOMPARE(delivered, objects);
    QVERIFY(!done.at(2).at(1).value<EditorObjectImageItem*>());
    QStringList kinds;
    for (EditorObjectItem* object : objects) {
        auto* item = qobject_cast<EditorObjectImageItem*>(object);
        QVERIFY(item);
        const QSize natural = item->naturalSize().toSize();
        // Enhanced data is looked for first, because such an object also has mode 1. The Windows
        // metafile has none and so counts as "svg", with its size of 100 x 50 telling it from the
        // drawing.
        const char* kind = !item->emfData().isEmpty() ? "emf" : item->mode() == 1 ? "svg" : "bitmap";
        kinds << QStringLiteral("%1 %2x%3").arg(QLatin1String(kind)).arg(natural.width()).arg(natural.height());
    }
    QCOMPARE(kinds, (QStringList{"emf 100x50", "bitmap 40x10", "svg 100x50", "svg 30x30"}));
    // A bitmap alone is read off the GUI thread too, and comes the same way.
    QVERIFY(!frame.addImageObjectFromFile(l.layer, png));
    // Repeated with an idle frame, to show that a bitmap takes the delayed way even when there is
    // nothing to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 6, 10000);
    QVERIFY(done.last().at(1).value<EditorObjectImageItem*>());
    QCOMPARE(l.layer->objectItems(false).size(), 5);
}

void TestObjectFrames::goneWhileConvertingAddsNothing_data()
{
    QTest::addColumn<bool>("frameGoes");
    QTest::newRow("frame closed") << true;
    QTest::newRow("layer deleted") << false;
}

void TestObjectFrames::goneWhileConvertingAddsNothing()
{
    QFETCH(bool, frameGoes);
    Layer l;
    // Held by pointer so that it can be destroyed in the middle of the test, while its files are
    // still being converted.
    auto frame = std::make_unique<EditorObjectImagePropFrame>(kCategory, nullptr, nullptr, false);
    QSignalSpy done(frame.get(), &EditorObjectImagePropFrame::convertedFileDone);
    QVERIFY(!frame->addImageObjectFromFile(l.layer, metafile("rect.emf")));
    QVERIFY(!frame->addImageObjectFromFile(l.layer, metafile("rect.wmf")));
    QVERIFY(frame->isConverting());
    if (frameGoes) {
        // The spy outlives the frame it listens to and simply hears nothing more.
        frame.reset();
    } else {
        // Deleting the item also takes it out of the scene. The pointer is cleared because the
        // Layer would otherwise still name a destroyed object.
        delete l.layer;
        l.layer = nullptr;
    }
    // The conversions end on their threads; what they hand back finds nobody.
    QThreadPool::globalInstance()->waitForDone();
    // The threads are done, but their results may still be waiting as events. These two calls
    // deliver them, so a late object would have turned up before the checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (frameGoes) {
        QCOMPARE(done.size(), 0);
        QVERIFY(l.layer->objectItems(false).isEmpty());
    } else {
        // With the layer gone the frame still lives and has to report both files, each with a null
        // object, and end its converting state. Somebody waiting for the signal is thus not left
        // hanging.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QVERIFY(!done.at(0).at(1).value<EditorObjectImageItem*>());
        QVERIFY(!done.at(1).at(1).value<EditorObjectImageItem*>());
        QVERIFY(!frame->isConverting());
    }
}

void TestObjectFrames::imageFrameScreenshot()
{
    DMX_REQUIRE_XVFB();
    // Runs the child and returns a text that describes what went wrong; an empty one means
    // success. The word at the end picks the frame that runChild() shows.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("image-frame.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture, QStringLiteral("image"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestObjectFrames::shapeFrameScreenshot()
{
    DMX_REQUIRE_XVFB();
    // The same as for the image frame but with its own file name, as both pictures go into one
    // directory.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("shape-frame.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture, QStringLiteral("shape"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // The one place where the child function meets the test class. The switch has to be the one
    // the screenshot tests pass, or their child would not reach runChild().
    return TestSupport::mainWithScreenshotChild<TestObjectFrames>(argc, argv, ChildSwitch, runChild);
}
#include "tst_objectframes.moc"
